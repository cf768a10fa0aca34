/*
 * Puts lasting things on the board: burning ground, mines, the ether balls that end a gathering,
 * and looping auras on units. Fires and mines are created here and appended to damageObjects; the
 * battle tick then counts their life down, deals their damage and takes them away. Their pictures
 * are children of the board, with a depth that falls as y rises, so what stands lower on the
 * screen is drawn in front. Fires and auras get their sprite from one helper, which borrows the
 * texture of a batch node and gives null when there is none.
 */
#include "battle/BattleBoard.h"
#include "battle/BattleScene.h"
#include "core/DataManager.h"
#include "battle/DamageObject.h"
#include "battle/Unit.h"
#include "engine/2d/Animation.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Random.h"

#include <cmath>

using engine::Vec2;

namespace {
// These index effectBatches directly, so they must agree with the order in which that list is
// filled.
constexpr int kFireBatch = 4;     // effect/fireFrameEff.png
constexpr int kProtectBatch = 10; // effect/protect.png
constexpr int kShockBatch = 16;   // effect/shockEffect.png
}  // namespace

// The batch node lends its texture and nothing else: the sprite is not added to it, so the caller
// has to give it a parent. Frames are square and read from the sheet in rows of the given number
// of columns. Sixteen frames at 0.04 seconds make a loop of 0.64 seconds.
engine::Sprite* BattleBoard::loopingSheetSprite(int batch, float frameSize, int columns, int frames, float delay) {
    engine::SpriteBatchNode* node = effectBatches[static_cast<size_t>(batch)];
    if (!node || !node->getTexture()) return nullptr;
    engine::Texture* texture = node->getTexture();
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture, engine::Rect(0, 0, frameSize, frameSize));
    if (!sprite) return nullptr;
    engine::Animation* animation =
        engine::Animation::createWithSpriteFrames(sheetFrames(texture, frameSize, frameSize, columns, frames), delay);
    sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
    sprite->setBlendFunc(engine::BlendFunc::ADDITIVE);
    return sprite;
}

// Keeps one fire per spot. A new fire within 15 units on both axes of an old one renews it: with a
// fire at (100, 100), one at (114, 90) renews it and one at (116, 100) is added beside it.
void BattleBoard::makeFireObject(const Vec2& pos, int lifeTicks, int power, bool raised) {
    DamageObject* renewed = nullptr;
    for (DamageObject* o : damageObjects)
        if (!o->removed && o->objectKind == DamageBurningGround && std::fabs(o->objectPos.x - pos.x) <= 15.0f &&
            std::fabs(o->objectPos.y - pos.y) <= 15.0f)
            renewed = o;
    if (renewed) {
        // The life is replaced, not added up, so repeated hits on a spot do not pile up a longer
        // fire. The power below can rise but not fall.
        renewed->lifeTicks = lifeTicks;
        if (renewed->power < power) {
            renewed->power = power;
            if (renewed->fireSprite) renewed->fireSprite->setScale(2.0f);
        }
        return;
    }
    // The 0 is the team: the fire belongs to no side, and the tick burns units of both.
    DamageObject* object = DamageObject::create(DamageBurningGround, lifeTicks, 0, power, pos);
    if (!object) return;
    engine::Sprite* fire = loopingSheetSprite(kFireBatch, 64.0f, 8, 64, 0.02f * dataManager->battleSpeedFactor);
    // Without a picture the object is still registered and burns all the same.
    if (fire) {
        fire->setAnchorPoint(Vec2(0.5f, 0.0f));
        fire->setPosition(pos - Vec2(16.0f, 30.0f));
        fire->setScale(power == 2 ? 2.5f : 1.5f);
        // At y 100 the flames get depth 2901 and the ground picture below gets 2876, so the flames
        // cover it. Raised adds 3000, which lifts them to 5901, in front of fires at ground level.
        addChild(fire, static_cast<int>(3001.0f - pos.y) + (raised ? 3000 : 0));
        object->setFireSprite(fire);
    }
    if (object->groundSprite && !object->groundSprite->getParent())
        addChild(object->groundSprite, static_cast<int>(3000.0f - pos.y - 24.0f));
    damageObjects.pushBack(object);
}

