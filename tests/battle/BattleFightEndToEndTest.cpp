/*
 * Plays whole battles from a new campaign to the verdict and checks how they end. attackNeighbour
 * seeds the random generators, prepares the attack, feeds in waves frame by frame and returns the
 * final state as an Outcome. The tests then compare that outcome with the board, which stays in
 * place after the run, or with the outcome of a second run. A second run in one test needs the
 * fixture's battle, result and wave count reset first.
 */
#include <tuple>

#include "FightFixture.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/Texture.h"

namespace fight_test {
namespace {

using engine::Vec2;

// A result of 0 means no verdict and 1 means the castle fell. Units are kept in board order with
// exact float positions, so even a tiny drift or a changed order makes two runs differ.
struct Outcome {
    int result = 0;
    int clock = 0;
    int playerEther = 0;
    int enemyEther = 0;
    std::vector<std::tuple<int, int, float, float>> units;  // serial, hp, x, y
    bool operator==(const Outcome&) const = default;
};

class FightEndToEndTest : public FightTest {
protected:
    // A new campaign of nation 1 attacks its neutral neighbour on day 20 at
    // double speed: the player's first formation now and again whenever team 1
    // has nobody alive (three waves), a stage formation of that day's level
    // every 20 s, until the verdict.
    Outcome attackNeighbour(int durability) {
        // Both generators are seeded before the campaign is made, so draws during the set-up
        // repeat too.
        engine::Random::shared().seed(2024);
        engine::Rand48::shared().seed(77);
        newCampaign(1);
        UserData* ud = UserData::getInstance();
        ud->gameDay = 20;
        for (int c : {1, 2, 3, 6}) ud->unitLevels[c - 1] = 5;
        fillFormation(ud->formations.at(0), {1, 1, 2, 3, 6, 2});
        castle(2).durability = durability;
        handOver(SidePlayerAttacks, 0, 2, 0, 0.5f);
        // EXPECT is used because gtest's ASSERT macros return without a value, which a function
        // returning Outcome does not allow.
        EXPECT_TRUE(setUpFight());
        battle->playerEther = 3000;
        battle->enemyEther = 3000;
        startFight();
        int playerWaves = 0;
        int frame = 0;
        const int stageEvery = 20 * 60;
        auto perFrame = [&] {
            const bool teamOneGone = board->aliveCount[0] == 0 && frame > 0;
            if ((frame == 0 || teamOneGone) && playerWaves < 3) {
                board->setUnitFormation(ud->formations.at(0)->formUnits, true, TeamPlayer);
                ++playerWaves;
                // Without this a later frame could still read aliveCount[0] as 0 and use up
                // another of the three waves.
                board->update(0);  // counted at once, as the strip's placement is
            }
            // Frame 0 satisfies this too, so the first stage wave stands at the start and the next
            // comes at frame 1200.
            if (frame % stageEvery == 0) placeStageWave(20);
            ++frame;
            return playerWaves < 3;
        };
        // The cap is 39000 frames, or 650 s of stepping, so a battle without a verdict still ends.
        runToEnd(perFrame, 650 * 60);
        Outcome o;
        o.result = result;
        o.clock = board->battleClock;
        o.playerEther = battle->playerEther;
        o.enemyEther = battle->enemyEther;
        for (Unit* u : board->units) o.units.emplace_back(u->serial, u->hp, u->getPositionX(), u->getPositionY());
        return o;
    }
};

TEST_F(FightEndToEndTest, AttackOnANeutralNeighbourEndsWithAVerdictThatMatchesTheField) {
    const Outcome o = attackNeighbour(4000);
    ASSERT_NE(o.result, 0) << "no verdict";
    if (o.result == 1) {
        EXPECT_LT(board->castleUnit->hp, 1);
    } else {
        // Without the castle's fall, the battle may end in two ways: the time ran out or the
        // attackers have nobody left.
        EXPECT_TRUE(board->battleClock <= 0 || board->aliveCount[0] == 0);
        EXPECT_GT(board->castleUnit->hp, 0);
    }
    // After the end nobody acts and the clock stands.
    const int clock = board->battleClock;
    stepSeconds(3.0f);
    EXPECT_EQ(board->battleClock, clock);
    for (Unit* u : board->units) {
        if (!u->alive) continue;
        EXPECT_EQ(u->actionState, ActionIdle) << u->serial;
        EXPECT_EQ(u->getNumberOfRunningActions(), 0u) << u->serial;
    }
    EXPECT_EQ(battle->battleState, BattleCounting);
}

TEST_F(FightEndToEndTest, ACastleOfDurabilityOneFallsAtTheFirstWallHit) {
    const Outcome o = attackNeighbour(1);
    EXPECT_EQ(o.result, 1);
    // The hit takes off more than the castle has or exactly that, yet hp must stop at 0. The clock
    // above 0 shows that the fall, not the time limit, ended the battle.
    EXPECT_EQ(board->castleUnit->hp, 0);
    EXPECT_GT(o.clock, 0);
}

TEST_F(FightEndToEndTest, TheSameSeedsGiveTheSameBattle) {
    const Outcome first = attackNeighbour(4000);
    // The first battle leaves the scene before the second is built, and the pointers to it are
    // cleared with it. result and stageWaves would otherwise carry over into the second run.
    battle->removeFromParent();
    battle = nullptr;
    board = nullptr;
    result = 0;
    stageWaves = 0;
    stepFrames(2);
    const Outcome second = attackNeighbour(4000);
    EXPECT_EQ(first.result, second.result);
    EXPECT_EQ(first.clock, second.clock);
    EXPECT_EQ(first.playerEther, second.playerEther);
    EXPECT_EQ(first.enemyEther, second.enemyEther);
    EXPECT_TRUE(first.units == second.units);
}

}  // namespace
}  // namespace fight_test
