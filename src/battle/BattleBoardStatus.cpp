/*
 * Applies and undoes the lasting conditions of units, along with heals, cures, revivals and thrown
 * bottles. Spell and bottle callbacks check the units, then pass through a few shared methods:
 * drawBuffUnit and removeBuffUnit for timed buffs, healingUnit for hit points, and
 * removeUnitSpecailState for the frozen, shocked or hidden state. A unit can hold several buffs
 * but only one special state. Whatever a buff changes on the unit when it starts must be undone in
 * removeBuffUnit, so the two switches have to be kept in step.
 */
#include "battle/BattleBoard.h"
#include "battle/BattleScene.h"
#include "core/DataManager.h"
#include "battle/BuffObj.h"
#include "battle/Unit.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/Random.h"

#include <algorithm>
#include <vector>

using engine::Vec2;

namespace {

// A heal or damage roll in [low, high] of a base: one draw, truncated, at least 1.
int rollBetween(float low, float high) {
    const float r = engine::Random::shared().randReal(low, high);
    // With a base of 1 and a range of 0.5 to 1.2, a draw of 0.7 truncates to 0 and is lifted to 1.
    return std::max(1, static_cast<int>(r));
}

// Ends the visible effect of both BuffProtect and the shocked state. The sprite may already be off
// the tree, hence the parent check before the pointer is cleared.
void dropAura(Unit* unit) {
    if (!unit->auraSprite) return;
    if (unit->auraSprite->getParent()) unit->auraSprite->removeFromParent();
    unit->auraSprite = nullptr;
}
}  // namespace

int BattleBoard::particleDepthAt(const Unit* unit) { return static_cast<int>(10000.0f - unit->getPositionY()); }

// Callers pass plain seconds; the battle speed is applied here and must not be multiplied in
// beforehand.
void BattleBoard::showParticleAt(const std::string& file, Unit* unit, float seconds, const Vec2& offset) {
    showParticle(file, unit->getPosition() + offset, particleDepthAt(unit), seconds * dataManager->battleSpeedFactor);
}

// --- buffs -------------------------------------------------------------------------------

void BattleBoard::drawBuffUnit(Unit* unit, int buffType, int ticks) {
    if (!present(unit) || unit->classId > ClassBattleMachine) return;
    // A buff the unit already has is only prolonged, never shortened: 3 ticks left and 5 new give
    // 5, but 8 left stay 8. Returning here also keeps the switch below from running twice, which
    // would multiply the speed again or turn a charmed unit back.
    if (BuffObj* have = getBuffObject(unit, buffType)) {
        have->remainTicks = std::max(have->remainTicks, ticks);
        return;
    }
    const float f = dataManager->battleSpeedFactor;
    // Counted before the push, so the first buff gets slot 0 and its icon sits at x = 30.
    const int k = static_cast<int>(unit->buffs.size());
    BuffObj* buff = BuffObj::create(buffType, ticks);
    if (!buff) return;
    unit->buffs.pushBack(buff);
    if (engine::Sprite* icon = buff->iconSprite) {
        icon->setPosition(static_cast<float>(10 * k + 30), 80.0f);
        unit->addChild(icon, k + 10);
        icon->runAction(engine::Sequence::create(engine::ScaleTo::create(0.05f * f, 1.2f),
                                                 engine::ScaleTo::create(0.1f * f, 1.0f)));
    }
    switch (buffType) {
    case BuffPoison:
        showParticleAt("particle/poisonImpact.plist", unit, 0.3f);
        if (unit->bodySprite) unit->bodySprite->setColor(engine::Color3B(0, 255, 0));
        break;
    // Truncated to a whole number: speed 50 becomes 82.
    case BuffSpeedUp: unit->speed = static_cast<int>(static_cast<float>(unit->speed) * 1.65f); break;
    case BuffCharm:
        // Swaps teams 1 and 2, since 3 - 1 = 2 and 3 - 2 = 1. The same line in removeBuffUnit
        // swaps back, which works only if the two calls stay paired. unitsChanged follows the swap
        // so that it sees the new team.
        unit->team = 3 - unit->team;
        unitsChanged();
        playEffectSound("sound/se_defeat.mp3");
        break;
    case BuffDontMov:
        toIdleAction(unit, unit);
        unit->aiPhase = 1;
        break;
    case BuffProtect: drawBuffEffect(unit, BuffProtect); break;
    default: break;
    }
    // An icon would give away a hidden unit of the other side, so it is made transparent rather
    // than left out. The test comes after the switch, so a team just changed by charm counts.
    if (unit->hidden && unit->team != TeamPlayer && buff->iconSprite) buff->iconSprite->setOpacity(0);
}

