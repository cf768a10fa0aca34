/*
 * Finds whom a unit acts on. getTargetByCondition turns a numeric code into one target: it picks a
 * pool by side, filters it, usually through isEligible, and takes the nearest, the farthest, a
 * random one or the one with the best value. The pools are cached lists that refreshSearchLists
 * rebuilds when the units or their teams have changed, and unitsChanged raises the epoch they are
 * stamped with. The area searches further down fill the caster's skillTargets instead, walking the
 * board's units directly. Most entry points first turn away units that are not present or have a
 * class above 600.
 */
#include <algorithm>
#include <cmath>

#include "battle/BattleBoard.h"
#include "battle/BattleScene.h"
#include "battle/BuffObj.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "engine/base/Random.h"

using engine::Vec2;

namespace {

constexpr float kAggroReach = 540.0f;

bool frozen(const Unit* u) { return u->specialState == SpecialFrozen || u->specialState == SpecialFrozenHit; }

// Divides by maxHp, so callers must first make sure it is above zero. 45 of 200 gives 22.5.
float hpPercent(const Unit* u) {
    return static_cast<float>(u->hp) / static_cast<float>(u->maxHp) * 100.0f;
}

// Ability holders of the searches 10301..10320, in code order.
bool holdsAbility(const Unit* u, int ability) {
    // The level limits are exclusive: l > 11 holds from level 12. One unit can hold several
    // abilities; class 20 at level 15 counts for summon, heal and all-attack.
    const int c = u->classId;
    const int l = u->level;
    switch (ability) {
    case 0:  // summon
        return (c == 14 && l > 11) || (c == 19 && l > 14) || (c == 20 && l > 7) || c == 73 || c == 74 ||
               Unit::isGiantBoss(c);
    case 1:  // heal
        return ((c == 5 || c == 11) && l >= 1) || ((c == 12 || c == 18) && l > 14) || (c == 15 && l > 53) ||
               (c == 17 && l > 4) || (c == 20 && l > 7) || (c == 23 && l > 31) || c == 53 || c == 59;
    case 2:  // magic
        // Judged by the stats and not by class: a unit with any physical attack does not count,
        // however high its matt.
        return u->att == 0 && u->matt > 0;
    case 3:  // rebirth
        return ((c == 11 || c == 17) && l > 54) || (c == 23 && l > 94);
    case 4:  // buff
        return (c == 6 && l > 42) || (c == 9 && l > 11) || ((c == 11 || c == 17 || c == 18) && l > 14) ||
               (c == 23 && l > 31) || (c == 24 && l > 99) || c == 66 || c == 67 || c == 79;
    case 5:  // debuff
        return (c == 2 && l > 19) || (c == 3 && l > 24) || (c == 4 && l > 4) || (c == 10 && l > 17) || c == 57 ||
               c == 65 || c == 77;
    case 6:  // one-kill
        return (c == 7 && l > 34) || (c == 12 && l > 84) || c == 75;
    case 7:  // all-attack
        return (c == 13 && l > 84) || (c == 15 && l > 123) || (c == 20 && l > 14) || (c == 25 && l > 31) ||
               (c >= 82 && c <= 86);
    case 8:  // magic block
        return u->trait == TraitMagicImmune;
    case 9:  // lure
        return (c == 23 && l > 44) || c == 61;
    default:
        return false;
    }
}

// One of the seven stats the 10201.. searches compare.
int statOf(const Unit* u, int stat) {
    switch (stat) {
    case 0: return u->hp;
    case 1: return u->maxHp;
    case 2: return u->att;
    case 3: return u->def;
    case 4: return u->matt;
    case 5: return u->mdef;
    default: return u->speed;
    }
}

}  // namespace

