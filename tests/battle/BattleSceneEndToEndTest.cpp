#include <gtest/gtest.h>

#include "BattleScreenFixture.h"
#include "core/CastleMap.h"
#include "engine/platform/KeyValueStore.h"

namespace {

using battle_screen_test::BattleScreenTest;
using testing_support::pressBack;
using testing_support::tap;
using testing_support::tapAt;

// Whole battles as a new player fights them: a new nation-1 campaign, the
// formations and heroes placed as the formation screen and the pub place
// them, the hand-over the world map writes, the loading scene, then only
// taps and keys with a pinned seed.
class BattleEndToEndTest : public BattleScreenTest {
protected:
    struct Campaign {
        int home = 0;    // castle index of the player's castle
        int target = 0;  // a neutral neighbour
    };
    Campaign newPlayer() {
        UserData& u = newCampaign(1);
        Campaign c;
        c.home = u.getMyCastleList().front() - 1;
        for (int n : CastleMap::getCastleConnectInfo(c.home + 1))
            if (castle(n - 1).nation == NationNeutral) {
                c.target = n - 1;
                break;
            }
        clearFormations();
        engine::KeyValueStore::shared().setBool("tutorial_battle", true);
        engine::Random::shared().seed(2026);
        engine::Rand48::shared().seed(2026);
        return c;
    }
    std::string text(int id) const { return DataManager::getInstance()->getLocalStringData(id); }

    // Banner, verdict, count-up and the tap to the world map.
    void finishAndLeave(BattleScene* s, int verdict) {
        untilResultShown(60 * 60 * 12);
        EXPECT_EQ(s->battleResult, verdict);
        EXPECT_EQ(s->resultStep, 4);
        tapAt({480, 320});
        ASSERT_TRUE(stepUntil([this] { return onWorldMap(); }, 1200));
    }

    // The slot read back from its file equals the campaign in memory.
    void expectSlotReloads() {
        UserData* before = UserData::getInstance();
        const int funds = before->warFunds, rank = before->rankPoints, day = before->gameDay;
        std::vector<std::pair<int, size_t>> castles;
        for (CastleObj* c : before->castles) castles.emplace_back(c->nation, c->garrison.size());
        std::vector<int> ethers;
        for (CastleObj* c : before->castles) ethers.push_back(c->ether);
        restartGameProcess();
        DataManager::getInstance()->currentSlot = 1;
        UserData* after = UserData::getInstance();
        EXPECT_EQ(after->warFunds, funds);
        EXPECT_EQ(after->rankPoints, rank);
        EXPECT_EQ(after->gameDay, day);
        for (size_t i = 0; i < castles.size(); ++i) {
            EXPECT_EQ(after->castles[i]->nation, castles[i].first) << "castle " << i;
            EXPECT_EQ(after->castles[i]->garrison.size(), castles[i].second) << "castle " << i;
            EXPECT_EQ(after->castles[i]->ether, ethers[i]) << "castle " << i;
        }
    }
};

TEST_F(BattleEndToEndTest, DefenceRetreatLosesTheCastleAndSendsTheHeroesAway) {
    Campaign c = newPlayer();
    setFormation(0, {{1, 0, 0}, {1, 1, 1}});
    heroInCastle(0, c.home + 1);
    castle(c.target).nation = 2;
    handOver(SidePlayerDefends, c.target, c.home, 2, 1.0f);
    BattleScene* s = openThroughLoading();
    ASSERT_NE(s, nullptr);
    untilRunning();
    pressBack();
    stepSeconds(0.5f);
    engine::Node* confirm = testing_support::findLabelWithText(text(10041));
    ASSERT_NE(confirm, nullptr);
    tap(confirm);
    finishAndLeave(s, ResultDefeat);
    EXPECT_EQ(castle(c.home).nation, 2);
    EXPECT_TRUE(UserData::getInstance()->getHeroListInCastle(c.home + 1).empty());
    expectSlotReloads();
}

TEST_F(BattleEndToEndTest, AttackWithOneWaveRunsOutOfTime) {
    Campaign c = newPlayer();
    setFormation(0, {{1, 0, 0}});
    castle(c.home).ether = 400;  // one card, then waiting
    castle(c.target).durability = castle(c.target).getMaxDurability();
    handOver(SidePlayerAttacks, c.home, c.target, 0, 0.5f);
    BattleScene* s = openThroughLoading();
    ASSERT_NE(s, nullptr);
    untilRunning();
    ASSERT_TRUE(stepUntil([s] { return s->entryLayer->playerCards[0].ready; }, 6000));
    tapAt({150, 60});
    stepFrames(1);
    finishAndLeave(s, ResultDefeat);
    EXPECT_EQ(castle(c.target).nation, NationNeutral);
    expectSlotReloads();
}

TEST_F(BattleEndToEndTest, AttackTakesAWeakCastle) {
    Campaign c = newPlayer();
    setFormation(0, {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {3, 0, 1}, {3, 1, 1}});
    castle(c.home).ether = 20000;
    castle(c.target).durability = 1;
    castle(c.target).clearGarrison();
    handOver(SidePlayerAttacks, c.home, c.target, 0, 0.5f);
    BattleScene* s = openThroughLoading();
    ASSERT_NE(s, nullptr);
    untilRunning();
    // Deploy each time the card is ready, until the castle falls.
    for (int i = 0; i < 200 && s->battleState == BattleRunning; ++i) {
        if (s->entryLayer->playerCards[0].ready) tapAt({150, 60});
        stepSeconds(1.0f);
    }
    finishAndLeave(s, ResultVictory);
    EXPECT_EQ(castle(c.target).nation, 1);
    EXPECT_EQ(castle(c.target).truceDays, 3);
    expectSlotReloads();
}

}  // namespace
