#include <gtest/gtest.h>

#include "BattleScreenFixture.h"
#include "battle/BuffObj.h"
#include "battle/MapTile.h"
#include "core/CastleMap.h"
#include "engine/2d/Sprite.h"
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
    static constexpr int kArcherRows[] = {3, 4, 5, 6};
    static constexpr int kEnemyEther = 3000;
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
    placeFormation(0, {{1, 0, 0}, {1, 1, 1}});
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
        placeFormation(0, {{1, 0, 0}});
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
    placeFormation(0, {{1, 0, 0}});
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

// A defence with cards and the attack-up hero: the castle's archers, then the
// waves, beat every wave the enemy can pay for, so the fight ends before the
// clock with nothing left to deploy and none on the board; the archers still
// on the castle's tiles form the new garrison.
TEST_F(BattleEndToEndTest, DefenceWonWhenTheEnemyHasNothingLeft) {
    Campaign c = newPlayer();
    placeFormation(0, {{1, 0, 0}, {1, 1, 0}, {3, 0, 1}, {8, 1, 1}});
    heroInCastle(9, c.home + 1);  // hero 10: attack up
    for (int classId : {1, 2, 3, 8}) UserData::getInstance()->unitLevels[classId - 1] = 80;  // a veteran army
    // Archers on the castle column, with the one row the castle screen gives them.
    static constexpr int kRows[6] = {10102}, kDo[6] = {20101};
    castle(c.home).clearGarrison();
    for (int row : kArcherRows) castle(c.home).garrison.push_back(new UnitTempObj(2, 0, 24, row, kRows, kDo));
    castle(c.home).ether = 20000;
    castle(c.target).nation = 2;
    castle(c.target).ether = kEnemyEther;
    castle(c.home).durability = castle(c.home).getMaxDurability();
    handOver(SidePlayerDefends, c.target, c.home, 2, 0.5f);
    BattleScene* s = openThroughLoading();
    ASSERT_NE(s, nullptr);
    untilRunning();
    tap(s->heroesButton);
    stepSeconds(0.6f);
    ASSERT_EQ(s->openPanelId, PanelHeroList);
    tapAt(s->heroEntryList->cards.at(0)->getWorldCenter());
    int buffed = 0, living = 0;
    auto count = [&] {
        buffed = living = 0;
        for (Unit* u : s->battleBoard->units) {
            if (u->team != TeamPlayer || !u->alive) continue;
            ++living;
            if (s->battleBoard->isBuffCheckUnit(u, BuffAttUp)) ++buffed;
        }
        return buffed > 0;
    };
    ASSERT_TRUE(stepUntil(count, 60 * 6)) << "the ability fires after the card's show";
    EXPECT_EQ(buffed, living) << "every living defender has attack up";
    int waves = 0;
    for (int i = 0; i < 1300 && s->battleState == BattleRunning; ++i) {
        if (s->entryLayer->playerCards[0].ready) {
            tapAt({150, 60});
            ++waves;
        }
        stepSeconds(0.5f);
    }
    EXPECT_GT(waves, 0);
    EXPECT_GT(s->battleBoard->battleClock, 0) << "won before the clock ran out";
    EXPECT_TRUE(s->entryLayer->enemyOut);
    EXPECT_EQ(s->battleBoard->aliveCount[1], 0);
    std::vector<int> onCastle;
    for (Unit* u : s->battleBoard->units)
        if (u->team == TeamPlayer && u->alive && u->tile && u->tile->tileKind == TileCastle) onCastle.push_back(u->tile->row);
    int inField = s->battleBoard->aliveCount[0] - static_cast<int>(onCastle.size());
    finishAndLeave(s, ResultVictory);
    EXPECT_EQ(castle(c.home).nation, 1);
    ASSERT_FALSE(onCastle.empty());
    EXPECT_GT(inField, 0) << "the field's units are not kept";
    ASSERT_EQ(castle(c.home).garrison.size(), onCastle.size());
    for (size_t i = 0; i < onCastle.size(); ++i) {
        const UnitTempObj* g = castle(c.home).garrison[i];
        EXPECT_EQ(g->classId, 2);
        EXPECT_EQ(g->tileX, 24);
        EXPECT_EQ(g->tileY, onCastle[i]);
        EXPECT_EQ(g->macroConditions[0], 10102);
    }
    expectSlotReloads();
}

// An attack with cards deployed as they charge and the cannon barrage hero:
// the army breaks a castle at full durability.
TEST_F(BattleEndToEndTest, AttackArmyAndBarrageTakeTheCastle) {
    Campaign c = newPlayer();
    placeFormation(0, {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {3, 0, 1}, {3, 1, 1}});
    heroInCastle(4, c.home + 1);  // hero 5: cannon barrage
    castle(c.home).ether = 20000;
    castle(c.target).durability = castle(c.target).getMaxDurability();
    handOver(SidePlayerAttacks, c.home, c.target, 0, 0.5f);
    BattleScene* s = openThroughLoading();
    ASSERT_NE(s, nullptr);
    untilRunning();
    const int full = s->battleBoard->castleUnit->hp;
    ASSERT_EQ(full, castle(c.target).getMaxDurability());
    tap(s->heroesButton);
    stepSeconds(0.6f);
    ASSERT_EQ(s->openPanelId, PanelHeroList);
    const int ether = s->playerEther;
    tapAt(s->heroEntryList->cards.at(0)->getWorldCenter());
    stepFrames(1);
    EXPECT_LT(s->playerEther, ether) << "the barrage is paid";
    auto balls = [s] {
        size_t n = 0;
        for (engine::Node* c : s->battleBoard->getChildren())
            if (auto* b = dynamic_cast<engine::Sprite*>(c); b && b->getScale() == 3.0f) ++n;
        return n;
    };
    ASSERT_TRUE(stepUntil([&] { return balls() > 0; }, 60 * 6)) << "the ability fires after the card's show";
    EXPECT_EQ(balls(), 3 * s->battleBoard->wallUnits.size()) << "three balls at each wall segment";
    for (int i = 0; i < 1300 && s->battleState == BattleRunning; ++i) {
        if (s->entryLayer->playerCards[0].ready) tapAt({150, 60});
        stepSeconds(0.5f);
    }
    EXPECT_GT(s->battleBoard->battleClock, 0);
    EXPECT_LT(s->battleBoard->castleUnit->hp, 1);
    finishAndLeave(s, ResultVictory);
    EXPECT_EQ(castle(c.target).nation, 1);
    EXPECT_EQ(castle(c.target).truceDays, 3);
    expectSlotReloads();
}

}  // namespace
