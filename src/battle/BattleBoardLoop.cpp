/*
 * Runs the battle at two paces: update steps the units every frame, and timeEvent counts down
 * timers, ground objects, buffs and bodies at a slower tick. A unit goes through phases: in phase
 * 1 it scans its macro rows for a rule and a target, in phase 2 it walks, attacks or casts by that
 * rule, and in phase 3 its action plays until an end such as attackEnd sends it back to 1. Both
 * paces walk a cached list of the units that are not over, which is read again when its stamps no
 * longer match. That list also carries a flag for each unit with a running cooldown, which a cast
 * must set through markCooling.
 */
#include <algorithm>

#include "battle/BattleBoard.h"
#include "battle/BattleScene.h"
#include "battle/BuffObj.h"
#include "battle/DamageObject.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "engine/2d/Label.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/TextUtils.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// Values of macroProcesses. The order counts: whatever lies below kFirstSkill is handled as a
// plain order, and a skill's number is its distance from kFirstSkill plus 1, so 20203 is skill 3.
constexpr int kAttack = 20101;
constexpr int kRetreat = 20102;
constexpr int kApproach = 20103;
constexpr int kStay = 20104;
constexpr int kFirstSkill = 20201;
constexpr int kLastSkill = 20204;
// A rule index past the last macro row, so it cannot be taken for one; phase 2 treats it as an
// attack.
constexpr int kForcedMarch = 10;
// Serves both as the distance that counts as arrived and as one step of a turret's range: range 3
// reaches 270.
constexpr float kNear = 90.0f;

bool onPlain(const Unit* u) { return u->tile && u->tile->tileKind == TilePlain; }
bool frozen(const Unit* u) { return u->specialState == SpecialFrozen || u->specialState == SpecialFrozenHit; }

// Least distance a ranged class keeps from what it shoots at.
float minimumRange(const Unit* u) {
    // A target nearer than this is not shot at: class 13 leaves one at 200 alone and fires at one
    // at 300 if its reach allows.
    if (u->classId == 2 || u->classId == 55) return 90.0f;
    if (u->classId == 13) return 270.0f;
    return 0.0f;
}

}  // namespace

// --- the frame ------------------------------------------------------------------

void BattleBoard::update(float) {
    // The queue is copied and emptied before the removals, so a unit queued while they run waits
    // for the next frame instead of changing the list being walked.
    if (pendingRemoval.size() > 0) {
        const engine::RefVector<Unit> leaving = pendingRemoval;
        pendingRemoval.clear();
        for (Unit* u : leaving) removeUnit(u);
    }
    // A unit that is over is neither counted nor acts: the passes skip it.
    const std::vector<std::uint32_t>& live = liveUnits();
    int alive[2] = {0, 0};
    int ground[2] = {0, 0};
    for (const std::uint32_t i : live) {
        const Unit* u = units[i];
        if (!present(u) || !u->alive || (u->team != TeamPlayer && u->team != TeamEnemy)) continue;
        // Team 1 counts in slot 0 and team 2 in slot 1. Other teams were skipped above, as they
        // would index outside the arrays.
        const int side = u->team - 1;
        ++alive[side];
        if (onPlain(u)) ++ground[side];
    }
    // Searches and the rules read these while the units act.
    aliveCount[0] = alive[0];
    aliveCount[1] = alive[1];
    groundCount[0] = ground[0];
    groundCount[1] = ground[1];
    if (!battleScene) return;

    // One unit's share of the frame: counters, depth, its macro phase.
    // With its live entry's cooling flag (null: not known), whose cooldowns
    // all stand at 0 when clear: they are then not read at all.
    auto step = [this](Unit* u, unsigned char* cooling) {
        if (!present(u) || !u->alive || !u->canAct) return;
        // Stops at 1000. The attack and cast intervals are measured against this counter, so a
        // long wait simply leaves it large enough.
        if (u->frameCounter <= 999) ++u->frameCounter;
        if (!cooling || *cooling) {
            bool running = false;
            // One frame off each cooldown. Cooldowns of 2 and 1 become 1 and 0, then 0 and 0, and
            // in that second frame the flag is cleared.
            for (int& c : u->skillCooldowns) {
                c -= c > 0 ? 1 : 0;
                running = running || c > 0;
            }
            if (cooling && !running) *cooling = 0;
        }
        const int state = u->actionState;
        if (state == ActionMoving || state == ActionHit || state == ActionCasting) refreshDepth(u);
        // Relies on the order of the states: from ActionAttacking on the unit is busy and neither
        // scans nor follows its rule.
        if (state >= ActionAttacking) return;
        // Held while it acts: acting may take it off the list.
        if (u->aiPhase == 1) {
            const RefPtr<Unit> held(u);
            searchingTargetProcess(u);
        } else if (u->aiPhase == 2) {
            // Present and alive, as just tested; the screen is set before
            // the battle and stays.
            if (battleScene->battleState != BattleRunning) return;
            const RefPtr<Unit> held(u);
            doPhase2(u);
        }
    };
    // In board order, as a pass by index over units: a unit acting may add
    // units (summons) behind the others, which act in this frame too. Once
    // the list or the live list changed, the pass goes on by index from where
    // it is, as the pass over units would.
    const size_t listed = live.size();
    // When the live list runs out, the walk jumps to this old length, where units added during the
    // pass begin. With live places 0, 3 and 5 among seven units, it visits 0, 3, 5 and then 7, if
    // there is one by then.
    const size_t count = units.size();
    const unsigned long long changes = liveChanges;
    size_t k = 0;  // the live list's place; listed once the pass goes by index
    for (size_t i = listed ? liveIndex[0] : count; i < units.size();) {
        const bool onLive = k < listed;
        // The pointer into liveCooling is good only until the unit acts, since acting may rebuild
        // that list; step is done with it before then. A unit reached by plain index gets null and
        // has its cooldowns read.
        step(units[i], onLive ? &liveCooling[k] : nullptr);
        if (onLive && liveChanges == changes) {
            i = ++k < listed ? liveIndex[k] : count;
        } else {
            k = listed;
            ++i;
        }
    }
}

