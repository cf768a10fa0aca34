#include <algorithm>

#include <gtest/gtest.h>

#include "core/BuildLines.h"
#include "core/UnitClassRules.h"
#include "engine/base/Log.h"
#include "RulesFixture.h"

namespace {

using rules_test::RulesTest;

std::vector<int> row(const int (&levels)[25]) { return std::vector<int>(levels, levels + 25); }
std::vector<int> startingRow() {
    std::vector<int> r(25, 0);
    r[0] = r[1] = 1;
    return r;
}

// ---- levels ---------------------------------------------------------------

TEST_F(RulesTest, FreshCampaignHasOnlySoldiersAndArchersEverywhere) {
    auto ud = newCampaign(2);
    ud->reflashUnitLevelTable(true);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_EQ(row(ud->nationUnitLevels[n]), startingRow());
        EXPECT_EQ(ud->nationOpenUnits[n], std::vector<int>({1, 2}));
    }
    EXPECT_EQ(row(ud->unitLevels), startingRow());
}

TEST_F(RulesTest, BuildingLevelsAddTheHeroAndSpecialtyBonusOfTheirCastle) {
    struct Case {
        const char* what;
        int castleNo;     // owned by nation 1, the player
        int heroId;       // player's hero staying there, 0 none
        int buildLevel;
        int expectedL1;
    };
    const Case cases[] = {
        {"plain building", 1, 0, 10, 11},
        {"hero with attack line +2", 1, 22, 10, 13},
        {"plus the castle's attack-line specialty", 6, 22, 10, 14},
        {"a hero of another line adds nothing", 1, 12, 10, 11},
        {"a building at level 0 gets no bonus", 6, 22, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ud = newCampaign(1);
        build(*ud, c.castleNo, 3, 1101, c.buildLevel);
        if (c.heroId) placeHero(*ud, c.heroId, c.castleNo, 1);
        ud->reflashUnitLevelTable(false);
        EXPECT_EQ(ud->nationUnitLevels[0][0], c.expectedL1);
        EXPECT_EQ(ud->unitLevels[0], c.expectedL1);
    }
}

TEST_F(RulesTest, LevelsFollowTheCastleOwnerAndSkipNeutralCastles) {
    auto ud = newCampaign(1);
    build(*ud, 20, 0, 1101, 3);   // nation 2, specialty attack line
    build(*ud, 19, 1, 1201, 5);   // nation 2, specialty defence
    build(*ud, 19, 2, 1201, 4);   // a second building of the class adds up
    build(*ud, 36, 0, 1408, 7);   // nation 3: wizard
    build(*ud, 3, 0, 1101, 30);   // neutral castle
    build(*ud, 7, 0, 2001, 12);   // a defence building is no class
    ud->reflashUnitLevelTable(false);
    EXPECT_EQ(ud->nationUnitLevels[1][0], 1 + 3 + 1);
    EXPECT_EQ(ud->nationUnitLevels[1][1], 1 + 5 + 4);
    EXPECT_EQ(ud->nationUnitLevels[2][24], 7);
    EXPECT_EQ(row(ud->nationUnitLevels[0]), startingRow());
    EXPECT_EQ(row(ud->unitLevels), startingRow());
}

TEST_F(RulesTest, PlayerLevelsCopyTheRowOfTheDataManagerNation) {
    auto ud = newCampaign(3);
    build(*ud, 36, 0, 1202, 4);  // scout (class 3) for nation 3
    ud->unitOpenFlags[9] = 1;     // ninja unlocked but not built
    ud->reflashUnitLevelTable(false);
    EXPECT_EQ(ud->unitLevels[2], 4);
    EXPECT_EQ(ud->unitLevels[9], 1);
    EXPECT_EQ(ud->nationUnitLevels[2][9], 0);
}

TEST_F(RulesTest, RivalUnlocksLandAfterThePlayerRowWasCopied) {
    auto ud = newCampaign(1);
    build(*ud, 1, 0, 1101, 5);  // L1 = 6
    build(*ud, 1, 1, 1201, 5);  // L2 = 6
    ud->reflashUnitLevelTable(false);
    EXPECT_EQ(ud->nationUnitLevels[0][3], 1);  // the nation row passed the rules
    EXPECT_EQ(ud->nationOpenUnits[0], std::vector<int>({1, 2, 4}));
    EXPECT_EQ(ud->unitLevels[3], 0);  // the player's copy was taken before
    EXPECT_EQ(ud->unitOpenCheck(), std::vector<int>({4}));
    ud->reflashUnitLevelTable(false);
    EXPECT_EQ(ud->unitLevels[3], 1);
}

TEST_F(RulesTest, AddUnitLevelTableIgnoresOtherNationsAndClasses) {
    auto ud = newCampaign(1);
    ud->addUnitLevelTable(2, 5, 4);
    ud->addUnitLevelTable(0, 5, 4);
    ud->addUnitLevelTable(4, 5, 4);
    ud->addUnitLevelTable(2, 0, 4);
    ud->addUnitLevelTable(2, 26, 4);
    EXPECT_EQ(ud->nationUnitLevels[1][4], 4);
    EXPECT_EQ(ud->nationUnitLevels[0][4], 0);
    EXPECT_EQ(ud->nationUnitLevels[2][4], 0);
}

TEST_F(RulesTest, RichestInnerCastleByOwner) {
    auto ud = newCampaign(1);
    ud->castles[23]->ether = 6000;  // castle 24, inner castle of nation 2
    ud->reflashUnitLevelTable(true);
    EXPECT_EQ(ud->richestInnerCastle[1], 2);   // 1, 5, 6 around it are all nation 1's
    EXPECT_EQ(ud->richestInnerEther[1], 5000);
    EXPECT_EQ(ud->richestInnerCastle[2], 24);
    EXPECT_EQ(ud->richestInnerEther[2], 6000);
    EXPECT_EQ(ud->richestInnerCastle[3], 41);  // ties: the lowest index
    EXPECT_EQ(ud->richestInnerCastle[0], 4);

    // Nations start over every time, the neutral entry keeps its best.
    ud->castles[1]->nation = 2;   // castle 2 goes to nation 2: nation 1 keeps no inner castle
    ud->castles[3]->nation = 1;   // castle 4 is no longer neutral
    ud->reflashUnitLevelTable(true);
    EXPECT_EQ(ud->richestInnerCastle[1], 0);
    EXPECT_EQ(ud->richestInnerEther[1], 0);
    EXPECT_EQ(ud->richestInnerCastle[0], 4);

    // Without the flag nothing of it changes.
    ud->castles[40]->ether = 9000;
    ud->reflashUnitLevelTable(false);
    EXPECT_EQ(ud->richestInnerEther[3], 5000);
}

// ---- unlock rules -------------------------------------------------------------

struct Rule {
    int classId;
    std::vector<std::pair<int, int>> levelsAbove;  // class, threshold (strict)
    std::pair<int, int> rivalOverride;             // class, rival threshold; {0, 0} none
};

// Written out again from the rule list, in its order.
const std::vector<Rule> kRules = {
    {4, {{1, 5}, {2, 5}}, {0, 0}},
    {5, {{1, 9}, {2, 7}, {4, 7}}, {0, 0}},
    {3, {{2, 14}}, {0, 0}},
    {7, {{2, 19}, {3, 9}}, {3, 19}},
    {10, {{4, 9}, {3, 7}}, {0, 0}},
    {16, {{4, 29}, {3, 9}, {10, 9}}, {0, 0}},
    {8, {{5, 12}}, {0, 0}},
    {11, {{5, 24}}, {0, 0}},
    {17, {{5, 34}, {11, 9}}, {0, 0}},
    {14, {{8, 24}}, {0, 0}},
    {20, {{8, 34}, {11, 14}}, {0, 0}},
    {23, {{5, 49}, {11, 24}, {17, 14}}, {0, 0}},
    {13, {{2, 49}, {3, 29}, {7, 24}}, {0, 0}},
    {6, {{1, 24}}, {0, 0}},
    {9, {{1, 34}, {6, 14}}, {0, 0}},
    {12, {{1, 49}, {6, 19}, {9, 14}, {5, 19}}, {0, 0}},
    {15, {{9, 29}, {14, 14}}, {0, 0}},
    {18, {{12, 19}, {17, 34}}, {0, 0}},
    {19, {{2, 49}, {3, 34}, {7, 19}, {13, 29}}, {0, 0}},
    {21, {{18, 29}, {17, 29}}, {0, 0}},
    {22, {{15, 39}}, {0, 0}},
    {24, {{1, 79}, {6, 29}, {9, 29}, {12, 29}, {15, 29}, {18, 29}, {22, 14}, {21, 14}}, {0, 0}},
    {25, {{5, 79}, {8, 39}, {11, 29}, {17, 19}, {14, 19}, {20, 19}, {23, 9}}, {23, 19}},
};

int thresholdFor(const Rule& rule, int classId, int threshold, bool rival) {
    if (rival && rule.rivalOverride.first == classId) return rule.rivalOverride.second;
    return threshold;
}

// Levels with every condition of the rule one above its threshold, except
// `atThreshold` (a class id) which sits exactly on it. Other classes are 1.
std::vector<int> levelsFor(const Rule& rule, bool rival, int atThreshold) {
    std::vector<int> levels(25, 1);
    levels[rule.classId - 1] = 0;
    for (auto [c, t] : rule.levelsAbove) {
        int th = thresholdFor(rule, c, t, rival);
        levels[c - 1] = c == atThreshold ? th : th + 1;
    }
    return levels;
}

// The player: only the rule's own class is still locked, so only it can open.
std::vector<int> playerUnlocks(UserData& ud, const Rule& rule, const std::vector<int>& levels) {
    for (int c = 0; c < 25; ++c) {
        ud.unitLevels[c] = levels[c];
        ud.unitOpenFlags[c] = c == rule.classId - 1 ? 0 : 1;
    }
    return ud.unitOpenCheck();
}

// A rival: the other classes are all at 1 or more, so only the rule's own class can open.
int rivalLevelAfterCheck(UserData& ud, int nation, const std::vector<int>& levels, int classId) {
    std::copy(levels.begin(), levels.end(), ud.nationUnitLevels[nation - 1]);
    ud.enemyUnitOpenCheck(nation);
    return ud.nationUnitLevels[nation - 1][classId - 1];
}

TEST_F(RulesTest, EachUnlockRuleOpensJustAboveItsThresholds) {
    auto ud = newCampaign(1);
    for (const Rule& rule : kRules) {
        SCOPED_TRACE("class " + std::to_string(rule.classId));
        EXPECT_EQ(playerUnlocks(*ud, rule, levelsFor(rule, false, 0)), std::vector<int>({rule.classId}));
        EXPECT_EQ(ud->unitOpenFlags[rule.classId - 1], 1);
        EXPECT_EQ(rivalLevelAfterCheck(*ud, 2, levelsFor(rule, true, 0), rule.classId), 1);
        for (auto [c, t] : rule.levelsAbove) {
            SCOPED_TRACE("class " + std::to_string(c) + " at its threshold");
            EXPECT_TRUE(playerUnlocks(*ud, rule, levelsFor(rule, false, c)).empty());
            EXPECT_EQ(ud->unitOpenFlags[rule.classId - 1], 0);
            EXPECT_EQ(rivalLevelAfterCheck(*ud, 3, levelsFor(rule, true, c), rule.classId), 0);
        }
    }
}

TEST_F(RulesTest, RivalsNeedMoreForSniperAndWizard) {
    auto ud = newCampaign(1);
    // Sniper: L2 = 20, L3 = 10 opens it for the player only.
    std::vector<int> levels(25, 1);
    levels[6] = 0;
    levels[1] = 20;
    levels[2] = 10;
    EXPECT_EQ(playerUnlocks(*ud, kRules[3], levels), std::vector<int>({7}));
    EXPECT_EQ(rivalLevelAfterCheck(*ud, 2, levels, 7), 0);
    levels[2] = 20;
    EXPECT_EQ(rivalLevelAfterCheck(*ud, 2, levels, 7), 1);

    // Wizard: priest above 9 is enough for the player, a rival needs above 19.
    const Rule& wizard = kRules[22];
    std::vector<int> w = levelsFor(wizard, false, 0);
    EXPECT_EQ(w[22], 10);
    EXPECT_EQ(playerUnlocks(*ud, wizard, w), std::vector<int>({25}));
    EXPECT_EQ(rivalLevelAfterCheck(*ud, 3, w, 25), 0);
}

TEST_F(RulesTest, PlayerUnlocksComeInRuleOrderOnce) {
    auto ud = newCampaign(1);
    ud->unitLevels[0] = 6;
    ud->unitLevels[1] = 6;
    EXPECT_EQ(ud->unitOpenCheck(), std::vector<int>({4}));
    EXPECT_TRUE(ud->unitOpenCheck().empty());
    EXPECT_EQ(ud->unitLevels[3], 0);  // the flag is all an unlock sets

    auto other = newCampaign(1);
    other->unitLevels[0] = 26;  // rules 1 and 14 (warrior)
    other->unitLevels[1] = 15;  // rule 3 (scout)
    EXPECT_EQ(other->unitOpenCheck(), std::vector<int>({4, 3, 6}));
}

TEST_F(RulesTest, RivalUnlockGivesLevelOneWhichNoLaterRuleCounts) {
    auto ud = newCampaign(1);
    int* r = ud->nationUnitLevels[1];
    r[0] = 10;  // L1 > 9
    r[1] = 8;   // L2 > 7 and > 5
    ud->enemyUnitOpenCheck(2);
    EXPECT_EQ(r[3], 1);  // thief opened at level 1 ...
    EXPECT_EQ(r[4], 0);  // ... which is not above 7 for the healer
    ud->enemyUnitOpenCheck(0);
    ud->enemyUnitOpenCheck(4);  // nations outside 1..3: nothing
    EXPECT_EQ(ud->nationUnitLevels[0][3], 0);
}

// ---- monster level ----------------------------------------------------------

TEST_F(RulesTest, MonsterLevelByDay) {
    struct Case {
        int nationIndex;
        int clearCount;
        int day;
        int level;
    };
    const Case cases[] = {
        {0, 0, 1, 1},   {0, 0, 4, 2},    {0, 0, 20, 6},   {0, 0, 21, 6},  {0, 0, 22, 7},
        {0, 0, 80, 36}, {0, 0, 94, 50},  {0, 0, 200, 50}, {0, 0, 0, 1},
        {1, 0, 8, 5},                         // every fourth day adds nationIndex + 1
        {0, 2, 64, 72}, {0, 2, 65, 70},       // the last step may pass the cap, the next day clamps
        {0, 30, 400, 300},                    // never above 300
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "nation " << c.nationIndex << " clears " << c.clearCount << " day "
                                        << c.day);
        auto ud = newCampaign(c.nationIndex + 1);
        ud->clearCount = c.clearCount;
        ud->gameDay = c.day;
        EXPECT_EQ(ud->getMonsterLevel(), c.level);
    }
}

