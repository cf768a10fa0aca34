/*
 * Plays out special attacks, mostly as a particle or sprite that flies from caster to target and
 * lets its effect land in the callback at the end of the flight; spikes, darkness and fire rain
 * strike at once. Targets come from the caster's single target or from its skillTargets, and the
 * list is copied where the loop itself deals damage. Callbacks hold their units by RefPtr, because
 * a unit may die or leave the board during the flight. Blows go through spellRoll and
 * damageProcessUnit, so defence and reactions work as for ordinary attacks. The last routine takes
 * a ground object and its pictures off the board.
 */
#include <vector>

#include "battle/BattleBoard.h"
#include "battle/BuffObj.h"
#include "battle/DamageObject.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// By direction 0..3; any other facing starts at the offset base alone.
Vec2 facingOffset(const Unit* u, const Vec2 (&byDirection)[4]) {
    return u->direction >= 0 && u->direction < 4 ? byDirection[u->direction] : Vec2();
}

}  // namespace

// --- sunken spikes ---------------------------------------------------------------------------

void BattleBoard::spikeStrike(Unit* caster, Unit* target, bool spikes) {
    // With spikes false only the damage lands; the blood routines pass false for a caster of a
    // class other than 15.
    if (spikes)
        drawEffect(EffectSunken, target->getPosition() + Vec2(0.0f, 60.0f),
                   static_cast<float>(caster->getLocalZOrder() + 1), 1, 1.0f, 1.0f, 2.0f);
    // Strikes with att even when the caster counts as magical; defSubDamage still picks def or
    // mdef from the caster's own flags.
    damageProcessUnit(caster, target, spellRoll(static_cast<float>(caster->att)));
}

void BattleBoard::drawSunken(engine::Node*, Unit* caster) {
    // The target is read now, after the attack's delay, so a target changed during the swing is
    // the one that gets struck.
    if (!livingFighter(caster) || !livingFighter(caster->target)) return;
    spikeStrike(caster, caster->target, true);
    playEffectSound("sound/se_flame.wav");
}

void BattleBoard::drawSunkenSkill(engine::Node*, Unit* caster) {
    if (!livingFighter(caster)) return;
    // A copy: a strike can change the list (a death, a charm).
    const engine::RefVector<Unit> targets = caster->skillTargets;
    for (Unit* t : targets) {
        if (!livingFighter(t)) return;  // the rest are spared, and no sound
        spikeStrike(caster, t, true);
    }
    playEffectSound("sound/se_flame.wav");
}

// --- shock energy --------------------------------------------------------------------------

void BattleBoard::drawShockEnergy(engine::Node*, Unit* caster) {
    if (!fighter(caster)) return;
    const float f = dataManager->battleSpeedFactor;
    RefPtr<Unit> held(caster);
    bool first = true;
    // Walked without a copy, since the loop only queues actions and no blow lands until a ball
    // arrives.
    for (Unit* t : caster->skillTargets) {
        if (!livingFighter(t)) continue;
        engine::ParticleSystem* ball = engine::ParticleSystemQuad::create("particle/shock.plist");
        if (!ball) continue;
        ball->setPosition(caster->getPosition());
        addChild(ball, 10000);
        // Only the first ball that could be made carries the impact. With targets dead, alive,
        // alive, the second target's ball calls shockImpact and the third's is only a picture, so
        // the impact runs once per cast.
        const bool shocks = first;
        first = false;
        ball->runAction(engine::Sequence::create(
            engine::EaseInOut::create(engine::MoveTo::create(0.2f * f, t->getPosition() + Vec2(0.0f, 24.0f)), 0.08f),
            engine::CallFuncN::create([this, held, shocks](engine::Node* n) {
                stopParticle(n);
                if (shocks) shockImpact(n, held.get());
            })));
    }
}

// --- dust ----------------------------------------------------------------------------------

