/*
 * Pins the numbers and flags of a unit: its stats at creation, its reaction to damage, its facing,
 * its place on a tile and its names. Most tests build a unit through the fixture, change a field
 * or call one method, and read the public fields back. Stats flow from the class row through
 * resetParam into growth by level, so the expected values rest on the fixture rows listed above
 * the growth table. Tables of cases drive the growth, damage and facing tests, and the others
 * cover single rules and the edges of class id ranges.
 */
#include <climits>

#include "BattleFixture.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "engine/2d/Sprite.h"

namespace battle_test {
namespace {

struct GrowthCase {
    const char* what;
    int classId;
    int level;
    // Differs from the requested level where that is out of range: 1000 is stored as 999.
    int storedLevel;
    int maxHp, att, matt, def, mdef, cost;
};
// The test framework finds this overload by argument type and prints the case's text; without it a
// failure would show the struct as raw bytes.
void PrintTo(const GrowthCase& c, std::ostream* os) { *os << c.what; }

// Fixture rows: soldier (1) hp 100 att 10 matt 0 def 5 mdef 3 ratio 1 cost 40;
// scout (3) hp 85 att 15 def 6 mdef 6 ratio 7 cost 80; sorcerer (8) att 0
// matt 24; royal guard (24) hp 321 att 33 matt 7 def 21 mdef 19 ratio 3 cost
// 300; turtle (88) and giant turtle (90) hp 9000; hero caster (501) hp 1000.
const GrowthCase kGrowth[] = {
    {"level 0 is the row itself", 1, 0, 0, 100, 10, 0, 5, 3, 40},
    {"level 20 as in the example", 1, 20, 20, 275, 19, 0, 9, 7, 145},
    // 200 x 8.775 is 1755 in double but 1754.9999 in float.
    {"hp growth at 200 in single precision", 1, 200, 200, 1854, 105, 0, 54, 52, 1090},
    {"hp growth at 800 in single precision", 1, 800, 800, 7119, 390, 0, 201, 199, 4240},
    {"level 1000 is stored and grown as 999", 1, 1000, 999, 8866, 484, 0, 249, 247, 5284},
    {"cost grows by level x 5.25 x ratio", 3, 400, 400, 3594, 205, 0, 104, 104, 14780},
    {"attack 0 never grows", 8, 999, 999, 8846, 0, 498, 248, 260, 21149},
    {"the hp cap holds up to class 88", 88, 999, 999, 9999, 514, 0, 274, 0, 10589},
    {"a giant boss is not capped", 90, 999, 999, 17766, 514, 0, 274, 0, 10589},
    {"the decoy takes the royal guard's row", 103, 10, 10, 408, 37, 11, 23, 21, 457},
    {"the hero caster grows without cap", 501, 100, 100, 1877, 97, 97, 0, 0, 0},
    {"a class without a row grows from zero", 52, 10, 10, 87, 0, 0, 0, 0, 0},
};

class UnitGrowthTest : public BattleTest, public ::testing::WithParamInterface<GrowthCase> {};

// Growth is added to the row value with its fraction dropped. For the soldier at level 20, hit
// points grow by 20 x 8.775 = 175.5, so 100 becomes 275, and the cost grows by 20 x 5.25 x 1 =
// 105, so 40 becomes 145. The products must stay in single precision: at level 200 a double would
// give 1855 hit points instead of 1854.
TEST_P(UnitGrowthTest, StatsComeFromTheRowAndGrowWithTheLevel) {
    const GrowthCase& c = GetParam();
    SCOPED_TRACE(c.what);
    auto unit = makeUnit(c.classId, TeamPlayer, c.level);
    EXPECT_EQ(unit->level, c.storedLevel);
    EXPECT_EQ(unit->maxHp, c.maxHp);
    // A new unit starts with full hit points, so hp has to be set after the growth of maxHp.
    EXPECT_EQ(unit->hp, c.maxHp);
    EXPECT_EQ(unit->att, c.att);
    EXPECT_EQ(unit->matt, c.matt);
    EXPECT_EQ(unit->def, c.def);
    EXPECT_EQ(unit->mdef, c.mdef);
    EXPECT_EQ(unit->cost, c.cost);
}

INSTANTIATE_TEST_SUITE_P(Classes, UnitGrowthTest, ::testing::ValuesIn(kGrowth));

TEST_F(BattleTest, ResetParamTakesSpeedRangeCriticalAndRatioFromTheRow) {
    auto guard = makeUnit(24, TeamPlayer, 50);
    EXPECT_EQ(guard->speed, 6);
    EXPECT_EQ(guard->baseSpeed, 6);
    EXPECT_EQ(guard->range, 2);
    EXPECT_EQ(guard->critical, 9);
    EXPECT_EQ(guard->ratio, 3);
    // resetParam alone drops the growth again.
    guard->resetParam();
    // These are the bare row values although the unit is still level 50, so code that calls
    // resetParam has to apply the growth again itself.
    EXPECT_EQ(guard->maxHp, 321);
    EXPECT_EQ(guard->att, 33);
    EXPECT_EQ(guard->cost, 300);
}

// The table reader clamps every value; should a row still hold the int limits,
// growth sticks at them instead of wrapping into negative hit points.
TEST_F(BattleTest, GrowthSaturatesAtTheIntLimits) {
    // A reference into the shared table. The row has to be changed before makeUnit, which copies
    // its values into the unit. Class 90 is used because its hit points are not capped at 9999, so
    // the int limit is what stops them.
    UnitParam& giant = DataManager::getInstance()->unitParamMap[90];
    giant.hp = INT_MAX;
    giant.att = INT_MAX;
    // Starts just under the limit, so the sum passes it only while the growth is added. The hit
    // points and attack start on the limit itself.
    giant.def = INT_MAX - 10;
    giant.ratio = INT_MAX;
    giant.cost = INT_MAX - 1;
    auto unit = makeUnit(90, TeamPlayer, 300);
    EXPECT_EQ(unit->maxHp, INT_MAX);
    EXPECT_EQ(unit->hp, INT_MAX);
    EXPECT_EQ(unit->att, INT_MAX);
    EXPECT_EQ(unit->def, INT_MAX);
    EXPECT_EQ(unit->cost, INT_MAX);
}

TEST_F(BattleTest, NegativeLevelIsTakenAsZeroWithAWarning) {
    auto unit = makeUnit(1, TeamPlayer, -5);
    EXPECT_EQ(unit->level, 0);
    EXPECT_EQ(unit->maxHp, 100);
    EXPECT_EQ(linesContaining("level -5 taken as 0"), 1u);
}

TEST_F(BattleTest, UnknownClassBuildsAZeroStatUnitWithOneLogLine) {
    DataManager::getInstance();  // its own start-up lines come first
    // 26 and 94 directly follow the last named player class and the last named monster; 0 and -3
    // lie below the first class.
    for (int classId : {0, 26, 94, 999, -3}) {
        // Clearing on each pass keeps the line count below at one instead of adding up over the
        // ids.
        engine::Log::clear();
        auto unit = makeUnit(classId, TeamPlayer, 50);
        EXPECT_EQ(engine::Log::lines().size(), 1u) << classId;
        EXPECT_EQ(linesContaining("unknown unit class"), 1u) << classId;
        EXPECT_EQ(unit->hp, 0);
        EXPECT_EQ(unit->maxHp, 0);
        EXPECT_EQ(unit->att, 0);
        EXPECT_EQ(unit->speed, 0);
        EXPECT_EQ(unit->cost, 0);
        EXPECT_EQ(unit->skillCount, 0);
        EXPECT_TRUE(unit->classKey.empty());
        EXPECT_TRUE(unit->skillCosts.empty());
        EXPECT_EQ(unit->bodySprite, nullptr);
        // Zero hit points at creation do not mean dead; the flag falls when damage is applied.
        EXPECT_TRUE(unit->alive);
        // Growing it again keeps it at zero.
        unit->setUnitLevelUpgrade();
        // A known class without a row, such as 52 in the growth table, does gain hit points from
        // zero. An unknown class must not, even at level 50.
        EXPECT_EQ(unit->maxHp, 0);
    }
}

TEST_F(BattleTest, CreationDefaults) {
    auto unit = makeUnit(1, TeamEnemy, 12, false, {300, 150});
    EXPECT_EQ(unit->getPosition(), engine::Vec2(300, 150));
    EXPECT_EQ(unit->team, TeamEnemy);
    EXPECT_EQ(unit->serial, 1001);
    EXPECT_EQ(unit->direction, -1);
    EXPECT_EQ(unit->animDirection, -1);
    EXPECT_EQ(unit->frameCounter, 30);
    EXPECT_EQ(unit->damageStep, 5);
    EXPECT_EQ(unit->aiPhase, 1);
    EXPECT_EQ(unit->actionState, ActionIdle);
    EXPECT_EQ(unit->remainTicks, 0);
    EXPECT_FLOAT_EQ(unit->walkFrameDelay, 0.1f);
    for (float d : unit->skillFrameDelays) EXPECT_FLOAT_EQ(d, 0.065f);
    EXPECT_TRUE(unit->alive);
    EXPECT_TRUE(unit->canAct);
    EXPECT_TRUE(unit->skillsEnabled);
    EXPECT_TRUE(unit->attackSide);
    EXPECT_FALSE(unit->placed);
    EXPECT_FALSE(unit->onBoard);
    // Follows from onBoard being false, although the unit is alive and its class id is in range.
    EXPECT_FALSE(unit->isExistUnit());
    for (int i = 0; i < Unit::kMacroRows; ++i) {
        EXPECT_EQ(unit->macroConditions[i], 0);
        EXPECT_EQ(unit->macroProcesses[i], 0);
    }
    EXPECT_EQ(unit->tile, nullptr);
    EXPECT_EQ(unit->mountUnit, nullptr);
    EXPECT_TRUE(unit->skillTargets.empty());
    EXPECT_TRUE(unit->buffs.empty());
}

TEST_F(BattleTest, BoardUnitsWithoutRowsKeepTheCreationHitPoints) {
    // The castle, the walls and the blank units are set up by the board.
    for (int classId : {301, 302, 601}) {
        // Growth at level 100 would add 877 hit points, as it does for class 501, so the 100 read
        // below shows that none was applied.
        auto unit = makeUnit(classId, TeamEnemy, 100);
        EXPECT_EQ(unit->hp, 100) << classId;
        EXPECT_EQ(unit->maxHp, 100) << classId;
        EXPECT_EQ(unit->speed, 8) << classId;
        EXPECT_EQ(unit->range, 1) << classId;
        EXPECT_EQ(unit->bodySprite, nullptr) << classId;
    }
    // The missing row is expected for these classes and must not be logged.
    EXPECT_EQ(linesContaining("no unit parameters"), 0u);
}

TEST_F(BattleTest, IsExistUnitNeedsABoardAndAClassUpTo1000) {
    auto unit = makeUnit(1);
    unit->onBoard = true;
    EXPECT_TRUE(unit->isExistUnit());
    // The id is overwritten on the finished unit, since only the comparison is under test: 1000 is
    // still inside, 1001 is not.
    unit->classId = 1000;
    EXPECT_TRUE(unit->isExistUnit());
    unit->classId = 1001;
    EXPECT_FALSE(unit->isExistUnit());
}

// --- setDamage -------------------------------------------------------------------

struct DamageCase {
    const char* what;
    int startHp;
    // Positive amounts take hit points, negative ones heal.
    int amount;
    int hp;
    bool alive;
    // Stays 0 while the unit lives and becomes 25 on the hit that kills it.
    int remainTicks;
    // Chosen so that a change can be seen: hidden before a heal that should show it, shown before
    // a death that should hide it.
    bool barBackBefore;
    bool barBackAfter;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }

// The soldier at level 20 has maxHp 275.
const DamageCase kDamage[] = {
    {"a hit takes hit points", 275, 75, 200, true, 0, true, true},
    {"a heal inside the maximum leaves the bar back", 100, -50, 150, true, 0, false, false},
    {"a heal past the maximum stops there and shows the bar back", 200, -100, 275, true, 0, false, true},
    {"a hit leaving exactly 0 kills", 275, 275, 0, false, 25, true, false},
    {"overkill stops at 0", 100, 5000, 0, false, 25, true, false},
    {"the widest heal does not overflow", 1, INT_MIN, 275, true, 0, false, true},
    {"the widest hit does not overflow", 275, INT_MAX, 0, false, 25, true, false},
};

class UnitDamageTest : public BattleTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(UnitDamageTest, SetDamage) {
    const DamageCase& c = GetParam();
    SCOPED_TRACE(c.what);
    auto unit = makeUnit(1, TeamPlayer, 20);
    ASSERT_EQ(unit->maxHp, 275);
    ASSERT_NE(unit->hpBarBack, nullptr);
    // Written directly, so that reaching the start value has none of setDamage's side effects.
    unit->hp = c.startHp;
    unit->hpBarBack->setVisible(c.barBackBefore);
    // The result must be held between 0 and maxHp without wrapping. Healing by INT_MIN from 1 hit
    // point is the hard case, as its negation does not fit an int; the expected result is 275.
    unit->setDamage(c.amount);
    EXPECT_EQ(unit->hp, c.hp);
    EXPECT_EQ(unit->alive, c.alive);
    EXPECT_EQ(unit->remainTicks, c.remainTicks);
    EXPECT_EQ(unit->hpBarBack->isVisible(), c.barBackAfter);
}

INSTANTIATE_TEST_SUITE_P(Amounts, UnitDamageTest, ::testing::ValuesIn(kDamage));

TEST_F(BattleTest, TheDeadCastleKeepsItsHpBarBackground) {
    auto castle = makeUnit(301, TeamEnemy, 100);
    // The board gives the castle its bars; setDamage must leave them shown.
    castle->hpBarBack = engine::Sprite::create("ui/hpBar_back.png");
    castle->addChild(castle->hpBarBack);
    // Exactly the castle's 100 hit points, so it drops to 0 and dies. For the soldier the same
    // event hides the bar background.
    castle->setDamage(100);
    EXPECT_FALSE(castle->alive);
    EXPECT_TRUE(castle->hpBarBack->isVisible());
}

// --- facing ------------------------------------------------------------------------

struct FacingCase {
    int classId;
    engine::Vec2 target;  // the unit stands at (100, 200)
    // -1 is the value from creation, so it means that no case matched and the facing was left
    // alone.
    int direction;
};
void PrintTo(const FacingCase& c, std::ostream* os) {
    *os << "class " << c.classId << " toward (" << c.target.x << ", " << c.target.y << ")";
}

// An ordinary unit faces by quadrant: 0 for smaller x and y, 1 for smaller x and larger y, 2 for
// both larger, 3 for larger x and smaller y. A target level with it on either axis, such as (50,
// 200), matches none. The turret does accept some of these: (150, 200) gives 6.
const FacingCase kFacing[] = {
    {1, {50, 150}, 0},   {1, {50, 250}, 1},  {1, {150, 250}, 2}, {1, {150, 150}, 3},
    {1, {100, 150}, -1}, {1, {50, 200}, -1}, {1, {100, 200}, -1},
    // Turret: eight facings, tested in order.
    {201, {120, 100}, 0}, {201, {50, 150}, 1}, {201, {50, 210}, 2}, {201, {50, 190}, 1},
    {201, {50, 300}, 3},  {201, {120, 300}, 4}, {201, {150, 300}, 5}, {201, {150, 200}, 6},
    {201, {150, 190}, 6}, {201, {150, 100}, 7}, {201, {100, 200}, -1},
};

class UnitFacingTest : public BattleTest, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(UnitFacingTest, SetDirection) {
    const FacingCase& c = GetParam();
    auto unit = makeUnit(c.classId, TeamPlayer, 1, false, {100, 200});
    unit->setDirection(c.target);
    EXPECT_EQ(unit->direction, c.direction);
}

INSTANTIATE_TEST_SUITE_P(Targets, UnitFacingTest, ::testing::ValuesIn(kFacing));

TEST_F(BattleTest, AFacingIsKeptWhenNoCaseApplies) {
    auto unit = makeUnit(1, TeamPlayer, 1, false, {100, 200});
    unit->setDirection({50, 150});
    unit->setDirection({100, 200});
    unit->setDirection({100, 300});
    // The first call sets 0. The unit's own position and a point with the same x then match no
    // quadrant, so 0 remains.
    EXPECT_EQ(unit->direction, 0);
}

// --- place on the board ---------------------------------------------------------------

TEST_F(BattleTest, OriginHeightAndSideTowerFollowTheTile) {
    engine::RefPtr<MapTile> castleTile(MapTile::create({0, 0}, 24, 5, 6.0f));
    castleTile->tileKind = TileCastle;
    engine::RefPtr<MapTile> towerTop(MapTile::create({0, 0}, 3, 0, 2.7f));
    towerTop->tileKind = TileTowerRow;
    engine::RefPtr<MapTile> towerBottom(MapTile::create({0, 0}, 3, 11, 3.0f));
    towerBottom->tileKind = TileTowerRow;
    engine::RefPtr<MapTile> plain(MapTile::create({0, 0}, 5, 5, 0.0f));

    // Declared after the tiles, so it is destroyed before them and its tile pointer stays valid
    // for its whole life.
    auto unit = makeUnit(2, TeamPlayer, 1, false, {100, 200});
    EXPECT_EQ(unit->getOriginPosition(), engine::Vec2(100, 200));
    EXPECT_EQ(unit->getGenHeight(), 0);
    EXPECT_FALSE(unit->isSideTowerOnTile());

    unit->tile = castleTile.get();
    // The origin lies 23 lower for each unit of tile height: 200 - 6 x 23 = 62. The x value does
    // not change.
    EXPECT_EQ(unit->getOriginPosition(), engine::Vec2(100, 62));
    EXPECT_EQ(unit->getGenHeight(), 6);
    EXPECT_TRUE(unit->isSideTowerOnTile());

    unit->tile = towerTop.get();
    // The fraction is dropped, not rounded: 2.7 gives 2.
    EXPECT_EQ(unit->getGenHeight(), 2);
    EXPECT_TRUE(unit->isSideTowerOnTile());
    unit->tile = towerBottom.get();
    // Same tile kind and column as the tower tile before, but row 11 instead of 0, so the kind
    // alone does not decide.
    EXPECT_FALSE(unit->isSideTowerOnTile());
    unit->tile = plain.get();
    EXPECT_FALSE(unit->isSideTowerOnTile());
}

TEST_F(BattleTest, DecoyDistanceIsMeasuredBetweenOrigins) {
    auto decoy = makeUnit(103, TeamPlayer, 1, false, {100, 200});
    // Without an owner there is nothing to measure to, and a fixed large distance is returned.
    EXPECT_FLOAT_EQ(decoy->getDecoyDist(), 10000.0f);

    engine::RefPtr<MapTile> raised(MapTile::create({0, 0}, 24, 4, 1.0f));
    auto owner = makeUnit(24, TeamPlayer, 1, false, {130, 263});
    owner->tile = raised.get();  // origin (130, 240)
    decoy->ownerUnit = owner.get();
    // The origins differ by 30 and 40, which gives 50. Using the raw position (130, 263) would
    // give about 69.8.
    EXPECT_FLOAT_EQ(decoy->getDecoyDist(), 50.0f);
}

// --- names ------------------------------------------------------------------------------

TEST_F(BattleTest, ClassNamesCoverPlayerClassesAndMonstersOnly) {
    // The pairs 25 and 26, 50 and 51, and 93 and 94 pin the edges of the two named ranges. 103 has
    // no name even though it takes its stats from class 24.
    const std::pair<int, const char*> names[] = {
        {1, "soldier"},     {12, "templeKnight"}, {25, "wizard"},         {51, "goblin"},
        {60, "battleMachine_red"}, {75, "scolpion"}, {93, "giantMeteorDragon"}, {0, ""},
        {26, ""},           {50, ""},             {94, ""},               {101, ""},
        {103, ""},          {201, ""},            {301, ""},              {-1, ""},
    };
    for (const auto& [classId, key] : names) EXPECT_EQ(Unit::getUnitClassName(classId), key) << classId;
}

TEST_F(BattleTest, InfoNamesAreLocalizedForPlayerClassesElseTheOtherText) {
    EXPECT_EQ(Unit::getUnitInfoName(1), "Soldier");
    EXPECT_EQ(Unit::getUnitInfoName(25), "Wizard");
    // The fallback does not check that the id is a monster: 26 and 0 have no class name and still
    // get this text.
    EXPECT_EQ(Unit::getUnitInfoName(26), "Monster");
    EXPECT_EQ(Unit::getUnitInfoName(51), "Monster");
    EXPECT_EQ(Unit::getUnitInfoName(0), "Monster");
}

TEST_F(BattleTest, UnitRatioForwardsToTheClassRules) {
    // Called without building a unit; the results agree with the ratios in the fixture rows of
    // these classes.
    EXPECT_EQ(Unit::getUnitRatio(24), 3);
    EXPECT_EQ(Unit::getUnitRatio(3), 7);
}

}  // namespace
}  // namespace battle_test
