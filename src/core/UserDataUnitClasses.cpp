/*
 * Derives unit class levels, unlocks and ether prices from the state of the campaign.
 * reflashUnitLevelTable rebuilds every nation's level row from the castles, copies the player's
 * row to unitLevels and lists the classes each nation can field. unitOpenCheck and
 * getUsingEtherValue read those tables, so they reflect the castles as of the last rebuild.
 * getEngageAbleEtherValue prices a whole stage formation through getUsingEtherValue.
 */
#include <algorithm>

#include "core/BuildLines.h"
#include "core/CastleMap.h"
#include "core/DataManager.h"
#include "core/UnitClassRules.h"
#include "core/UserData.h"
#include "engine/base/Log.h"

namespace {

constexpr int kNeutralStageIndex = 5000;  // stage rows from here on are neutral formations
constexpr int kMinEngageEther = 3000;
constexpr int kTopGenLevel = 300;
constexpr int kMonsterLevelLimit = 300;

void resetStartingRow(int* row) {
    std::fill(row, row + UserData::kClassCount, 0);
    row[0] = 1;  // soldier
    row[1] = 1;  // archer
}

bool isNation(int nation) { return nation >= Nation1 && nation <= Nation3; }
bool isPlayerClass(int classId) { return classId >= 1 && classId <= UserData::kClassCount; }

}  // namespace

// Neutral owners and ids outside 1 to 25 are ignored silently, which lets the rebuild pass every
// castle's owner without testing it. Rows and columns are stored from 0, so both numbers are
// shifted by one.
void UserData::addUnitLevelTable(int nation, int classId, int amount) {
    if (!isNation(nation) || !isPlayerClass(classId)) return;
    nationUnitLevels[nation - 1][classId - 1] += amount;
}

void UserData::reflashUnitLevelTable(bool withRichest) {
    for (auto& row : nationUnitLevels) resetStartingRow(row);
    if (withRichest) {
        // The neutral entry is left alone on purpose: it keeps the richest
        // neutral inner castle seen since the campaign was made.
        for (int n = Nation1; n <= Nation3; ++n) {
            richestInnerCastle[n] = 0;
            richestInnerEther[n] = 0;
        }
    }

    for (const CastleObj* castle : castles) {
        if (!castle) continue;
        int owner = castle->nation;
        for (int slot = 0; slot < CastleObj::kSlots; ++slot) {
            int classId = BuildLines::getClassIDByLayer(castle->buildLayers[slot]);
            if (classId == 0) continue;
            int level = castle->buildLevels[slot];
            // An unbuilt slot gets no hero or specialty bonus.
            if (level > 0) level += addUnitLevelByHero(castle->castleNo, classId);
            addUnitLevelTable(owner, classId, std::max(level, 0));
        }

        if (!withRichest || owner < NationNeutral || owner > Nation3) continue;
        std::vector<int> neighbours = CastleMap::getCastleConnectInfo(castle->castleNo);
        // all_of is true for an empty list, so without this test a castle with no neighbours would
        // pass as an inner one.
        if (neighbours.empty()) continue;
        bool inner = std::all_of(neighbours.begin(), neighbours.end(), [&](int no) {
            return no - 1 < static_cast<int>(castles.size()) && castles[no - 1] &&
                   castles[no - 1]->nation == owner;
        });
        // The strict comparison keeps the first castle on a tie, and a castle without ether never
        // replaces a cleared entry.
        if (inner && castle->ether > richestInnerEther[owner]) {
            richestInnerEther[owner] = castle->ether;
            richestInnerCastle[owner] = castle->castleNo;
        }
    }

    int playerNation = DataManager::getInstance()->myNation;
    if (isNation(playerNation)) {
        // The copy is taken before enemyUnitOpenCheck raises levels in the rows, so the player's
        // unlocks come from unitOpenFlags and not from that check.
        std::copy(nationUnitLevels[playerNation - 1], nationUnitLevels[playerNation - 1] + kClassCount,
                  unitLevels);
    } else {
        engine::logError("reflashUnitLevelTable: no nation %d, starting levels used", playerNation);
        resetStartingRow(unitLevels);
    }
    for (int c = 0; c < kClassCount; ++c)
        if (unitOpenFlags[c] && unitLevels[c] == 0) unitLevels[c] = 1;

    for (int n = Nation1; n <= Nation3; ++n) {
        enemyUnitOpenCheck(n);
        std::vector<int>& open = nationOpenUnits[n - 1];
        open.clear();
        for (int c = 0; c < kClassCount; ++c)
            if (nationUnitLevels[n - 1][c] >= 1) open.push_back(c + 1);
    }
}