// ---- ether cost -----------------------------------------------------------------

TEST_F(RulesTest, UsingEtherValueBySide) {
    auto ud = newCampaign(1);
    ud->nationUnitLevels[1][0] = 10;  // nation 2, class 1 (ratio 3)
    ud->nationUnitLevels[1][1] = 10;  // nation 2, class 2 (ratio 14)
    ud->unitLevels[0] = 10;           // the player's own level
    ud->monsterLevel = 10;
    EXPECT_EQ(ud->getUsingEtherValue(1, 2), 169);
    EXPECT_EQ(ud->getUsingEtherValue(2, 2), 425);
    EXPECT_EQ(ud->getUsingEtherValue(52, 0), 798);
    EXPECT_EQ(ud->getUsingEtherValue(1, 1), 169);  // reads unitLevels, not nation 1's row (level 1)
    EXPECT_EQ(ud->getUsingEtherValue(1, 3), 119);  // nation 3 at level 1
    EXPECT_EQ(ud->getUsingEtherValue(2, 3), 384);
    EXPECT_EQ(ud->getUsingEtherValue(1, 4), 0);
    EXPECT_EQ(ud->getUsingEtherValue(1, -1), 0);
}

TEST_F(RulesTest, NeutralFormationClassesPricedForANationReadLevelZero) {
    auto ud = newCampaign(1);
    for (auto& r : ud->nationUnitLevels) std::fill(r, r + 25, 50);
    std::fill(ud->unitLevels, ud->unitLevels + 25, 50);
    EXPECT_EQ(ud->getUsingEtherValue(52, 2), 380);  // 10 x 38
    EXPECT_EQ(ud->getUsingEtherValue(51, 3), 76);   // 2 x 38
    EXPECT_EQ(ud->getUsingEtherValue(52, 1), 380);
}