// Finds the first buff of the type and closes up the icons of the others in the same pass. Erasing
// waits until the walk is over, because it edits the list being walked.
void BattleBoard::removeBuffUnit(Unit* unit, int buffType) {
    if (!present(unit) || unit->classId > 600) return;
    engine::RefPtr<BuffObj> found;
    int j = 0;
    for (BuffObj* b : unit->buffs) {
        if (!found && b->buffType == buffType) {
            b->removed = true;
            found = b;
            continue;
        }
        if (engine::Sprite* icon = b->iconSprite) {
            icon->setPosition(static_cast<float>(20 * j + 30), 80.0f);
            icon->setLocalZOrder(2 * j + 11);
        }
        // Counts the buffs that stay, not list positions: when the second of three goes, the third
        // moves to j = 1 and x = 50.
        ++j;
    }
    // Nothing is undone for a buff the unit did not have; otherwise a stray call for charm would
    // switch its team.
    if (!found) return;
    if (found->iconSprite && found->iconSprite->getParent()) found->iconSprite->removeFromParent();
    unit->buffs.eraseObject(found.get());
    switch (buffType) {
    case BuffPoison:
        if (unit->bodySprite) unit->bodySprite->setColor(engine::Color3B::WHITE);
        break;
    // Goes back to the stored base instead of dividing by 1.65, so truncation leaves no error
    // behind.
    case BuffSpeedUp: unit->speed = unit->baseSpeed; break;
    case BuffCharm:
        unit->team = 3 - unit->team;
        unitsChanged();
        break;
    case BuffProtect: dropAura(unit); break;
    default: break;
    }
}

// --- special states ------------------------------------------------------------------------

void BattleBoard::icingUnit(Unit* unit) {
    // BuffProtect blocks freezing altogether, and so does a class above 300.
    if (!present(unit) || unit->classId > 300 || isBuffCheckUnit(unit, BuffProtect)) return;
    // The old state must end first, through its own clean-up. For a unit already frozen that
    // clean-up fades the ice out and whitens the body, so the ice and the tint are set afterwards.
    removeUnitSpecailState(unit);
    // The turret has no overlay to show.
    if (engine::Sprite* ice = unit->iceOverlay) {
        ice->stopAllActions();
        ice->runAction(engine::FadeTo::create(0.4f * dataManager->battleSpeedFactor, 120));
    }
    unit->specialState = SpecialFrozen;
    unit->specialStateTicks = 5;
    unit->canAct = false;
    if (unit->bodySprite) unit->bodySprite->setColor(engine::Color3B(0, 216, 255));
}

// Works like icingUnit but reaches classes up to 600 and does not look at BuffProtect.
void BattleBoard::shockUnit(Unit* unit) {
    if (!present(unit) || unit->classId > 600) return;
    removeUnitSpecailState(unit);
    unit->specialState = SpecialShocked;
    unit->specialStateTicks = 5;
    unit->canAct = false;
    drawBuffEffect(unit, EffectShock);
    // Stops the body and the unit node, so both walking and animation halt. This has to follow
    // removeUnitSpecailState, which may have just started an idle action.
    if (unit->bodySprite) unit->bodySprite->stopAllActions();
    unit->stopAllActions();
}

void BattleBoard::shockImpact(engine::Node*, Unit* caster) {
    if (!present(caster) || !caster->alive || caster->classId > 600) return;
    const engine::RefVector<Unit> targets = caster->skillTargets;
    for (Unit* t : targets)
        if (present(t) && t->alive && t->classId <= 600) shockUnit(t);
    playEffectSound("sound/se_spark.wav");
}

// Ends whichever special state the unit is in and gives it back the ability to act; with no such
// state it does nothing. The freeze and shock methods call it before setting their own state.
void BattleBoard::removeUnitSpecailState(Unit* unit) {
    if (!present(unit) || unit->classId > 600) return;
    // A dead battle machine keeps the state it died in.
    if ((unit->classId == ClassBattleMachineRed || unit->classId == ClassBattleMachine) && !unit->alive) return;
    switch (unit->specialState) {
    case SpecialFrozen:
    case SpecialFrozenHit:
        unit->specialState = SpecialNone;
        unit->canAct = true;
        // Also sets aiPhase to 1, which is why this case has no such line while the shocked one
        // does.
        removeIce(unit);
        toIdleAction(unit, unit);
        break;
    case SpecialShocked:
        unit->specialState = SpecialNone;
        unit->canAct = true;
        dropAura(unit);
        unit->aiPhase = 1;
        if (unit->classId != ClassTurret) toIdleAction(unit, unit);
        break;
    case SpecialHidden:
        unit->specialState = SpecialNone;
        toHiddenUnitShow(unit, true);
        break;
    default: break;
    }
}