void BattleBoard::markCooling(const Unit* u) {
    // Fresh, or read again now (which reads the cooldowns too).
    const std::vector<std::uint32_t>& live = liveUnits();
    // A unit not on the board gives a negative place. It is raised to 0 just to make a valid
    // search key, and the test below still refuses it.
    const long at = units.indexOf(u);
    // A binary search works here because the live places are gathered in board order and so
    // ascend.
    const auto entry = std::lower_bound(live.begin(), live.end(), static_cast<std::uint32_t>(std::max(at, 0L)));
    if (at >= 0 && entry != live.end() && *entry == static_cast<std::uint32_t>(at))
        liveCooling[static_cast<size_t>(entry - live.begin())] = 1;
    else
        liveEpoch = searchEpoch - 1;  // read again, and with it which units cool down
}

// A copy for passes that deal damage: deaths and removals cannot upset the walk. It can go stale
// meanwhile, so those passes test present and alive again for each unit.
engine::RefVector<Unit> BattleBoard::liveSnapshot() const {
    engine::RefVector<Unit> snapshot;
    for (const std::uint32_t i : liveUnits()) snapshot.pushBack(units[i]);
    return snapshot;
}

// Refreshes the cache in one of two ways. If nothing but additions at the end happened, the new
// units alone are read: after 40 units and two summons, just places 40 and 41. Otherwise the lists
// are emptied and read from the start. Entries kept in the first case are not tested again.
void BattleBoard::readLiveUnits() const {
    const size_t n = units.size();
    // Only grown at its end since the last reading: the new ones are added.
    const bool grown = liveEpoch == searchEpoch && liveRemovals == unitRemovals && liveCount > 0 && n > liveCount &&
                       units[0] == liveFirst && units[liveCount - 1] == liveLast;
    // Counted in both cases, because update compares this number to learn that its place in the
    // live list no longer holds.
    ++liveChanges;
    size_t from = liveCount;
    if (!grown) {
        liveIndex.clear();
        liveCooling.clear();
        ++liveReadings;
        from = 0;
    }
    for (size_t i = from; i < n; ++i) {
        const Unit* u = units[i];
        if (u->isOver()) continue;
        liveIndex.push_back(static_cast<std::uint32_t>(i));
        // The flag starts set if any cooldown is running, so a unit that is read again
        // mid-cooldown goes on counting down.
        bool cooling = false;
        for (const int c : u->skillCooldowns) cooling = cooling || c > 0;
        liveCooling.push_back(cooling ? 1 : 0);
    }
    // These stamps are what the next reading compares to decide whether the list merely grew.
    liveCount = n;
    liveFirst = n ? units[0] : nullptr;
    liveLast = n ? units[n - 1] : nullptr;
    liveEpoch = searchEpoch;
    liveRemovals = unitRemovals;
}

// --- the battle tick ----------------------------------------------------------------