// Both pointers must be valid, since the teams are read before present is asked. With allies set,
// s itself does not count as its own ally. A negative targetHeight rules the unit out, as it does
// in the other searches here.
bool BattleBoard::isEligible(const Unit* s, const Unit* u, bool allies) const {
    if (allies ? (u == s || u->team != s->team) : u->team == s->team) return false;
    if (!present(u) || !u->alive || u->hidden || frozen(u)) return false;
    return targetHeight(s, u) >= 0;
}

// Units only join at the end with a fresh serial and leave by removal, so the
// count and the last serial tell whether the list is still right.
void BattleBoard::readAggroCandidates(size_t count, int lastSerial) const {
    // Only the trait is tested here. Life, team, hiding and height can change without a change in
    // the unit list, so getAggroTarget tests them at each search.
    aggroCache.clear();
    for (Unit* u : units)
        if (u->trait == TraitHeavyArmour) aggroCache.push_back(u);
    aggroCount = count;
    aggroLastSerial = lastSerial;
}

// Returns the first match in board order within reach, not the nearest one. A unit at exactly 540
// is out of reach.
Unit* BattleBoard::getAggroTarget(Unit* s) const {
    const Vec2 from = s->getOriginPosition();
    for (Unit* u : aggroCandidates()) {
        if (u->team == s->team || !u->alive || u->hidden || frozen(u) || targetHeight(s, u) < 0) continue;
        if (trueDistance(from, u->getOriginPosition()) < kAggroReach) return u;
    }
    return nullptr;
}

// Called by searchPool once the lists may be stale.
void BattleBoard::refreshSearchLists() const {
    const size_t count = units.size();
    const int lastSerial = count ? units.at(count - 1)->serial : 0;
    // The stamps are written before the comparison, so they are up to date even when the lists
    // turn out to need no rebuild.
    listsEpoch = searchEpoch;
    listsCount = count;
    listsLastSerial = lastSerial;
    // The lists follow from the units in order and their teams alone: when
    // neither changed since they were built, they stand as they are. A body
    // that is over never comes back and no search may find it, so the lists
    // leave it out: else every search would pass over all the dead of the battle.
    std::vector<Unit*>& all = searchLists[4];
    // Counts the units that belong in the lists and so serves as the index into the old full list,
    // which has no places for bodies that are over.
    size_t listed = 0;
    bool same = true;
    for (size_t i = 0; same && i < count; ++i) {
        const Unit* u = units.at(i);
        if (u->bodyGone) continue;
        // The index is tested first, so a unit added at the end stops here without reading past
        // the old list. listsTeams runs parallel to the full list and shows a change of side.
        same = listed < all.size() && all[listed] == u && listsTeams[listed] == u->team;
        ++listed;
    }
    // The size also has to match: if the lists hold A, B, C and C is now over, A and B compare
    // equal, but 2 is not 3 and the lists are rebuilt.
    if (same && listed == all.size()) return;
    for (auto& list : searchLists) list.clear();
    listsTeams.clear();
    for (Unit* u : units) {
        if (u->bodyGone) continue;
        searchLists[4].push_back(u);
        listsTeams.push_back(u->team);
        // List 0 holds the player's team, 1 the enemy's, 2 all but the player's, 3 all but the
        // enemy's. A unit of any further team is therefore in both 2 and 3.
        if (u->team == TeamPlayer) searchLists[0].push_back(u); else searchLists[2].push_back(u);
        if (u->team == TeamEnemy) searchLists[1].push_back(u); else searchLists[3].push_back(u);
    }
}

void BattleBoard::unitsChanged() { ++searchEpoch; }

// One pass over the pool in which accept does all the filtering. The comparisons are strict, so of
// equal distances the first in the pool wins. The starting values also set limits: the nearest
// must be closer than 10000, and the farthest must be more than 0 away.
template <class Accept>
Unit* BattleBoard::nearestWhere(Unit* s, const std::vector<Unit*>& pool, Accept accept, bool farthest) const {
    const Vec2 from = s->getOriginPosition();
    Unit* best = nullptr;
    float bestDistance = farthest ? 0.0f : 10000.0f;
    for (Unit* u : pool) {
        if (!accept(u)) continue;
        const float d = trueDistance(from, u->getOriginPosition());
        if (farthest ? d > bestDistance : d < bestDistance) {
            best = u;
            bestDistance = d;
        }
    }
    return best;
}

