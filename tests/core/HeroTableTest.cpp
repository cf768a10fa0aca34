/*
 * Guards the static hero data: loops over ids 1 to 40 check the rules every row must keep, and
 * spot checks pin exact values for a few rows and costs. Lookups with an unknown id must return a
 * fallback and not fail. No fixture is needed, since the table is read through static calls alone.
 */
#include <set>

#include <gtest/gtest.h>

#include "core/CastleMap.h"
#include "core/HeroTable.h"

namespace {

TEST(HeroTable, EveryHeroHasAUsableRouteAndThreeOwnQuestions) {
    for (int id = 1; id <= 40; ++id) {
        SCOPED_TRACE(id);
        const HeroRecord* hero = HeroTable::get(id);
        ASSERT_NE(hero, nullptr);
        std::vector<int> route = HeroTable::routeCastles(id);
        EXPECT_GE(route.size(), 4u);
        EXPECT_LE(route.size(), 6u);
        // A set drops duplicates, so its size matches the route's only when no castle appears
        // twice.
        EXPECT_EQ(std::set<int>(route.begin(), route.end()).size(), route.size()) << "route repeats a castle";
        for (int no : route) EXPECT_TRUE(CastleMap::isCastleNo(no)) << no;
        // front() on an empty vector is undefined, and the size checks above do not stop the test,
        // so this has to be an ASSERT.
        ASSERT_FALSE(route.empty());
        EXPECT_EQ(HeroTable::firstRouteCastle(id), route.front());

        std::set<int> questions(hero->questionIds.begin(), hero->questionIds.end());
        // The three questions differ within one hero, but heroes do share them: 40 heroes need 120
        // questions and only the 50 numbers from 51 to 100 are allowed.
        EXPECT_EQ(questions.size(), 3u);
        for (int q : hero->questionIds) EXPECT_TRUE(q >= 51 && q <= 100) << q;
        for (int a : hero->questionAnswers) EXPECT_TRUE(a >= 1 && a <= 4) << a;
        EXPECT_GT(hero->beerLimit, 0);
        EXPECT_GT(hero->recruitStandPoint, 0);
        EXPECT_EQ(HeroTable::nameTextId(id), 10174 + id);
    }
}

TEST(HeroTable, EveryAbilityBelongsToSomeHero) {
    std::set<int> active;
    std::set<int> castle;
    for (int id = 1; id <= 40; ++id) {
        int a = HeroTable::activeSkill(id);
        int c = HeroTable::castleSkill(id);
        EXPECT_TRUE(a >= 1001 && a <= 1027) << id;
        EXPECT_TRUE(c >= 2001 && c <= 2027) << id;
        active.insert(a);
        castle.insert(c);
    }
    // Each range holds 27 ids, so 27 distinct values within it mean that no ability is left
    // without a hero. With 40 heroes, some abilities belong to more than one.
    EXPECT_EQ(active.size(), 27u);
    EXPECT_EQ(castle.size(), 27u);
}

TEST(HeroTable, SpotRows) {
    // The routes checked here have six, five and four castles, which covers each length the table
    // allows.
    const HeroRecord* h31 = HeroTable::get(31);
    ASSERT_NE(h31, nullptr);
    EXPECT_EQ(h31->activeSkill, 1001);
    EXPECT_EQ(h31->castleSkill, 2021);
    EXPECT_EQ(h31->beerLimit, 5);
    EXPECT_EQ(h31->recruitStandPoint, 1100);
    EXPECT_EQ(HeroTable::routeCastles(31), std::vector<int>({9, 11, 13, 21, 22, 23}));
    EXPECT_EQ(h31->questionIds, (std::array<int, 3>{96, 99, 100}));
    EXPECT_EQ(h31->questionAnswers, (std::array<int, 3>{2, 3, 2}));

    const HeroRecord* h37 = HeroTable::get(37);
    ASSERT_NE(h37, nullptr);
    EXPECT_EQ(h37->beerLimit, 15);
    EXPECT_EQ(h37->castleSkill, 2026);
    EXPECT_EQ(HeroTable::routeCastles(37), std::vector<int>({2, 5, 6, 10, 33}));

    EXPECT_EQ(HeroTable::routeCastles(12), std::vector<int>({17, 18, 21, 24}));
    EXPECT_EQ(HeroTable::get(12)->recruitStandPoint, 50);
}

TEST(HeroTable, UnknownHeroesHaveNoRecord) {
    for (int id : {0, 41, -1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(HeroTable::get(id), nullptr);
        EXPECT_EQ(HeroTable::firstRouteCastle(id), 0);
        EXPECT_TRUE(HeroTable::routeCastles(id).empty());
        EXPECT_EQ(HeroTable::castleSkill(id), 0);
        EXPECT_EQ(HeroTable::activeSkill(id), 0);
        // The fallback equals hero 1's name id, so use get() returning null to detect an unknown
        // hero.
        EXPECT_EQ(HeroTable::nameTextId(id), 10175);
    }
}

TEST(HeroTable, BattleAbilityCosts) {
    EXPECT_EQ(HeroTable::activeAbilityCost(1001), 4500);
    EXPECT_EQ(HeroTable::activeAbilityCost(1007), 360);
    EXPECT_EQ(HeroTable::activeAbilityCost(1021), 3400);
    EXPECT_EQ(HeroTable::activeAbilityCost(1027), 1200);
    // The ids just outside 1001 to 1027 cost 0, and so does a castle ability id such as 2001, so a
    // cost of 0 also means "not a battle ability".
    EXPECT_EQ(HeroTable::activeAbilityCost(1000), 0);
    EXPECT_EQ(HeroTable::activeAbilityCost(1028), 0);
    EXPECT_EQ(HeroTable::activeAbilityCost(2001), 0);
}

}  // namespace