void BattleBoard::timeEvent(float) {
    if (!battleScene || battleScene->battleState != BattleRunning) return;
    // At factor 1 or more every second call is skipped, while below 1 each call counts. Durations
    // are multiplied by the same factor, so a smaller one means a faster battle.
    if (dataManager->battleSpeedFactor >= 1.0f) {
        if (tickSkip < 1) {
            ++tickSkip;
            return;
        }
        tickSkip = 0;
    }
    BattleScene* scene = battleScene;
    engine::Random& random = engine::Random::shared();
    const float f = dataManager->battleSpeedFactor;

    // Counted down before it is shown: 125 becomes 124 and reads 02 : 04.
    if (battleClock >= 0) {
        --battleClock;
        if (scene->timeLabel)
            scene->timeLabel->setString(
                engine::TextUtils::format("%02d : %02d", (battleClock / 60) % 60, battleClock % 60));
    }
    // The flag follows the counter and is tested before the step down, so with 1 left casts stay
    // free until the next tick.
    if (scene->costFreeSeconds > 0) {
        --scene->costFreeSeconds;
        scene->costFree = true;
    } else {
        scene->costFree = false;
    }
    if (scene->costFreeLabel) scene->costFreeLabel->setVisible(scene->costFree);
    if (scene->etherBoostSeconds > 0) {
        --scene->etherBoostSeconds;
        if (scene->etherBoostLabel) scene->etherBoostLabel->setVisible(true);
    } else {
        scene->etherGainRate = 1;
        scene->etherBoostSeconds = 0;
        if (scene->etherBoostLabel) scene->etherBoostLabel->setVisible(false);
    }

    // Ground objects.
    const engine::RefVector<DamageObject> objects = damageObjects;
    std::vector<DamageObject*> spent;
    for (DamageObject* o : objects) {
        // Life is taken off first, and an object that reaches 0 goes without acting. A mine laid
        // with 30 ticks is therefore armed for 29 of them.
        if (--o->lifeTicks <= 0) {
            o->removed = true;
            spent.push_back(o);
            continue;
        }
        const bool mine = o->objectKind == DamageMine;
        // Rolled once per object and tick, so all units in the same fire feel the same heat: 11 to
        // 20 at power 1, and 22 to 41 at power 2.
        const int heat = mine ? 0 : std::max(1, static_cast<int>(random.randReal(11.2f * o->power, 20.8f * o->power)));
        bool fired = false;
        // Taken anew for each object, since the one before may have killed or removed units.
        const engine::RefVector<Unit> near = liveSnapshot();
        for (Unit* u : near) {
            if (!present(u) || !u->alive || trueDistance(u->getOriginPosition(), o->objectPos) >= 45.0f) continue;
            if (mine) {
                // The laying side walks over its mine unharmed. The blast does not stop at the
                // first victim: each enemy within 45 units takes its own roll, around 280 to 520
                // at level 10.
                if (u->team == o->team) continue;
                const float level = static_cast<float>(u->level);  // the victim's level
                damageProcessUnit(u, std::max(1, static_cast<int>(random.randReal(28.0f * level, 52.0f * level))));
                fired = true;
            } else {
                burn(u, u->trait == TraitHealedByFire ? -heat : heat);
            }
        }
        // A mine is used up by the tick in which it hit someone; a fire burns on until its life
        // runs out.
        if (fired && !o->removed) {
            o->removed = true;
            spent.push_back(o);
        }
    }
    for (DamageObject* o : spent) removeDamageObj(o);

    // Units; a body that is over has nothing left to count down.
    const engine::RefVector<Unit> snapshot = liveSnapshot();
    for (Unit* u : snapshot) {
        if (!present(u)) continue;
        if (u->alive && u->buffs.size() > 0) {
            // A snapshot: a lethal poison tick empties the list under us.
            const engine::RefVector<BuffObj> buffs = u->buffs;
            std::vector<int> expired;
            for (BuffObj* b : buffs) {
                if (b->buffType == BuffPoison && !b->removed && u->alive) {
                    showParticle("particle/poisonImpact.plist", u->getPosition() + Vec2(0, 30), 5000, 0.3f * f);
                    damageProcessUnit(u, std::max(1, static_cast<int>(random.randReal(3.5f, 6.5f))));
                }
                // The old value is tested, and poison has already struck by then, so it also hurts
                // on its last tick: with 3 ticks left it strikes three times.
                const int before = b->remainTicks--;
                if (b->buffType >= BuffPoison && b->buffType <= BuffIgnCastle && !b->removed && before <= 1)
                    expired.push_back(b->buffType);
            }
            // Removed by type after the walk, once every buff has had its tick.
            for (int type : expired) removeBuffUnit(u, type);
        }
        if (u->alive && u->classId != ClassDecoy) {
            if (u->trait == TraitEtherMaker && u->canAct && teamEther(u->team) < 9990)
                gainEther(u->team, random.randInt(4, 32), u->getPosition());
            // Poison suspends regeneration altogether. The share is a fiftieth of maxHp in whole
            // numbers: 240 gives 4, and anything under 50 gives 0.
            if (u->trait == TraitRegenerates && !isBuffCheckUnit(u, BuffPoison) && u->canAct && u->hp < u->maxHp) {
                showParticle("particle/healingEffect.plist", u->getPosition() + Vec2(0, 30), 5000, 0.5f * f);
                u->currentAttMeUnit = u;
                healingProcessUnit(u, -(u->maxHp / 50));
            }
        } else if (!u->alive || u->classId == ClassDecoy) {
            // A hidden body is over and no longer counted.
            if (u->bodyGone) continue;
            // One counter serves dead bodies and living decoys alike. A decoy whose time is up is
            // marked dead first and then cleared away like a body.
            if (u->remainTicks-- <= 1) {
                u->alive = false;
                removeWaitAndHide(u);
                continue;
            }
        }
        // Frozen and similar states run down here for bodies too, unless the body has just been
        // cleared away.
        if (u->specialStateTicks > 0 && --u->specialStateTicks < 1) removeUnitSpecailState(u);
    }
}