void BattleBoard::drawDust(engine::Node*, Unit* thief) {
    if (!fighter(thief) || !livingFighter(thief->target)) return;
    // Directions 0 and 1 start the dust 20 to the left, 2 and 3 to the right, matching bodies that
    // are flipped for directions above 1.
    static const Vec2 kMouth[4] = {{-20, -10}, {-20, 10}, {20, 10}, {20, -10}};
    Unit* target = thief->target;
    engine::Sprite* dust = engine::Sprite::create("ui/dust.png");
    if (!dust) return;
    dust->setScale(0.5f);
    dust->setOpacity(180);
    dust->setPosition(thief->getPosition() + Vec2(0.0f, 24.0f) + facingOffset(thief, kMouth));
    // A smaller y gives a higher order, so a thief at y 200 draws its dust at 2801, over that of
    // one at y 500 with 2501.
    addChild(dust, static_cast<int>(3001.0f - thief->getPositionY()));
    target->currentAttMeUnit = thief;
    RefPtr<Unit> heldThief(thief), heldTarget(target);
    // The landing point is fixed at launch, but the blinding goes to the held unit, so a target
    // that walks on meanwhile is still the one affected.
    dust->runAction(engine::Sequence::create(
        engine::JumpTo::create(0.2f * dataManager->battleSpeedFactor, target->getPosition() + Vec2(0.0f, 30.0f),
                               10.0f, 1),
        // The thief is held for the target's record of who struck it.
        engine::CallFuncN::create([this, heldThief, heldTarget](engine::Node* n) {
            if (heldThief) blindUnit(n, heldTarget.get());
        })));
}

// --- blood drain ---------------------------------------------------------------------------

void BattleBoard::drawBloodBall(engine::Node* node) {
    if (!node) return;
    showParticle("particle/bloodEff.plist", node->getPosition(), node->getLocalZOrder(),
                 0.4f * dataManager->battleSpeedFactor);
}

void BattleBoard::bloodImpact(engine::Node*, Unit* caster) {
    // Bites whatever the caster targets at the moment of the call, unlike drawSucksBlood, which
    // keeps the target it started with.
    if (!fighter(caster) || !livingFighter(caster->target)) return;
    spikeStrike(caster, caster->target, caster->classId == 15);
}

void BattleBoard::drawSucksBlood(engine::Node*, Unit* caster) {
    if (!fighter(caster) || !livingFighter(caster->target)) return;
    const float f = dataManager->battleSpeedFactor;
    // damageUnit writes the bite's amount here. Clearing it first means a bite that never gets
    // that far does not leave the amount of an earlier hit behind.
    caster->lastDamage = 0;
    engine::ParticleSystem* ball = engine::ParticleSystemQuad::create("particle/bloodBall.plist");
    if (!ball) return;
    const Vec2 start = caster->getPosition() + Vec2(0.0f, 30.0f);
    ball->setPosition(start);
    addChild(ball, static_cast<int>(10000.0f - caster->getPositionY()));
    // The bite holds the target of the cast: the cast's end clears the caster's.
    RefPtr<Unit> held(caster), heldTarget(caster->target);
    // The order matters: out, bite, back, heal. The heal comes after the bite has had its chance
    // to record lastDamage, and the ball returns to the launch point even if the caster has moved.
    ball->runAction(engine::Sequence::create(
        engine::EaseOut::create(engine::MoveTo::create(0.05f * f, heldTarget->getPosition() + Vec2(0.0f, 24.0f)), 0.8f),
        engine::CallFuncN::create([this, held, heldTarget](engine::Node* n) {
            drawBloodBall(n);
            // The target may have died during the flight; the ball then returns and bloodHeal is
            // called all the same.
            if (fighter(held.get()) && livingFighter(heldTarget.get()))
                spikeStrike(held.get(), heldTarget.get(), held->classId == 15);
        }),
        engine::MoveTo::create(0.05f * f, start), engine::CallFuncN::create([this, held](engine::Node* n) {
            // The ball is stopped last because the burst and the heal are both still handed its
            // node.
            drawBloodBall(n);
            bloodHeal(n, held.get());
            stopParticle(n);
        })));
    playEffectSound("sound/se_flame.wav");
}

