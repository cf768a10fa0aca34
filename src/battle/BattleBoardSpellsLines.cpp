/*
 * Casts the two spells that run along a line, fire wall and shining. Both entry points go through
 * lineSpellAction, which puts the caster into its casting pose and starts drawLineSpell after a
 * short delay. drawLineSpell takes the points from linePoints and sets off one strike after
 * another, each of which damages nearby enemies through strikeEnemiesNear. The shining flag
 * selects picture, timing, radius and strength along the way. Callbacks hold the caster by RefPtr,
 * since it may die before they run.
 */
#include "battle/BattleBoard.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"

#include <vector>

using engine::RefPtr;
using engine::Vec2;

namespace {
constexpr int kFireBomb4Batch = 12;  // effect/fireBomb4.png among the effect batches

}  // namespace

// --- the casts --------------------------------------------------------------------------------

void BattleBoard::toFireWallAction(engine::Node*, Unit* c) { lineSpellAction(c, 1.2f, false); }

void BattleBoard::toShiningAction(engine::Node*, Unit* c) { lineSpellAction(c, 0.4f, true); }

// mainDelay is how long the caster stays in its pose after the swing, before it goes idle and ends
// the attack; it does not time the spell itself. Old actions are stopped first so that an earlier
// callback cannot break into the cast.
void BattleBoard::lineSpellAction(Unit* c, float mainDelay, bool shining) {
    if (!fighter(c) || !fighter(c->target)) return;
    const float f = dataManager->battleSpeedFactor;
    if (c->bodySprite) c->bodySprite->stopAllActions();
    c->stopAllActions();
    c->actionState = ActionCasting;
    c->setDirection(c->target->getOriginPosition());
    RefPtr<Unit> held(c);
    if (c->bodySprite) {
        // This needs the direction set just above: 2 and 3 are drawn mirrored.
        c->bodySprite->setFlippedX(c->direction > 1);
        std::vector<engine::FiniteTimeAction*> steps;
        // Without a swing animation the sequence consists of the delay and the return to idle, so
        // the attack still ends.
        if (engine::Animation* swing = skillSlotAnimation(c, 0)) {
            swing->setDelayPerUnit(Unit::kFrameDelay * f);
            steps.push_back(engine::Animate::create(swing));
        }
        steps.push_back(engine::DelayTime::create(mainDelay * f));
        steps.push_back(engine::CallFunc::create([this, held] {
            toIdleAction(held.get(), held.get());
            attackEnd(held.get(), held.get());
        }));
        c->bodySprite->runAction(engine::Sequence::createWithVector(steps));
    }
    // On the board: the caster's idle stops its own actions, and may come first.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.4f * f), engine::CallFunc::create([this, held, shining] {
                                           Unit* u = held.get();
                                           // A caster that dies within the 0.4 delay loses the
                                           // spell. Later strikes no longer ask whether it is
                                           // alive.
                                           if (!fighter(u) || !u->alive) return;
                                           if (shining)
                                               drawShining(u, u);
                                           else
                                               drawFireWall(u, u);
                                       })));
    showParticle("particle/skillChargeEffect.plist", c->getPosition(), static_cast<int>(10000.0f - c->getPositionY()),
                 0.5f * f);
}

// Damage may change units, so the loop uses a snapshot and checks presence and life when it
// reaches each unit. An enemy exactly at the radius is not hit. The roll is made anew per enemy,
// so two units at one point can take different damage.
void BattleBoard::strikeEnemiesNear(Unit* c, const Vec2& point, float radius, float base) {
    const engine::RefVector<Unit> snapshot = units;
    for (Unit* u : snapshot) {
        if (u == c || !present(u) || u->team == c->team || !u->alive) continue;
        if (trueDistance(point, u->getOriginPosition()) >= radius) continue;
        damageProcessUnit(c, u, spellRoll(base));
    }
}

// --- fire wall ----------------------------------------------------------------------------------