// A unit found by aggroTargetOf goes before any distance; only without one is the pool searched.
Unit* BattleBoard::getNearTarget(Unit* s, bool allies) {
    if (!present(s) || s->classId > 600) return nullptr;
    if (Unit* aggro = aggroTargetOf(s)) return aggro;
    return nearestWhere(s, searchPool(s, allies), [&](const Unit* u) { return isEligible(s, u, allies); });
}

// Returns null when nothing fits or the code is unknown. The codes come in blocks, mostly with the
// enemy half first and the ally half after it, and the position inside the half selects the
// criterion. Some codes test only s itself and return s or null.
Unit* BattleBoard::getTargetByCondition(Unit* s, int code) {
    if (!present(s) || s->classId > 600) return nullptr;
    auto eligible = [this, s](bool allies) { return [this, s, allies](const Unit* u) { return isEligible(s, u, allies); }; };

    // 10104 falls in the middle of this block but means the unit itself, so it is left out here
    // and answered below.
    if (code >= 10101 && code <= 10107 && code != 10104) {
        if (Unit* aggro = aggroTargetOf(s)) return aggro;
        const bool allies = code >= 10105;
        // 10102 gives 1, the nearest enemy; 10107 gives 6 % 4 = 2, the farthest ally.
        const int kind = (code - 10101) % 4;  // 0 random, 1 nearest, 2 farthest
        if (kind == 1) return nearestWhere(s, searchPool(s, allies), eligible(allies));
        if (kind == 2) return nearestWhere(s, searchPool(s, allies), eligible(allies), true);
        std::vector<Unit*> candidates;
        for (Unit* u : searchPool(s, allies))
            if (isEligible(s, u, allies)) candidates.push_back(u);
        if (candidates.empty()) return nullptr;
        return candidates[static_cast<size_t>(engine::Rand48::shared().next()) % candidates.size()];
    }
    if (code == 10104) return s;
    if (code >= 10201 && code <= 10230) {
        const bool allies = code >= 10216;
        // Each side has 15 codes: seven stats, lowest and highest in turn, then the range. 10206
        // gives i = 5, odd and 5 / 2 = 2, so the enemy with the highest att. 10219 gives 18 % 15 =
        // 3, the ally with the highest maxHp.
        const int i = (code - 10201) % 15;
        Unit* best = nullptr;
        if (i == 14) {  // the longest range above 1
            // Units with range 1 are never picked, so the result is null when nobody reaches
            // further.
            int bestRange = 1;
            for (Unit* u : searchPool(s, allies))
                if (isEligible(s, u, allies) && u->range > bestRange) {
                    best = u;
                    bestRange = u->range;
                }
            return best;
        }
        const bool lowest = i % 2 == 0;
        // A highest value must be above 0, so a unit whose stat is 0 is not returned. On a tie the
        // first in the pool stays.
        int bestValue = lowest ? 1000000 : 0;
        for (Unit* u : searchPool(s, allies)) {
            if (!isEligible(s, u, allies)) continue;
            const int v = statOf(u, i / 2);
            if (lowest ? v < bestValue : v > bestValue) {
                best = u;
                bestValue = v;
            }
        }
        return best;
    }
    if (code >= 10301 && code <= 10320) {
        const bool allies = code >= 10311;
        // 10312 gives 11 % 10 = 1, the nearest ally that can heal.
        const int ability = (code - 10301) % 10;
        return nearestWhere(s, searchPool(s, allies), [&](const Unit* u) { return isEligible(s, u, allies) && holdsAbility(u, ability); });
    }
    if (code == 10321) {
        for (Unit* u : searchPool(s, false))
            if (isEligible(s, u, false) && Unit::isGiantBoss(u->classId)) return u;
        return nullptr;
    }
    if (code >= 10401 && code <= 10418) {
        const bool allies = code >= 10410;
        // Nine steps for each side, from 90 down to 10. 10414 gives 13 % 9 = 4, so the nearest
        // ally with at most 50 percent.
        const float threshold = static_cast<float>(90 - 10 * ((code - 10401) % 9));
        return nearestWhere(s, searchPool(s, allies), [&](const Unit* u) {
            // The maxHp test comes first and keeps hpPercent from dividing by zero.
            if (u->maxHp <= 0 || hpPercent(u) > threshold) return false;
            // Allies in need count hidden and frozen.
            if (allies) return u != s && u->team == s->team && present(u) && u->alive && targetHeight(s, u) >= 0;
            return isEligible(s, u, false);
        });
    }
    if (code >= 10419 && code <= 10427) {
        // The same steps applied to s alone: 10419 asks for at most 90 percent, 10427 for at most
        // 10.
        const float threshold = static_cast<float>(90 - 10 * (code - 10419));
        return s->maxHp > 0 && hpPercent(s) <= threshold ? s : nullptr;
    }
    if (code >= 10428 && code <= 10437) {
        // 10428 needs 9000 and 10436 needs 1000. For 10437 the formula would give 0, which any
        // team meets, so 1 is asked instead.
        const int needed = code == 10437 ? 1 : 9000 - 1000 * (code - 10428);
        return teamEther(s->team) >= needed ? s : nullptr;
    }
    switch (code) {
    case 10501:
        // isEligible cannot serve here, as it demands a living unit. Only bodies of classes up to
        // 25 count on the own side; 10502 below has no such limit.
        return nearestWhere(s, searchPool(s, true), [&](const Unit* u) {
            return u != s && u->team == s->team && isBody(u) && u->classId <= 25 && targetHeight(s, u) >= 0;
        });
    case 10502:
        return nearestWhere(s, searchPool(s, false), [&](const Unit* u) { return u->team != s->team && isBody(u) && targetHeight(s, u) >= 0; });
    case 10601:
        // Like the allies in need above, hidden and frozen allies count here; 10602 goes through
        // isEligible and so leaves out such enemies.
        return nearestWhere(s, searchPool(s, true), [&](const Unit* u) {
            return u != s && u->team == s->team && present(u) && u->alive && isDebuffCheckUnit(const_cast<Unit*>(u)) &&
                   targetHeight(s, u) >= 0;
        });
    case 10602:
        return nearestWhere(s, searchPool(s, false), [&](const Unit* u) { return isEligible(s, u, false) && isDebuffCheckUnit(const_cast<Unit*>(u)); });
    case 10701:
        // Looks for hidden enemies, which isEligible would refuse, so the other conditions are
        // written out.
        return nearestWhere(s, searchPool(s, false), [&](const Unit* u) {
            return u->team != s->team && present(u) && u->alive && u->hidden && targetHeight(s, u) >= 0;
        });
    case 10702:
        // Gives the unit in currentAttMeUnit as long as it lives, without testing distance, height
        // or side.
        if (s->currentAttMeUnit && !s->currentAttMeUnit->alive) return nullptr;
        return s->currentAttMeUnit;
    default:
        return nullptr;
    }
}

