/*
 * Picks the targets of a skill and carries out the common cast. skillTargetsByClass sets up the
 * caster's targets from the search table; toSkillAction turns the caster, builds the body's
 * animation sequence and hands the effect to startSkillEffect, which fires it after a delay. Body
 * and effect run side by side, and the idle that ends the body's sequence stops actions pending on
 * the unit, so their lengths must be kept in step. A volley is a cast that repeats itself while
 * shotsLeft runs down.
 */
#include "battle/BattleBoard.h"
#include "battle/SkillActionTable.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "engine/2d/Animation.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"

#include <vector>

using engine::RefPtr;
using engine::Vec2;
using Search = SkillActionTable::Search;
using Effect = SkillActionTable::Effect;

namespace {

}  // namespace

// Directions 0 and 3 show the front, 1 and 2 the back. Slots count from 1, and one outside the
// range, such as 0, gives the attack animation. Callers test the result for null.
engine::Animation* BattleBoard::skillSlotAnimation(Unit* u, int slot) {
    const bool front = u->direction == 0 || u->direction == 3;
    if (slot >= 1 && slot <= Unit::kSkillSlotCount)
        return front ? u->skillFrontAnims[slot - 1] : u->skillBackAnims[slot - 1];
    return front ? u->frontAnims[Unit::AnimAttack] : u->backAnims[Unit::AnimAttack];
}

// --- searches ----------------------------------------------------------------------------

void BattleBoard::allTeamUnitRegist(Unit* c, bool allies, int percent) {
    if (!present(c) || c->classId > 600) return;
    c->skillTargets.clear();
    engine::Random& random = engine::Random::shared();
    for (Unit* u : units) {
        if (!present(u) || !u->alive) continue;
        if (allies ? u->team != c->team : (u->team == c->team || u->hidden)) continue;
        // One draw per unit, with 100 as its top value: percent 100 takes each unit that got this
        // far, lower values a random part of them.
        if (random.randInt(0, 100) <= percent) c->skillTargets.pushBack(u);
    }
}

// Prunes the caster's list as a side effect. Units that left or died are gathered first and erased
// afterwards, since erasing inside the loop would disturb the iteration. Returns a random
// survivor, or null when none is left.
Unit* BattleBoard::getTargetAliveUnit(Unit* c) {
    if (!c) return nullptr;
    std::vector<Unit*> gone;
    for (Unit* u : c->skillTargets)
        if (!present(u) || !u->alive) gone.push_back(u);
    for (Unit* u : gone) c->skillTargets.eraseObject(u);
    if (c->skillTargets.empty()) return nullptr;
    const int i = engine::Random::shared().randInt(0, static_cast<int>(c->skillTargets.size()) - 1);
    return c->skillTargets.at(static_cast<size_t>(i));
}

// Returns whether the cast may go ahead. Keep and Self succeed whatever the list holds; the other
// searches need at least one entry in skillTargets.
bool BattleBoard::skillTargetsByClass(Unit* c) {
    const SkillActionTable::SearchRow& row = SkillActionTable::searchOf(c->classId, c->currentSkill);
    switch (row.search) {
    case Search::Keep: return true;
    case Search::Self: c->target = c; return true;
    case Search::CurrentTarget:
        if (present(c->target)) c->skillTargets.pushBack(c->target);
        break;
    case Search::Volley:
        // toSkillAction counts the four shots down, and multiShot makes each cast draw its target
        // anew from the list.
        c->multiShot = 1;
        c->shotsLeft = 4;
        aroundUseSkill(c, row.n, false, false);
        break;
    case Search::AlliesNearTarget: getSearchingRangeUnit(c, row.n, true); break;
    case Search::EnemiesNearTarget: getSearchingRangeUnit(c, row.n, false); break;
    case Search::EnemiesAround: aroundUseSkill(c, row.n, false, false); break;
    case Search::AlliesAroundAndSelf: aroundUseSkill(c, row.n, true, true); break;
    case Search::NearestEnemies: getSearchingMemberCountUnit(c, engine::Random::shared().randInt(10, 12), false); break;
    case Search::AllEnemies: allTeamUnitRegist(c, false, 100); break;
    case Search::AllAllies: allTeamUnitRegist(c, true, 100); break;
    case Search::DeadAllies: allTeamDieUnitRegist(c, true); break;
    }
    return !c->skillTargets.empty();
}

