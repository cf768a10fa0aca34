/*
 * Carries an attack from the first swing to the blood mark on the ground. Timed actions launch a
 * missile or call attackImpact; the amount then passes through damageProcessUnit, which lets
 * defSubDamage take off the defence and hands the rest to damageUnit, which costs hit points and
 * starts the reaction. reactToHit chooses flinch, knockback or pull, or passes a dead unit on to
 * its death. The steps share state on the units: currentSkill decides whether a hit is magical,
 * and currentAttMeUnit must be set before damageUnit runs, since the reaction reads the attacker
 * from it. Durations are scaled by battleSpeedFactor.
 */
#include <algorithm>
#include <cmath>

#include "battle/BattleBoard.h"
#include "battle/BattleScene.h"
#include "battle/BoardCall.h"
#include "battle/BuffObj.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Animation.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/TextUtils.h"

using engine::RefPtr;
using engine::Vec2;

// Indexed by damageStep minus 1, for attackers of the player's team only. A raw 100 becomes 60 at
// step 1 and 125 at step 5; step 3, like a step outside 1 to 5, changes nothing.
const std::array<float, 5> BattleBoard::teamDamageFactors = {0.6f, 0.85f, 1.0f, 1.1f, 1.25f};

namespace {


bool isMagicalHit(const Unit* attacker, int skill) {
    // Skill numbers below 1 mean the normal attack, so exactly one of the two flags is consulted
    // for a given skill.
    return (attacker->magicNormalAttack == 1 && skill < 1) || (attacker->magicSkillAttack == 1 && skill > 0);
}

// The buff types a unit carries, a bit each, as isBuffCheckUnit answers them one
// walk at a time: the defence asks five of them of the same two units.
unsigned buffBitsOf(const Unit* u) {
    unsigned bits = 0;
    if (!fighter(u)) return bits;
    // Types outside 1 to 31 are left out, because shifting a 32-bit value by 32 or more is
    // undefined. A new buff type numbered above 31 would not be seen through carries.
    for (const BuffObj* b : u->buffs)
        if (b->buffType > 0 && b->buffType < 32) bits |= 1u << b->buffType;
    return bits;
}

bool carries(unsigned bits, int buffType) { return (bits >> buffType) & 1u; }

// Two views serve four directions: 0 and 3 use the front, 1 and 2 the back. Callers flip the
// sprite for directions above 1, so 3 is the mirrored front and 2 the mirrored back.
int facingAnimation(const Unit* u) { return u->direction == 0 || u->direction == 3 ? 0 : 1; }

engine::Animation* bodyAnimationOf(Unit* u, int kind) {
    // A rider is drawn with its mount's animations, while the facing is still the rider's own.
    Unit* source = u->mounted && u->mountUnit ? u->mountUnit : u;
    return facingAnimation(u) == 0 ? source->frontAnims[kind] : source->backAnims[kind];
}

engine::Animate* prepared(Unit* u, int kind, float delay) {
    engine::Animation* a = bodyAnimationOf(u, kind);
    if (!a) return nullptr;
    // Written to the unit's own Animation on each use, so a changed battle speed takes effect, and
    // before create, so the new Animate is built with it. Callers must cope with null for a
    // missing animation.
    a->setDelayPerUnit(delay);
    return engine::Animate::create(a);
}

// What the attacker's class throws with a normal attack, and when.
enum class Delivery { Arrow, Bolt, Bullet, Bottle, Slug, FireBall, EnergyBall, ThreeBalls, Sunken, Strike };

// Classes not listed get Strike, which launches nothing and calls attackImpact directly.
Delivery deliveryOf(int classId) {
    switch (classId) {
    case 2: case 55: return Delivery::Arrow;
    case 3: return Delivery::Bolt;
    case 7: return Delivery::Bullet;
    case 11: return Delivery::Bottle;
    case 13: case 69: return Delivery::Slug;
    case 8: case 63: case 81: case 85: case 92: return Delivery::FireBall;
    case 25: case 61: case 64: case 72: case 74: case 82: case 86: case 93: return Delivery::EnergyBall;
    case 84: return Delivery::ThreeBalls;
    case 15: return Delivery::Sunken;
    default: return Delivery::Strike;
    }
}

// The attack's two timed calls: its end on the body, and its hit after the
// delay. A closure holding the units would take a heap block per attack; as
// actions of their own they hold them in place, until the action goes.
class AttackCall final : public engine::ActionInstant {
public:
    enum class Call { End, Hit };

    static AttackCall* end(BattleBoard* board, Unit* attacker) {
        // The null target, the 0 and Strike are fillers; update returns from the End branch before
        // reading them.
        return engine::createAndInit<AttackCall>(Call::End, board, attacker, nullptr, 0, Delivery::Strike);
    }
    static AttackCall* hit(BattleBoard* board, Unit* attacker, Unit* target, int skill, Delivery delivery) {
        return engine::createAndInit<AttackCall>(Call::Hit, board, attacker, target, skill, delivery);
    }

    bool init(Call call, BattleBoard* board, Unit* attacker, Unit* target, int skill, Delivery delivery) {
        _call = call;
        _board = board;
        _attacker = RefPtr<Unit>(attacker);
        _heldTarget = RefPtr<Unit>(target);
        _skill = skill;
        _delivery = delivery;
        return true;
    }

