/*
 * Carries units through the multi-stage moves of their skills: a rush, a leap that falls on the
 * target, and two warps. A stage checks that the unit is still present, usually stops its running
 * actions, starts a timed movement and ends in a callback that enters the next stage. The unit
 * itself carries state between stages in target, currentSkill and goalPos, so the falling strike
 * must run as jump, attack, comeback. Callbacks hold counted references because they fire later.
 * Durations are multiplied by battleSpeedFactor, so a larger factor means slower play.
 */
#include "battle/BattleBoard.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Ref.h"

#include <algorithm>

using engine::RefPtr;
using engine::Vec2;

namespace {

// One tile step toward the facing.
Vec2 facingStep(int direction) {
    // Directions 2 and 3 step toward positive x, which matches the sprite flip for direction > 1.
    // The mask keeps the index within 0 to 3, so 4 reads entry 0 and -1 reads entry 3.
    static const Vec2 kSteps[4] = {{-60, -30}, {-60, 30}, {60, 30}, {60, -30}};
    return kSteps[static_cast<size_t>(direction) & 3u];
}

// t is not clamped: a negative t gives a point behind a, on the side away from b, which is how
// moves below step back from a target.
Vec2 lerp(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * t; }

// The rush gives up after this many steps, as on a lost target.
constexpr int kRushStepCap = 3000 / 90;
}  // namespace

void BattleBoard::playSkillSlot(Unit* u, int slot) {
    if (!u->bodySprite) return;
    u->bodySprite->setFlippedX(u->direction > 1);
    if (engine::Animation* a = skillSlotAnimation(u, slot)) {
        // Written to the unit's stored animation on each play, so a changed battle speed takes
        // effect the next time the slot is shown.
        a->setDelayPerUnit(Unit::kFrameDelay * dataManager->battleSpeedFactor);
        u->bodySprite->runAction(engine::Animate::create(a));
    }
}

// Movement runs on the unit and frame animation on its body sprite, so both are stopped before a
// new stage; otherwise an old sequence could still fire its callback.
void BattleBoard::stopUnit(Unit* u) {
    if (u->bodySprite) u->bodySprite->stopAllActions();
    u->stopAllActions();
}

// --- rush --------------------------------------------------------------------------------

void BattleBoard::toRushSkillAction(engine::Node*, Unit* u) { rushStep(u, 0); }

void BattleBoard::rushStep(Unit* u, int step) {
    if (!present(u) || u->classId > 600) return;
    // The cap is an integer division, 3000 / 90 = 33, so steps 0 to 33 may move the unit and step
    // 34 sends it to idle.
    if (!livingFighter(u->target) || step > kRushStepCap) {
        toIdleAction(u, u);
        return;
    }
    const float f = dataManager->battleSpeedFactor;
    stopUnit(u);
    u->actionState = ActionMoving;
    const Vec2 from = u->getOriginPosition();
    const Vec2 to = u->target->getOriginPosition();
    const float d = trueDistance(from, to);
    // The factor 90 / d makes one step 90 long. At d = 300 the unit covers 0.3 of the gap; against
    // a still target the next distances are 210 and then 120, which is within 180 and starts the
    // strike.
    const Vec2 stepPoint = u->getPosition() + (to - from) * (90.0f / d);
    u->setDirection(stepPoint);
    playSkillSlot(u, 3);
    // Tested after the turn, so the strike begins facing the target. toComebackAction then
    // replaces the slot 3 animation with slot 4.
    if (d <= 180.0f) {
        toComebackAction(u, u);
        return;
    }
    playEffectSound("sound/se_walk.wav");
    RefPtr<Unit> held(u);
    u->runAction(engine::Sequence::create(engine::MoveTo::create(0.2f * f, stepPoint),
                                          engine::CallFunc::create([this, held, step] {
                                              unitTaginfoMoving(held.get());
                                              rushStep(held.get(), step + 1);
                                          })));
}

