#include <gtest/gtest.h>

#include "RulesFixture.h"

namespace {

using rules_test::RulesTest;

// Castles used below (owner in a new campaign, specialty):
// 1 (1, ether), 2 (1, magic line), 3 (neutral, attack line), 5 (1, defence),
// 6 (1, attack line), 7 (1, market), 8 (neutral, dex line), 40 (3, range line).

TEST_F(RulesTest, OnlyThePlayersHeroesStayingInTheCastleCount) {
    auto ud = newCampaign(1);
    EXPECT_EQ(ud->addDefenseLevelByHero(5), 3);  // the specialty alone
    placeHero(*ud, 16, 5, 1);                     // defence +2
    EXPECT_EQ(ud->addDefenseLevelByHero(5), 5);
    placeHero(*ud, 33, 5, 2);  // a rival's hero in the castle
    placeHero(*ud, 34, 6, 1);  // the player's hero elsewhere
    placeHero(*ud, 38, HeroInfo::kTravelling, 1);  // riding with a transport
    placeHero(*ud, 5, 5, 0);   // a free hero passing by
    EXPECT_EQ(ud->addDefenseLevelByHero(5), 5);
    EXPECT_EQ(ud->addDefenseLevelByHero(6), 1);
    EXPECT_EQ(ud->addDefenseLevelByHero(1), 0);
}

TEST_F(RulesTest, BuildingBoostsAddSpecialtyAndEachHero) {
    auto ud = newCampaign(1);
    EXPECT_EQ(ud->addMarketLevelByHero(7), 1);
    EXPECT_EQ(ud->addMarketLevelByHero(1), 0);
    placeHero(*ud, 7, 7, 1);   // market +1
    placeHero(*ud, 11, 7, 1);  // market +2
    placeHero(*ud, 17, 7, 1);  // market +3
    EXPECT_EQ(ud->addMarketLevelByHero(7), 1 + 1 + 2 + 3);

    EXPECT_EQ(ud->addEtherLevelByHero(1), 1);
    placeHero(*ud, 19, 1, 1);  // ether +1
    placeHero(*ud, 4, 1, 1);   // ether +2
    placeHero(*ud, 23, 1, 1);  // ether +3
    EXPECT_EQ(ud->addEtherLevelByHero(1), 1 + 1 + 2 + 3);
    EXPECT_EQ(ud->addMarketLevelByHero(1), 0);

    placeHero(*ud, 5, 6, 1);  // defence +3, in a castle without the defence specialty
    EXPECT_EQ(ud->addDefenseLevelByHero(6), 3);
    EXPECT_EQ(ud->addDefenseLevelByHero(42), 0);
}

TEST_F(RulesTest, UnitLevelBonusByLine) {
    auto ud = newCampaign(1);
    // Each line's three heroes in a castle with that line's specialty (ownership
    // of the castle does not matter, the heroes' does).
    placeHero(*ud, 10, 6, 1);  // attack +1
    placeHero(*ud, 22, 6, 1);  // attack +2
    placeHero(*ud, 20, 6, 1);  // attack +3
    placeHero(*ud, 35, 40, 1);  // range +1
    placeHero(*ud, 15, 40, 1);  // range +2
    placeHero(*ud, 29, 40, 1);  // range +3
    placeHero(*ud, 27, 8, 1);  // dex +1
    placeHero(*ud, 2, 8, 1);   // dex +2
    placeHero(*ud, 8, 8, 1);   // dex +3
    placeHero(*ud, 12, 2, 1);  // magic +1
    placeHero(*ud, 6, 2, 1);   // magic +2
    placeHero(*ud, 30, 2, 1);  // magic +3
    struct Case {
        int castleNo;
        int classId;
        int bonus;
    };
    const Case cases[] = {
        {6, 1, 7},   {6, 24, 7}, {6, 2, 0},  {6, 5, 0},   {40, 2, 7},  {40, 19, 7}, {40, 1, 0},
        {8, 4, 7},   {8, 16, 7}, {8, 5, 0},  {2, 5, 7},   {2, 25, 7},  {2, 4, 0},
        {3, 1, 1},   {3, 22, 1}, {3, 2, 0},  // specialty alone
        {6, 0, 0},   {6, 26, 0}, {6, 51, 0}, {2, -1, 0},  // no player class
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "castle " << c.castleNo << " class " << c.classId);
        EXPECT_EQ(ud->addUnitLevelByHero(c.castleNo, c.classId), c.bonus);
    }
}

TEST_F(RulesTest, ActionPointSaleIsComputedInSinglePrecision) {
    struct Case {
        std::vector<int> heroes;  // staying in castle 7; taken in hero-id order
        int ap;
        int result;
    };
    // Heroes 1 (x 0.7), 9 (x 0.8) and 13 (x 0.9) are the only sellers. The
    // factor is 1.0f less each hero's share in hero order; in double precision
    // or exact arithmetic several of these would come out one off.
    const Case cases[] = {
        {{}, 80, 80},
        {{9}, 80, 64},
        {{13}, 80, 72},
        {{1}, 80, 56},
        {{13, 1}, 10, 5},       // 1 - 0.3 - 0.1 is just below 0.6
        {{13, 1}, 80, 47},
        {{9, 1}, 10, 5},        // 1 - 0.3 - 0.2 is 0.5 exactly (double: just below)
        {{13, 9, 1}, 80, 32},   // just above 0.4 (double: just below, 31)
        {{13, 9, 1}, 100, 40},
        {{13, 9, 1}, 0, 0},
        {{22}, 80, 80},         // other abilities do not sell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heroes.size() << " heroes, ap " << c.ap);
        auto ud = newCampaign(1);
        for (int id : c.heroes) placeHero(*ud, id, 7, 1);
        EXPECT_EQ(ud->getEffectAPSalePointInCastle(7, c.ap), c.result);
        EXPECT_EQ(ud->getEffectAPSalePointInCastle(6, c.ap), c.ap);
    }
}

TEST_F(RulesTest, MasterAbilitiesNeedThePlayersHeroInTheCastle) {
    auto ud = newCampaign(2);
    EXPECT_FALSE(ud->isEffectBuildMasterInCastle(19));
    EXPECT_FALSE(ud->isEffectExchangeMasterInCastle(19));
    placeHero(*ud, 37, 19, 1);  // build master, but nation 1's
    placeHero(*ud, 40, 19, 2);  // exchange master, the player's
    EXPECT_FALSE(ud->isEffectBuildMasterInCastle(19));
    EXPECT_TRUE(ud->isEffectExchangeMasterInCastle(19));
    placeHero(*ud, 37, 19, 2);
    EXPECT_TRUE(ud->isEffectBuildMasterInCastle(19));
    EXPECT_FALSE(ud->isEffectBuildMasterInCastle(20));
}

}  // namespace