// Clears the look of the ice and resets aiPhase, but leaves specialState and canAct alone; those
// are up to the caller.
void BattleBoard::removeIce(Unit* unit) {
    if (!present(unit)) return;
    const float f = dataManager->battleSpeedFactor;
    if (engine::Sprite* ice = unit->iceOverlay) {
        ice->stopAllActions();
        ice->runAction(engine::FadeTo::create(0.5f * f, 0));
    }
    fadingParticle("particle/snowBallBombEff.plist", unit->getPosition(), particleDepthAt(unit), 0.5f * f);
    if (unit->bodySprite) unit->bodySprite->setColor(engine::Color3B::WHITE);
    unit->aiPhase = 1;
    playEffectSound("sound/se_snow.wav");
}

// --- healing -----------------------------------------------------------------------------

void BattleBoard::healingUnit(Unit* unit, int amount) {
    if (!present(unit) || !unit->alive) return;
    unit->setDamage(amount);
    if (unit->specialState == SpecialFrozen || unit->specialState == SpecialFrozenHit) {
        unit->specialState = SpecialNone;
        removeIce(unit);
        unit->canAct = true;
        toIdleAction(unit, unit);
    } else if (unit->specialState == SpecialShocked) {
        unit->specialState = SpecialNone;
        unit->canAct = true;
        dropAura(unit);
        unit->aiPhase = 1;
        toIdleAction(unit, unit);
    }
    showDamageNum(amount, unit->getPosition(), unit->team);
    updateUnitHpBar(unit);
}

void BattleBoard::healingProcessUnit(Unit* unit, int amount) {
    if (present(unit) && unit->alive) healingUnit(unit, amount);
}

// Rolls separately for each living target: with matt 100, from 50 to 120 points. The minus sign
// turns the roll into a heal.
void BattleBoard::healImpact(engine::Node*, Unit* caster) {
    if (!present(caster) || caster->classId > 600) return;
    const float m = static_cast<float>(caster->matt);
    const engine::RefVector<Unit> targets = caster->skillTargets;
    for (Unit* t : targets) {
        if (!t->getParent()) continue;
        showParticleAt("particle/healingEffect.plist", t, 0.2f);
        if (present(t) && t->alive) healingProcessUnit(t, -rollBetween(0.5f * m, 1.2f * m));
    }
    playEffectSound("sound/se_heal.wav");
}

void BattleBoard::bloodHeal(engine::Node*, Unit* unit) {
    if (!present(unit) || unit->classId > 600) return;
    playEffectSound("sound/se_heal.wav");
    // Gives back as much as lastDamage holds, then zeroes it so the same damage cannot be healed
    // twice.
    healingProcessUnit(unit, -unit->lastDamage);
    unit->lastDamage = 0;
}

void BattleBoard::stopHealingWithEnd(engine::Node* particle, Unit* unit) {
    // The particle goes whatever became of the unit.
    if (particle) {
        if (auto* system = dynamic_cast<engine::ParticleSystem*>(particle)) system->stopSystem();
        if (particle->getParent()) particle->removeFromParent();
    }
    if (!present(unit) || unit->classId > 600) return;
    // Class 59 is healed by its full maxHp, others by a third in whole numbers: maxHp 100 gives
    // 33.
    healingProcessUnit(unit, unit->classId == 59 ? -unit->maxHp : -(unit->maxHp / 3));
}

// --- blessings and cures -----------------------------------------------------------------

void BattleBoard::blessTargets(Unit* caster, int buffType, const char* sound) {
    if (!present(caster) || caster->classId > 600) return;
    const engine::RefVector<Unit> targets = caster->skillTargets;
    for (Unit* t : targets) {
        if (!present(t) || !t->alive || t->team != caster->team) continue;
        showParticleAt("particle/buffImpact.plist", t, 0.5f);
        drawBuffUnit(t, buffType, 5);
    }
    playEffectSound(sound);
}

void BattleBoard::defenseUp(engine::Node*, Unit* caster) { blessTargets(caster, BuffDefUp, "sound/se_recovery1.wav"); }
void BattleBoard::attackUp(engine::Node*, Unit* caster) { blessTargets(caster, BuffAttUp, "sound/se_recovery1.wav"); }
void BattleBoard::allShieldUp(engine::Node*, Unit* caster) { blessTargets(caster, BuffProtect, "sound/se_protect.wav"); }
void BattleBoard::protectImpact(engine::Node*, Unit* caster) { blessTargets(caster, BuffProtect, "sound/se_protect.wav"); }