void BattleBoard::toComebackAction(engine::Node*, Unit* u) {
    if (!present(u) || u->classId > 600) return;
    if (!livingFighter(u->target)) {
        toIdleAction(u, u);
        return;
    }
    const float f = dataManager->battleSpeedFactor;
    stopUnit(u);
    u->actionState = ActionMoving;
    const Vec2 from = u->getPosition();
    // The distance between the origins sets the fraction, which is applied to the line between the
    // positions: d = 150 gives -45 / 150 = -0.3.
    const float d = trueDistance(u->getOriginPosition(), u->target->getOriginPosition());
    // 45 behind the caster, away from the target.
    const Vec2 back = insideBoard(lerp(from, u->target->getPosition(), -45.0f / d));
    playSkillSlot(u, 4);
    RefPtr<Unit> held(u);
    // Target and skill are copied now, so the impact keeps them even if the unit's fields change.
    // The impact comes first in the sequence; idle and attackEnd wait until the jump back is over.
    RefPtr<Unit> target(u->target);
    const int skill = u->currentSkill;
    u->runAction(engine::Sequence::create(
        engine::CallFunc::create([this, held, target, skill] { attackImpact(held.get(), target.get(), skill); }),
        engine::JumpTo::create(0.4f * f, back, 40.0f, 1), engine::CallFunc::create([this, held] {
            toIdleAction(held.get(), held.get());
            attackEnd(held.get(), held.get());
        })));
}

// --- falling strike -------------------------------------------------------------------------

void BattleBoard::toFallingJump(engine::Node*, Unit* u) {
    // Asks only that the target is present, while the rush needs a living fighter. The target's
    // position is saved in goalPos, and the fall aims there even if the target moves on.
    if (!present(u) || u->classId > 600 || !present(u->target)) return;
    const float f = dataManager->battleSpeedFactor;
    stopUnit(u);
    u->actionState = ActionCasting;
    u->goalPos = u->target->getPosition();
    u->setDirection(u->goalPos);
    playSkillSlot(u, 1);
    RefPtr<Unit> held(u);
    u->runAction(engine::Sequence::create(engine::JumpTo::create(0.25f * f, u->goalPos + Vec2(0, 324), 50.0f, 1),
                                          engine::CallFunc::create([this, held] { toFallingAttack(held.get(), held.get()); })));
}

void BattleBoard::toFallingAttack(engine::Node*, Unit* u) {
    if (!present(u) || u->classId > 600) return;
    const float f = dataManager->battleSpeedFactor;
    stopUnit(u);
    const Vec2 landing = movingInsideTileCheck(u->goalPos + Vec2(0, 24)) ? u->goalPos + Vec2(0, 24)
                                                                          : getBestNearTilePos(u->goalPos);
    playSkillSlot(u, 2);
    RefPtr<Unit> held(u);
    u->runAction(engine::Sequence::create(engine::MoveTo::create(0.2f * f, landing),
                                          engine::CallFunc::create([this, held] { toFallingComeBack(held.get(), held.get()); })));
}

void BattleBoard::toFallingComeBack(engine::Node*, Unit* u) {
    if (!present(u) || u->classId > 600) return;
    const float f = dataManager->battleSpeedFactor;
    stopUnit(u);
    u->actionState = ActionMoving;
    // Retreats two tile steps against the facing: direction 2 steps by (60, 30), so the unit moves
    // by (-120, -60) before insideBoard is applied.
    const Vec2 back = insideBoard(u->getPosition() - facingStep(u->direction) * 2.0f);
    playSkillSlot(u, 3);
    RefPtr<Unit> held(u);
    RefPtr<Unit> target(u->target);
    const int skill = u->currentSkill;
    u->runAction(engine::Sequence::create(
        engine::CallFunc::create([this, held, target, skill] { attackImpact(held.get(), target.get(), skill); }),
        engine::JumpTo::create(0.4f * f, back, 50.0f, 1), engine::CallFunc::create([this, held] {
            unitTaginfoMoving(held.get());
            toIdleAction(held.get(), held.get());
            attackEnd(held.get(), held.get());
        })));
}

// --- warps -----------------------------------------------------------------------------------