engine::Sprite* BattleBoard::fireWallSprite() {
    // Borrows the texture of the effect batch but makes a free sprite from its first 128 by 128
    // frame, which can then have its own z order and blending. Null means the batch or its texture
    // is not there.
    engine::SpriteBatchNode* batch = effectBatches[kFireBomb4Batch];
    if (!batch || !batch->getTexture()) return nullptr;
    engine::Sprite* fire = engine::Sprite::createWithTexture(batch->getTexture(), engine::Rect(0, 0, 128, 128));
    if (fire) fire->setBlendFunc(engine::BlendFunc::ADDITIVE);
    return fire;
}

void BattleBoard::drawFireWall(engine::Node*, Unit* c) { drawLineSpell(c, false); }

void BattleBoard::drawShining(engine::Node*, Unit* c) { drawLineSpell(c, true); }

void BattleBoard::drawLineSpell(Unit* c, bool shining) {
    if (!fighter(c) || !present(c->target)) return;
    const float f = dataManager->battleSpeedFactor;
    RefPtr<Unit> held(c);
    // The points are fixed now, so a target that walks away does not bend the line.
    const std::vector<Vec2> points = linePoints(c, c->target);
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec2 p = points[i];
        // The wait grows with the index, so the strikes travel outward from the caster. At speed
        // factor 1 the third point of a fire wall strikes after 0.3 seconds; for shining it starts
        // to appear after 0.15 and strikes after 0.4, once its fade in of 0.25 is over.
        const float wait = static_cast<float>(i + 1) * (shining ? 0.05f : 0.1f) * f;
        auto strike = engine::CallFunc::create([this, held, p, shining] {
            if (shining)
                drawShiningParticle(held.get(), p);
            else
                drawFireWallDamage(held.get(), p);
        });
        engine::Sprite* picture = shining ? engine::Sprite::create("effect/shiningEff.png") : fireWallSprite();
        // The extra 0.25 for shining replaces the missing fade in, so the strike falls at the same
        // moment as with a picture.
        if (!picture) {
            // No picture: the spell still comes.
            runAction(engine::Sequence::create(engine::DelayTime::create(wait + (shining ? 0.25f * f : 0.0f)), strike));
            continue;
        }
        picture->setPosition(p);
        auto removal = engine::CallFuncN::create([this](engine::Node* n) { removeSpr(n); });
        if (shining) {
            picture->setBlendFunc(engine::BlendFunc::ADDITIVE);
            picture->setOpacity(0);
            addChild(picture, 10);
            picture->runAction(engine::Sequence::create(engine::DelayTime::create(wait), engine::FadeIn::create(0.25f * f),
                                                        strike, engine::FadeOut::create(0.5f * f), removal));
        } else {
            addChild(picture, static_cast<int>(3030.0f - p.y));
            engine::Animation* flames =
                engine::Animation::createWithSpriteFrames(sheetFrames(picture->getTexture(), 128, 128, 4, 16), 0.04f * f);
            // Fire strikes as the flames begin, not when they end, and the sprite is removed after
            // the last frame.
            picture->runAction(
                engine::Sequence::create(engine::DelayTime::create(wait), strike, engine::Animate::create(flames), removal));
        }
    }
}

// One step of the fire wall: a radius of 45 and the plain matt as base.
void BattleBoard::drawFireWallDamage(Unit* c, const Vec2& point) {
    if (!fighter(c)) return;
    strikeEnemiesNear(c, point, 45.0f, static_cast<float>(c->matt));
    makeFireObject(point, engine::Random::shared().randInt(2, 6), 2, false);
    playSmallBombSound();
}

// --- shining -----------------------------------------------------------------------------------

void BattleBoard::drawShiningParticle(Unit* c, const Vec2& point) {
    if (!fighter(c)) return;
    showParticle("particle/shining.plist", point, static_cast<int>(10000.0f - point.y), 0.5f * dataManager->battleSpeedFactor);
    // Twice the radius and twice the base of a fire wall step: a matt of 50 gives a base of 100
    // and rolls of about 70 to 130.
    strikeEnemiesNear(c, point, 90.0f, 2.0f * static_cast<float>(c->matt));
    playSmallBombSound();
}