// A positive amount burns and a negative one heals. The unit must be alive when this is called,
// because a dead one would be sent through its death again.
void BattleBoard::burn(Unit* u, int amount) {
    healingProcessUnit(u, amount);
    if (u->alive) return;
    // Killed by the fire: the death or the turret's end, like any other kill.
    if (u->classId == ClassTurret)
        destroyTurret(u);
    else
        toDieProcess(u);
}

// --- the macro engine, phase 1 ----------------------------------------------------------

bool BattleBoard::skillRowFires(Unit* u, int k, Unit* found) {
    // The skill must exist before anything of it is read.
    if (k > u->skillCount || k < 1) return false;
    if (!hasSkillAction(u->classId, k)) return false;
    // Skills are numbered from 1 and the lists from 0, so skill 3 reads slot 2. Both lists are
    // checked for length, as neither has to match skillCount.
    const size_t i = static_cast<size_t>(k - 1);
    if (i >= u->skillCosts.size() || i >= u->skillUnlockLevels.size()) return false;
    if (u->skillCooldowns[i] > 0 || !u->skillsEnabled) return false;
    const int ether = teamEther(u->team);
    // Being able to pay exactly is enough. Team 2 must also hold more than 2000: at 2000 it does
    // not cast even a cheap skill. castPhase asks again, since other units may spend the ether
    // before this one is in reach.
    if (u->skillCosts[i] > ether) return false;
    // Team 2 keeps a reserve in this phase too, or it stalls every unit facing it.
    if (u->team != TeamPlayer && ether <= 2000) return false;
    if (u->skillUnlockLevels[i] > u->level) return false;
    return classAllowsSkill(u, k, found);
}