void BattleBoard::toWarpAttack(engine::Node*, Unit* u) {
    if (!present(u) || u->classId > 600 || !livingFighter(u->target)) return;
    const float f = dataManager->battleSpeedFactor;
    drawEffect(EffectSmoke, u->getPosition(), static_cast<float>(u->getLocalZOrder() + 1), 1, 1.0f, 1.0f, 1.0f);
    playEffectSound("sound/se_smoke.wav");
    if (u->classId == 10 || u->classId == 16) {
        if (engine::Sprite* log = engine::Sprite::create("ui/woodSpr.png")) {
            log->setPosition(u->getPosition());
            log->setScale(0.6f);
            addChild(log, static_cast<int>(3000.0f - u->getPositionY()));
            log->runAction(engine::Sequence::create(engine::JumpBy::create(0.4f * f, Vec2(0, 0), 10.0f, 1),
                                                    engine::FadeOut::create(1.5f * f),
                                                    engine::CallFuncN::create([this](engine::Node* n) { removeSpr(n); })));
        }
    }
    const Vec2 from = u->getPosition();
    const Vec2 to = u->target->getPosition();
    // At d = 300 the factor is 255 / 300 = 0.85 and the unit arrives 45 short of the target; at d
    // = 30 it is -0.5 and the unit moves half the gap away.
    const float d = trueDistance(u->getOriginPosition(), u->target->getOriginPosition());
    // Close targets put the arrival behind the caster (the factor goes negative).
    const Vec2 arrival = insideBoard(lerp(from, to, std::min(1.0f, (d - 45.0f) / d)));
    stopUnit(u);
    // The position changes at once, so the calls below already work from the new place. The very
    // short actions that follow squeeze and restore the unit, then start the cast.
    u->setPosition(arrival);
    unitTaginfoMoving(u);
    u->actionState = ActionMoving;
    drawEffect(EffectSmoke, arrival, static_cast<float>(u->getLocalZOrder() + 1), 1, 1.0f, 1.0f, 1.0f);
    RefPtr<Unit> held(u);
    u->runAction(engine::Sequence::create(engine::ScaleTo::create(0.001f * f, 0.0f, 1.5f),
                                          engine::MoveTo::create(0.001f * f, arrival),
                                          engine::ScaleTo::create(0.001f * f, 1.0f),
                                          engine::CallFunc::create([this, held] { toSkillAction(held.get(), held.get()); })));
}

void BattleBoard::toWarpMove(engine::Node*, Unit* u) {
    if (!present(u) || u->classId > 600 || !livingFighter(u->target)) return;
    const float f = dataManager->battleSpeedFactor;
    stopUnit(u);
    u->actionState = ActionCasting;
    playSkillSlot(u, 1);
    // Two tile steps from the target, against the caster's facing. The point is fixed before the
    // half-second wait, so a target that walks off meanwhile is not followed.
    const Vec2 destination = insideBoard(u->target->getPosition() - facingStep(u->direction) * 2.0f);
    drawEffect(EffectSmoke, u->getPosition(), static_cast<float>(u->getLocalZOrder() + 1), 1, 1.0f, 1.0f, 1.0f);
    RefPtr<Unit> held(u);
    u->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.05f * f, 0.0f, 1.5f), engine::DelayTime::create(0.5f * f),
        engine::MoveTo::create(0.001f * f, destination), engine::ScaleTo::create(0.05f * f, 1.0f),
        engine::CallFunc::create([this, held] { toWarpEndAction(held.get(), held.get()); })));
}

void BattleBoard::toWarpEndAction(engine::Node*, Unit* u) {
    if (!present(u)) return;
    drawEffect(EffectSmoke, u->getPosition(), static_cast<float>(u->getLocalZOrder() + 1), 1, 1.0f, 1.0f, 1.0f);
    playEffectSound("sound/se_smoke.wav");
    unitTaginfoMoving(u);
    // Idle, not marked as walking: a walker without a step would wait for an
    // idle that never comes, and its macro would never walk it again.
    toIdleAction(u, u);
    attackEnd(u, u);
}