bool BattleBoard::isBody(const Unit* u) const { return present(u) && !u->alive && !u->bodyGone; }

int BattleBoard::teamEther(int team) const {
    // Without a scene the ether is 0, and since each ether code needs at least 1, all of them then
    // fail.
    if (!battleScene) return 0;
    return team == TeamEnemy ? battleScene->enemyEther : battleScene->playerEther;
}

// The plain attack range r is the fallback: it applies to classes not listed and to skills a
// listed class has no entry for. Some classes have one fixed range whatever the current skill.
float BattleBoard::getCurrentSkillRange(const Unit* u) const {
    const float r = getAttackRange(u);
    if (!u) return r;
    const int k = u->currentSkill;
    const float board = kBoardSpan;
    // One step more than the unit's own range: a unit with range 2 gets 3 x kRangeUnit.
    const float nextRange = static_cast<float>(u->range + 1) * kRangeUnit;
    switch (u->classId) {
    case 1: return k == 2 ? 270.0f : k == 3 ? board : r;
    case 3: return nextRange;
    case 4: return (k == 1 || k == 3) ? nextRange : r;
    case 5: return k == 1 ? 270.0f : k == 2 ? board : k == 3 ? 360.0f : r;
    case 6:
    case 8:
    case 9:
    case 15: return k == 3 ? board : r;
    case 7: return k == 1 ? board : k == 2 ? 450.0f : r;
    case 10: return k == 2 ? 270.0f : k == 3 ? board : k == 4 ? 360.0f : r;
    case 12: return k == 1 ? board : r;
    case 13:
    case 14: return k == 4 ? board : r;
    case 16: return (k == 1 || k == 2) ? 360.0f : k == 3 ? 270.0f : r;
    case 17: return (k >= 1 && k <= 3) ? 360.0f : k == 4 ? 450.0f : r;
    case 21: return (k == 1 || k == 2) ? board : k == 3 ? 540.0f : r;
    case 22: return k == 1 ? 360.0f : k == 2 ? 450.0f : k == 3 ? 540.0f : r;
    case 23: return (k == 1 || k == 3) ? board : k == 2 ? 360.0f : r;
    case 65: return 180.0f;
    case 62:
    case 68:
    case 77:
    case 78: return 270.0f;
    case 18: case 19: case 20: case 24: case 25: case 58: case 59: case 66: case 67: case 71: case 73: case 74:
    case 76: case 79: case 80: case 81: case 82: case 83: case 84: case 85: case 86: case 89: case 90: case 91:
    case 92: case 93:
        return board;
    default: return r;
    }
}