// A list of refusals: what no rule turns down is allowed. The target must not be null, as several
// rules read it straight away. Many rules keep a buff from being cast while it still holds; others
// limit summons or ask for a fitting body.
bool BattleBoard::classAllowsSkill(Unit* u, int k, Unit* t) {
    const int c = u->classId;
    auto has = [this](Unit* x, int type) { return isBuffCheckUnit(x, type); };
    auto ownTeam = [u](const Unit* x) { return x->team == u->team; };
    // A body that can still be used: of a class below 27, and with time left before it is cleared
    // away.
    auto aBody = [this](const Unit* x) { return isBody(x) && x->classId < 27 && x->remainTicks > 0; };
    const int groundOfTeam2 = groundCount[1];

    if (c == 11) {
        if (k == 1) return t->specialState != SpecialFrozen;
        if (k == 2) return !has(t, BuffSpeedUp);
        if (k == 3) return !has(t, BuffProtect);
        if (k == 4) return true;
    }
    if ((c == 10 || c == 16) && k == 3 && u->hidden) return false;
    if (c == 71 && u->hidden) return false;
    if (c == 6 && k == 3 && has(u, BuffDefUp)) return false;
    if (c == 9 && k == 1 && has(u, BuffDefUp)) return false;
    if (c == 24 && k == 2 && has(u, BuffProtect)) return false;
    if ((c == 17 || c == 18) && k == 3 && has(u, BuffProtect)) return false;
    if (c == 79 && has(u, BuffProtect)) return false;
    if (c == 17) {
        // Its cure is for allies that do carry a debuff.
        if (k == 2 && !isDebuffCheckUnit(t)) return false;
        if (k == 4 && !aBody(t)) return false;
    }
    if (c == 18 && k == 2 && (has(u, BuffDefUp) || has(u, BuffAttUp))) return false;
    if (c == 23) {
        if (k == 3 && !aBody(t)) return false;
        if (k == 2 && ownTeam(t)) return false;
    }
    if (c == 14) {
        if (!isBody(t) || !t->tile || t->tile->tileKind != TilePlain) return false;
        if (groundOfTeam2 > 23) return false;  // counts team 2 whatever the caster's side
    }
    if (c == 4 && k == 3 && ownTeam(t)) return false;
    if (c == 61 && ownTeam(t)) return false;
    if (c == 19) {
        if (u->mounted) return false;
        if (k == 3 && groundCount[u->team == TeamPlayer ? 0 : 1] > 23) return false;
        if (k == 1 && isAbleMeisterMakeObject(u->getPosition())) return false;
        // Mind the sense of isAbleMeisterMakeObject: here a true answer refuses the skill. At most
        // five turrets are reached this way.
        if (k == 2 && (turretCount >= 5 || isAbleMeisterMakeObject(u->getPosition()))) return false;
    }
    if ((c == 73 || c == 74 || Unit::isGiantBoss(c)) && groundOfTeam2 > 24) return false;
    if (c == 66 && has(u, BuffDefUp)) return false;
    if (c == 67 && has(u, BuffAttUp)) return false;
    if (c == 7 && k == 1 && has(u, BuffBulletLevel5)) return false;
    // Decides outright instead of refusing: this skill is for a team running short, below 5000
    // ether.
    if (c == 5 && k == 2) return teamEther(u->team) < 5000;
    if (c == 25) {
        // One earthquake at a time for the whole board, whichever side cast it. toEarthQuakeEnd
        // lifts the bar.
        if ((k == 1 || k == 2) && earthquakeRunning) return false;
        if (k == 3 && meteorRunning) return false;
        if (k == 4) return true;
    }
    if ((c == 83 || c == 85) && earthquakeRunning) return false;
    if (c == 86 && meteorRunning) return false;
    const bool heightRule = (c == 10 && k == 4) || ((c == 9 || c == 21) && k == 3) || ((c == 16 || c == 24) && k == 1) ||
                            (c == 22 && (k == 1 || k == 3));
    // The pairs above are jumps, rushes and warps in dispatchSkill, and they are refused when the
    // target's tile is higher than 1. A target without a tile passes.
    if (heightRule && t->tile && t->tile->height > 1.0f) return false;
    return true;
}

