/*
 * Checks the fixed table of the 41 castles: neighbours, specialties, first owners and names. The
 * neighbour lists are walked as a graph, once to prove that links go both ways and once to prove
 * that no castle is cut off. Castle numbers run from 1 to 41, while the campaign's castle list
 * starts at 0; numbers outside give an empty list, 0 or an empty name.
 */
#include <algorithm>
#include <map>
#include <queue>
#include <set>

#include <gtest/gtest.h>

#include "core/CastleMap.h"
#include "RulesFixture.h"

namespace {

using rules_test::RulesTest;

TEST(CastleMap, NeighbourRelationIsSymmetricWith73Links) {
    std::set<std::pair<int, int>> links;
    for (int no = 1; no <= 41; ++no) {
        std::vector<int> neighbours = CastleMap::getCastleConnectInfo(no);
        ASSERT_FALSE(neighbours.empty()) << no;
        std::set<int> distinct(neighbours.begin(), neighbours.end());
        EXPECT_EQ(distinct.size(), neighbours.size()) << "repeated neighbour of " << no;
        for (int other : neighbours) {
            ASSERT_TRUE(other >= 1 && other <= 41) << no << " -> " << other;
            EXPECT_NE(other, no);
            std::vector<int> back = CastleMap::getCastleConnectInfo(other);
            EXPECT_NE(std::find(back.begin(), back.end(), no), back.end()) << no << " -> " << other << " only";
            // Stored with the smaller number first, so 2 to 5 and 5 to 2 count as one link.
            links.insert({std::min(no, other), std::max(no, other)});
        }
    }
    EXPECT_EQ(links.size(), 73u);
}

TEST(CastleMap, EveryCastleCanBeReachedFromCastleOne) {
    // Breadth-first search: insert reports true only for a castle not seen before, so each is
    // queued once and the loop ends.
    std::set<int> seen{1};
    std::queue<int> open;
    open.push(1);
    while (!open.empty()) {
        int no = open.front();
        open.pop();
        for (int other : CastleMap::getCastleConnectInfo(no))
            if (seen.insert(other).second) open.push(other);
    }
    EXPECT_EQ(seen.size(), 41u);
}

TEST(CastleMap, NeighbourListsKeepTableOrderAndAreEmptyOutside) {
    EXPECT_EQ(CastleMap::getCastleConnectInfo(27), std::vector<int>({26}));
    EXPECT_EQ(CastleMap::getCastleConnectInfo(5), std::vector<int>({2, 10, 33, 34, 35}));
    EXPECT_EQ(CastleMap::getCastleConnectInfo(41), std::vector<int>({37, 40}));
    EXPECT_TRUE(CastleMap::getCastleConnectInfo(0).empty());
    EXPECT_TRUE(CastleMap::getCastleConnectInfo(42).empty());
    EXPECT_TRUE(CastleMap::getCastleConnectInfo(-1).empty());
}

TEST(CastleMap, SpecialtiesAreTheSevenCastleCodes) {
    const std::set<int> codes{2001, 2006, 2007, 2010, 2013, 2016, 2019};
    std::map<int, int> used;
    for (int no = 1; no <= 41; ++no) {
        int s = CastleMap::getCastlePowerValue(no);
        EXPECT_TRUE(codes.count(s)) << no << ": " << s;
        ++used[s];
    }
    // Together with the check above, this proves that all seven codes are in use.
    EXPECT_EQ(used.size(), codes.size());
    EXPECT_EQ(CastleMap::getCastlePowerValue(1), 2007);
    EXPECT_EQ(CastleMap::getCastlePowerValue(5), 2006);
    EXPECT_EQ(CastleMap::getCastlePowerValue(0), 0);
    EXPECT_EQ(CastleMap::getCastlePowerValue(42), 0);
}

TEST(CastleMap, FirstOwnersAreTheThreeStartingRealms) {
    // Fifteen castles are listed, which leaves 41 - 15 = 26 neutral. An owned castle must be in
    // its owner's list, so the neutral count also proves that none of the listed ones is unowned.
    const std::map<int, std::vector<int>> owned{
        {1, {1, 2, 5, 6, 7}}, {2, {19, 20, 21, 23, 24, 25}}, {3, {36, 37, 40, 41}}};
    int neutral = 0;
    for (int no = 1; no <= 41; ++no) {
        int owner = CastleMap::getFirstOwner(no);
        if (owner == 0) {
            ++neutral;
            continue;
        }
        // at throws for an owner other than 1, 2 or 3, which fails the test.
        const auto& list = owned.at(owner);
        EXPECT_NE(std::find(list.begin(), list.end(), no), list.end()) << no << " owned by " << owner;
    }
    EXPECT_EQ(neutral, 26);
    EXPECT_EQ(CastleMap::getFirstOwner(0), 0);
    EXPECT_EQ(CastleMap::getFirstOwner(42), 0);
}

TEST_F(RulesTest, NewCampaignCastlesStartWithTheTableOwners) {
    for (int nation : {1, 2, 3}) {
        auto ud = newCampaign(nation);
        ASSERT_EQ(ud->castles.size(), 41u);
        for (int no = 1; no <= 41; ++no)
            EXPECT_EQ(ud->castles[no - 1]->nation, CastleMap::getFirstOwner(no)) << "castle " << no;
    }
}

TEST_F(RulesTest, CastleNamesComeFromTheTextTable) {
    // The text id is 10694 plus the castle number: 10695 for castle 1, 10735 for castle 41.
    EXPECT_EQ(CastleMap::getCastleName(1), "text 10695");
    EXPECT_EQ(CastleMap::getCastleName(27), "text 10721");
    EXPECT_EQ(CastleMap::getCastleName(41), "text 10735");
    EXPECT_EQ(CastleMap::getCastleName(0), "");
    EXPECT_EQ(CastleMap::getCastleName(42), "");
    EXPECT_EQ(CastleMap::getCastleNameTextId(41), 10735);
    EXPECT_EQ(CastleMap::getCastleNameTextId(0), 0);
}

}  // namespace
