#include <gtest/gtest.h>

#include "BattleScreenFixture.h"
#include "core/CastleMap.h"
#include "engine/2d/MenuItem.h"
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

// One wave, then waiting with a card still affordable: the clock runs out.
TEST_F(BattleEndToEndTest, AttackWithOneWaveRunsOutOfTime) {
    for (float speed : {1.0f, 0.5f}) {
        Campaign c = newPlayer();
        setFormation(0, {{1, 0, 0}});
        castle(c.home).ether = 5000;
        handOver(SidePlayerAttacks, c.home, c.target, 0, speed);
        BattleScene* s = openThroughLoading();
        ASSERT_NE(s, nullptr);
        untilRunning();
        ASSERT_TRUE(stepUntil([s] { return s->entryLayer->playerCards[0].ready; }, 6000));
        tapAt({150, 60});
        stepFrames(1);
        const int frames = static_cast<int>(600 * 60 * speed) + 600;
        ASSERT_TRUE(stepUntil([s] { return s->battleState != BattleRunning; }, frames)) << "speed " << speed;
        EXPECT_LE(s->battleBoard->battleClock, 0) << "speed " << speed;
        EXPECT_FALSE(s->entryLayer->playerOut);
        finishAndLeave(s, ResultDefeat);
        EXPECT_EQ(castle(c.target).nation, NationNeutral);
        expectSlotReloads();
    }
}

// Ether for one card: once its wave is gone nothing can follow.
TEST_F(BattleEndToEndTest, AttackWithEtherForOneCardEndsWhenItsWaveIsGone) {
    Campaign c = newPlayer();
    setFormation(0, {{1, 0, 0}});
    UserData* u = UserData::getInstance();
    const int cost = u->getUsingEtherValue(1, u->myNation);
    castle(c.home).ether = cost;
    castle(c.target).clearGarrison();
    handOver(SidePlayerAttacks, c.home, c.target, 0, 1.0f);
    BattleScene* s = openThroughLoading();
    ASSERT_NE(s, nullptr);
    untilRunning();
    ASSERT_TRUE(stepUntil([s] { return s->entryLayer->playerCards[0].ready; }, 6000));
    tapAt({150, 60});
    stepFrames(1);
    EXPECT_EQ(s->playerEther, 0);
    ASSERT_TRUE(stepUntil([s] { return s->battleState != BattleRunning; }, 36000));
    EXPECT_GT(s->battleBoard->battleClock, 0) << "ended before the clock";
    EXPECT_TRUE(s->entryLayer->playerOut);
    EXPECT_EQ(s->battleBoard->aliveCount[0], 0);
    finishAndLeave(s, ResultDefeat);
    expectSlotReloads();
}

// A defence with cards and a hero: a veteran army holds the castle (the enemy
// keeps earning ether from its hits, so the clock decides), and the castle's
// defenders form the new garrison.
TEST_F(BattleEndToEndTest, DefenceHoldsAndRebuildsTheGarrison) {
    Campaign c = newPlayer();
    setFormation(0, {{1, 0, 0}, {1, 1, 0}, {3, 0, 1}, {8, 1, 1}});
    heroInCastle(23, c.home + 1);  // hero 24: ether x3
    for (int classId : {1, 3, 8}) UserData::getInstance()->unitLevels[classId - 1] = 80;  // a veteran army
    castle(c.home).ether = 20000;
    castle(c.target).nation = 2;
    castle(c.target).ether = 300;
    castle(c.home).durability = castle(c.home).getMaxDurability();
    handOver(SidePlayerDefends, c.target, c.home, 2, 0.5f);
    BattleScene* s = openThroughLoading();
    ASSERT_NE(s, nullptr);
    untilRunning();
    tap(s->heroesButton);
    stepSeconds(0.6f);
    ASSERT_EQ(s->openPanelId, PanelHeroList);
    tapAt(s->heroEntryList->cards.at(0)->getWorldCenter());
    stepSeconds(4.5f);
    EXPECT_EQ(s->etherGainRate, 3);
    int waves = 0;
    for (int i = 0; i < 1300 && s->battleState == BattleRunning; ++i) {
        if (s->entryLayer->playerCards[0].ready) {
            tapAt({150, 60});
            ++waves;
        }
        stepSeconds(0.5f);
    }
    EXPECT_GT(waves, 1);
    finishAndLeave(s, ResultVictory);
    EXPECT_EQ(castle(c.home).nation, 1);
    for (const UnitTempObj* g : castle(c.home).garrison) EXPECT_TRUE(g->classId >= 1 && g->classId <= 25);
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