// --- charm and darkness ---------------------------------------------------------------------

void BattleBoard::drawCharmEffect(engine::Node*, Unit* caster) {
    if (!fighter(caster) || !livingFighter(caster->target)) return;
    Unit* target = caster->target;
    target->currentAttMeUnit = caster;
    engine::ParticleSystem* charm = engine::ParticleSystemQuad::create("particle/charmEffect.plist");
    if (!charm) return;
    charm->setPosition(target->getPosition() + Vec2(0.0f, 100.0f));
    addChild(charm, static_cast<int>(10000.0f - caster->getPositionY()));
    RefPtr<Unit> held(caster), heldTarget(target);
    charm->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f * dataManager->battleSpeedFactor),
        engine::CallFuncN::create([this, held, heldTarget](engine::Node* n) {
            // A body is not charmed: its buffs never count down.
            if (held && heldTarget->alive) charmUnit(n, heldTarget.get());
            stopParticle(n);
        })));
}

void BattleBoard::darknessUnit(engine::Node*, Unit* caster) {
    if (!fighter(caster)) return;
    // Copied because the damage below can change the caster's list while the loop runs.
    const engine::RefVector<Unit> targets = caster->skillTargets;
    for (Unit* t : targets) {
        if (!livingFighter(t)) continue;
        showParticleAt("particle/buffImpact.plist", t, 0.5f);
        // The blind goes on before the damage; after a fatal blow it would be put on a body.
        drawBuffUnit(t, BuffBlind, 5);
        damageProcessUnit(caster, t, spellRoll(static_cast<float>(caster->matt)));
    }
}

// --- fire rain -----------------------------------------------------------------------------

void BattleBoard::fireRain(Unit* caster, const char* particle, float seconds, bool burning) {
    if (!fighter(caster)) return;
    engine::Random& random = engine::Random::shared();
    const engine::RefVector<Unit> targets = caster->skillTargets;
    for (Unit* t : targets) {
        if (!caster->alive) break;  // a reflected blow can end the rain
        if (!livingFighter(t)) continue;
        t->currentAttMeUnit = caster;
        showParticleAt(particle, t, seconds, Vec2(0.0f, 24.0f));
        // attackValue takes matt if the current attack counts as magical and att otherwise, so one
        // routine serves both kinds of caster.
        damageProcessUnit(caster, t, spellRoll(static_cast<float>(attackValue(caster))));
        // Laid where the target stands after the blow, even if the blow killed it.
        if (burning) makeFireObject(t->getPosition(), random.randInt(2, 5), 2, t->isSideTowerOnTile());
    }
    // Once per cast, however many targets were hit, none included.
    playSmallBombSound();
}

void BattleBoard::drawFireMultiBall(engine::Node*, Unit* caster) {
    fireRain(caster, "particle/fireBallBombEff.plist", 0.1f, false);
}

void BattleBoard::drawVolcanoImpact(engine::Node*, Unit* caster) {
    fireRain(caster, "particle/prominences.plist", 1.2f, true);
}

// --- ground objects ------------------------------------------------------------------------

void BattleBoard::removeDamageObj(DamageObject* object) {
    if (!object) return;
    // The board and damageObjects may own the last references; this one keeps the object valid
    // until it has been erased from both.
    RefPtr<DamageObject> keep(object);
    object->removed = true;
    // A mine shows its blast whenever it is taken off the board, whatever led to this call.
    if (object->objectKind == DamageMine) drawEffect(EffectFireBomb, object->objectPos, 5000.0f, 1, 1.0f, 1.0f, 1.0f);
    for (engine::Node* picture : {static_cast<engine::Node*>(object->groundSprite), static_cast<engine::Node*>(object->fireSprite)}) {
        if (!picture) continue;
        picture->stopAllActions();
        if (picture->getParent()) picture->removeFromParent();
    }
    if (object->getParent() == this) removeChild(object);
    damageObjects.eraseObject(object);
}
