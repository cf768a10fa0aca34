/*
 * Checks what the end of a battle decides and what it writes into the campaign. The first tests
 * feed plain values to BattleOutcome's rules: rewards, verdict, count-up steps, message and badge.
 * The later ones set up two castles, call writeBack with a finished Ending and read castles, funds
 * and host calls afterwards. garrisonFromBoard supplies the kind of list that writeBack puts into
 * the castle after a won defence.
 */
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "battle/BattleOutcome.h"
#include "battle/BuffObj.h"
#include "core/CastleObj.h"
#include "core/HeroInfo.h"
#include "shell/AchievementIds.h"

namespace {

using board_test::BoardTest;

TEST(BattleOutcomeRules, RewardsByResultSideRetreatClockStolenFundsAndDay) {
    struct Row {
        int result, side;
        // A retreat pays neither rank points nor funds, on either side and however long the fight
        // lasted.
        bool retreat;
        // A victory pays 8 funds for each second gone from 600: 480 at 540, 472 at 541, 4800 at 0.
        // An attack that ends with more than 540 left pays nothing at all, won or lost, but a
        // defence still does. Stolen funds count up to 1000, so 5000 adds 1000.
        int clock, stolen, day;
        // Where rank points are paid they depend on the day, 32 on day 7 and 44 on day 8, and a
        // defeat earns as many as a victory. Funds come with a victory only.
        int rank, funds;
    };
    // spentEther 3244 (two units of 1622), 40 units removed, max durability 1000.
    const std::vector<Row> rows = {
        {ResultVictory, SidePlayerAttacks, false, 540, 999, 7, 32, 480 + 850 + 999 + 40 + 5},
        {ResultVictory, SidePlayerAttacks, false, 541, 999, 7, 0, 0},
        {ResultVictory, SidePlayerAttacks, false, 0, 1000, 8, 44, 4800 + 850 + 1000 + 40 + 5},
        {ResultVictory, SidePlayerDefends, false, 0, 5000, 8, 44, 4800 + 850 + 1000 + 40 + 5},
        {ResultVictory, SidePlayerDefends, false, 541, 1000, 7, 32, 472 + 850 + 1000 + 40 + 5},
        {ResultDefeat, SidePlayerAttacks, false, 100, 5000, 8, 44, 0},
        {ResultDefeat, SidePlayerAttacks, false, 541, 1000, 8, 0, 0},
        {ResultDefeat, SidePlayerDefends, false, 541, 1000, 7, 32, 0},
        {ResultDefeat, SidePlayerDefends, true, 0, 1000, 8, 0, 0},
        {ResultDefeat, SidePlayerAttacks, true, 100, 1000, 8, 0, 0},
    };
    for (const Row& r : rows) {
        BattleOutcome::Fight f;
        f.result = r.result;
        f.battleSide = r.side;
        f.retreat = r.retreat;
        f.battleClock = r.clock;
        f.stolenFunds = r.stolen;
        f.gameDay = r.day;
        f.spentEther = 3244;
        f.removedUnitCount = 40;
        f.maxDurability = 1000;
        const auto got = BattleOutcome::rewards(f);
        EXPECT_EQ(got.rankPoints, r.rank) << "result " << r.result << " side " << r.side << " clock " << r.clock;
        EXPECT_EQ(got.warFunds, r.funds) << "result " << r.result << " side " << r.side << " clock " << r.clock;
    }
}

TEST(BattleOutcomeRules, TheKillTermIsAlmostAlwaysNothing) {
    BattleOutcome::Fight f;
    f.result = ResultDefeat;
    f.battleClock = 100;
    f.removedUnitCount = 3;
    // One short of the 1622 that makes a single unit in the table above.
    f.spentEther = 1621;
    EXPECT_EQ(BattleOutcome::rewards(f).rankPoints, 20);
}

// The castle's hp is judged first, then the clock, then the attacker's losses: hp 0 with the clock
// at 0 is still a win for the attacker. Running out of units decides only against the attacking
// side, and only when its out flag is set and none of its units is alive; a defender with nobody
// left has not lost yet.
TEST(BattleOutcomeRules, EndCheckMatrix) {
    struct Row {
        int side, hp, clock;
        bool playerOut, enemyOut;
        int playerAlive, enemyAlive;
        int verdict;
    };
    const std::vector<Row> rows = {
        {SidePlayerAttacks, 0, 300, false, false, 5, 5, ResultVictory},
        {SidePlayerAttacks, 0, 0, true, false, 0, 5, ResultVictory},
        {SidePlayerAttacks, 1, 0, false, false, 5, 5, ResultDefeat},
        {SidePlayerAttacks, 1, 300, true, false, 0, 5, ResultDefeat},
        {SidePlayerAttacks, 1, 300, true, false, 1, 5, ResultUndecided},
        {SidePlayerAttacks, 1, 300, false, false, 0, 5, ResultUndecided},
        {SidePlayerAttacks, 1, 300, false, true, 5, 0, ResultUndecided},
        {SidePlayerDefends, 0, 300, false, false, 5, 5, ResultDefeat},
        {SidePlayerDefends, 0, 0, false, true, 5, 0, ResultDefeat},
        {SidePlayerDefends, 1, 0, false, false, 5, 5, ResultVictory},
        {SidePlayerDefends, 1, 300, false, true, 5, 0, ResultVictory},
        {SidePlayerDefends, 1, 300, false, true, 5, 2, ResultUndecided},
        {SidePlayerDefends, 1, 300, true, false, 0, 0, ResultUndecided},
    };
    for (const Row& r : rows) {
        // Filled by position, so this order must match the order of Standing's fields. Two swapped
        // ints would compile without a word.
        BattleOutcome::Standing s{r.side, r.hp, r.clock, r.playerOut, r.enemyOut, r.playerAlive, r.enemyAlive};
        EXPECT_EQ(BattleOutcome::endCheck(s), r.verdict)
            << "side " << r.side << " hp " << r.hp << " clock " << r.clock << " alive " << r.playerAlive << "/"
            << r.enemyAlive;
    }
}

TEST(BattleOutcomeRules, EtherRollAndCountUpSteps) {
    // Each entry is shown, real, next. A step is taken only if it is smaller than the gap: from 0,
    // a target of 15 moves by 14 but a target of 14 by 1. It works downwards too (100 to 0 gives
    // 86), and a negative real value shows as 0.
    const std::vector<std::tuple<int, int, int>> roll = {
        {0, 200001, 100000}, {0, 100001, 100000}, {0, 100000, 10000}, {0, 1001, 1000}, {0, 101, 100},
        {0, 100, 14},        {0, 15, 14},         {0, 14, 1},         {0, 2, 1},       {0, 1, 1},
        {7, 7, 7},           {100, 0, 86},        {3, 2, 2},          {5, -50, 0},     {0, -50, 0},
        {0, -1, 0},
    };
    for (auto [shown, real, next] : roll) EXPECT_EQ(BattleOutcome::rollStep(shown, real), next) << shown << " -> " << real;

    // The same strict rule with other steps: a gap of 865 moves by 864, while a gap of exactly
    // 10864 moves by 864 and not by 10864. The last point is added singly, 3 to 4.
    const std::vector<std::tuple<int, int, int>> rank = {
        {0, 20000, 10864}, {0, 10864, 864}, {0, 865, 864}, {0, 65, 64}, {0, 5, 4}, {0, 4, 1}, {3, 4, 4}};
    for (auto [shown, target, next] : rank)
        EXPECT_EQ(BattleOutcome::rankCountStep(shown, target), next) << shown << " -> " << target;
    // Funds have larger steps of their own at the top: 200000 moves by 112864, and a gap of
    // exactly 112864 falls to the next step, 2864.
    const std::vector<std::tuple<int, int, int>> funds = {
        {0, 200000, 112864}, {0, 112864, 2864}, {0, 3000, 2864}, {0, 2864, 864}, {0, 864, 64}, {0, 64, 4}, {0, 4, 1}};
    for (auto [shown, target, next] : funds)
        EXPECT_EQ(BattleOutcome::fundsCountStep(shown, target), next) << shown << " -> " << target;
}

// The badge is that of the nation holding the castle after the fight: the winner of an attack, the
// old owner if the castle was held, the enemy if it was lost.
TEST(BattleOutcomeRules, MessageAndBadgeByCase) {
    EXPECT_EQ(BattleOutcome::messageTextId(SidePlayerAttacks, ResultVictory), 10034);
    EXPECT_EQ(BattleOutcome::messageTextId(SidePlayerAttacks, ResultDefeat), 10035);
    EXPECT_EQ(BattleOutcome::messageTextId(SidePlayerDefends, ResultVictory), 10036);
    EXPECT_EQ(BattleOutcome::messageTextId(SidePlayerDefends, ResultDefeat), 10037);
    // my nation 1, defender owner 2, enemy nation 3
    EXPECT_EQ(BattleOutcome::badgeNation(SidePlayerAttacks, ResultVictory, 1, 2, 3), 1);
    EXPECT_EQ(BattleOutcome::badgeNation(SidePlayerAttacks, ResultDefeat, 1, 2, 3), 2);
    EXPECT_EQ(BattleOutcome::badgeNation(SidePlayerDefends, ResultVictory, 1, 2, 3), 2);
    EXPECT_EQ(BattleOutcome::badgeNation(SidePlayerDefends, ResultDefeat, 1, 2, 3), 3);
}

class WriteBackTest : public BoardTest {
protected:
    // Attacker castle 0 and defender castle 5, with a garrison and buildings.
    UserData& setUpCastles(int attackerNation, int defenderNation) {
        UserData& u = newCampaign(1);
        CastleObj& a = castle(0);
        CastleObj& d = castle(5);
        a.nation = attackerNation;
        d.nation = defenderNation;
        d.clearGarrison();
        d.garrison.push_back(new UnitTempObj(1, 0, 10, 3));
        // Building, garrison and truce start at values that a change of owner alters, so the tests
        // can tell a castle handed over from one that was kept.
        d.buildLayers[0] = 1100;
        d.buildLevels[0] = 2;
        d.truceDays = 0;
        return u;
    }
    // The castle indices match those in setUpCastles. The rewards are fixed at 30 and 500, so
    // these tests do not depend on the reward rules.
    BattleOutcome::Ending ending(int side, int result, int playerEther, int enemyEther, int hp) {
        BattleOutcome::Ending e;
        e.battleSide = side;
        e.result = result;
        e.attackerCastleIndex = 0;
        e.defenderCastleIndex = 5;
        e.playerEther = playerEther;
        e.enemyEther = enemyEther;
        e.castleHp = hp;
        e.rewards = {30, 500};
        return e;
    }
};

TEST_F(WriteBackTest, AttackWonTakesTheCastle) {
    UserData& u = setUpCastles(1, 2);
    const int funds = u.warFunds, rank = u.rankPoints;
    // The attacker here is the player, so the player's 700 ether goes to castle 0 and the enemy's
    // -50 to castle 5.
    ASSERT_TRUE(BattleOutcome::writeBack(u, ending(SidePlayerAttacks, ResultVictory, 700, -50, 0), {}));
    const CastleObj& d = castle(5);
    EXPECT_EQ(d.nation, 1);
    EXPECT_EQ(d.buildLayers[0], 0);
    EXPECT_TRUE(d.garrison.empty());
    EXPECT_EQ(d.truceDays, 3);
    EXPECT_EQ(d.ether, 0) << "negative ether written back as 0";
    EXPECT_EQ(castle(0).ether, 700);
    // With 0 hp left the durability is lifted to a tenth of the maximum.
    EXPECT_EQ(d.durability, d.getMaxDurability() / 10);
    EXPECT_EQ(u.warFunds, funds + 500);
    EXPECT_EQ(u.rankPoints, rank + 30);
    auto& host = recordingHost();
    ASSERT_EQ(host.countOf("submitScore"), 1u);
    // The score sent is the new total, so the rank points must be added before it is submitted.
    EXPECT_EQ(host.callsTo("submitScore")[0].call.args.at(1).asLong(), u.rankPoints);
    ASSERT_EQ(host.countOf("unlockAchievement"), 1u);
    EXPECT_EQ(host.callsTo("unlockAchievement")[0].call.args.at(0).asString(), AchievementIds::kBattleVictory);
}

TEST_F(WriteBackTest, AttackLostKeepsTheOwner) {
    UserData& u = setUpCastles(1, 2);
    ASSERT_TRUE(BattleOutcome::writeBack(u, ending(SidePlayerAttacks, ResultDefeat, 0, 900, 1234), {}));
    const CastleObj& d = castle(5);
    EXPECT_EQ(d.nation, 2);
    EXPECT_EQ(d.garrison.size(), 1u);
    EXPECT_EQ(d.buildLayers[0], 1100);
    EXPECT_EQ(d.ether, 900);
    EXPECT_EQ(castle(0).ether, 0);
    // The hp left is kept unless it is below a tenth of the maximum.
    EXPECT_EQ(d.durability, std::max(1234, d.getMaxDurability() / 10));
    EXPECT_EQ(recordingHost().countOf("unlockAchievement"), 0u);
}

TEST_F(WriteBackTest, DefenceWonTakesTheNewGarrison) {
    UserData& u = setUpCastles(2, 1);
    // The third constructor argument is the tile column, checked below as 24. These two replace
    // the soldier from setUpCastles and do not join him, hence a garrison of 2.
    std::vector<UnitTempObj*> kept{new UnitTempObj(3, 40, 22, 4), new UnitTempObj(8, 50, 24, 6)};
    ASSERT_TRUE(BattleOutcome::writeBack(u, ending(SidePlayerDefends, ResultVictory, 321, 10, 1), kept));
    const CastleObj& d = castle(5);
    EXPECT_EQ(d.nation, 1);
    ASSERT_EQ(d.garrison.size(), 2u);
    EXPECT_EQ(d.garrison[0]->classId, 3);
    EXPECT_EQ(d.garrison[1]->tileX, 24);
    EXPECT_EQ(d.buildLayers[0], 1100);
    // Sides are swapped against the attack tests: the player's ether now belongs to castle 5 and
    // the enemy's to castle 0.
    EXPECT_EQ(d.ether, 321);
    EXPECT_EQ(castle(0).ether, 10);
    EXPECT_EQ(d.durability, std::max(1, d.getMaxDurability() / 10)) << "1 hp left: a tenth of the maximum";
    // A won defence reports two achievements, a won attack one.
    EXPECT_EQ(recordingHost().countOf("unlockAchievement"), 2u);
}

TEST_F(WriteBackTest, DefenceLostHandsOverTheCastleAndSendsTheHeroesAway) {
    UserData& u = setUpCastles(2, 1);
    HeroInfo* hero = u.heroInfos.at(0);
    hero->nation = u.myNation;
    // Castle numbers on heroes start at 1, indices at 0, so number 6 is the castle at index 5.
    hero->castleNo = 6;  // castle index 5
    ASSERT_EQ(u.getHeroListInCastle(6).size(), 1u);
    // A garrison passed in with a lost defence must not end up in the castle.
    std::vector<UnitTempObj*> ignored{new UnitTempObj(3, 40, 22, 4)};
    ASSERT_TRUE(BattleOutcome::writeBack(u, ending(SidePlayerDefends, ResultDefeat, -5, 44, 0), ignored));
    const CastleObj& d = castle(5);
    EXPECT_EQ(d.nation, 2);
    EXPECT_TRUE(d.garrison.empty());
    EXPECT_EQ(d.buildLayers[0], 0);
    EXPECT_EQ(d.truceDays, 3);
    EXPECT_TRUE(u.getHeroListInCastle(6).empty()) << "heroes sent away";
    EXPECT_EQ(d.ether, 0);
    EXPECT_EQ(castle(0).ether, 44);
}

TEST_F(WriteBackTest, CastleIndexOutOfRangeWritesNothing) {
    UserData& u = setUpCastles(1, 2);
    const int funds = u.warFunds;
    auto e = ending(SidePlayerAttacks, ResultVictory, 1, 1, 1);
    // Everything else in the ending is valid, so unchanged funds show that the indices are checked
    // before any reward is paid.
    e.defenderCastleIndex = 41;
    expectErrorLog("out of range");
    EXPECT_FALSE(BattleOutcome::writeBack(u, e, {new UnitTempObj(1, 0, 0, 0)}));
    EXPECT_EQ(u.warFunds, funds);
}

TEST_F(WriteBackTest, GarrisonCountsThePlayersOwnClassesOnTowersAndCastleColumns) {
    ASSERT_NE(quietBoard(), nullptr);
    MapTile* tower = nullptr;
    MapTile* castleColumn = nullptr;
    MapTile* plain = nullptr;
    // Takes the first tile of each kind; a plain tile serves as the place that must not count.
    for (MapTile* t : board->tiles) {
        if (!tower && t->tileKind == TileTowerRow) tower = t;
        if (!castleColumn && t->tileKind == TileCastle) castleColumn = t;
        if (!plain && t->tileKind == TilePlain) plain = t;
    }
    ASSERT_TRUE(tower && castleColumn && plain);
    auto stand = [&](int classId, int team, MapTile* t) {
        // Tile centres are relative to the board, so the offset is added for the position. The
        // tile is then recorded by hand, since the garrison's column and row are compared with it.
        Unit* u = putAt(classId, team, t->centre + board->boardOffset);
        if (u) u->tile = t;
        return u;
    };
    Unit* keeper = stand(3, TeamPlayer, tower);
    Unit* onCastle = stand(8, TeamPlayer, castleColumn);
    Unit* charmedAway = stand(1, TeamPlayer, tower);  // charmed: fights for team 2 now
    Unit* charmedIn = stand(1, TeamEnemy, tower);     // an enemy charmed to team 1
    Unit* summon = stand(3, TeamPlayer, tower);
    Unit* onPlain = stand(3, TeamPlayer, plain);
    Unit* dead = stand(3, TeamPlayer, tower);
    ASSERT_TRUE(keeper && onCastle && charmedAway && charmedIn && summon && onPlain && dead);
    // Under charm, team holds the side the unit fights for now, and its own side is the other one.
    // This unit therefore counts as the player's although its team says enemy, and the next one
    // the other way round.
    charmedAway->buffs.pushBack(BuffObj::create(BuffCharm, 5));
    charmedAway->team = TeamEnemy;
    charmedIn->buffs.pushBack(BuffObj::create(BuffCharm, 5));
    charmedIn->team = TeamPlayer;
    // An owner marks a unit as summoned, which keeps it out of the garrison even on a tower.
    summon->ownerUnit = keeper;
    dead->alive = false;
    keeper->macroConditions[0] = 10301;

    std::vector<UnitTempObj*> kept = BattleOutcome::garrisonFromBoard(board->units);
    std::vector<std::tuple<int, int, int>> got;
    for (UnitTempObj* k : kept) got.emplace_back(k->classId, k->tileX, k->tileY);
    // Three of seven stay, in board order: keeper, onCastle, charmedAway. The other four fail on
    // one point each: an enemy by origin, summoned, on plain ground, or dead.
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(got[0], std::make_tuple(3, tower->column, tower->row));
    EXPECT_EQ(kept[0]->macroConditions[0], 10301);
    EXPECT_EQ(got[1], std::make_tuple(8, castleColumn->column, castleColumn->row));
    EXPECT_EQ(got[2], std::make_tuple(1, tower->column, tower->row)) << "charmed away still counts as the player's";
    summon->ownerUnit = nullptr;
    // The objects returned belong to the caller; here no castle takes them over, so the test
    // deletes them.
    for (UnitTempObj* k : kept) delete k;
}

}  // namespace
