/*
 * Creates a ground object from its kind, life, team and power, and holds the references to its two
 * sprites. init makes the ground picture, setFireSprite swaps the flame, and the destructor lets
 * both go.
 */
#include "battle/DamageObject.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Ref.h"

DamageObject* DamageObject::create(int kind, int lifeTicks, int team, int power, const engine::Vec2& position,
                                   int unused) {
    return engine::createAndInit<DamageObject>(kind, lifeTicks, team, power, position, unused);
}

DamageObject::~DamageObject() {
    if (groundSprite) groundSprite->release();
    // Passing null releases the held flame and clears the pointer.
    setFireSprite(nullptr);
}

bool DamageObject::init(int kind, int lifeTicks_, int team_, int power_, const engine::Vec2& position, int) {
    if (!Node::init()) return false;
    objectKind = kind;
    lifeTicks = lifeTicks_;
    team = team_;
    power = power_;
    objectPos = position;
    removed = false;
    fireSprite = nullptr;
    const char* picture = nullptr;
    if (kind == DamageBurningGround)
        picture = "ui/burnPlace.png";
    else if (kind == DamageMine)
        picture = team == 1 ? "ui/mineSpr_blue.png" : "ui/mineSpr_red.png";
    if (picture) {
        groundSprite = engine::Sprite::create(picture);
        if (groundSprite) groundSprite->retain();
    }
    return true;
}

void DamageObject::setFireSprite(engine::Sprite* sprite) {
    if (sprite == fireSprite) return;
    // The new flame is retained before the old one is released, so dropping the old one cannot
    // take the new one with it.
    if (sprite) sprite->retain();
    if (fireSprite) fireSprite->release();
    fireSprite = sprite;
}