void BattleBoard::searchingTargetProcess(Unit* u) {
    if (!battleScene || battleScene->battleState != BattleRunning || !present(u) || !u->alive) return;
    // The rows are tried from the top and the first that fires decides, so their order is the
    // unit's priority. Then the target and goal are set and phase 2 takes over.
    u->ruleIndex = 0;
    Unit* chosen = nullptr;
    int firedProcess = 0;
    int firedSkill = 0;
    Unit* stayFound = nullptr;
    // Rows often repeat a search (three or four of "the nearest enemy"), and
    // nothing a row tests moves a unit: a search that draws nothing is made
    // once per scan. The random picks draw at every row, as before.
    int searched = 0;
    Unit* searchedFound = nullptr;
    for (int i = 0; i < Unit::kMacroRows; ++i) {
        const int cond = u->macroConditions[i];
        const int proc = u->macroProcesses[i];
        if (cond == 0 || proc == 0) continue;
        // The remembered condition starts at 0, which no row reaching this point has, so the first
        // row does search.
        Unit* found = cond == searched ? searchedFound : getTargetByCondition(u, cond);
        if (!drawsATarget(cond)) {
            searched = cond;
            searchedFound = found;
        }
        bool fires = false;
        if (proc == kStay) {
            // A stay does not fire by itself. In the last row its unit is kept as a fallback for
            // when no row fired; in other rows it has no effect.
            if (i == Unit::kMacroRows - 1) stayFound = found;
        } else if (proc == kAttack) {
            fires = found != nullptr;
        } else if (proc == kRetreat) {
            // The same target fires again only while the goal is at least 90 away, matching the
            // distance at which phase 2 ends a retreat. Otherwise a unit that had arrived would
            // keep choosing it.
            fires = found && (found != u->target || trueDistance(u->getOriginPosition(), u->goalPos) >= kNear);
        } else if (proc == kApproach) {
            // Only something found can be approached.
            fires = found && (found != u->target || (targetHeight(u, u->target) >= 0 &&
                                                     trueDistance(u->getOriginPosition(), found->getOriginPosition()) >= kNear));
        } else if (proc >= kFirstSkill && proc <= kLastSkill && found) {
            const int k = proc - kFirstSkill + 1;
            // The check may change u->target: a unit aiming an attack skill at itself is given the
            // nearest enemy. If there is none, found becomes null and the row does not fire.
            if (present(u->target) && u->target->classId <= 300 && skillAttackToTargetCheck(u, k)) found = u->target;
            if (found) {
                fires = skillRowFires(u, k, found);
                firedSkill = k;
            }
        }
        if (fires) {
            u->ruleIndex = i;
            chosen = found;
            firedProcess = proc;
            break;
        }
    }
    if (!chosen && stayFound) {
        // The sixth row's stay ends the scan with its unit, row 0 to be done.
        chosen = stayFound;
        firedProcess = kStay;
    }
    if (chosen && present(chosen)) {
        if (firedProcess < kFirstSkill) {
            u->currentSkill = 0;
            MapTile* under = u->tile ? getCurrentTileAtPos(u->getPosition(), false) : nullptr;
            if (firedProcess == kRetreat) {
                if (under) {
                    // Falls back along its own row, to column 1 for the attacking side and column
                    // 22 for the other. Tile centres need boardOffset added to become board
                    // positions.
                    MapTile* refuge = getTileAtXY(u->attackSide ? 1 : 22, under->row);
                    if (refuge) u->goalPos = refuge->centre + boardOffset;
                    u->target = chosen;
                }
            } else if (!u->target || u->target != chosen) {
                u->target = chosen;
                u->goalPos = chosen->getPosition();
            }
        } else {
            u->currentSkill = firedSkill;
            if (!u->target || u->target != chosen) {
                u->target = chosen;
                u->goalPos = chosen->getPosition();
            }
        }
        u->aiPhase = 2;
        return;
    }
    // Nothing to do: march on the wall of the unit's own row, or on the blanks.
    if (onPlain(u) && isOnAnyTile(u->getPosition())) {
        // Rows 2 to 9 match the wall entries 0 to 7, and rows outside are drawn to the nearest
        // end: row 5 gives 3, row 0 gives 0, row 12 gives 7.
        const size_t wall = static_cast<size_t>(std::clamp(u->tile->row, 2, 9) - 2);
        Unit* goal = u->attackSide ? (wall < wallUnits.size() ? wallUnits.at(wall) : nullptr)
                                   : (u->tile->row < 6 ? blankUnits[1] : blankUnits[0]);
        if (goal) {
            u->target = goal;
            u->ruleIndex = kForcedMarch;
            u->aiPhase = 2;
            return;
        }
    }
    // The phase stays 1 here, so the unit scans again in the next frame.
    if (u->actionState != ActionIdle) toIdleAction(u, u);
}

bool BattleBoard::skillAttackToTargetCheck(Unit* u, int k) {
    if (!present(u)) return false;
    const int c = u->classId;
    bool atEnemy = false;
    switch (c) {
    case 2: case 3: case 4: case 8: case 13: case 15: case 16: case 19: case 22: case 51: case 52: case 53: case 54:
    case 56: case 57: case 58: case 60: case 61: case 62: case 63: case 64: case 65: case 68: case 69: case 70:
    case 72: case 75: case 76: case 77: case 78: case 80: case 81: case 101:
        atEnemy = true;
        break;
    case 1: case 6: atEnemy = k == 1 || k == 2; break;
    case 7: case 9: case 12: atEnemy = k == 2 || k == 3; break;
    case 10: atEnemy = k == 1 || k == 2 || k == 4; break;
    case 21: atEnemy = k == 1 || k == 3; break;
    case 24: atEnemy = k == 1; break;
    default: break;
    }
    // True means that the target was exchanged, not that the skill is allowed. For the listed
    // skills, which strike at enemies, the exchange happens when the unit was aiming at itself.
    if (!atEnemy || u->target != u) return false;
    // This may leave the target null, so callers must test it before use.
    u->target = getNearTarget(u, false);
    return true;
}