TEST_F(RulesTest, EngageAbleEtherPicksTheFormationOfTheDay) {
    struct Case {
        int enemyNation;
        int day;
        int value;
        const char* why;
    };
    // Nation 2's classes 1 and 2 stay at level 1: class 2 costs 384, class 1 119,
    // monster 52 (level 0) 380, class 3 at level 7 226.
    const Case cases[] = {
        {1, 9, 1000 + 6 * 384, "genLevel 0"},
        {1, 15, 1000 + 6 * 384, "still genLevel 0"},
        {1, 16, 1000 + 8 * 384, "genLevel 10"},
        {1, 22, 3000, "genLevel 20 costs 1119: the minimum"},
        {1, 28, 3000, "no nation formation for 30: the neutral rows end the scan"},
        {0, 9, 1000 + 7 * 380, "neutral genLevel 0"},
        {0, 16, 3000, "a neutral genLevel above 10 ends the scan"},
        {0, 28, 1000 + 8 * 380, "neutral genLevel 30"},
        {0, 190, 1000 + 9 * 380 + 226, "genLevel 300 by itself"},
        {0, 200, 1000 + 9 * 380 + 226, "genLevel 310 takes the 300 formation"},
        {0, 189, 3000, "genLevel 290 stops at the 300 formation"},
    };
    auto ud = newCampaign(1);
    ud->nationUnitLevels[1][2] = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DataManager::getInstance()->enemyNation = c.enemyNation;
        ud->gameDay = c.day;
        EXPECT_EQ(ud->getEngageAbleEtherValue(2), c.value);
    }
}

