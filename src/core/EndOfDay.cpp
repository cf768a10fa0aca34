/*
 * Moves the campaign on by one day. nextDayProcessEvent refreshes the rank values, settles the
 * pending attacks, gives each castle its day, pays the income, then lands transports and moves
 * heroes. Castles add to todayIncome as they are processed, and the sum reaches warFunds only
 * after the last one. Attacks are settled before the castles act, so one declared during a
 * castle's turn waits for a later day. All steps draw from one shared generator, so an added,
 * dropped or moved draw shifts every later result.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/BuildLines.h"
#include "core/CastleMap.h"
#include "core/DataManager.h"
#include "core/HeroTable.h"
#include "core/RankTable.h"
#include "core/SaturatingMath.h"
#include "core/UserData.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/TextUtils.h"

// The end of day. Every random draw goes through the engine's generator, and
// the order of the draws below is part of the game: tests replay it.

namespace {

// The rivals' turn takes the level of this slot as the sign that a castle is fully built.
constexpr int kLastSlot = CastleObj::kSlots - 1;
constexpr int kMaxBuildLevel = 30;
constexpr int kMaxBuildRounds = 8;
constexpr int kCaptureTruceDays = 3;
constexpr int kLongestTruce = 3;  // anything above is a stale value and ends at once
constexpr int kTemporaryIdLimit = 1099;  // slot ids 1..1099 only live for one day
constexpr int kSupplyEtherLimit = 100000;
constexpr int kNeutralEtherStep = 100000;
// Compared with a draw from 0 to 1000, so the cap is a chance of about 60 percent.
constexpr int kMaxChance = 600;

constexpr int kTextTransportFrom = 10674;
constexpr int kTextTransportEther = 10675;
constexpr int kTextTransportHeroes = 10676;

engine::Random& rng() { return engine::Random::shared(); }

float uniform(float x, float y) { return rng().randReal(x, y); }
// Both ends can come up: callers test randint(0, 1) for 1 and pick list entries with size - 1 as
// the upper end.
int randint(int a, int b) { return rng().randInt(a, b); }

// int(v) of the rules, kept inside int so a huge castle cannot make it undefined.
int truncToInt(float v) {
    // NaN fails both comparisons below and would reach the cast, so it is caught first.
    if (std::isnan(v)) return 0;
    // INT_MAX has no exact float; 2147483648.0f is the first value the cast cannot hold.
    if (v >= 2147483648.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

// Cuts toward zero: 99 at 0.5 gives 49. Large values pass through a float and lose their lowest
// digits.
int scaled(int value, float factor) { return truncToInt(static_cast<float>(value) * factor); }

bool isNation(int nation) { return nation >= Nation1 && nation <= Nation3; }

// Level 29 becomes 30, and 30 stays 30.
int finishBuilding(int level) { return std::min(level + 1, kMaxBuildLevel); }

}  // namespace

void UserData::nextDayProcessEvent() {
    reflashUnitLevelTable(true);
    gameDay = SaturatingMath::add(gameDay, 1);
    rankGrade = RankTable::getRankIndex(rankPoints);
    // Needs the rankGrade set just above; the active points are then refilled to this new maximum.
    maxActivePoint = RankTable::getMaxActivePoint(rankGrade);
    activePoint = maxActivePoint;
    // Must be zeroed before the castle loop, which adds each of the player's castles to it.
    todayIncome = 0;
    monsterLevel = getMonsterLevel();

    // Runs before the castle loop, so a castle taken today already acts and earns for its new
    // owner, and its truce of 3 days drops to 2 in the same pass.
    resolveEngageEvents();

    for (int k = 0; k < static_cast<int>(castles.size()); ++k) castleNextDayEvent(k);

    warFunds = SaturatingMath::add(warFunds, todayIncome);
    // Yesterday's texts go before transportNextDayEvent appends today's arrivals.
    castleAlarmTexts.clear();
    transportNextDayEvent();
    heroNextDayEvent();
}

// --- pending attacks ------------------------------------------------------------

void UserData::resolveEngageEvents() {
    // The counts of the day's start decide every event, captures or not.
    int owned[4] = {};
    for (const CastleObj* c : castles)
        if (c && isNation(c->nation)) ++owned[c->nation];
    // Gives 0 for an owner outside the three nations, which also keeps the index inside owned.
    auto ownedBy = [&](int nation) { return isNation(nation) ? owned[nation] : 0; };

    std::vector<engageInfo> events;
    // The swap empties the queue and leaves the loop a list of its own to walk.
    events.swap(engageEvents);

    for (const engageInfo& event : events) {
        CastleObj* target = castleAt(event.targetIndex);
        CastleObj* attacker = castleAt(event.attackerIndex);
        if (!target || !attacker) {
            engine::logWarning("engagement %d <- %d: no such castle, dropped", event.targetIndex,
                               event.attackerIndex);
            continue;
        }
        // An earlier event of the same loop may have handed both to one owner.
        if (attacker->nation == target->nation) {
            engine::log("engagement %d <- %d: same owner, skipped", target->castleNo, attacker->castleNo);
            continue;
        }
        // The player never declared it: the castle changed hands after the declaration.
        if (attacker->nation == myNation) {
            engine::log("engagement %d <- %d: attacker now the player's, skipped", target->castleNo,
                        attacker->castleNo);
            continue;
        }

        if (target->nation == myNation) {
            // Not defended in battle: the castle falls.
            target->nation = attacker->nation;
            target->resetBuildObject();
            target->truceDays = kCaptureTruceDays;
            // The fallen castle starts with 10 to 30 percent of its maximum durability, and its
            // store shrinks by a separate draw in the same range.
            target->durability = scaled(target->getMaxDurability(), uniform(0.1f, 0.3f));
            attacker->ether = scaled(attacker->ether, uniform(0.1f, 0.6f));
            target->ether = scaled(target->ether, uniform(0.1f, 0.3f));
            // Each hero is moved by a call of its own, so heroes of one castle can end up in
            // different places.
            for (int heroId : getHeroListInCastle(target->castleNo)) escapeHeroes(heroId);
            continue;
        }

        const bool nationAttacker = isNation(attacker->nation);
        // Summed in 64 bits, because two int stores can exceed the int range.
        const int64_t a = attacker->ether;
        const int64_t total = a + target->ether;
        // Two castles near the 32-bit limit: draw in halves, which keeps the odds.
        const int shift = total > INT_MAX ? 1 : 0;
        // For 2,000,000,000 against 1,000,000,000 the draw uses 1,000,000,000 out of
        // 1,500,000,000, the same ratio.
        const int drawA = static_cast<int>(a >> shift);
        const int drawTotal = static_cast<int>(total >> shift);

        bool capturePossible = false;
        int r = 0;
        float F = 0.0f;
        if (nationAttacker) {
            capturePossible = true;
            if (total > 0) {
                const int n = std::min(ownedBy(attacker->nation), 4);
                // The capture succeeds when r falls below the attacker's ether, so a larger share
                // makes it harder. With 3000 against 7000, one castle gives a share of 0.15 and r
                // up to about 1500, a sure capture; four give 0.45 and r up to about 4500, roughly
                // two in three. A nation that held nothing at the day's start gets 0.05.
                const float share = 0.45f - 0.1f * static_cast<float>(4 - n);
                r = randint(0, truncToInt(static_cast<float>(drawTotal) * share));
            }
        } else {
            const int k = ownedBy(target->nation);
            // A nation's last castle cannot fall to such an attacker. The draw below is still
            // made, so the random sequence moves on as usual.
            capturePossible = k >= 2;
            if (total > 0) {
                if (k <= 1) {
                    r = randint(0, drawTotal);
                } else {
                    // Two castles give 0.85, three or more 0.75. With 10000 in total and three
                    // castles, r lies in 7500 to 10000: an attacker holding 9000 wins about 60
                    // percent of the time, one holding 7500 never.
                    const float low = 0.75f + 0.1f * static_cast<float>(3 - std::min(k, 3));
                    r = randint(truncToInt(static_cast<float>(drawTotal) * low), drawTotal);
                }
            }
        }
        if (total > 0) {
            // The target's part of the total, at most 0.2: 3000 against 7000 gives 0.7 and is cut
            // to 0.2, while 8500 against 1500 gives 0.15. It bounds the loss draws below.
            F = std::min(1.0f - static_cast<float>(a) / static_cast<float>(total), 0.2f);
            F = std::max(F, 0.0f);  // only a castle in debt could push it below
        }

        // The strict comparison means two castles without any ether change nothing: r and drawA
        // are both 0.
        if (capturePossible && r < drawA) {
            target->nation = attacker->nation;
            target->resetBuildObject();
            target->truceDays = kCaptureTruceDays;
        }

        const int maxT = target->getMaxDurability();
        const int d = scaled(maxT, uniform(0.1f, F));
        // Durability at or below the first draw stays as it is, and then no second draw is used.
        if (target->durability > d) target->durability = scaled(maxT, uniform(0.1f, F));

        // Both sides pay whether or not the castle fell. With F at 0.2, a nation attacker keeps 60
        // to 70 percent of its ether, another attacker 30 to 40, and the target 30 to 40.
        const float keep = nationAttacker ? 0.5f : 0.2f;
        attacker->ether = scaled(attacker->ether, keep + uniform(0.1f, F));
        target->ether = scaled(target->ether, 0.2f + uniform(0.1f, F));
    }
    engageEvents.clear();
}

// --- one castle's day -----------------------------------------------------------

void UserData::castleNextDayEvent(int castleIndex) {
    CastleObj* c = castleAt(castleIndex);
    if (!c) return;
    const bool mine = c->nation == myNation;

    // Comes first, so the clearing and the timers below work on the slots as this turn leaves
    // them.
    if (!mine) enemyCastleEvent(castleIndex);

    for (int s = 0; s < CastleObj::kSlots; ++s) {
        if (c->buildLayers[s] >= 1 && c->buildLayers[s] <= kTemporaryIdLimit) {
            // Layer, level and days are cleared together and before the timer loop, so a one-day
            // slot neither counts down nor adds to the sums.
            c->buildLayers[s] = 0;
            c->buildLevels[s] = 0;
            c->buildDays[s] = 0;
        }
    }

    // A truce of 3 becomes 2 and 1 becomes 0, while a stale 5 drops straight to 0.
    if (c->truceDays > kLongestTruce) c->truceDays = 0;
    if (c->truceDays > 0) c->truceDays -= 1;

    const int marketBonus = mine ? addMarketLevelByHero(c->castleNo) : 0;
    const int etherBonus = mine ? addEtherLevelByHero(c->castleNo) : 0;

    int64_t mineSum = 0;
    int64_t marketSum = 0;
    for (int s = 0; s < CastleObj::kSlots; ++s) {
        // -1 finishes at once, a positive count finishes when it reaches 0, and 0 means no work is
        // under way. With 1 day left, a level 4 building becomes level 5 now.
        if (c->buildDays[s] == -1) {
            c->buildDays[s] = 0;
            c->buildLevels[s] = finishBuilding(c->buildLevels[s]);
        } else if (c->buildDays[s] > 0) {
            c->buildDays[s] -= 1;
            if (c->buildDays[s] == 0) c->buildLevels[s] = finishBuilding(c->buildLevels[s]);
        }
        // Read after the timers, so a building finished today already counts at its new level. The
        // bonus applies per slot: levels 3 and 5 with a bonus of 2 give 5 + 7 = 12.
        if (c->buildLayers[s] == BuildingEther) mineSum += etherBonus + c->buildLevels[s];
        if (c->buildLayers[s] == BuildingMarket) marketSum += marketBonus + c->buildLevels[s];
    }

    if (mine) {
        // Drawn even for a castle without a market, so each of the player's castles uses exactly
        // one income draw.
        const float roll = uniform(0.7f, 1.5f);
        // A marketSum of 10 pays roughly 840 to 1800 plus the flat 250; without markets the result
        // is 0.
        const int income =
            truncToInt(static_cast<float>(marketSum) * 120.0f * roll) + (marketSum > 0 ? 250 : 0);
        todayIncome = SaturatingMath::add(todayIncome, income);
    }

    const int64_t neutralCap =
        (static_cast<int64_t>(nationIndex) + clearCount + 1) * static_cast<int64_t>(kNeutralEtherStep);
    // Only neutral castles have a limit: nationIndex 1 and clearCount 0 make it 200000. It is
    // tested before adding, so one day's gain may pass it, and above it no draw is made. A mineSum
    // of 12 adds 1536 plus 38 to 86.
    if (!(c->nation == NationNeutral && c->ether > neutralCap))
        c->ether = SaturatingMath::add(c->ether, randint(38, 86) + mineSum * 128);

    const int maxK = c->getMaxDurability();
    if (c->durability < maxK) {
        // Repairs 10 to 25 percent of the maximum: at 900 of 1000, the smallest repair already
        // fills it. Damage from today's attacks is included, since those were settled earlier.
        const float repair = uniform(0.0f, 0.15f) + 0.1f;
        c->durability = std::min(SaturatingMath::add(c->durability, scaled(maxK, repair)), maxK);
    }
}

// --- the rivals' and the monsters' turn ---------------------------------------------

void UserData::enemyCastleEvent(int castleIndex) {
    CastleObj* c = castleAt(castleIndex);
    if (!c || c->nation == myNation) return;
    const int64_t base = static_cast<int64_t>(clearCount) + nationIndex + 1;

    if (c->nation == NationNeutral) {
        // With nationIndex 2 the attack checks begin on day 7. They stand before the return below,
        // so a fully built castle can still declare war.
        if (gameDay > 8 - nationIndex) engageAbleCheck(castleIndex);
        if (c->buildLevels[kLastSlot] >= kMaxBuildLevel) return;  // fully built
        // With clearCount 0 and nationIndex 1 this is 2 rounds, and 3 from day 41 on.
        const int64_t rounds = std::min<int64_t>(base + (gameDay > 40 ? 1 : 0), kMaxBuildRounds);
        for (int64_t i = 0; i < rounds; ++i) {
            // An even choice; when the ether upgrade is refused the round falls back to defense,
            // but a refused defense upgrade ends the round.
            if (randint(0, 1) == 1)
                upgradeBuildObj(castleIndex, BuildingDefense);
            else if (!upgradeBuildObj(castleIndex, BuildingEther))
                upgradeBuildObj(castleIndex, BuildingDefense);
        }
        return;
    }

    // Must come before nationOpenUnits is indexed with nation - 1 further down.
    if (!isNation(c->nation)) {
        engine::logWarning("castle %d: owner %d is no nation, no turn", c->castleNo, c->nation);
        return;
    }

    int64_t count = base;
    // No attack check up to day 5, then base rounds up to day 30, one more up to day 80 and two
    // more after that.
    if (gameDay > 80) {
        engageAbleCheck(castleIndex);
        count = base + 2;
    } else if (gameDay > 30) {
        engageAbleCheck(castleIndex);
        count = base + 1;
    } else if (gameDay > 5) {
        engageAbleCheck(castleIndex);
    }
    if (c->buildLevels[kLastSlot] >= kMaxBuildLevel) return;

    const std::vector<int>& open = nationOpenUnits[c->nation - 1];
    const int64_t rounds = std::min<int64_t>(count, kMaxBuildRounds);
    for (int64_t i = 0; i < rounds; ++i) {
        // One round in four tries ether first, and a third of the rest try defense. A refused
        // upgrade falls through to the next choice, so half the rounds reach the unit pick when
        // none is refused.
        if (randint(0, 3) == 0 && upgradeBuildObj(castleIndex, BuildingEther)) continue;
        if (randint(0, 2) == 0 && upgradeBuildObj(castleIndex, BuildingDefense)) continue;
        if (open.empty()) continue;  // the round is spent all the same
        const int classId = open[static_cast<size_t>(randint(0, static_cast<int>(open.size()) - 1))];
        upgradeBuildObj(castleIndex, BuildLines::getbuildLayerIndex(0, classId));
    }
}

// Looks for a neighbour worth attacking; the first one that qualifies uses up the castle's check.
// A border castle without such a target may draw supply from its owner's richest inner castle
// instead.
void UserData::engageAbleCheck(int castleIndex) {
    CastleObj* c = castleAt(castleIndex);
    if (!c || c->nation == myNation) return;

    bool front = false;
    bool thresholdKnown = false;
    int threshold = 0;
    for (int no : CastleMap::getCastleConnectInfo(c->castleNo)) {
        // Castle numbers start at 1 and castleAt takes an index from 0, hence the - 1 here and in
        // the event.
        CastleObj* n = castleAt(no - 1);
        if (!n || n->nation == c->nation) continue;
        if (!thresholdKnown) {
            threshold = getEngageAbleEtherValue(c->nation);
            thresholdKnown = true;
        }
        const float mineEther = static_cast<float>(c->ether);
        const float theirs = static_cast<float>(n->ether);
        // Needs ether above the threshold, more than 110 percent of the neighbour's, and no truce
        // there.
        if (c->ether > threshold && theirs * 1.1f < mineEther && n->truceDays < 1) {
            int chance = kMaxChance;
            // An empty neighbour keeps the full chance and avoids a division by zero. With 12000
            // against 10000 the odds are 96 and the chance 196 in about 1000.
            if (n->ether > 0) {
                // Capped before the cast: a nearly empty neighbour gives a huge ratio.
                const float odds = (mineEther - theirs) / theirs * 480.0f;
                chance = odds >= static_cast<float>(kMaxChance - 100) ? kMaxChance : static_cast<int>(odds) + 100;
            }
            if (randint(0, 1000) < chance && addEngageEvent(engageInfo{no - 1, castleIndex}))
                engine::log("전쟁선포!!: %d에서 %d", n->castleNo, c->castleNo);
            return;  // drawn for, whatever came of it: no supply today
        }
        // Reached only for a foreign neighbour that did not qualify, which marks this castle as a
        // border castle.
        front = true;
    }

    if (!front || c->ether > kSupplyEtherLimit) return;
    const int owner = c->nation;
    // The range check protects both richestInner arrays; a stored value below 1 means there is
    // nothing to send.
    if (owner < NationNeutral || owner > Nation3 || richestInnerEther[owner] < 1) return;
    // The castle chosen at the day's start, whoever holds it by now.
    CastleObj* source = castleAt(richestInnerCastle[owner] - 1);
    if (!source) return;
    // The source gives 10 to 30 percent of its present ether, so 50000 sends 5000 to 15000.
    const int amount = scaled(source->ether, uniform(0.1f, 0.3f));
    source->ether = SaturatingMath::add(source->ether, -static_cast<int64_t>(amount));
    c->ether = SaturatingMath::add(c->ether, amount);
    engine::log("에테르 수송: %d에서 %d로 %d", source->castleNo, c->castleNo, amount);
}

// --- heroes and transports ------------------------------------------------------------

void UserData::escapeHeroes(int heroId) {
    HeroInfo* hero = getHeroInfo(heroId);
    if (!hero) {
        engine::logWarning("escapeHeroes: no hero %d", heroId);
        return;
    }
    const std::vector<int> own = getMyCastleList();
    if (own.empty()) return;  // nowhere to go: the hero stays where it was
    // A single castle leaves no choice, so no random draw is used.
    if (own.size() == 1)
        hero->castleNo = own.front();
    else
        hero->castleNo = own[static_cast<size_t>(randint(0, static_cast<int>(own.size()) - 1))];
}

// Counts each transport down, settles those that are due and rebuilds the list from the rest.
// Arrival depends on who owns the destination today, not when the transport set out.
void UserData::transportNextDayEvent() {
    DataManager* dm = DataManager::getInstance();
    std::vector<TransportData*> underWay;
    for (TransportData* t : transports) {
        if (!t) continue;
        // The guard keeps the subtraction from overflowing at INT_MIN. A count of 1 drops to 0
        // here and arrives today.
        if (t->days > INT_MIN) t->days -= 1;
        if (t->days > 0) {
            underWay.push_back(t);
            continue;
        }

        CastleObj* dest = castleAt(t->toIndex);
        if (dest && dest->nation == myNation) {
            dest->ether = SaturatingMath::add(dest->ether, t->ether);
            // Creates the text on the first arrival; later transports to the same castle append to
            // it.
            std::string& alarm = castleAlarmTexts[t->toIndex];
            alarm += engine::TextUtils::formatChecked(dm->getLocalStringData(kTextTransportFrom),
                                                      {engine::ArgKind::String},
                                                      {CastleMap::getCastleName(t->fromIndex + 1)});
            if (t->ether > 0)
                alarm += engine::TextUtils::formatChecked(dm->getLocalStringData(kTextTransportEther),
                                                          {engine::ArgKind::Int, engine::ArgKind::Int},
                                                          {dest->ether, t->ether});
            std::string names;
            for (int heroId : t->heroIds) {
                HeroInfo* hero = getHeroInfo(heroId);
                if (!hero) continue;
                hero->castleNo = t->toIndex + 1;
                if (!names.empty()) names += ", ";
                names += dm->getLocalStringData(HeroTable::nameTextId(heroId));
            }
            if (!names.empty()) alarm += dm->getLocalStringData(kTextTransportHeroes) + names;
        } else {
            // The castle fell while the transport was on the road: the ether is lost.
            for (int heroId : t->heroIds) {
                HeroInfo* hero = getHeroInfo(heroId);
                if (!hero) continue;
                // Set before escapeHeroes, which leaves the hero where it is when the player has
                // no castle left.
                if (dest) hero->castleNo = t->toIndex + 1;
                escapeHeroes(heroId);
            }
        }
        // The list owns its transports, so a settled one is freed here and never enters underWay.
        delete t;
    }
    // Only transports still on the road remain; null entries are gone as well.
    transports.swap(underWay);
}

void UserData::heroNextDayEvent() {
    for (HeroInfo* hero : heroInfos) {
        if (!hero) continue;
        if (hero->nation == NationNeutral) {
            const HeroRecord* row = HeroTable::get(hero->heroId);
            const int length = row ? row->routeLength() : 0;
            if (length > 0) {
                // The route is a loop: with 4 stops, index 2 goes to 3 and 3 back to 0, and an
                // index outside the route also restarts at 0. A hero without a table row or route
                // stays put.
                const bool inside = hero->routeIndex >= 0 && hero->routeIndex < length - 1;
                hero->routeIndex = inside ? hero->routeIndex + 1 : 0;
                hero->castleNo = row->route[static_cast<size_t>(hero->routeIndex)];
            }
        }
        // Reset for every hero, not only the neutral ones.
        hero->beerCount = 0;
    }
}