// --- the macro engine, phase 2 -------------------------------------------------------------

void BattleBoard::walkOrRescan(Unit* u) {
    // Off the plain a unit does not walk towards its target but goes back to look for another
    // rule.
    if (u->actionState != ActionIdle || isBuffCheckUnit(u, BuffDontMov)) return;
    if (onPlain(u))
        toMoveAction(u, u);
    else
        u->aiPhase = 1;
}

// The target may be null here. Its action is broken off only when the target has left the board;
// otherwise it plays on while the unit scans.
void BattleBoard::backToScan(Unit* u, const Unit* t) {
    if (!present(t) && u->actionState != ActionIdle) toIdleAction(u, u);
    u->aiPhase = 1;
}

// The entry for callers that have not tested the unit; update has done so and goes to doPhase2
// directly.
void BattleBoard::actionDoingProcess(Unit* u) {
    if (!battleScene || battleScene->battleState != BattleRunning || !present(u) || !u->alive) return;
    doPhase2(u);
}

void BattleBoard::doPhase2(Unit* u) {
    Unit* t = u->target;
    if (!present(t)) {
        toIdleAction(u, u);
        u->aiPhase = 1;
        return;
    }
    const float f = dataManager->battleSpeedFactor;
    const int rule = u->ruleIndex;
    // A rule outside the rows gives 0, which passes all branches and ends at the stay below
    // without doing anything.
    const int proc = rule == kForcedMarch ? kAttack : (rule >= 0 && rule < Unit::kMacroRows ? u->macroProcesses[rule] : 0);

    if (proc == kAttack) {
        if (targetHeight(u, t) < 0 || !t->alive) {
            backToScan(u, t);
            return;
        }
        if (t == u) {
            t = getNearTarget(u, false);
            // With no enemy left the target is now null, and the next pass sends the unit back to
            // scanning.
            u->target = t;
            if (!t) return;
        }
        const float d = trueDistance(u->getOriginPosition(), t->getOriginPosition());
        if (u->classId == ClassTurret) {
            // A turret does not walk, so out of range it just waits. At speed 5 it fires every 60
            // frames, whatever the battle speed.
            if (d <= static_cast<float>(u->range) * kNear && u->frameCounter >= (15 - u->speed) * 6) {
                u->aiPhase = 3;
                toAttackTurretAction(u, u);
            }
            return;
        }
        // Most askers are still walking up, out of reach: reach first, the
        // rest only within it, the overlap search (the dear test) after the
        // interval's.
        if (t->classId < ClassBlank && d <= getAttackRange(u)) {
            const float m = onPlain(u) ? minimumRange(u) : 0.0f;
            // Frames between attacks before scaling: speed 5 waits 10, while class 11 waits 70
            // whatever its speed.
            const int k = u->classId == 11 ? 70 : 15 - u->speed;
            if (d >= m && static_cast<float>(u->frameCounter) >= static_cast<float>(k) * f && !isUnitAtCurUnit(u) &&
                !isBuffCheckUnit(u, BuffDontAtt) && !frozen(t)) {
                u->aiPhase = 3;
                toAttackAction(u, u);
                return;
            }
        }
        // Only an idle unit starts a walk.
        if (u->actionState == ActionIdle) walkOrRescan(u);
        return;
    }
    if (proc == kRetreat) {
        if (trueDistance(u->getOriginPosition(), u->goalPos) < kNear) {
            backToScan(u, t);
            return;
        }
        // A new walk starts from idle, so one already under way is not restarted every frame.
        if (u->actionState == ActionIdle && !isBuffCheckUnit(u, BuffDontMov) && onPlain(u)) toMoveAction(u, u);
        return;
    }
    if (proc == kApproach) {
        if (trueDistance(u->getOriginPosition(), t->getOriginPosition()) < kNear) {
            backToScan(u, t);
            return;
        }
        if (u->actionState == ActionIdle && !isBuffCheckUnit(u, BuffDontMov) && onPlain(u)) toMoveAction(u, u);
        return;
    }
    if (proc < kFirstSkill) return;  // stay
    castPhase(u);
}