// The mine keeps its caster's team, which the tick uses to spare that side. The tick works out the
// blast from the victim's level, not from the power of 1 given here.
void BattleBoard::setMine(engine::Node*, Unit* caster) {
    if (!present(caster) || !caster->alive || caster->classId >= 601) return;
    playEffectSound("sound/se_make.wav");
    const Vec2 p = caster->goalPos;
    DamageObject* mine = DamageObject::create(DamageMine, 30, caster->team, 1, p);
    if (!mine) return;
    // Only the side that laid it knows where it is until a search finds it.
    mine->revealed = false;
    if (engine::Sprite* picture = mine->groundSprite) {
        picture->setPosition(p + Vec2(-2.0f, 0.0f));
        if (!picture->getParent()) addChild(picture, static_cast<int>(3000.0f - p.y - 24.0f));
        if (caster->team == TeamPlayer) {
            // The player's own mine is see-through. The other side's is hidden by opacity 0 but
            // still hangs in the board's tree, so raising the opacity is enough to show it.
            picture->setOpacity(180);
        } else {
            picture->setOpacity(0);
        }
    }
    // Smoke over an enemy mine would give its place away, so that side gets none.
    if (caster->team == TeamPlayer) {
        drawEffect(EffectSmoke, p, static_cast<float>(caster->getLocalZOrder() + 1), 1, 1.0f, 1.0f, 1.0f);
        playEffectSound("sound/se_smoke.wav");
    }
    damageObjects.pushBack(mine);
}

void BattleBoard::stopGatheringWithEnd(engine::Node* particles, Unit* caster) {
    if (particles) {
        if (auto* system = dynamic_cast<engine::ParticleSystem*>(particles)) system->stopSystem();
        if (particles->getParent()) particles->removeFromParent();
    }
    if (!present(caster) || caster->classId > 600) return;
    playEffectSound("sound/se_poison.wav");
    // The balls follow each other 0.06 seconds apart, scaled by the speed: with ten members at
    // factor 1 the last one comes after 0.54 seconds.
    const float f = dataManager->battleSpeedFactor;
    int n = 0;
    // Dead members get their ball too. The delays run on the board: the
    // caster's body restarts its own actions with every new animation.
    for (Unit* member : units) {
        if (member->team != caster->team) continue;
        // Both units are held until the delayed call has run. Being held does not mean being on
        // the board, so the call asks again whether the caster is present.
        engine::RefPtr<Unit> keepCaster(caster), keepMember(member);
        runAction(engine::Sequence::create(
            engine::DelayTime::create(static_cast<float>(n) * 0.06f * f),
            engine::CallFunc::create([this, keepCaster, keepMember] {
                if (!present(keepCaster.get()) || !battleScene) return;
                const int amount = engine::Random::shared().randInt(1, 2);
                battleScene->drawEtherBall(amount, keepCaster->getPosition(), keepMember->team);
            })));
        ++n;
    }
}

void BattleBoard::drawBuffEffect(Unit* unit, int buffType) {
    if (!present(unit) || unit->classId >= 601) return;
    // A unit carries one aura at a time. The pointer is cleared before the new sprite is made, so
    // the early return below cannot leave it on a removed one.
    if (unit->auraSprite) {
        if (unit->auraSprite->getParent()) unit->auraSprite->removeFromParent();
        unit->auraSprite = nullptr;
    }
    const bool protect = buffType == 14;
    engine::Sprite* aura = loopingSheetSprite(protect ? kProtectBatch : kShockBatch, 128.0f, 4, 16,
                                              0.04f * dataManager->battleSpeedFactor);
    if (!aura) return;
    unit->addChild(aura, 5);
    aura->setPosition(0.0f, 24.0f);
    aura->setOpacity(180);
    if (protect) {
        aura->setOpacity(130);
        aura->setScaleY(1.5f);
        aura->setAnchorPoint(Vec2(0.5f, 0.4f));
        // A hidden enemy must not be betrayed by its aura. This has to come after the opacity of
        // 130, which would otherwise undo it.
        if (unit->hidden && unit->team != TeamPlayer) aura->setOpacity(0);
    }
    unit->auraSprite = aura;
}