// Collects around the caster, with a unit at exactly n steps still inside. Hidden enemies are left
// out, frozen ones are not. The caster is not taken as an ally; includeSelf adds it at the end.
void BattleBoard::aroundUseSkill(Unit* c, int n, bool allies, bool includeSelf) {
    if (!present(c) || c->classId > 600) return;
    c->skillTargets.clear();
    const Vec2 from = c->getOriginPosition();
    const float reach = static_cast<float>(n) * kRangeUnit;
    for (Unit* u : units) {
        if (!u->alive || targetHeight(c, u) < 0 || trueDistance(from, u->getOriginPosition()) > reach) continue;
        if (allies ? (u->team == c->team && u != c) : (u->team != c->team && !u->hidden)) c->skillTargets.pushBack(u);
    }
    if (includeSelf) c->skillTargets.pushBack(c);
}

// Collects around the caster's target, but height is still judged from the caster. Here a unit at
// exactly n steps is outside, hidden enemies count, and the caster itself can be among the allies.
// Without a present target the list stays empty.
void BattleBoard::getSearchingRangeUnit(Unit* c, int n, bool allies) {
    if (!present(c) || c->classId > 600) return;
    c->skillTargets.clear();
    if (!present(c->target)) return;
    const Vec2 centre = c->target->getOriginPosition();
    const float reach = static_cast<float>(n) * kRangeUnit;
    for (Unit* u : units) {
        if (!u->alive || targetHeight(c, u) < 0 || trueDistance(centre, u->getOriginPosition()) >= reach) continue;
        if (allies ? u->team == c->team : u->team != c->team) c->skillTargets.pushBack(u);
    }
}