// Apart from the attack's walk-up, which runs for some forty units a frame.
void BattleBoard::castPhase(Unit* u) {
    const float f = dataManager->battleSpeedFactor;
    const int k = u->currentSkill;
    // Called for its effect on u->target, which is why the target is read after it and its answer
    // is not used.
    skillAttackToTargetCheck(u, k);
    Unit* t = u->target;
    if (!present(t) || t->classId >= ClassBlank || targetHeight(u, t) < 0 || k < 1 || k > u->skillCount ||
        static_cast<size_t>(k) > u->skillCosts.size()) {
        backToScan(u, t);
        return;
    }
    const float d = trueDistance(u->getOriginPosition(), t->getOriginPosition());
    const float m = minimumRange(u);
    const int cost = u->skillCosts[static_cast<size_t>(k - 1)];
    BattleScene* scene = battleScene;
    // With a cost of 800, team 2 casts at 2001 ether and is left with 1201, but does not cast at
    // 2000.
    const bool affordable = u->team == TeamPlayer ? cost <= scene->playerEther
                                                  : (cost <= scene->enemyEther && scene->enemyEther > 2000);
    // The plain comparisons come first and the searches last, so a unit still walking up costs
    // little. At speed 5 and factor 1 the wait is 40 frames.
    const bool cast = affordable && d <= getCurrentSkillRange(u) && d >= m &&
                      static_cast<float>(u->frameCounter) >= static_cast<float>((15 - u->speed) * 4) * f &&
                      !isUnitAtCurUnit(u) && !isBuffCheckUnit(u, BuffDontAtt) && skillSearchTarget(u);
    if (!cast) {
        if (u->actionState == ActionIdle) walkOrRescan(u);
        return;
    }
    if (u->team == TeamPlayer) {
        // A free cast leaves spentEther alone as well, though the player must still own the price
        // to get this far.
        if (!scene->costFree) {
            scene->playerEther -= cost;
            spentEther += cost;
        }
    } else {
        scene->enemyEther -= cost;
        spentEther += cost;
    }
    // Set before the skill starts: from here on update neither scans nor follows the rule until
    // the phase is changed again.
    u->aiPhase = 3;
    // In frames and scaled by the speed: a cost of 40 at factor 1 gives 350. Two skills have fixed
    // times instead, whatever they cost.
    int& cooldown = u->skillCooldowns[k - 1];
    if (u->classId == 5 && k == 2)
        cooldown = static_cast<int>(87.5f * f);
    else if (u->classId == 7 && k == 1)
        cooldown = static_cast<int>(210.0f * f);
    else
        cooldown = static_cast<int>(static_cast<float>(cost) * 8.75f * f);
    // Has to follow the new cooldown. With the flag still clear, update would not read the
    // cooldowns and this one would stand still.
    markCooling(u);
    showSkillNameSpeech(u);
    dispatchSkill(u, k);
}

// Picks out the skills that have a motion of their own; all the rest share toSkillAction. The
// class and skill pairs for jumps, rushes and warps are also named in the height rule of
// classAllowsSkill, so a change here may need one there.
void BattleBoard::dispatchSkill(Unit* u, int k) {
    const int c = u->classId;
    if (c == 1 && k == 2) return toSearchHiddenAction(u, u);
    if (c == 1 && k == 3) return toSelfHealingAction(u, u);
    if ((c == 8 && k == 3) || (c == 81 && k == 1)) {
        toFireWallAction(u, u);
        drawMagicCircleEffect(u);
        return;
    }
    if ((c == 21 || c == 80) && k == 1) {
        toShiningAction(u, u);
        drawMagicCircleEffect(u);
        return;
    }
    if ((c == 21 || c == 22) && k == 3) return toFallingJump(u, u);
    if ((c == 9 && k == 3) || (c == 76 && k == 1)) return toRushSkillAction(u, u);
    if (((c == 16 || c == 22) && k == 1) || (c == 10 && k == 4)) return toWarpAttack(u, u);
    if (c == 24 && k == 1) return toWarpMove(u, u);
    toSkillAction(u, u);
}

// --- ends ------------------------------------------------------------------------------------

void BattleBoard::attackEnd(engine::Node*, Unit* u) {
    if (!present(u) || u->classId > 600) return;
    // With the target dropped, the next scan takes whatever it finds as new and sets the goal
    // position afresh.
    u->target = nullptr;
    u->aiPhase = 1;
}

void BattleBoard::toEarthQuakeEnd() { earthquakeRunning = false; }

void BattleBoard::allUnitToIdle() {
    // Copied first, because going idle may change the board's list. Bodies are left as they lie.
    const engine::RefVector<Unit> snapshot = units;
    for (Unit* u : snapshot)
        if (present(u) && u->alive) toIdleAction(u, u);
}