// Returns only the classes opened by this call. The rules read unitLevels, which is not changed
// here, so a new unlock cannot trigger another in the same pass; the next reflashUnitLevelTable
// lifts it to level 1.
std::vector<int> UserData::unitOpenCheck() {
    std::vector<int> opened;
    for (const auto& rule : UnitClassRules::kUnlockRules) {
        int& flag = unitOpenFlags[rule.classId - 1];
        if (flag) continue;
        if (!UnitClassRules::unlockRuleHolds(rule, unitLevels, false)) continue;
        flag = 1;
        opened.push_back(rule.classId);
    }
    return opened;
}

void UserData::enemyUnitOpenCheck(int nation) {
    if (!isNation(nation)) return;
    int* row = nationUnitLevels[nation - 1];
    for (const auto& rule : UnitClassRules::kUnlockRules) {
        int& level = row[rule.classId - 1];
        if (level != 0) continue;
        // The level is written into the row the later rules are tested against, so the order of
        // kUnlockRules can matter.
        if (UnitClassRules::unlockRuleHolds(rule, row, true)) level = 1;
    }
}

int UserData::getMonsterLevel() const {
    // 64-bit so that an absurd clear count cannot overflow the cap.
    const long long cap = static_cast<long long>(clearCount) * 10 + 50 + static_cast<long long>(nationIndex) * 30;
    const long long clears = clearCount;
    const long long nation = nationIndex;
    long long m = 1;
    // The growth is replayed from day 1. With clearCount and nationIndex 0 the cap is 50: the
    // level is 6 after day 20, 36 after day 80, and reaches 50 on day 94.
    for (int day = 1; day <= gameDay; ++day) {
        if (m >= cap) {
            m = cap;
            break;
        }
        // Past the limit nothing further can change the result.
        if (m >= kMonsterLevelLimit && cap >= kMonsterLevelLimit) break;
        if (day > 150)
            m += clears + nation + 2;
        else if (day > 80 || (day > 20 && day % 2 == 0))
            m += clears + nation + 1;
        else if (day % 4 == 0)
            m += nation + 1;
    }
    return static_cast<int>(std::min<long long>(m, kMonsterLevelLimit));
}

int UserData::getUsingEtherValue(int classId, int nation) const {
    if (nation != myNation && nation != NationNeutral && !isNation(nation)) return 0;
    const int ratio = UnitClassRules::getUnitRatio(classId);
    // The bracket is cut to a whole number before the multiplication: monster level 10 gives 57.5,
    // so 57, and ratio 2 costs 114.
    if (nation == NationNeutral && nation != myNation)
        return ratio * static_cast<int>(static_cast<float>(monsterLevel) * 2.25f + 35.0f);
    // Neutral formations priced for a nation hold monsters, which have no level row.
    int level = 0;
    if (isPlayerClass(classId))
        level = nation == myNation ? unitLevels[classId - 1] : nationUnitLevels[nation - 1][classId - 1];
    // The limit of 10 keeps the second term from turning negative. Ratio 4 at level 3 costs 4 *
    // 39.35 + 6 * 0.6 * 3 = 168.2, so 168.
    const int r = std::min(ratio, 10);
    const float l = static_cast<float>(level);
    return static_cast<int>(static_cast<float>(r) * (l * 0.45f + 38.0f) +
                            static_cast<float>(10 - r) * 0.6f * l);
}

int UserData::getEngageAbleEtherValue(int nation) const {
    const bool nationSet = DataManager::getInstance()->enemyNation != NationNeutral;
    // The stage level rises by 10 every six days from day 16 on: day 25 gives 15 / 6 = 2, so 20.
    const int g = gameDay < 10 ? 0 : (gameDay - 10) / 6 * 10;
    // The early returns need stageInfoList sorted: nation rows before neutral ones, and genLevel
    // ascending within the rows searched. The first matching row decides.
    for (const StageInfo& stage : DataManager::getInstance()->stageInfoList) {
        if (nationSet && stage.index >= kNeutralStageIndex) return kMinEngageEther;
        if (!nationSet && stage.index < kNeutralStageIndex) continue;
        // Late days share the top row: day 196 gives 310, which matches the row of level 300.
        bool match = stage.genLevel == g || (g > 298 && stage.genLevel == kTopGenLevel);
        if (!match) {
            if (stage.genLevel > g) return kMinEngageEther;
            continue;
        }
        int v = 1000;
        for (const PosInfo& pos : stage.formDataList) v += getUsingEtherValue(pos.classID, nation);
        return std::max(v, kMinEngageEther);
    }
    return kMinEngageEther;
}