// Takes bodies from the whole board, with no test of distance or height. The caster and hidden
// enemies are left out.
void BattleBoard::allTeamDieUnitRegist(Unit* c, bool allies) {
    if (!present(c) || c->classId > 600) return;
    c->skillTargets.clear();
    for (Unit* u : units) {
        if (!isBody(u)) continue;
        if (allies ? (u->team == c->team && u != c) : (u->team != c->team && !u->hidden)) c->skillTargets.pushBack(u);
    }
}

// Adds up to n living enemies to skillTargets without clearing it, so earlier entries stay.
// skillSearchTarget empties the list before its class step.
void BattleBoard::getSearchingMemberCountUnit(Unit* c, int n, bool) {
    if (!present(c) || c->classId > 600) return;
    const Vec2 from = c->getOriginPosition();
    std::vector<Unit*> found;
    for (Unit* u : units) {
        if (!u->alive || u->team == c->team || !present(u)) continue;
        // sortKey is scratch space on the unit itself. It holds the distance to this caster only
        // until the next search writes it.
        u->sortKey = trueDistance(from, u->getOriginPosition());
        found.push_back(u);
    }
    // Compared as int, so a negative n counts as less than any size and resize gets 0. With five
    // found and n = 3 the nearest three stay; with three or fewer there is no sorting and board
    // order remains.
    if (static_cast<int>(found.size()) > n) {
        // Stable: equal distances keep their board order.
        std::stable_sort(found.begin(), found.end(), sortShortDistUnits);
        found.resize(static_cast<size_t>(std::max(0, n)));
    }
    for (Unit* u : found) c->skillTargets.pushBack(u);
}

bool BattleBoard::skillSearchTarget(Unit* u) {
    if (!present(u) || u->classId > 600) return false;
    // Targets and multiShot are reset before the class step, so nothing from the previous skill
    // carries over.
    u->skillTargets.clear();
    u->multiShot = 0;
    return skillTargetsByClass(u);
}

bool BattleBoard::isDebuffCheckUnit(Unit* u) const {
    if (!present(u) || u->classId > 600) return false;
    for (BuffObj* b : u->buffs)
        if (BuffObj::isDebuff(b->buffType)) return true;
    return false;
}

bool BattleBoard::isBuffCheckUnit(Unit* u) const { return present(u) && u->classId <= 600 && u->buffs.size() > 0; }

bool BattleBoard::isBuffCheckUnit(Unit* u, int type) const { return getBuffObject(u, type) != nullptr; }

BuffObj* BattleBoard::getBuffObject(Unit* u, int type) const {
    if (!present(u) || u->classId > 600) return nullptr;
    for (BuffObj* b : u->buffs)
        if (b->buffType == type) return b;
    return nullptr;
}

// Returns the first buff with a type above 100, in the order of the unit's buff list.
BuffObj* BattleBoard::getMakePotionObject(Unit* u) const {
    if (!present(u) || u->classId > 600) return nullptr;
    for (BuffObj* b : u->buffs)
        if (b->buffType > 100) return b;
    return nullptr;
}

// Turns the buff type into a number from 1 up, so BuffBulletLevel1 gives 1. 0 means no such buff,
// or a unit that is not valid for the search.
int BattleBoard::getCurrentBulletLevel(Unit* u) const {
    if (!present(u) || u->classId > 600) return 0;
    for (BuffObj* b : u->buffs)
        if (b->buffType >= BuffBulletLevel1 && b->buffType <= BuffBulletLevel5) return b->buffType - BuffBulletLevel1 + 1;
    return 0;
}

// Only meaningful after sortKey has been filled for both units in the same search, as
// getSearchingMemberCountUnit does.
bool BattleBoard::sortShortDistUnits(Unit* a, Unit* b) { return a->sortKey < b->sortKey; }

bool BattleBoard::sortShortDistUnitsByDecoy(Unit* a, Unit* b) { return a->getDecoyDist() < b->getDecoyDist(); }