// Skills are numbered 1 to 4. A pair without a row gets the Hit row from actionOf and so counts as
// having an action.
bool BattleBoard::hasSkillAction(int classId, int k) const {
    if (k < 1 || k > 4) return false;
    if (SkillActionTable::hasOwnAction(classId, k)) return true;
    return SkillActionTable::actionOf(classId, k).effect != Effect::Pending;
}

// --- the common cast -------------------------------------------------------------------------

void BattleBoard::toSkillAction(engine::Node*, Unit* c) {
    if (!present(c) || c->classId > 600) return;
    const float f = dataManager->battleSpeedFactor;
    const int k = c->currentSkill;
    const SkillActionTable::ActionRow& row = SkillActionTable::actionOf(c->classId, k);
    // Ends both timelines of the previous cast or move; an old idle callback could otherwise cut
    // the new cast short.
    if (c->bodySprite) c->bodySprite->stopAllActions();
    c->stopAllActions();
    c->actionState = ActionCasting;

    // Facing.
    if (c->classId == ClassMeister && k >= 1 && k <= 3) {
        // Skills aimed at a point turn toward goalPos and leave target alone. It is computed here,
        // while classes 73 and 74 need it set before the call.
        c->goalPos = sidePointOf(c);
        c->setDirection(c->goalPos);
    } else if ((c->classId == 73 || c->classId == 74) && k > 0) {
        c->setDirection(c->goalPos);
    } else if (!c->skillTargets.empty()) {
        // A volley picks a random living target for each shot, other skills take the first in the
        // list. The pick replaces c->target; if nobody is left, the old target stays.
        Unit* pick = c->multiShot ? getTargetAliveUnit(c) : c->skillTargets.at(0);
        if (pick) c->target = pick;
        if (c->target) c->setDirection(c->target->getOriginPosition());
    } else if (c->target) {
        c->setDirection(c->target->getOriginPosition());
    }

    if (c->classId == 16 && k == 3 && c->target) {
        // 180 short of the target, on the board.
        const Vec2 from = c->getPosition();
        const Vec2 to = c->target->getPosition();
        // At d = 300 the factor is 0.4 and the goal lies 120 along the way; at d = 100 it is -0.8,
        // which puts the goal 80 back, again 180 from the target, before insideBoard is applied.
        const float d = trueDistance(from, to);
        c->goalPos = insideBoard(from + (to - from) * ((d - 180.0f) / d));
    }
    // Read after the target pick, which may have emptied the list: a volley without targets ends
    // with this cast. Otherwise shotsLeft gives three quick casts at 4, 3 and 2, and a normal last
    // one at 1.
    const bool volleyShot = row.effect == Effect::Volley && c->shotsLeft > 1 && !c->skillTargets.empty();
    RefPtr<Unit> held(c);
    RefPtr<Unit> heldTarget(c->target);

    // The body: animation, main delay, idle and end; a volley shot casts again instead.
    std::vector<engine::FiniteTimeAction*> steps;
    engine::Animation* animation = skillSlotAnimation(c, SkillActionTable::animationSlot(c->classId, k));
    if (animation) animation->setDelayPerUnit(Unit::kFrameDelay * f);
    auto animate = [&]() -> engine::FiniteTimeAction* {
        return animation ? engine::Animate::create(animation) : nullptr;
    };
    const float effectDelay = (volleyShot ? 0.15f : row.delay) * f;
    // The idle at the end stops the unit's actions, the pending effect with
    // them: a short or missing animation is padded so that the effect still fires.
    const float animationSeconds = animation ? animation->getDuration() : 0.0f;
    const float mainSeconds = row.mainDelay > 0.0f ? row.mainDelay * f : 0.0f;
    // The extra sixtieth of a second lets the effect fire before idle. With effect delay 0.5, main
    // delay 0.15, no animation and a speed factor of 1, the pad is about 0.367 and idle comes at
    // about 0.517.
    const float pad = effectDelay + 1.0f / 60.0f - animationSeconds - mainSeconds;
    if (c->bodySprite) {
        c->bodySprite->setFlippedX(c->direction > 1);
        if (engine::FiniteTimeAction* a = animate()) steps.push_back(a);
        // These two effects are timed on the particle or the board, not on the unit, so the
        // caster's idle does not cut them off.
        if (pad > 0.0f && row.effect != Effect::SelfHeal && row.effect != Effect::Gathering)
            steps.push_back(engine::DelayTime::create(pad));
        if (volleyShot) {
            steps.push_back(engine::CallFunc::create([this, held] { toSkillAction(held.get(), held.get()); }));
        } else if (row.effect == Effect::SelfHeal && c->classId == 59) {
            // Class 59 plays the animation once and goes idle with no attackEnd in this sequence;
            // startSkillEffect finishes the heal on its own timer.
            steps.push_back(engine::CallFunc::create([this, held] { toIdleAction(held.get(), held.get()); }));
        } else {
            // The temple knight's self heal plays the animation twice.
            if (row.effect == Effect::SelfHeal)
                if (engine::FiniteTimeAction* a = animate()) steps.push_back(a);
            if (row.mainDelay > 0.0f) steps.push_back(engine::DelayTime::create(row.mainDelay * f));
            steps.push_back(engine::CallFunc::create([this, held] {
                toIdleAction(held.get(), held.get());
                attackEnd(held.get(), held.get());
            }));
        }
        c->bodySprite->runAction(engine::Sequence::createWithVector(steps));
    }

    // The delay is passed unscaled, since startSkillEffect applies the battle speed itself.
    startSkillEffect(c, row, volleyShot ? 0.15f : row.delay, heldTarget.get());
    if (row.circle) drawMagicCircleEffect(c);
    // Reads shotsLeft before it is lowered below: a full volley shows the charge particle on the
    // casts at 4 and 3 and leaves it out at 2 and 1.
    if (!(c->multiShot && c->shotsLeft <= 2))
        showParticle("particle/skillChargeEffect.plist", c->getPosition(), 10000, 0.5f * f);
    if (volleyShot) --c->shotsLeft;
    if ((c->classId == 10 || c->classId == 16 || c->classId == 71) && c->bodySprite && c->bodySprite->getScaleX() < 1.0f)
        c->bodySprite->setScale(1.0f);
    c->frameCounter = 0;
}