void BattleBoard::cureDebuffs(Unit* unit) {
    // Types first, removal after: removing edits the list being walked.
    std::vector<int> debuffs;
    for (BuffObj* b : unit->buffs)
        if (BuffObj::isDebuff(b->buffType)) debuffs.push_back(b->buffType);
    // Goes through removeBuffUnit so that tint, speed or team are restored along with the icon.
    for (int type : debuffs) removeBuffUnit(unit, type);
}

// Kind 0 only cures, kind 1 also heals half of maxHp and kind 2 also grants defence and attack
// buffs. Only living units of classes 1 to 25 are affected.
void BattleBoard::cureTargets(Unit* caster, int kind) {
    if (!present(caster) || caster->classId > 600) return;
    const engine::RefVector<Unit> targets = caster->skillTargets;
    for (Unit* t : targets) {
        if (!present(t) || !t->alive || t->classId < 1 || t->classId > 25) continue;
        if (kind == 0) {
            showParticleAt("particle/buffImpact.plist", t, 0.5f);
            cureDebuffs(t);
            continue;
        }
        showParticleAt("particle/bressEff.plist", t, 0.5f, Vec2(0.0f, 240.0f));
        if (kind == 1) healingProcessUnit(t, -static_cast<int>(static_cast<float>(t->maxHp) * 0.5f));
        cureDebuffs(t);
        // The new buffs come after the cure, so the clean-up cannot touch them.
        if (kind == 2) {
            drawBuffUnit(t, BuffDefUp, 5);
            drawBuffUnit(t, BuffAttUp, 5);
        }
    }
    playEffectSound("sound/se_cure.wav");
}

void BattleBoard::cureImpact(engine::Node*, Unit* caster) { cureTargets(caster, 0); }
void BattleBoard::cureAndHealImpact(engine::Node*, Unit* caster) { cureTargets(caster, 1); }
void BattleBoard::cureAndAttUp(engine::Node*, Unit* caster) { cureTargets(caster, 2); }

// --- charm, blind, rebirth, bullets ------------------------------------------------------------

void BattleBoard::charmUnit(engine::Node*, Unit* target) {
    if (!battleScene || battleScene->battleState != BattleRunning) return;
    if (!present(target) || target->classId > 300) return;
    // Relies on currentAttMeUnit having been set by whoever attacked; with none set, the lower
    // odds apply.
    const bool byPriest = target->currentAttMeUnit && target->currentAttMeUnit->classId == 23;
    const int chance = byPriest ? 80 : 30;
    const int ticks = byPriest ? 10 : 5;
    const int r = engine::Random::shared().randInt(0, 99);
    if (r < chance && !Unit::isGiantBoss(target->classId)) {
        drawBuffUnit(target, BuffCharm, ticks);
        showResultString(ResultSuccess, target->getPosition());
    } else {
        showResultString(ResultFail, target->getPosition());
    }
}

void BattleBoard::blindUnit(engine::Node* dust, Unit* target) {
    // The dust goes first, so it does not stay behind when the target fails the checks.
    if (dust && dust->getParent()) dust->removeFromParent();
    if (!present(target) || !target->alive || target->classId > 300) return;
    drawEffect(EffectSmoke, target->getPosition(), static_cast<float>(target->getLocalZOrder() + 1), 1, 1.0f, 1.0f,
               1.0f);
    playEffectSound("sound/se_smoke.wav");
    drawBuffUnit(target, BuffBlind, 5);
    toDamageAction(target, target);
}

// Brings back only a dead unit of classes 1 to 25 that still has ticks left, with a third of its
// maxHp: 300 gives 100. Callers need not filter, as anything else is left untouched.
void BattleBoard::rebirthUnit(Unit* unit) {
    // A body the tick has hidden is over for good.
    if (!present(unit) || unit->classId < 1 || unit->classId > 25 || unit->alive || unit->remainTicks <= 0 ||
        unit->bodyGone)
        return;
    showParticleAt("particle/poisonImpact.plist", unit, 0.2f);
    unit->alive = true;
    unit->hp = unit->maxHp / 3;
    // Drops any speed-up that was in force at death.
    unit->speed = unit->baseSpeed;
    if (unit->bodySprite) {
        // Actions still running on the body could overwrite the position, opacity and colour set
        // next, so they are stopped first.
        unit->bodySprite->stopAllActions();
        unit->bodySprite->setPosition(0.0f, 24.0f);
        unit->bodySprite->setOpacity(255);
        unit->bodySprite->setColor(engine::Color3B::WHITE);
    }
    toIdleAction(unit, unit);
    updateUnitHpBar(unit);
    for (engine::Sprite* bar : {unit->hpBar, unit->hpBarBack})
        if (bar) {
            bar->setVisible(true);
            bar->setOpacity(255);
        }
}