    void update(float) override {
        // _target is the engine's field for the node running the action, not the unit to be hit,
        // which is _heldTarget.
        if (!_target) return;
        // The call may stop and release this very action.
        RefPtr<AttackCall> hold(this);
        Unit* a = _attacker.get();
        if (_call == Call::End) {
            // The unit goes idle first, so attackEnd runs on one that is no longer marked as
            // attacking.
            _board->toIdleAction(a, a);
            _board->attackEnd(a, a);
            return;
        }
        // Missile routines receive only the attacker; drawSunken, for one, reads the target when
        // the delay is over. Strike uses the target and skill stored at the start, so a change of
        // target during the swing does not redirect the blow.
        switch (_delivery) {
        case Delivery::Arrow: _board->drawArrow(a, a); break;
        case Delivery::Bolt: _board->drawBolt(a, a); break;
        case Delivery::Bullet: _board->drawBullet(a, a); break;
        case Delivery::Bottle: _board->drawBottle(a, a); break;
        case Delivery::FireBall: _board->drawFireBall(a, a); break;
        case Delivery::Sunken: _board->drawSunken(a, a); break;
        case Delivery::EnergyBall: _board->drawEnergyBall(a, a); break;
        case Delivery::ThreeBalls: _board->drawEnergyThreeBall(a, a); break;
        case Delivery::Slug: _board->drawCannonSlug(a, 0); break;
        case Delivery::Strike: _board->attackImpact(a, _heldTarget.get(), _skill); break;
        }
    }

private:
    Call _call = Call::End;
    BattleBoard* _board = nullptr;
    RefPtr<Unit> _attacker;
    RefPtr<Unit> _heldTarget;
    int _skill = 0;
    Delivery _delivery = Delivery::Strike;
};

}  // namespace

// --- attack starts ----------------------------------------------------------------

void BattleBoard::toAttackAction(engine::Node*, Unit* attacker) {
    if (!fighter(attacker)) return;
    const float f = dataManager->battleSpeedFactor;
    // An attack runs on two nodes: the swing and its end on the body, the hit on the unit. Both
    // are stopped, or a call left from an earlier attack could still fire into this one.
    if (attacker->bodySprite) attacker->bodySprite->stopAllActions();
    attacker->stopAllActions();
    attacker->actionState = ActionAttacking;
    if (attacker->target) attacker->setDirection(attacker->target->getPosition());

    if (attacker->bodySprite) {
        attacker->bodySprite->setFlippedX(attacker->direction > 1);
        // Three slots are enough: the swing, at most one extra delay, as the two class tests
        // exclude each other, and the end.
        engine::FiniteTimeAction* steps[3];
        size_t n = 0;
        if (engine::Animate* swing = prepared(attacker, Unit::AnimAttack, Unit::kFrameDelay * f)) steps[n++] = swing;
        const int c = attacker->classId;
        if (c == 11 || c == 84) steps[n++] = engine::DelayTime::create(0.5f * f);
        if (c == 13 || c == 69) steps[n++] = engine::DelayTime::create(1.0f * f);
        // Added even when there is no swing animation, as otherwise the unit would stay in
        // ActionAttacking.
        steps[n++] = AttackCall::end(this, attacker);
        attacker->bodySprite->runAction(engine::Sequence::createWithList(steps, n));
    }

    const Delivery delivery = deliveryOf(attacker->classId);
    // The hit keeps its own clock instead of waiting for the swing to finish. With a speed factor
    // of 0.5 a fire ball leaves after 0.2 seconds and an arrow after 0.15.
    const float delay = (delivery == Delivery::FireBall || delivery == Delivery::Strike || delivery == Delivery::Sunken)
                            ? 0.4f * f
                            : 0.3f * f;
    // The hit holds both units until it fires.
    attacker->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), AttackCall::hit(this, attacker, attacker->target, attacker->currentSkill, delivery)));
    attacker->frameCounter = 0;
}