void BattleBoard::startSkillEffect(Unit* c, const SkillActionTable::ActionRow& row, float delay, Unit* target) {
    const float f = dataManager->battleSpeedFactor;
    const int k = c->currentSkill;
    const Effect effect = row.effect;
    RefPtr<Unit> held(c);
    RefPtr<Unit> heldTarget(target);

    if (effect == Effect::SelfHeal) {
        // Repeats the table's delays for SelfHeal and ignores the delay argument, so a change to
        // those rows needs the same change here. The 0.4 used for Gathering below works the same
        // way.
        const float seconds = c->classId == 59 ? 1.5f : 0.5f;
        engine::ParticleSystem* p = engine::ParticleSystemQuad::create("particle/healingEffect.plist");
        if (p) {
            p->setPosition(c->getPosition());
            addChild(p, particleDepthAt(c));
            RefPtr<engine::ParticleSystem> heldParticle(p);
            p->runAction(engine::Sequence::create(
                engine::DelayTime::create(seconds * f), engine::CallFunc::create([this, heldParticle, held] {
                    stopHealingWithEnd(heldParticle.get(), held.get());
                })));
        } else {
            // No art: the heal still comes.
            runAction(engine::Sequence::create(engine::DelayTime::create(seconds * f),
                                               engine::CallFunc::create([this, held] { stopHealingWithEnd(nullptr, held.get()); })));
        }
        playEffectSound("sound/se_heal.wav");
        return;
    }
    if (effect == Effect::Gathering) {
        engine::ParticleSystem* p = engine::ParticleSystemQuad::create("particle/gatherEther.plist");
        if (p) {
            p->setPosition(c->getPosition());
            addChild(p, 10000);
        }
        RefPtr<engine::ParticleSystem> heldParticle(p);
        // Runs on the board even when the particle could not be created; the callback then passes
        // null in its place.
        runAction(engine::Sequence::create(engine::DelayTime::create(0.4f * f), engine::CallFunc::create([this, heldParticle, held] {
                                               stopGatheringWithEnd(heldParticle.get(), held.get());
                                           })));
        return;
    }

    // A spell that holds a board flag runs even when its caster falls first, to clear it.
    engine::Node* runner = startSpellCast(c, effect) ? static_cast<engine::Node*>(this) : c;
    // On the caster, the timer is lost if the unit's actions are stopped before the delay is over,
    // which cancels the effect. Skill and target are captured at the cast, so later changes to the
    // caster's fields do not alter them.
    runner->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay * f), engine::CallFunc::create([this, held, heldTarget, effect, k] {
            Unit* a = held.get();
            switch (effect) {
            // The only effect that is handed the captured target; the other calls start from the
            // caster.
            case Effect::Hit: attackImpact(a, heldTarget.get(), k); break;
            case Effect::Arrow: drawArrow(a, a); break;
            case Effect::Bolt:
            case Effect::Volley: drawBolt(a, a); break;
            case Effect::Bullet: drawBullet(a, a); break;
            case Effect::Knife: drawKnife(a, a); break;
            case Effect::KnifeAround: drawKnifeAround(a, a); break;
            case Effect::Bottle: drawBottle(a, a); break;
            case Effect::HeadShot: headShot(a); break;
            case Effect::HealImpact: healImpact(a, a); break;
            case Effect::DefenseUp: defenseUp(a, a); break;
            case Effect::AttackUp: attackUp(a, a); break;
            case Effect::BulletCharge: updatBulletCharge(a, a); break;
            case Effect::CureImpact: cureImpact(a, a); break;
            case Effect::ProtectImpact: protectImpact(a, a); break;
            case Effect::RebirthImpact: rebirthImpact(a, a); break;
            case Effect::CureAndAttUp: cureAndAttUp(a, a); break;
            case Effect::CureAndHealImpact: cureAndHealImpact(a, a); break;
            case Effect::AllShieldUp: allShieldUp(a, a); break;
            case Effect::SetMine: setMine(a, a); break;
            case Effect::Hide: hideUnit(a, a); break;
            case Effect::Steal: stealMoney(a, a); break;
            // area spells
            case Effect::Lightning: drawLightning(a, a); break;
            case Effect::Frozen: drawFrozen(a, a); break;
            case Effect::FrozenAndIceBreath:
                drawFrozen(a, a);
                drawIceBreath(a, a);
                break;
            case Effect::Earthquake: drawEarthquake(a, a); break;
            case Effect::Prominences: drawProminences(a, a); break;
            case Effect::Meteor: drawMeteor(a, a); break;
            // The skill number is passed on because the skill 0 row of class 13 leads here for
            // several skills.
            case Effect::CannonSlug: drawCannonSlug(a, a->classId == 69 ? 1 : k); break;
            case Effect::CarpetBombing: drawCarpetBombing(a, a); break;
            // spells on units
            case Effect::Dust: drawDust(a, a); break;
            case Effect::Charm: drawCharmEffect(a, a); break;
            case Effect::Darkness: darknessUnit(a, a); break;
            case Effect::SunkenSkill: drawSunkenSkill(a, a); break;
            case Effect::SucksBlood: drawSucksBlood(a, a); break;
            case Effect::ShockEnergy: drawShockEnergy(a, a); break;
            case Effect::FireMultiBall: drawFireMultiBall(a, a); break;
            case Effect::VolcanoImpact: drawVolcanoImpact(a, a); break;
            // summons and the summoner's cards
            case Effect::Turret: setTurret(a, a); break;
            case Effect::BattleMachine: makeBattleMachine(a, a); break;
            case Effect::CastleMachine: makeCastleMachine(a, a); break;
            case Effect::Minion: recallMop(a, a); break;
            case Effect::Undead: makeUndeadImpact(a, k); break;
            case Effect::Decoys: decoyAttack(a, a); break;
            case Effect::SummonCard: showSummonCardEffect(a, k, a->getPosition() + Vec2(0.0f, 200.0f)); break;
            // SelfHeal and Gathering have returned above and do not reach this switch; Pending
            // does nothing.
            case Effect::SelfHeal:
            case Effect::Gathering:
            case Effect::Pending: break;
            }
        })));
}