void BattleBoard::rebirthImpact(engine::Node*, Unit* caster) {
    if (!present(caster) || caster->classId > 600) return;
    const engine::RefVector<Unit> targets = caster->skillTargets;
    // Targets are handed over unchecked because rebirthUnit does the sorting out.
    for (Unit* t : targets) rebirthUnit(t);
    playEffectSound("sound/se_recovery2.wav");
}

// One call climbs one step: no charge becomes level 1, level 2 becomes level 3, and so on for 10
// ticks. At level 5 it only resets the time to 100. The step type + 1 needs the level constants to
// be consecutive.
void BattleBoard::updatBulletCharge(engine::Node*, Unit* sniper) {
    if (!present(sniper) || sniper->classId > 600) return;
    playEffectSound("sound/se_make.wav");
    if (BuffObj* top = getBuffObject(sniper, BuffBulletLevel5)) {
        top->remainTicks = 100;
        return;
    }
    for (int type = BuffBulletLevel1; type <= BuffBulletLevel4; ++type) {
        if (!getBuffObject(sniper, type)) continue;
        removeBuffUnit(sniper, type);
        drawBuffUnit(sniper, type + 1, 10);
        // Leaving at once matters: the loop would otherwise find the level just added and climb on
        // to the top in a single call.
        return;
    }
    drawBuffUnit(sniper, BuffBulletLevel1, 10);
}

// --- bottles -------------------------------------------------------------------------------

void BattleBoard::healBottleImpact(Unit* thrower, Unit* target) {
    if (!present(thrower) || thrower->classId > 600 || !present(target) || !thrower->alive || !target->alive ||
        target->classId > 600)
        return;
    showParticleAt("particle/healingEffect.plist", target, 0.2f);
    // Divided in whole numbers first: matt 100 gives 33, so the heal is 16 to 39 points. Thrower
    // and target may be the same unit here.
    const float b = static_cast<float>(thrower->matt / 3);
    healingProcessUnit(target, -rollBetween(0.5f * b, 1.2f * b));
    playEffectSound("sound/se_heal.wav");
}

namespace {
// Common condition of the freezing, miracle and protection bottles: both units present and living,
// classes up to 600, and nobody throwing at himself.
bool bottlePair(const Unit* thrower, const Unit* target) {
    return present(thrower) && thrower->classId <= 600 && present(target) && thrower->alive && target->alive &&
           thrower != target && target->classId <= 600;
}
}  // namespace

void BattleBoard::icingBottleImpact(Unit* thrower, Unit* target) {
    if (!bottlePair(thrower, target)) return;
    float c = static_cast<float>(attackValue(thrower));
    // Throwing reveals a hidden unit but doubles its value: 50 becomes 100, for a roll of 70 to
    // 130.
    if (thrower->hidden) {
        toHiddenUnitShow(thrower, true);
        c *= 2.0f;
    }
    // icingUnit may refuse, for instance under BuffProtect; the damage below is dealt all the
    // same.
    icingUnit(target);
    playEffectSound("sound/equip_potion.wav");
    damageProcessUnit(thrower, target, rollBetween(0.7f * c, 1.3f * c));
}

void BattleBoard::miracleBottleImpact(Unit* thrower, Unit* target) {
    if (!bottlePair(thrower, target)) return;
    drawBuffUnit(target, BuffAttUp, 5);
    drawBuffUnit(target, BuffDefUp, 5);
    drawBuffUnit(target, BuffSpeedUp, 5);
    playEffectSound("sound/equip_potion.wav");
}

void BattleBoard::protectBottleImpact(Unit* thrower, Unit* target) {
    if (!bottlePair(thrower, target)) return;
    // Lasts 8 ticks, against the 5 given by the protection spells.
    drawBuffUnit(target, BuffProtect, 8);
    playEffectSound("sound/se_protect.wav");
}

void BattleBoard::rebirthBottleImpact(Unit* thrower, Unit* target) {
    // bottlePair would not do here, since it demands a living target and this bottle works on a
    // dead one. The thrower may have died as well; it only has to be present.
    if (!present(thrower) || thrower->classId > 600) return;
    rebirthUnit(target);
    playEffectSound("sound/se_recovery2.wav");
}