void BattleBoard::toAttackTurretAction(engine::Node*, Unit* turret) {
    if (!fighter(turret)) return;
    const float f = dataManager->battleSpeedFactor;
    if (turret->bodySprite) turret->bodySprite->stopAllActions();
    turret->stopAllActions();
    turret->actionState = ActionAttacking;
    if (turret->target) turret->setDirection(turret->target->getPosition());  // the eight facings
    // Eight facings share five drawn sets: 5, 6 and 7 reuse 3, 2 and 1 mirrored, hence the flip
    // above 4. Facing 6, for example, shows set 2 flipped.
    constexpr int kSetOfFacing[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    const int dir = turret->direction;
    RefPtr<Unit> held(turret);
    engine::FiniteTimeAction* steps[2];
    size_t n = 0;
    if (turret->bodySprite && dir >= 0 && dir < 8) {
        turret->bodySprite->setFlippedX(dir > 4);
        // The shots fill the second half of turretAnims, so the set number is counted from the
        // middle.
        if (engine::Animation* shot = turret->turretAnims[Unit::kTurretAnimCount / 2 + kSetOfFacing[dir]]) {
            shot->setDelayPerUnit(Unit::kFrameDelay * f);
            steps[n++] = engine::Animate::create(shot);
        }
    }
    // Unlike a walking unit's attack, the shot and the end share one sequence with the animation,
    // so the bolt leaves only when the animation is over.
    steps[n++] = engine::CallFunc::create([this, held] {
        Unit* t = held.get();
        toIdleTurretAction(t, t);
        drawBolt(t, t);
        attackEnd(t, t);
    });
    // Without a body the sequence runs on the turret itself, so the bolt and the end of the attack
    // still come.
    engine::Node* runner = turret->bodySprite ? static_cast<engine::Node*>(turret->bodySprite) : turret;
    runner->runAction(engine::Sequence::createWithList(steps, n));
    turret->frameCounter = 0;
}

// Uses the skill current at the time of the call, whereas attackImpact works with the one stored
// when the swing began.
int BattleBoard::attackValue(const Unit* u) { return isMagicalHit(u, u->currentSkill) ? u->matt : u->att; }

// --- the hit --------------------------------------------------------------------------

void BattleBoard::attackImpact(Unit* attacker, Unit* target, int skill) {
    if (!fighter(attacker) || !fighter(target)) return;
    // The amount is built in a fixed order: base value, bonus for hiding, roll, skill factor,
    // critical. If the roll gives 60, class 1 with skill 1 makes it 120 and a critical 300, and
    // only then does the defence take its share.
    float c = static_cast<float>(isMagicalHit(attacker, skill) ? attacker->matt : attacker->att);

    if (attacker->classId == ClassMeister && attacker->mounted && attacker->mountUnit) {
        playEffectSound("sound/se_flame.wav");
        fadingBlast(target);
        // The mount's att replaces the rider's value altogether, even where the hit counts as
        // magical.
        c = static_cast<float>(attacker->mountUnit->att);
    } else if (attacker->classId == 78 && skill == 0) {
        playEffectSound("sound/se_smallBomb01.wav");
        fadingBlast(target);
        makeFireObject(target->getPosition(), engine::Random::shared().randInt(2, 6), 2, target->isSideTowerOnTile());
    }
    // Cut to whole points before the roll: 52 becomes 62, not 62.4.
    if (attacker->hidden) c = static_cast<float>(static_cast<int>(c * 1.2f));
    float g = static_cast<float>(spellRoll(c));

    // g is captured by reference, so the splash takes its value at the moment of the call. For
    // class 3 with skill 1 and a roll of 100, g is raised to 150 first and 75 goes to whoever
    // stands behind; a critical comes too late to count.
    auto knockBack = [&] { knockbackDamage(attacker, target, static_cast<int>(0.5f * g)); };
    auto poison = [&] {
        drawBuffUnit(target, BuffPoison, 5);
        playEffectSound("sound/se_poison.wav");
    };
    const int cls = attacker->classId;
    switch (cls) {
    case 1: if (skill == 1) g *= 2.0f; break;
    case 2:
        if (skill == 1) g *= 2.0f;
        if (skill == 2) poison();
        break;
    case 3:
        if (skill == 1) {
            g *= 1.5f;
            knockBack();
        }
        if (skill == 2) drawBuffUnit(target, BuffDontMov, 5);
        if (skill == 3) drawBuffUnit(target, BuffDontAtt, 5);
        break;
    case 6:
        if (skill == 1) g *= 2.0f;
        if (skill == 2) {
            g *= 1.5f;
            knockBack();
        }
        break;
    case 7:
        // A charge of level n adds n times the amount, so level 2 turns 40 into 120, and is spent
        // by this one hit. Finding the buff by adding n - 1 needs the bullet levels to be numbered
        // consecutively.
        if (const int n = getCurrentBulletLevel(attacker); n > 0) {
            g = g + g * static_cast<float>(n);
            removeBuffUnit(attacker, BuffBulletLevel1 + n - 1);
        }
        break;
    case 9:
        if (skill == 2) {
            g *= 2.0f;
            knockBack();
        }
        if (skill == 3) g *= 2.0f;
        break;
    case 10: if (skill == 1) poison(); break;
    case 12: if (skill == 2) g *= 2.5f; break;
    case 21:
    case 22: if (skill == 3) g *= 3.5f; break;
    case 51: case 52: case 54: case 56: if (skill > 0) g *= 2.0f; break;
    case 57: case 87: if (skill > 0) poison(); break;
    case 60: case 70: case 88: case 101:
        if (skill > 0) {
            g *= 1.5f;
            knockBack();
        }
        break;
    default: break;
    }

    const int chance = attacker->critical + (isBuffCheckUnit(attacker, BuffCriUp) ? 20 : 0);
    // The comparison is strict, so a chance of 0 never gives a critical; BuffCriUp adds 20 points
    // to the unit's own value.
    if (engine::Random::shared().randInt(0, 100) < chance) {
        showResultString(ResultCritical, attacker->getPosition());
        g *= 2.5f;
    }

    if ((cls == 12 || cls == 16) && skill == 2) {
        // This skill strikes the list in place of the single target, which is hit only if it is a
        // member. The same rolled amount goes to each living one, and the defence is worked out
        // separately for each.
        const engine::RefVector<Unit> members = attacker->skillTargets;
        for (Unit* m : members)
            if (m->alive) damageProcessUnit(attacker, m, static_cast<int>(g));
        return;
    }
    if (target->alive) damageProcessUnit(attacker, target, static_cast<int>(g));
}

void BattleBoard::fadingBlast(Unit* at) {
    fadingParticle("particle/fireBallBombEff.plist", at->getPosition(), static_cast<int>(10000.0f - at->getPositionY()),
                   0.1f * dataManager->battleSpeedFactor);
}

void BattleBoard::cannonImpact(engine::Node* ball, Unit* shooter, int kind) {
    // kind selects the shell: 1 has the wide radius and the higher limit, 0 may leave a scorch
    // mark, 2 poisons when fired by class 13, and 3 from class 13 or 1 from class 69 sets the
    // ground alight.
    if (!ball || !fighter(shooter)) return;
    const float f = dataManager->battleSpeedFactor;
    Vec2 point = ball->getPosition();
    MapTile* under = getCurrentTileAtPos(point, false);
    // Lowers the point by the lift of a raised tile, so that the blast and the distances below
    // start from ground level. Height 0 leaves it as it is.
    if (under) point -= Vec2(0.0f, under->height * MapTile::kHeightLift);
    playEffectSound("sound/se_flame.wav");
    drawEffect(EffectLoungexflow, point, 10000.0f - point.y, 1, 1.0f, 1.0f, 1.0f);
    fadingParticle("particle/fireBallBombEff.plist", point, static_cast<int>(10000.0f - point.y), 0.1f * f);
    if (kind == 0 && under && under->tileKind == TilePlain) {
        engine::Sprite* scorch = engine::Sprite::create("effect/fireGround.png");
        if (scorch) {
            scorch->setBlendFunc(engine::BlendFunc::ADDITIVE);
            scorch->setScaleY(0.6f);
            scorch->setPosition(point);
            addChild(scorch, -995);
            scorch->runAction(engine::Sequence::create(engine::DelayTime::create(3.0f * f), engine::FadeOut::create(2.0f * f),
                                                       BoardCall::removeSpr(this)));
        }
    }
    engine::Random& random = engine::Random::shared();
    const float radius = kind == 1 ? 216.0f : 90.0f;
    // Drawn once for the whole blast. If more enemies stand within the radius than the limit
    // allows, their order in units decides who is hit, not their distance.
    const int limit = kind == 1 ? random.randInt(4, 8) : random.randInt(1, 4);
    int hit = 0;
    // Copied because a hit may change units while the loop runs.
    const engine::RefVector<Unit> snapshot = units;
    for (Unit* u : snapshot) {
        if (hit >= limit) break;
        if (!u->alive || u->team == shooter->team) continue;
        if (trueDistance(point, u->getOriginPosition()) >= radius) continue;
        damageProcessUnit(shooter, u, spellRoll(static_cast<float>(shooter->att)));
        if (shooter->classId == 13 && kind == 2) drawBuffUnit(u, BuffPoison, 10);
        ++hit;
    }
    // At most one wall piece is struck per shell. damageUnit passes a wall's damage on to the
    // castle, so without the break a blast across three pieces would cost the castle three times.
    for (Unit* w : wallUnits) {
        if (!w->alive || w->team == shooter->team) continue;
        if (trueDistance(point, w->getOriginPosition()) >= radius) continue;
        // Integer division for ordinary shooters: att 50 gives 12 against a wall, while
        // ClassHeroCaster gets 75.
        const float a = shooter->classId == ClassHeroCaster ? static_cast<float>(static_cast<int>(shooter->att * 1.5f))
                                                             : static_cast<float>(shooter->att / 4);
        damageProcessUnit(shooter, w, spellRoll(a));
        break;
    }
    if ((shooter->classId == 13 && kind == 3) || (shooter->classId == 69 && kind == 1)) {
        // Lasts the shooter's team number of ticks, as the original rule has it.
        const Vec2 spots[5] = {point, point + Vec2(60, 30), point + Vec2(-60, 30), point + Vec2(60, -30), point + Vec2(-60, -30)};
        for (int i = 0; i < 5; ++i) {
            // A spot without a tile gets no fire, so a shell near the edge of the map may light
            // fewer than five.
            if (!getCurrentTileAtPos(spots[i], false)) continue;
            const int power = i == 0 ? random.randInt(1, 6) : random.randInt(10, 20);
            makeFireObject(spots[i], shooter->team, power, false);
        }
    }
}

// --- the damage gate ----------------------------------------------------------------------

void BattleBoard::damageProcessUnit(Unit* attacker, Unit* target, int damage) {
    if (!present(attacker) || !present(target) || target->classId > ClassWall) return;
    // Must come before damageUnit, since toDamageAction finds out from this field whom the victim
    // reacts to.
    target->currentAttMeUnit = attacker;
    if (target->classId == ClassWall && castleUnit) castleUnit->target = attacker;
    // Heavy armour strikes back inside this call, so the attacker may be dead once it returns;
    // damageUnit then refuses the blow.
    const int final = defSubDamage(attacker, target, damage);
    // The side that is hit receives the ether: 2 points as a rule. If the attacker is a castle or
    // wall, it is the damage before defence, times nationIndex unless the attacker is on the
    // player's team, so 30 with an index of 2 pays 60.
    int gain = 2;
    if (attacker->classId == ClassCastle || attacker->classId == ClassWall)
        gain = damage * (attacker->team == TeamPlayer ? 1 : userData->nationIndex);
    if (!isBuffCheckUnit(target, BuffProtect)) gainEther(target->team, gain, target->getPosition());
    damageUnit(attacker, target, final);
}

void BattleBoard::damageProcessUnit(Unit* target, int damage) {
    // The form without an attacker takes off no defence and records no striker. The armour's
    // return blow uses it.
    if (!present(target) || !target->alive || target->classId > 600) return;
    int gain = 1;
    if (target->classId == ClassCastle || target->classId == ClassWall)
        gain = damage * (target->team == TeamPlayer ? 1 : userData->nationIndex);
    gainEther(target->team, gain, target->getPosition());
    damageUnit(target, damage);
}

void BattleBoard::gainEther(int team, int amount, const Vec2& at) {
    if (battleScene) battleScene->drawEtherBall(amount, at, team);
}

int BattleBoard::defSubDamage(Unit* attacker, Unit* target, int damage) {
    if (!present(attacker) || !present(target)) return std::max(1, damage);
    engine::Random& random = engine::Random::shared();
    const int rt = std::min(target->ratio, 10);
    const int ra = std::min(attacker->ratio, 10);
    // Only a target of higher ratio gains the bonus: 8 against 5 adds 30 + 18 = 48 points of
    // defence, equal ratios add none.
    const int bonus = rt > ra ? 30 + 6 * (rt - ra) : 0;
    const bool magical = isMagicalHit(attacker, attacker->currentSkill);
    float d = static_cast<float>((magical ? target->mdef : target->def) + bonus);

    if (d > 70.0f) {
        // Defence above 70 starts to cause misses: 170 gives 100 chances in about 500, and from
        // 320 on it stays at 250, about half. A miss still returns 1. The test precedes the buff
        // and mount factors, which therefore never add to the misses.
        const int t = static_cast<int>(d) <= 320 ? static_cast<int>(d) - 70 : 250;
        if (random.randInt(0, 499) < t) {
            showResultString(ResultMiss, target->getPosition());
            return 1;
        }
    }
    const unsigned attackerBuffs = buffBitsOf(attacker);
    if (carries(attackerBuffs, BuffBlind) && random.randInt(0, 3) == 0) return 1;

    // Example: damage 100 with BuffAttUp from a mounted attacker becomes 400. Defence 20 with
    // BuffDefUp on a mounted target becomes 150, is capped at 70 per cent, and leaves 120, before
    // any team factor.
    float r = static_cast<float>(damage);
    if (carries(attackerBuffs, BuffAttUp)) r *= 2.0f;
    if (carries(buffBitsOf(target), BuffDefUp)) d *= 2.5f;
    if (attacker->mounted) r *= 2.0f;
    if (target->mounted) d *= 3.0f;
    if (attacker->team == TeamPlayer) {
        const int step = attacker->damageStep;
        r *= (step >= 1 && step <= 5) ? teamDamageFactors[static_cast<size_t>(step - 1)] : 1.0f;
    }
    const bool ignCastle = carries(attackerBuffs, BuffIgnCastle);
    // Targets with a classId above 300 have a rule of their own, by the attacker's ratio instead
    // of their defence: ratio 5 leaves 25 of 100 and ratio 8 or more leaves 64. BuffIgnCastle
    // brings back the ordinary formula.
    if (target->classId <= 300 || ignCastle) {
        // The buff counts only together with the trait and a skill attack; giant bosses ignore
        // defence with whatever they use.
        const bool ignoresDefence = (carries(attackerBuffs, BuffIgnDef) && attacker->trait == TraitIgnoreDefence &&
                                     attacker->currentSkill > 0) ||
                                    Unit::isGiantBoss(attacker->classId);
        if (!ignoresDefence) {
            // d works as a percentage, so the cap keeps at least 30 per cent of a hit, or 10
            // against heavy armour.
            const float cap = target->trait == TraitHeavyArmour ? 90.0f : 70.0f;
            r = r - r * std::min(d, cap) / 100.0f;
        }
    } else {
        const float m = static_cast<float>(std::min(attacker->ratio, 8));
        r = r * m * m / 100.0f;
    }
    // Heavy armour returns 40 per cent of the reduced damage to a near attacker, 20 for a hit of
    // 50. It uses the form without an attacker, which never comes back here, so two armoured units
    // cannot bounce a blow between them endlessly.
    if (target->trait == TraitHeavyArmour && targetHeight(attacker, target) == 0 &&
        trueDistance(target->getOriginPosition(), attacker->getOriginPosition()) < 180.0f)
        damageProcessUnit(attacker, static_cast<int>(r * 0.4f));
    return static_cast<int>(std::max(r, 1.0f));
}

void BattleBoard::damageUnit(Unit* attacker, Unit* target, int damage) {
    if (!present(attacker) || !attacker->alive) return;
    if (!present(target) || !target->alive || target->classId > 600) return;
    const float f = dataManager->battleSpeedFactor;
    // Set before immunity and protection are looked at, so it is the amount sent, not necessarily
    // what the target lost.
    attacker->lastDamage = damage;

    const int skill = attacker->currentSkill;
    const bool magical = skill == 0 ? attacker->magicNormalAttack == 1 : (skill > 0 && attacker->magicSkillAttack == 1);
    const bool pierces = (attacker->classId == ClassWizard && skill > 0) || attacker->classId == ClassHeroCaster;
    // Magic bounces off an immune target with neither a number nor a reaction, except for a
    // wizard's skill or a ClassHeroCaster.
    if (target->trait == TraitMagicImmune && magical && !pierces) {
        playHitSound();
        drawEffect(EffectProtect, target->getPosition(), static_cast<float>(target->getLocalZOrder() + 1), 1, 1.0f, 1.0f, 1.5f);
        return;
    }
    // A protected target shows a 0 and loses nothing. The buff is not taken off here.
    if (isBuffCheckUnit(target, BuffProtect)) {
        showParticle("particle/protectBreak.plist", target->getPosition(), static_cast<int>(10000.0f - target->getPositionY()),
                     0.5f * f);
        playHitSound();
        showDamageNum(0, target->getPosition(), target->team);
        return;
    }
    // A hit the target survives leaves it frozen, without a reaction. With 40 hit points, 39
    // damage goes this way, while 40 takes the ordinary branch so that the death can start.
    if (target->specialState == SpecialFrozen && damage < target->hp) {
        target->specialState = SpecialFrozenHit;
        if (target->bodySprite) target->bodySprite->stopAllActions();
        target->setDamage(damage);
    } else if (target->classId == ClassWall) {
        // Wall pieces have no loss of their own: the castle takes the damage and shows the
        // reaction.
        if (castleUnit) {
            castleUnit->setDamage(damage);
            toDamageAction(castleUnit, castleUnit);
        }
    } else {
        target->setDamage(damage);
        // No reaction without a recorded striker, or when a unit is recorded as its own.
        if (target->currentAttMeUnit && target->currentAttMeUnit != target) toDamageAction(target, target);
    }
    hitLooks(target);
    if (target->classId == ClassTurret) return;
    showDamageNum(damage, target->getPosition(), target->team);
    updateUnitHpBar(target);
    if (target != castleUnit && target->classId != ClassWall && target->classId != ClassBlank) drawBloodMark(target->getPosition());
}

void BattleBoard::hitLooks(Unit* target) {
    static const std::string spark = "particle/hitEffectParticle.plist";  // every hit: made once
    playHitSound();
    showParticle(spark, target->getPosition(),
                 static_cast<int>(10000.0f - target->getPositionY()), 0.5f * dataManager->battleSpeedFactor);
}

void BattleBoard::damageUnit(Unit* target, int damage) {
    if (!present(target) || !target->alive || target->classId > 600) return;
    target->setDamage(damage);
    // Damage without an attacker ends the freeze, whereas a hit from an attacker that the target
    // survives leaves it in the ice.
    if (target->specialState == SpecialFrozen || target->specialState == SpecialFrozenHit) {
        thaw(target);
        // The hit that froze it stopped its body mid-attack; the reaction below
        // ignores a unit still marked as attacking, which would then never act again.
        toIdleAction(target, target);
    }
    if (target->classId == ClassTurret) {
        toSelfDamageAction(target, target);
        return;
    }
    hitLooks(target);
    toSelfDamageAction(target, target);
    showDamageNum(damage, target->getPosition(), target->team);
    updateUnitHpBar(target);
    if (target != castleUnit && target->classId != ClassWall && target->classId != ClassBlank) drawBloodMark(target->getPosition());
}

void BattleBoard::thaw(Unit* unit) {
    unit->specialState = SpecialNone;
    // The overlay is only made invisible and stays with the unit.
    if (unit->iceOverlay) unit->iceOverlay->setOpacity(0);
    unit->canAct = true;
}

void BattleBoard::headShot(Unit* attacker) {
    if (!fighter(attacker) || !attacker->alive) return;
    Unit* target = attacker->target;
    if (!fighter(target) || !target->alive || target == attacker) return;
    const int e = engine::Random::shared().randInt(0, 100);
    int amount = 0;
    if (Unit::isGiantBoss(target->classId)) {
        showResultString(ResultMiss, target->getPosition());
    } else {
        const int cls = attacker->classId;
        // The outcome depends on class and roll: up to 39 for class 7, up to 49 for class 12 and
        // up to 4 for ClassHeroCaster.
        const bool success = (cls == 7 && e <= 39) || (cls == 12 && e <= 49) || (cls == ClassHeroCaster && e <= 4);
        if (success) {
            showResultString(cls == 7 ? ResultHeadShot : ResultInstantDeath, target->getPosition());
            // Passed straight to damageUnit, so no defence is taken off, and 30 above maxHp is
            // more than a unit with full hit points has. A miss sends 0, which still goes through
            // the hit's sound and reaction.
            amount = target->maxHp + 30;
        } else {
            // Any other class always misses.
            showResultString(ResultMiss, target->getPosition());
        }
    }
    target->currentAttMeUnit = attacker;
    damageUnit(attacker, target, amount);
}

void BattleBoard::knockbackDamage(Unit* attacker, Unit* target, int damage) {
    if (!fighter(attacker) || !fighter(target)) return;
    if (!target->tile || target->tile->tileKind != TilePlain) return;
    // Only a mark for now: reactToHit moves the victim and clears it once the main damage lands.
    // attackImpact therefore calls this before damageProcessUnit.
    target->knockbackPending = 1;
    // reactToHit works out the landing place with the same call, so the unit splashed here is the
    // one in the victim's way.
    const Vec2 behind = knuckbackPosAtStart(attacker->getPosition(), target->getPosition());
    // Whoever stands there, of either side.
    Unit* splashed = getExistUnitAtCurPosition(behind);
    if (splashed && splashed->alive) damageProcessUnit(attacker, splashed, damage);
}

// --- reactions ----------------------------------------------------------------------------

void BattleBoard::flashRed(Unit* unit) {
    const float f = dataManager->battleSpeedFactor;
    engine::Node* body = unit->bodySprite ? static_cast<engine::Node*>(unit->bodySprite) : unit;
    // Ends on white, whatever tint the body had before.
    body->runAction(engine::Sequence::create(engine::TintTo::create(0.12f * f, 255, 0, 0),
                                             engine::TintTo::create(0.12f * f, engine::Color3B::WHITE)));
}

void BattleBoard::destroyTurret(Unit* turret) {
    turret->alive = false;
    drawEffect(EffectSmoke, turret->getPosition(), static_cast<float>(turret->getLocalZOrder() + 1), 1, 1.0f, 1.0f, 1.0f);
    playEffectSound("sound/se_smoke.wav");
    removeWaitAndHide(turret);
    // Held at 0 so that the count cannot turn negative.
    turretCount = std::max(0, turretCount - 1);
}

void BattleBoard::toDamageAction(engine::Node*, Unit* victim) {
    if (!present(victim) || victim->classId > 600) return;
    if (victim->classId == ClassCastle) {
        flashRed(victim);
        return;
    }
    Unit* attacker = victim->currentAttMeUnit;
    if (!fighter(attacker) || !victim->bodySprite) return;
    // These exceptions are for the living only; a dead victim must go on to reactToHit or its
    // death would not start. A normal attack does not interrupt a unit that is attacking or in a
    // later state, a skill does, and casting is interrupted by neither.
    if (victim->alive) {
        const int s = victim->actionState;
        if (attacker->currentSkill == 0 && s >= ActionAttacking && s != ActionDying) return;
        if (s == ActionCasting) return;
    }
    reactToHit(victim, attacker);
}

void BattleBoard::toSelfDamageAction(engine::Node*, Unit* victim) {
    if (!present(victim) || victim->classId > 600) return;
    if (victim->classId == ClassCastle) {
        flashRed(victim);
        return;
    }
    if (!victim->bodySprite) return;
    // With no attacker there is no skill to break through, so a living unit that is attacking or
    // busier simply carries on.
    if (victim->alive && victim->actionState >= ActionAttacking && victim->actionState != ActionDying) return;
    reactToHit(victim, nullptr);
}

void BattleBoard::reactToHit(Unit* victim, Unit* attacker) {
    const float f = dataManager->battleSpeedFactor;
    // A unit already in its death sequence is left to it.
    if (!victim->alive && victim->actionState == ActionDying) return;
    // This also drops an attack's end still waiting on the body, so each branch below that leaves
    // the unit alive has to bring it back with toIdleAction.
    victim->bodySprite->stopAllActions();
    victim->actionState = ActionHit;
    // A turret that gets this far is destroyed, whatever hit points it has left.
    if (victim->classId == ClassTurret) {
        destroyTurret(victim);
        return;
    }
    // Giant bosses never flinch and are neither pushed nor pulled; a living one only flashes red.
    if (Unit::isGiantBoss(victim->classId)) {
        if (!victim->alive) {
            toDieProcess(victim);
        } else {
            toIdleAction(victim, victim);
            flashRed(victim);
        }
        victim->aiPhase = 1;
        return;
    }
    if (victim->hidden) toHiddenUnitShow(victim, true);
    if (attacker) victim->setDirection(attacker->getPosition());
    victim->bodySprite->setFlippedX(victim->direction > 1);
    engine::Animate* flinch = prepared(victim, Unit::AnimHit, Unit::kFrameDelay * f);

    if (!victim->alive) {
        toDieProcess(victim);
        victim->aiPhase = 1;
        return;
    }
    RefPtr<Unit> held(victim);
    auto idle = engine::CallFunc::create([this, held] { toIdleAction(held.get(), held.get()); });
    const bool pulled = attacker && ((attacker->classId == ClassShadowKnight && attacker->currentSkill == 2) ||
                                     (attacker->classId == 58 && attacker->currentSkill > 0));
    // Knockback takes precedence over the pull. The mark is cleared so that the next hit does not
    // push again, and the flinch plays on the body while the unit itself slides.
    if (attacker && victim->knockbackPending) {
        victim->knockbackPending = 0;
        const Vec2 to = knuckbackPosAtStart(attacker->getPosition(), victim->getPosition());
        if (flinch) victim->bodySprite->runAction(flinch);
        victim->runAction(engine::Sequence::create(engine::MoveTo::create(0.2f * f, to), idle));
    } else if (pulled) {
        // Puts the victim one step in front of the attacker: at (300, 200) with direction 2 it
        // lands on (360, 230). With a facing outside 0 to 3 it lands on the attacker's own
        // position.
        static const Vec2 kStep[4] = {{-60, -30}, {-60, 30}, {60, 30}, {60, -30}};
        const int d = attacker->direction;
        const Vec2 to = attacker->getPosition() + (d >= 0 && d < 4 ? kStep[d] : Vec2::ZERO);
        victim->actionState = ActionMoving;
        victim->runAction(engine::Sequence::create(engine::MoveTo::create(0.1f * f, to), idle));
    } else if (flinch) {
        victim->bodySprite->runAction(engine::Sequence::create(flinch, idle));
    } else {
        // With no flinch animation, a delay of zero still lets idle arrive through an action, as
        // in the other branches.
        victim->runAction(engine::Sequence::create(engine::DelayTime::create(0.0f), idle));
    }
    victim->aiPhase = 1;
}

// --- death and hiding ------------------------------------------------------------------------

void BattleBoard::toDieAction(Unit* victim) {
    if (!present(victim) || victim->classId > 600) return;
    const float f = dataManager->battleSpeedFactor;
    unitDieSound(victim->classId);
    // A death pays the opposing side the victim's ratio in ether; castle and walls pay nothing
    // here.
    if (victim != castleUnit && victim->classId != ClassWall)
        gainEther(victim->team == TeamEnemy ? TeamPlayer : TeamEnemy, victim->ratio, victim->getPosition());
    if (victim->bodySprite) victim->bodySprite->stopAllActions();
    // Also cancels a hit still waiting on the unit, so a dying attacker does not strike
    // afterwards.
    victim->stopAllActions();
    victim->actionState = ActionDying;
    const int cls = victim->classId;
    // These classes vanish in smoke at once and play no fall.
    if (cls == 60 || cls == 87 || cls == 88 || cls == ClassBattleMachine) {
        drawEffect(EffectSmoke, victim->getPosition(), static_cast<float>(victim->getLocalZOrder() + 1), 1, 1.0f, 1.0f, 1.0f);
        playEffectSound("sound/se_smoke.wav");
        removeWaitAndHide(victim);
        return;
    }
    if (Unit::isGiantBoss(cls)) {
        showParticle("particle/bossKill.plist", victim->getPosition() + Vec2(0, 30),
                     static_cast<int>(10000.0f - victim->getPositionY()), 0.3f * f);
        removeWaitAndHide(victim);
        return;
    }
    // The castle machine breaks apart and its rider falls alone. This has to precede prepared,
    // which would otherwise take the mount's animation for the fall.
    if (victim->mounted && victim->mountUnit && victim->mountUnit->classId == ClassCastleMachine) {
        drawEffect(EffectSmoke, victim->getPosition(), static_cast<float>(victim->getLocalZOrder() + 1), 1, 1.0f, 1.0f, 1.0f);
        playEffectSound("sound/se_smoke.wav");
        victim->setMountUnit(nullptr);
        victim->mounted = false;
    }
    if (victim->bodySprite) {
        victim->bodySprite->setFlippedX(victim->direction > 1);
        if (engine::Animate* fall = prepared(victim, Unit::AnimDie, Unit::kFrameDelay * f)) victim->bodySprite->runAction(fall);
        victim->bodySprite->setColor(engine::Color3B(100, 100, 100));
    }
    // Lifts a body on a tower row or castle tile into a higher layer: at y 400 it gets 2400 + 3000
    // = 5400.
    if (victim->tile && (victim->tile->tileKind == TileTowerRow || victim->tile->tileKind == TileCastle) &&
        victim->getParent() == this)
        victim->setLocalZOrder(static_cast<int>(2800.0f - victim->getPositionY()) + 3000);
}

void BattleBoard::removeWaitAndHide(Unit* unit) {
    if (!present(unit)) return;
    unit->alive = false;
    unit->remainTicks = Unit::kCorpseTicks;
    // The body is over: no tick counts it down again, no search raises it.
    if (!unit->bodyGone) unitsChanged();  // the search lists leave it out
    unit->bodyGone = true;
    // Also gives a charmed unit back to its own side, so the body does not stay with the charmer's
    // team.
    removeAllBuffUnit(unit);
    // The pictures are made invisible but stay attached to the unit.
    for (engine::Node* n : {static_cast<engine::Node*>(unit->bodySprite), static_cast<engine::Node*>(unit->shadowSprite),
                            static_cast<engine::Node*>(unit->hpBar), static_cast<engine::Node*>(unit->hpBarBack)})
        if (n) n->setOpacity(0);
}

void BattleBoard::removeAllBuffUnit(Unit* unit) {
    if (!present(unit) || unit->classId > 600 || unit->classId == ClassTurret) return;
    // A copy, so the loop does not depend on the unit's own list, which is emptied at the end.
    const engine::RefVector<BuffObj> buffs = unit->buffs;
    for (BuffObj* b : buffs) {
        b->removed = true;
        if (b->iconSprite && b->iconSprite->getParent()) b->iconSprite->removeFromParent();
        if (b->buffType == BuffCharm) {
            // Teams are numbered 1 and 2, so 3 minus the team swaps them and undoes the charm. The
            // search lists have to hear of the change of side.
            unit->team = 3 - unit->team;
            unitsChanged();
        }
    }
    if (unit->auraSprite) {
        if (unit->auraSprite->getParent()) unit->auraSprite->removeFromParent();
        unit->auraSprite = nullptr;
    }
    if (unit->bodySprite) unit->bodySprite->setColor(engine::Color3B::WHITE);
    // Speed and colour return to their base values in one go, not buff by buff, which is right
    // only because all the buffs are leaving.
    unit->speed = unit->baseSpeed;
    unit->buffs.clear();
}

void BattleBoard::drawBloodMark(const Vec2& point) {
    const float f = dataManager->battleSpeedFactor;
    engine::Random& random = engine::Random::shared();
    engine::Sprite* mark = engine::Sprite::create(engine::TextUtils::format("effect/bloodMark%d.png", random.randInt(1, 3)));
    if (!mark) return;
    mark->setOpacity(50);
    mark->setScale(static_cast<float>(random.randInt(3, 8)) / 10.0f);
    mark->setRotation(static_cast<float>(random.randInt(0, 360)));
    mark->setPosition(point);
    addChild(mark, -995);
    // Marks lie for 10 scaled seconds, fade for 2.5 and are then taken off the board, so they do
    // not pile up over a long battle.
    mark->runAction(engine::Sequence::create(engine::DelayTime::create(10.0f * f), engine::FadeTo::create(2.5f * f, 0),
                                             BoardCall::removeSpr(this)));
}
