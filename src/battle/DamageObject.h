#pragma once

#include "engine/2d/Node.h"
#include "engine/base/Types.h"

namespace engine {
class Sprite;
}

enum DamageObjectKind { DamageBurningGround = 0, DamageMine = 1 };

// A ground object of the battle board: burning ground or a mine.
class DamageObject : public engine::Node {
public:
    static DamageObject* create(int kind, int lifeTicks, int team, int power, const engine::Vec2& position,
                                int unused = 0);

    DamageObject() = default;
    ~DamageObject() override;
    using engine::Node::init;
    // The sixth argument is not used.
    bool init(int kind, int lifeTicks, int team, int power, const engine::Vec2& position, int unused);

    // The flame of burning ground belongs to the object: held from here on,
    // the previous one dropped.
    void setFireSprite(engine::Sprite* sprite);

    const char* typeName() const override { return "DamageObject"; }

    int lifeTicks = 0;
    int power = 0;
    int objectKind = 0;
    int team = 0;
    // Held by the object until it goes; the maker places it on the board.
    engine::Sprite* groundSprite = nullptr;
    engine::Vec2 objectPos;
    engine::Sprite* fireSprite = nullptr;  // held, see setFireSprite
    bool removed = false;
    // A mine the other side has seen: only then does it block their paths.
    bool revealed = false;
};