TEST_F(RulesTest, EngageAbleEtherWithoutFormationsIsTheMinimum) {
    auto ud = newCampaign(1);
    DataManager::getInstance()->stageInfoList.clear();
    DataManager::getInstance()->enemyNation = 0;
    EXPECT_EQ(ud->getEngageAbleEtherValue(2), 3000);
}

// ---- unit ratio -------------------------------------------------------------------

TEST_F(RulesTest, UnitRatioComesFromTheUnitParameterRow) {
    EXPECT_EQ(UnitClassRules::getUnitRatio(1), 3);
    EXPECT_EQ(UnitClassRules::getUnitRatio(2), 14);
    EXPECT_EQ(UnitClassRules::getUnitRatio(52), 14);
}

TEST_F(RulesTest, ClassWithoutUnitParameterRowHasRatioZeroAndOneLogLine) {
    expectErrorLog("no unit parameters for class");
    DataManager::getInstance();
    size_t before = engine::Log::count(engine::LogLevel::Error);
    EXPECT_EQ(UnitClassRules::getUnitRatio(4), 0);
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), before + 1);
    EXPECT_TRUE(engine::Log::contains("no unit parameters for class 4"));

    // Priced anyway, as a ratio-0 class: 10 x 0.6 x L.
    auto ud = newCampaign(1);
    ud->nationUnitLevels[1][3] = 10;
    EXPECT_EQ(ud->getUsingEtherValue(4, 2), 60);
}

}  // namespace
