/*
 * Builds battle boards from small campaigns prepared in the test and checks what set-up leaves
 * behind: tile grid, water, towers, special units, manned defenders, waves and building slots.
 * Most tests change the campaign data first, hand the battle over and then build the board,
 * because set-up reads that data while it runs. Tests that loop over cases detach the previous
 * board before building the next. The manning tests also record or script the shared random
 * generator, so they can check how many numbers are drawn, from which ranges and in what order.
 */
#include <algorithm>
#include <set>

#include "BoardFixture.h"
#include "battle/BuildingPicture.h"
#include "core/BuildLines.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/Texture.h"
#include "support/NodeFinder.h"

namespace board_test {
namespace {

using engine::Vec2;

TEST_F(BoardTest, TileMapKindsHeightsAndBasePositions) {
    ASSERT_TRUE(quietBoard());
    // The grid is 26 columns by 12 rows, and 26 * 12 = 312.
    ASSERT_EQ(board->tiles.size(), 312u);
    struct Case {
        int column, row, kind;
        float height;
    };
    // The samples sit on the borders between kinds: rows 0 and 11 are tower rows, rows 1 and 10
    // water, rows 2 to 9 plain. Columns 24 and 25 are castle whatever the row, which is why (24,
    // 0) and (25, 11) are castle and not tower tiles.
    const Case cases[] = {{0, 0, TileTowerRow, 3}, {23, 11, TileTowerRow, 3}, {5, 1, TileWater, 0},
                          {5, 10, TileWater, 0},   {0, 2, TilePlain, 0},      {23, 9, TilePlain, 0},
                          {24, 0, TileCastle, 6},  {25, 5, TileCastle, 6},    {25, 11, TileCastle, 6}};
    for (const Case& c : cases) {
        MapTile* t = board->getTileAtXY(c.column, c.row);
        ASSERT_TRUE(t) << c.column << "," << c.row;
        EXPECT_EQ(t->tileKind, c.kind) << c.column << "," << c.row;
        EXPECT_EQ(t->height, c.height);
        // The grid is isometric: a column step moves (60, 30) and a row step (-60, 30). Tile (0,
        // 0) lies at (0, -720), and tile (25, 11) at 60 * 14 = 840 and 30 * 36 - 720 = 360.
        EXPECT_EQ(t->basePos, Vec2(60.0f * (c.column - c.row), 30.0f * (c.column + c.row) - 720.0f));
    }
    // Created row by row; outside the grid there is no tile.
    EXPECT_EQ(board->tiles.at(27), board->getTileAtXY(1, 1));
    // Column 26 is one past the last, and row -1 one before the first. A lookup that only computed
    // row * 26 + column would turn (26, 0) into index 26, which is tile (0, 1), so each coordinate
    // has to be range checked.
    EXPECT_EQ(board->getTileAtXY(26, 0), nullptr);
    EXPECT_EQ(board->getTileAtXY(0, -1), nullptr);
    // Board placement: offset from the base position, layer moved for battle.
    EXPECT_EQ(board->boardOffset, Vec2(960 + 300, 640 + 800));
    EXPECT_EQ(board->getPosition(), Vec2(-300 - 1400, -800 - 500));
    EXPECT_EQ(board->lastBoardPos, board->getPosition());
    EXPECT_EQ(board->getAnchorPoint(), Vec2(1, 1));
}

TEST_F(BoardTest, MapSetOfEveryCastle) {
    // The table is indexed by the zero-based castle index, while the failure message prints the
    // one-based number. Entry 4, for example, is reported as CastleNo 5 and uses map set 8.
    const int expected[41] = {1, 1, 1, 1, 8, 8, 1, 1, 2, 8, 2, 2, 2, 5, 5, 5, 5, 5, 5, 4, 4,
                              2, 4, 4, 4, 4, 7, 6, 6, 6, 6, 3, 8, 3, 3, 3, 3, 3, 6, 7, 7};
    for (int i = 0; i < 41; ++i) EXPECT_EQ(BattleBoard::getMapIndexOfCastle(i), expected[i]) << "CastleNo " << i + 1;
}

TEST_F(BoardTest, WaterAnimatesExceptOnSetsFourToSixAndIsTintedBySet) {
    struct Case {
        int defender;  // index
        int set;
        bool water;
        engine::Color3B tint;
    };
    // One defender for each of six map sets, with indices that agree with the table in the castle
    // test above. The empty tints belong to sets without water and are not compared.
    const Case cases[] = {{0, 1, true, {0, 174, 255}},  {19, 4, false, {}},          {13, 5, false, {}},
                          {27, 6, false, {}},           {26, 7, true, {233, 0, 0}}, {4, 8, true, {67, 97, 20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        if (board) board->removeFromParent();
        ASSERT_TRUE(quietBoard(c.defender));
        EXPECT_EQ(board->mapIndex, c.set);
        std::vector<engine::Sprite*> water;
        // Water sprites are recognised by their depth of -990 alone, so another direct child of
        // the board placed at that depth would be counted here and cast to a sprite as well.
        for (engine::Node* n : board->getChildren())
            if (n->getLocalZOrder() == -990) water.push_back(static_cast<engine::Sprite*>(n));
        EXPECT_EQ(water.size(), c.water ? 48u : 0u);  // 24 columns of two water rows
        if (!water.empty()) {
            EXPECT_EQ(water.front()->getColor(), c.tint);
            EXPECT_EQ(water.front()->getBlendFunc(), engine::BlendFunc::ADDITIVE);
            EXPECT_EQ(water.front()->getTexture()->getPath(), "effect/waterEffect.png");
            EXPECT_EQ(water.front()->getNumberOfRunningActions(), 1u);
        }
    }
}

TEST_F(BoardTest, TowerSlotsFollowTheTowerLevelUpToTwentyFour) {
    // The levels cover no tower at all, a partly open row, and a level above the 24 slots a row
    // can hold.
    for (int level : {0, 5, 30}) {
        SCOPED_TRACE(level);
        if (board) board->removeFromParent();
        newCampaign();
        UserData::getInstance()->gameDay = 60;
        CastleObj& c = castle(2);
        c.nation = 0;
        // Clearing every slot first makes slot 0 the sole source of the tower level. At level 0
        // the castle has no defence building.
        for (int s = 0; s < CastleObj::kSlots; ++s) c.buildLayers[s] = 0;
        if (level) {
            c.buildLayers[0] = BuildingDefense;
            c.buildLevels[0] = level;
        }
        handOver(SidePlayerAttacks, 0, 2, 0);
        // Day 60 mans every open place: two defenders per tower, 24 castle tiles.
        ASSERT_TRUE(makeBoard());
        // Level 5 opens 5 slots and level 30 is capped at 24.
        const int open = std::min(24, level);
        EXPECT_EQ(board->towerCount, open);
        for (int n = 1; n <= 24; ++n)
            for (int row : {0, 11}) {
                // Slots count from the castle outwards: slot 1 is column 23 and slot 24 is column
                // 0. At level 5, columns 19 to 23 carry towers in both rows.
                MapTile* t = board->getTileAtXY(24 - n, row);
                EXPECT_EQ(t->towerSlot, n <= open) << n;
                EXPECT_EQ(t->towerSprite != nullptr, n <= open) << n;
                if (n <= open) {
                    // The two rows need different depths. A row 0 tower is sorted by its height on
                    // screen, so a lower one is drawn in front, while the row 11 towers share the
                    // fixed depth -951 behind the field. The cast drops the fraction, as a depth
                    // is an integer.
                    EXPECT_EQ(t->towerSprite->getLocalZOrder(),
                              row == 0 ? static_cast<int>(3050 - (t->centre + board->boardOffset).y) : -951);
                }
            }
        // Two rows of open slots plus 2 castle columns of 12 tiles: 24 units at level 0, 34 at
        // level 5 and 72 at level 30.
        EXPECT_EQ(board->units.size(), static_cast<size_t>(2 * open + 24));
    }
}

TEST_F(BoardTest, SpecialUnitsStayOutOfTheUnitListWithTheirTeamsAndSerials) {
    for (int side : {SidePlayerAttacks, SidePlayerDefends}) {
        SCOPED_TRACE(side);
        if (board) board->removeFromParent();
        newCampaign();
        // Castles 0 and 2 swap roles with the side, so the player's castle is the attacker in the
        // first round and the defender in the second.
        handOver(side, side == SidePlayerAttacks ? 0 : 2, side == SidePlayerAttacks ? 2 : 0, 0);
        castle(side == SidePlayerAttacks ? 2 : 0).durability = 1234;
        ASSERT_TRUE(makeBoard());
        // Walls belong to the defending side and the two blank units to the attacking side, so
        // both teams flip when the player defends.
        const int wallTeam = side == SidePlayerAttacks ? TeamEnemy : TeamPlayer;
        const int blankTeam = side == SidePlayerAttacks ? TeamPlayer : TeamEnemy;
        ASSERT_EQ(board->wallUnits.size(), 8u);
        // The wall covers the eight plain rows in column 24. Row 2 is wall unit 0 with serial
        // 30002, and row 9 is wall unit 7 with serial 30009.
        for (int row = 2; row <= 9; ++row) {
            Unit* w = board->wallUnits.at(static_cast<size_t>(row - 2));
            EXPECT_EQ(w->classId, ClassWall);
            EXPECT_EQ(w->team, wallTeam);
            EXPECT_EQ(w->serial, 30000 + row);
            EXPECT_EQ(w->getPosition(), board->getTileAtXY(24, row)->basePos + board->boardOffset + Vec2(-60, -20));
            EXPECT_TRUE(w->isExistUnit());
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(board->blankUnits[i]->team, blankTeam);
            EXPECT_EQ(board->blankUnits[i]->serial, 40001 + i);
        }
        EXPECT_EQ(board->getTileAtXY(2, 6)->basePos + board->boardOffset + Vec2(-60, -20),
                  board->blankUnits[0]->getPosition());
        EXPECT_EQ(board->castleUnit->team, TeamEnemy);  // the castle is always team 2
        // The castle starts with the current durability set above, while its maximum comes from
        // the defending castle's record. Damage from before the battle therefore carries over.
        EXPECT_EQ(board->castleUnit->hp, 1234);
        EXPECT_EQ(board->castleUnit->maxHp, castle(board->dataManager->defenderCastleIndex).getMaxDurability());
        EXPECT_EQ(board->castleUnit->bodySprite->getLocalZOrder(), -996);
        EXPECT_EQ(board->heroUnit->classId, ClassHeroCaster);
        EXPECT_EQ(board->heroUnit->serial, 50000);
        // Special units have their own serial ranges (30000, 40000 and 50000) and must not appear
        // in this list. Code that walks the list may then assume it meets ordinary fighters.
        for (Unit* u : board->units) {
            EXPECT_LE(u->classId, 200) << "special unit in units";
            EXPECT_GE(u->serial, 1001);
        }
        // Serials run without gaps in list order from 1001, and the next free one follows the last
        // unit. A special unit that took a number from this counter would break the run.
        int serial = 1001;
        for (Unit* u : board->units) EXPECT_EQ(u->serial, serial++);
        EXPECT_EQ(board->nextSerial, serial);
        EXPECT_EQ(board->battleClock, 600);
        EXPECT_EQ(board->soundLimit, 3);
        EXPECT_EQ(board->effectBatches.size(), 17u);
        for (auto* batch : board->effectBatches) {
            ASSERT_TRUE(batch);
            EXPECT_EQ(batch->getTexture()->getPixelFormat(), engine::PixelFormat::RGBA4444);
        }
        // The effect batches load in the smaller 16-bit format, so the default must be back at
        // RGBA8888 once the board is built. Otherwise textures loaded later would lose colour
        // depth.
        EXPECT_EQ(engine::TextureCache::getInstance()->getDefaultPixelFormat(), engine::PixelFormat::RGBA8888);
    }
}

TEST_F(BoardTest, ADefenderIndexNeverHandedOverGivesNoBoard) {
    newCampaign();
    handOver(SidePlayerAttacks, 0, DataManager::kUnset, 0);
    // The expected message is registered before the board is created, because the error is logged
    // during creation. The -99 in it is the value of the unset index.
    expectErrorLog("no castle at defender index -99");
    EXPECT_EQ(BattleBoard::create(), nullptr);
}

// --- tower manning --------------------------------------------------------------------

struct ManningCase {
    int day;
    int nation;  // 0 neutral
    int drawsPerTile;  // chance draws per tile
};

class ManningTest : public BoardTest {
protected:
    // A neutral or rival castle with six open tower slots.
    void prepare(int day, int nation) {
        // Everything here happens before the board exists: the tests adjust levels or script
        // numbers after this call and then build the board themselves. Slot 0 at level 6 opens
        // columns 18 to 23 in both tower rows.
        newCampaign();
        UserData* ud = UserData::getInstance();
        ud->gameDay = day;
        CastleObj& c = castle(2);
        c.nation = nation;
        for (int s = 0; s < CastleObj::kSlots; ++s) c.buildLayers[s] = 0;
        c.buildLayers[0] = BuildingDefense;
        c.buildLevels[0] = 6;
        handOver(SidePlayerAttacks, 0, 2, nation);
        // Recording has to be on before the board is built, or the draws made during set-up would
        // not be there to inspect.
        engine::Random::shared().setRecording(true);
    }
    std::vector<engine::DrawRecord> draws() const { return engine::Random::shared().draws(); }
};

TEST_F(ManningTest, DayThirtyNineMansEveryOpenPlaceAndStillDrawsForAllTiles) {
    prepare(39, 0);
    ASSERT_TRUE(makeBoard());
    EXPECT_EQ(board->units.size(), 12u + 24u);
    // 312 chance draws in [0, 0], and one class pick per manned place.
    size_t chance = 0, picks = 0;
    for (const auto& d : draws()) {
        // On day 39 the chance range has shrunk to [0, 0], so each chance draw gives zero and mans
        // its place. The two kinds of draw can be told apart by their upper bound: 0 for the
        // chance, 1 for a pick between two classes.
        if (d.low == 0 && d.high == 0) ++chance;
        if (d.low == 0 && d.high == 1) ++picks;  // 55 or 61
    }
    // A chance number is drawn for each of the 312 tiles, though just 36 can hold a defender.
    // Skipping the others would leave the units alike but shift the random sequence for later
    // draws.
    EXPECT_EQ(chance, 312u);
    EXPECT_EQ(picks, 36u);
    std::set<int> classes;
    for (Unit* u : board->units) classes.insert(u->classId);
    EXPECT_TRUE(std::includes(std::set<int>{55, 61}.begin(), std::set<int>{55, 61}.end(), classes.begin(),
                              classes.end()));
}

TEST_F(ManningTest, DayOneDrawsForEveryTileInZeroToFourAndMansOnlyTheZeros) {
    prepare(1, 0);
    // Tile by tile: the chance draw, then the class pick when it is manned.
    std::vector<double> script;
    int manned = 0;
    for (int i = 0; i < 312; ++i) {
        const int row = i / 26, column = i % 26;
        // The places that can be manned are the two castle columns and, at tower level 6, columns
        // 18 to 23 of rows 0 and 11.
        const bool place = column >= 24 || ((row == 0 || row == 11) && column >= 18);
        const bool zero = i % 3 == 0;
        // Every third tile gets a zero and the rest a value from 1 to 4, which stays inside the
        // day 1 range. Tile 0 draws zero but has no place, so it takes one number; tile 18 is an
        // open tower and takes a second for the class.
        script.push_back(zero ? 0 : 1 + i % 4);
        if (zero && place) {
            script.push_back(0);
            ++manned;
        }
    }
    engine::Random::shared().script(script);
    ASSERT_TRUE(makeBoard());
    EXPECT_EQ(static_cast<int>(board->units.size()), manned);
    // The script must be used up exactly: 312 chance draws plus 12 class picks, 8 of them on
    // castle tiles and 4 on towers. A missing draw would leave numbers over, and a draw in another
    // order would read a chance value as a pick.
    EXPECT_EQ(engine::Random::shared().scriptRemaining(), 0u);
    // An upper bound of 4 is the chance draw on day 1. An upper bound of 0 is the class pick,
    // which is still drawn when there is a single class to choose from.
    for (const auto& d : draws()) EXPECT_TRUE(d.high == 4 || d.high == 0) << d.high;
    for (Unit* u : board->units) {
        EXPECT_EQ(u->classId, 55);  // the only monster before day 20
        EXPECT_EQ(u->team, TeamEnemy);
        EXPECT_EQ(u->level, UserData::getInstance()->monsterLevel);
        EXPECT_FALSE(u->attackSide);
        EXPECT_EQ(u->macroConditions[0], 10102);
        EXPECT_EQ(u->macroProcesses[0], 20101);
    }
}

TEST_F(ManningTest, NeutralDayTwentyPicksBetweenFiftyFiveAndSixtyOne) {
    prepare(20, 0);
    ASSERT_TRUE(makeBoard());
    for (const auto& d : draws())
        EXPECT_TRUE(d.high == 2 || d.high == 1) << d.high;  // S = 2, or the pick over two classes
    std::set<int> classes;
    for (Unit* u : board->units) classes.insert(u->classId);
    // The picks are random here, so the test accepts either class and does not demand that both
    // turn up.
    for (int c : classes) EXPECT_TRUE(c == 55 || c == 61) << c;
}

TEST_F(ManningTest, RivalPoolFollowsItsLevelledClasses) {
    prepare(60, 2);
    UserData* ud = UserData::getInstance();
    // Nation 2 is stored at index 1, and class n at index n - 1. All levels are cleared first, so
    // the pool holds nothing but the classes set below.
    for (int& level : ud->nationUnitLevels[1]) level = 0;
    // The soldier has a level but must still be missing from the towers: a class needs both a
    // level above zero and a place among the tower classes.
    ud->nationUnitLevels[1][0] = 5;  // soldier: not a tower class
    ud->nationUnitLevels[1][1] = 7;  // archer
    ud->nationUnitLevels[1][4] = 3;  // healer
    ASSERT_TRUE(makeBoard());
    std::set<int> classes;
    for (Unit* u : board->units) {
        classes.insert(u->classId);
        EXPECT_EQ(u->level, ud->nationUnitLevels[1][u->classId - 1]);
        if (u->classId == 5) {
            EXPECT_EQ(u->macroConditions[0], 10419);
            EXPECT_EQ(u->macroProcesses[2], 20202);
        }
    }
    for (int c : classes) EXPECT_TRUE(c == 2 || c == 5) << c;
    // Only archers when no other tower class has a level.
    board->removeFromParent();
    // The board is rebuilt from the same campaign without another prepare call, which would start
    // a new campaign. The archer's level 7 stays, and with the healer at zero the pool shrinks to
    // class 2.
    ud->nationUnitLevels[1][4] = 0;
    ASSERT_TRUE(makeBoard());
    for (Unit* u : board->units) EXPECT_EQ(u->classId, 2);
}

TEST_F(ManningTest, GarrisonOfADefendedCastleWithBadRecordsSkipped) {
    newCampaign();
    UserData* ud = UserData::getInstance();
    CastleObj& c = castle(0);  // the player's own
    for (int s = 0; s < CastleObj::kSlots; ++s) c.buildLayers[s] = 0;
    c.buildLayers[0] = BuildingDefense;
    c.buildLevels[0] = 2;
    c.clearGarrison();
    // The last two arguments are column and row. The two bad records stand between the good ones,
    // so the test also shows that skipping a record does not stop the loop.
    c.garrison.push_back(new UnitTempObj(2, 0, 23, 0));
    c.garrison.push_back(new UnitTempObj(51, 0, 22, 11));  // not a player class
    c.garrison.push_back(new UnitTempObj(3, 0, 40, 40));   // no such tile
    c.garrison.push_back(new UnitTempObj(5, 0, 24, 3));
    // Levels are indexed by class id minus one: class 2 reads entry 1 and gets level 9.
    ud->unitLevels[1] = 9;
    ud->unitLevels[4] = 4;
    handOver(SidePlayerDefends, 2, 0, 0);
    ASSERT_TRUE(makeBoard());
    ASSERT_EQ(board->units.size(), 2u);
    Unit* archer = board->units.at(0);
    EXPECT_EQ(archer->classId, 2);
    EXPECT_EQ(archer->team, TeamPlayer);
    EXPECT_EQ(archer->level, 9);
    EXPECT_EQ(archer->tile, board->getTileAtXY(23, 0));
    // A unit on the front tower row has its shadow lifted to 4100, above the tower it stands on.
    // On a castle tile in row 3 the shadow stays at the ground depth -900.
    EXPECT_EQ(archer->shadowSprite->getLocalZOrder(), 4100);
    Unit* healer = board->units.at(1);
    EXPECT_EQ(healer->shadowSprite->getLocalZOrder(), -900);  // castle column, not the front row
    // Field units use 3000 minus their y position. This castle unit gets 3011 more, which puts it
    // in front of field units at a similar height.
    EXPECT_EQ(healer->getLocalZOrder(), static_cast<int>(3000 - healer->getPositionY() + 3011));
    EXPECT_EQ(c.garrison.size(), 4u);  // the bad records stay in the campaign
}

// --- waves -------------------------------------------------------------------------------

TEST_F(BoardTest, WavesMapFormationTilesToBothSidesAndShiftRows) {
    ASSERT_TRUE(quietBoard());
    UserData::getInstance()->unitLevels[0] = 0;  // level floor
    // One wave a side: the left is mirrored onto columns 0..2, the right not.
    UnitTempObj a = record(1, 0, 0), b = record(1, 2, 2);
    // The left side maps a record to column 2 - c and row 6 - r, the right side to column 21 + c
    // and row 4 + r. Record (0, 0) therefore lands on (2, 6) and (21, 4), and record (2, 2) on (0,
    // 4) and (23, 6).
    board->setUnitFormation({&a, &b}, true, TeamPlayer);
    board->setUnitFormation({&a, &b}, false, TeamEnemy);
    struct Case {
        size_t index;
        int column, row;
        bool attackSide;
    };
    const Case cases[] = {{0, 2, 6, true}, {1, 0, 4, true}, {2, 21, 4, false}, {3, 23, 6, false}};
    for (const Case& c : cases) {
        Unit* u = board->units.at(c.index);
        EXPECT_EQ(u->tile, board->getTileAtXY(c.column, c.row)) << c.index;
        EXPECT_EQ(u->getLocalZOrder(), static_cast<int>(3000 - u->getPositionY()));
        EXPECT_EQ(u->shadowSprite->getLocalZOrder(), -900);
        EXPECT_EQ(u->attackSide, c.attackSide);
        // The stored level for class 1 was set to 0 above, yet a placed unit still has at least
        // level 1.
        EXPECT_GE(u->level, 1);
    }
    // Each wave toggled its side: the next ones stand a row lower, then back.
    EXPECT_TRUE(board->waveShift[0]);
    // The shift flag is set after the first wave, so this unit stands on row 7 instead of 6.
    // Placing it toggles the flag back, and the third wave returns to row 6. Both units depend on
    // this call order.
    Unit* second = place(1, 0, 0, true, TeamPlayer);
    Unit* third = place(1, 0, 0, true, TeamPlayer);
    EXPECT_EQ(second->tile->row, 7);
    EXPECT_EQ(third->tile->row, 6);
    // A record whose tile does not exist is skipped.
    UnitTempObj bad = record(1, 5, 0);
    const size_t before = board->units.size();
    board->setUnitFormation({&bad}, true, TeamPlayer);
    EXPECT_EQ(board->units.size(), before);
}

TEST_F(BoardTest, TeamTwoPlayerClassesAndStrongMonstersGetTheBestMacro) {
    ASSERT_TRUE(quietBoard());
    UserData* ud = UserData::getInstance();
    UnitTempObj rec(51, 0, 0, 0);
    rec.macroConditions[0] = 10104;
    rec.macroProcesses[0] = 20104;
    // Monster levels 3 and 4 lie on either side of the threshold: at 3 the enemy monster keeps the
    // macros of its record, at 4 they are replaced.
    for (int monsterLevel : {3, 4}) {
        ud->monsterLevel = monsterLevel;
        board->setUnitFormation({&rec}, false, TeamEnemy);
        Unit* u = board->units.at(board->units.size() - 1);
        if (monsterLevel == 3) {
            EXPECT_EQ(u->macroConditions[0], 10104);
            EXPECT_EQ(u->macroProcesses[0], 20104);
        } else {
            EXPECT_NE(u->macroConditions[0], 10104);
        }
    }
    // The player's side copies its records.
    UnitTempObj own(1, 0, 0, 0);
    own.macroConditions[2] = 10201;
    own.macroProcesses[2] = 20102;
    board->setUnitFormation({&own}, true, TeamPlayer);
    EXPECT_EQ(board->units.at(board->units.size() - 1)->macroConditions[2], 10201);
}

// --- building slots -------------------------------------------------------------------------

TEST_F(BoardTest, BattleSlotsShowTheFourShapesAllDisabled) {
    newCampaign();
    UserData* ud = UserData::getInstance();
    CastleObj& c = castle(2);
    c.nation = 0;
    // The three arrays are read together, one entry per slot. Slot 0 is empty, slots 1 and 3 are
    // finished, slot 2 has a level and days of -1 and shows as being upgraded, and slot 4 has
    // level 0 with 2 days left and shows as under construction.
    const int layers[8] = {0, BuildLines::getbuildLayerIndex(1100, 12), BuildingDefense, BuildingPub, 1201, 0, 0, 0};
    const int levels[8] = {0, 7, 3, 1, 0, 0, 0, 0};
    const int days[8] = {0, 0, -1, 0, 2, 0, 0, 0};
    for (int s = 0; s < 8; ++s) {
        c.buildLayers[s] = layers[s];
        c.buildLevels[s] = levels[s];
        c.buildDays[s] = days[s];
    }
    ud->gameDay = 60;
    handOver(SidePlayerAttacks, 0, 2, 0);
    ASSERT_TRUE(makeBoard());
    ASSERT_EQ(board->buildMenus.size(), 8u);
    const Vec2 base(960 + 1558, 640 + 1226);
    // Slots form two rows of four, each step moving (180, -90). The second row starts at (180,
    // 150) from the base, so slot 7 lies at 180 + 3 * 180 = 720 and 150 - 3 * 90 = -120.
    const Vec2 steps[8] = {{0, 0}, {180, -90}, {360, -180}, {540, -270}, {180, 150}, {360, 60}, {540, -30}, {720, -120}};
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(board->slotPositions[static_cast<size_t>(s)], base + steps[s]);
        // Menus are found by tag, 1001 for slot 0 up to 1008 for slot 7. Code that looks up a slot
        // relies on this numbering.
        auto* menu = dynamic_cast<engine::Menu*>(board->getChildByTag(1001 + s));
        ASSERT_TRUE(menu) << s;
        EXPECT_EQ(menu->getLocalZOrder(), -900);
        EXPECT_EQ(menu->getPosition(), base + steps[s]);
        auto* item = dynamic_cast<engine::MenuItemSprite*>(menu->getChildren().front());
        ASSERT_TRUE(item);
        // During battle the slots are for show, so even the empty one with the build button must
        // not react to a tap.
        EXPECT_FALSE(item->isEnabled()) << s;
    }
    auto frameOf = [](engine::Node* n) { return static_cast<engine::Sprite*>(n)->getSpriteFrame()->getName(); };
    auto item = [&](int s) {
        return static_cast<engine::MenuItemSprite*>(board->getChildByTag(1001 + s)->getChildren().front());
    };
    EXPECT_EQ(frameOf(item(0)->getNormalImage()), "btn_build_n.png");
    EXPECT_EQ(frameOf(item(1)->getNormalImage()), "btn_build_blank.png");
    // Finished temple-knight building: picture, overlay, level bar of level 7.
    engine::Node* picture = nullptr;
    // Depth tells the layers of a slot apart: the building picture is at 2, and the upgrading or
    // under-construction front lies over it at 3.
    for (engine::Node* n : item(1)->getChildren())
        if (n->getLocalZOrder() == 2) picture = n;
    ASSERT_TRUE(picture);
    EXPECT_EQ(frameOf(picture), "building_attack.png");
    EXPECT_EQ(frameOf(picture->getChildren().front()), "upgrade_templeKnight.png");
    // Being upgraded: the upgrading picture on top.
    bool upgrading = false;
    for (engine::Node* n : item(2)->getChildren())
        if (n->getLocalZOrder() == 3 && frameOf(n) == "build_upgrading.png") upgrading = true;
    EXPECT_TRUE(upgrading);
    // Under construction: front and back pictures, the days on the front.
    engine::Node* front = nullptr;
    for (engine::Node* n : item(4)->getChildren())
        if (n->getLocalZOrder() == 3) front = n;
    ASSERT_TRUE(front);
    EXPECT_EQ(frameOf(front), "build_underFront.png");
    std::vector<std::string> texts;
    for (engine::Node* n : front->getChildren()) texts.push_back(static_cast<engine::Label*>(n)->getString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Building", "2 day(s)"}));
    // Battle slots never change the castle's record.
    EXPECT_EQ(c.buildDays[4], 2);
    EXPECT_EQ(c.buildLayers[1], layers[1]);
}

TEST_F(BoardTest, LevelBarShowsTheSumAndTheBonusApart) {
    ASSERT_TRUE(quietBoard());
    engine::Sprite* picture = BuildingPicture::create(2001, 0);
    // The picture is not added to a parent, so this reference keeps it alive until the test ends.
    engine::RefPtr<engine::Sprite> hold(picture);
    // The bar shows level plus bonus as one number and repeats the bonus in brackets: 4 + 3 gives
    // "7" and "(+3)". The labels are compared in the order they were added.
    board->addLabelBarImage(picture, 4, 3, "Towers");
    engine::Node* bar = picture->getChildren().back();
    EXPECT_EQ(bar->getPosition(), Vec2(picture->getContentSize().width / 2, 102));
    std::vector<std::string> texts;
    for (engine::Node* n : bar->getChildren()) texts.push_back(static_cast<engine::Label*>(n)->getString());
    EXPECT_EQ(texts, (std::vector<std::string>{"7", "(+3)", "Towers"}));

    engine::Sprite* plain = BuildingPicture::create(1300, 16);
    engine::RefPtr<engine::Sprite> holdPlain(plain);
    board->addLabelBarImage(plain, 4, 0, BuildingPicture::name(1300, 16));
    texts.clear();
    for (engine::Node* n : plain->getChildren().back()->getChildren())
        texts.push_back(static_cast<engine::Label*>(n)->getString());
    // With a bonus of 0 the bracketed label is left out altogether, so the bar has two children
    // and not an empty third one.
    EXPECT_EQ(texts, (std::vector<std::string>{"4", DataManager::getInstance()->getLocalStringData(10017)}));
    EXPECT_EQ(BuildingPicture::nameTextId(5001, 0), 10029);
    EXPECT_EQ(BuildingPicture::nameTextId(1400, 25), 10025);
    // Layer 1400 needs a matching second argument: 25 gives text 10025, while 0 has no name and
    // returns 0.
    EXPECT_EQ(BuildingPicture::nameTextId(1400, 0), 0);
}

}  // namespace
}  // namespace board_test
