/*
 * Checks the constants that each unit class gets from its table row, reading them from units made
 * for the purpose instead of from the rows. One sweep over a list of ids written out here tests
 * rules that hold for whole groups of classes, and kRows pins exact values for a selection. The
 * remaining tests cover texts, names and skill frame delays. Adding or removing a class means
 * changing the list here as well as the table.
 */
#include <set>
#include <vector>

#include "BattleFixture.h"
#include "battle/UnitClassTable.h"

namespace battle_test {
namespace {

using Ints = std::vector<int>;

// Two unbroken ranges and eight single ids: 25 + 43 + 8 = 76 classes. The gaps, such as 26 to 50
// and 94 to 100, are ids without a row.
std::vector<int> allTableClasses() {
    std::vector<int> ids;
    for (int c = 1; c <= 25; ++c) ids.push_back(c);
    for (int c = 51; c <= 93; ++c) ids.push_back(c);
    for (int c : {101, 102, 103, 201, 301, 302, 501, 601}) ids.push_back(c);
    return ids;
}

TEST_F(BattleTest, EveryListedClassHasConstantsAndSkillVectorsSizedBySkillCount) {
    const std::vector<int> ids = allTableClasses();
    // Together with the loop this pins the table from both sides: the loop finds a listed class
    // that has no row, and the size finds a row that is not listed.
    EXPECT_EQ(UnitClassTable::rows().size(), ids.size());
    std::set<std::string> keys;
    for (int classId : ids) {
        SCOPED_TRACE(classId);
        auto unit = makeUnit(classId, TeamEnemy, 10, true);
        ASSERT_FALSE(unit->classKey.empty());
        keys.insert(unit->classKey);
        // The skill vectors are read by skill index, so each must have exactly skillCount entries;
        // a shorter one would be read past its end.
        const size_t n = static_cast<size_t>(unit->skillCount);
        EXPECT_EQ(unit->skillCosts.size(), n);
        EXPECT_EQ(unit->skillUnlockLevels.size(), n);
        EXPECT_EQ(unit->skillNames.size(), n);
        EXPECT_EQ(unit->skillDescriptions.size(), n);
        // The number of skills goes by id: three or four up to 25, one for 51 to 93 and for 101,
        // none from 102 on. Testing for at most 101 is enough, because the list has no ids between
        // 93 and 101.
        if (classId <= 25) {
            EXPECT_TRUE(n == 3 || n == 4);
        } else if (classId <= 101) {
            EXPECT_EQ(n, 1u);
            // Monster skills have no description.
            EXPECT_EQ(unit->skillDescriptions[0], "");
        } else {
            EXPECT_EQ(n, 0u);
        }
        // Attack kinds run from 0 to 11, and 2 is not used for a normal attack.
        EXPECT_GE(unit->normalAttackKind, 0);
        EXPECT_LE(unit->normalAttackKind, 11);
        EXPECT_NE(unit->normalAttackKind, 2);
    }
    // Only the decoy phantom shares its key (with the royal guard).
    EXPECT_EQ(keys.size(), ids.size() - 1);
    // An id without a row would leave this line in the log, so the sweep must end without one.
    EXPECT_EQ(linesContaining("unknown unit class"), 0u);
}

TEST_F(BattleTest, OnlyTheGoblinAndTheBowSkeletonUnlockTheirSkillOffLevel10) {
    for (int classId = 51; classId <= 101; ++classId) {
        // Skips 94 to 100, which have no rows, so that 101 is tested by the same loop.
        if (classId > 93 && classId < 101) continue;
        auto unit = makeUnit(classId, TeamEnemy, 1, true);
        const int expected = classId == 51 ? 1 : classId == 55 ? 30 : 10;
        ASSERT_EQ(unit->skillUnlockLevels.size(), 1u) << classId;
        EXPECT_EQ(unit->skillUnlockLevels[0], expected) << classId;
    }
}

// Expected values for one class. The two lists hold one entry per skill in skill order, so their
// length must equal skillCount.
struct ClassRowCase {
    int classId;
    const char* key;
    int skillCount;
    int normalKind, skillKind;
    int trait;
    int magicNormal, magicSkill;
    Ints costs;
    Ints unlockLevels;
};
void PrintTo(const ClassRowCase& c, std::ostream* os) { *os << "class " << c.classId; }

// Rows that differ from their neighbours in at least one respect. Classes 24 and 103 have the same
// key but three skills against none, so a row must be looked up by id and not by key. The healer's
// second skill costs 0 and still counts as an entry.
const ClassRowCase kRows[] = {
    {3, "scout", 4, 4, 4, 0, 0, 0, {5, 7, 7, 24}, {5, 25, 30, 45}},
    {5, "healer", 3, 0, 6, 0, 0, 0, {8, 0, 20}, {1, 10, 30}},
    {9, "knight", 3, 1, 0, 10, 0, 0, {10, 12, 20}, {18, 32, 72}},
    {11, "alchemist", 4, 7, 7, 8, 0, 0, {10, 12, 20, 30}, {1, 5, 15, 55}},
    {15, "nightmare", 3, 9, 9, 0, 0, 0, {15, 25, 62}, {12, 54, 124}},
    {20, "summoner", 4, 0, 9, 0, 0, 1, {15, 30, 40, 100}, {8, 15, 32, 55}},
    {22, "shadowKnight", 3, 11, 11, 0, 0, 0, {20, 20, 20}, {15, 42, 75}},
    {24, "royalGuard", 3, 0, 0, 2, 0, 0, {15, 100, 85}, {34, 100, 250}},
    {25, "wizard", 3, 9, 9, 7, 1, 1, {90, 175, 256}, {32, 45, 72}},
    {55, "bowSkeleton", 1, 3, 3, 0, 0, 0, {10}, {30}},
    {73, "vampire", 1, 0, 9, 2, 0, 0, {10}, {10}},
    {74, "druid", 1, 9, 9, 2, 1, 0, {24}, {10}},
    {78, "volcano", 1, 0, 9, 6, 0, 1, {55}, {10}},
    {80, "gigantes", 1, 1, 0, 3, 0, 1, {70}, {10}},
    {85, "redDragon", 1, 9, 9, 4, 1, 1, {300}, {10}},
    {101, "battleMachine", 1, 0, 0, 0, 0, 0, {5}, {10}},
    {102, "castleMachine", 0, 0, 0, 0, 0, 0, {}, {}},
    {103, "royalGuard", 0, 0, 0, 2, 0, 0, {}, {}},
    {201, "turret", 0, 0, 0, 0, 0, 0, {}, {}},
    {302, "castle_sub", 0, 0, 0, 0, 0, 0, {}, {}},
    {601, "blankUnit", 0, 0, 0, 0, 0, 0, {}, {}},
};

class UnitClassRowTest : public BattleTest, public ::testing::WithParamInterface<ClassRowCase> {};

TEST_P(UnitClassRowTest, SetClassAttributeFillsTheRow) {
    const ClassRowCase& c = GetParam();
    auto unit = makeUnit(c.classId, TeamPlayer, 1);
    EXPECT_EQ(unit->classKey, c.key);
    EXPECT_EQ(unit->skillCount, c.skillCount);
    EXPECT_EQ(unit->normalAttackKind, c.normalKind);
    EXPECT_EQ(unit->skillAttackKind, c.skillKind);
    EXPECT_EQ(unit->trait, c.trait);
    EXPECT_EQ(unit->magicNormalAttack, c.magicNormal);
    EXPECT_EQ(unit->magicSkillAttack, c.magicSkill);
    // Compares whole vectors, so order and length count too. For a class without skills both must
    // be empty.
    EXPECT_EQ(unit->skillCosts, c.costs);
    EXPECT_EQ(unit->skillUnlockLevels, c.unlockLevels);
}

INSTANTIATE_TEST_SUITE_P(SpotRows, UnitClassRowTest, ::testing::ValuesIn(kRows));

TEST_F(BattleTest, NamesAndSkillTextsAreTheLocalizedTexts) {
    auto soldier = makeUnit(1);
    EXPECT_EQ(soldier->displayName, "Soldier");
    EXPECT_EQ(soldier->skillNames, (std::vector<std::string>{"Power Strike", "Shield Bash", "War Cry"}));
    EXPECT_EQ(soldier->skillDescriptions,
              (std::vector<std::string>{"Hits twice as hard.", "Stuns the foe.", "Rallies allies."}));

    // The warrior reuses the soldier's first description; the goblin its
    // first skill name.
    auto warrior = makeUnit(6);
    EXPECT_EQ(warrior->displayName, "Warrior");
    EXPECT_EQ(warrior->skillDescriptions[0], "Hits twice as hard.");
    auto goblin = makeUnit(51, TeamEnemy);
    EXPECT_EQ(goblin->displayName, "Goblin");
    EXPECT_EQ(goblin->skillNames, std::vector<std::string>{"Power Strike"});
    EXPECT_EQ(goblin->skillDescriptions, std::vector<std::string>{""});

    // The decoy has the royal guard's key but a name of its own, so the name shown cannot be
    // derived from classKey.
    auto decoy = makeUnit(103);
    EXPECT_EQ(decoy->displayName, "Phantom");
}

TEST_F(BattleTest, BoardUnitsCarryFixedNames) {
    const std::pair<int, const char*> names[] = {
        {301, "Castle"}, {302, "Castle_sub"}, {501, "HeroUnit"}, {601, "BlankUnit"}};
    for (const auto& [classId, name] : names) EXPECT_EQ(makeUnit(classId, TeamEnemy)->displayName, name);
}

// These are the delays the skill animations are built with. The quick slot runs at 0.0325 s a
// frame, twice the usual speed, and the other slots must keep 0.065 s, so a change that speeds up
// the whole class fails here.
TEST_F(BattleTest, ScoutAndKnightPlayOneSkillSlotFaster) {
    auto scout = makeUnit(3);
    auto knight = makeUnit(9);
    auto soldier = makeUnit(1);
    for (int slot = 0; slot < Unit::kSkillSlotCount; ++slot) {
        EXPECT_FLOAT_EQ(scout->skillFrameDelays[slot], slot == 0 ? 0.0325f : 0.065f) << slot;
        EXPECT_FLOAT_EQ(knight->skillFrameDelays[slot], slot == 2 ? 0.0325f : 0.065f) << slot;
        EXPECT_FLOAT_EQ(soldier->skillFrameDelays[slot], 0.065f) << slot;
    }
}

// The display-only look leaves out most animations, but not the data: screens that show such a
// unit still read its costs and skill names. Even the delay of slot 2 is filled in, although no
// skill animation is built to use it.
TEST_F(BattleTest, ADisplayOnlyUnitStillGetsEveryConstant) {
    auto shown = makeUnit(9, TeamPlayer, 1, true);
    auto fighting = makeUnit(9, TeamPlayer, 1, false);
    EXPECT_EQ(shown->classKey, fighting->classKey);
    EXPECT_EQ(shown->trait, fighting->trait);
    EXPECT_EQ(shown->skillCosts, fighting->skillCosts);
    EXPECT_EQ(shown->skillNames, fighting->skillNames);
    EXPECT_FLOAT_EQ(shown->skillFrameDelays[2], 0.0325f);
}

}  // namespace
}  // namespace battle_test
