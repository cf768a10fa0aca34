/*
 * Checks which condition and process rows setBestMacro and setResetMacro leave on a unit, and the
 * preset table they draw on. For a player's unit the preset is filtered by unlocked skills and
 * owned conditions, then packed; for the others it is taken whole. Both parameter suites set the
 * owned conditions in UserData, build a unit, and compare all its rows with a short expected list
 * padded by six(). The last two tests read the table alone, without a unit.
 */
#include <utility>
#include <vector>

#include "BattleFixture.h"
#include "battle/BattleMacroPresets.h"
#include "core/UserData.h"

namespace battle_test {
namespace {

using Rules = std::vector<std::pair<int, int>>;  // condition -> process, all six rows

Rules rulesOf(const Unit& unit) {
    Rules rules;
    for (int i = 0; i < Unit::kMacroRows; ++i) rules.emplace_back(unit.macroConditions[i], unit.macroProcesses[i]);
    return rules;
}

// Pads to six rows with empty ones.
Rules six(Rules rules) {
    while (rules.size() < 6) rules.emplace_back(0, 0);
    return rules;
}

TEST_F(BattleTest, ResetMacroLeavesTheSingleAttackRule) {
    auto unit = makeUnit(25, TeamEnemy);
    // Fills several rows first, so that the reset has something to clear and leftovers would show.
    unit->setBestMacro();
    unit->setResetMacro();
    EXPECT_EQ(rulesOf(*unit), six({{10102, 20101}}));
}

struct PlayerCase {
    const char* what;
    int classId;
    int level;
    // Condition codes put into UserData before the macro is built. Their order must not matter:
    // the soldier owns 10424 listed ahead of 10420 and gets 10420, the lowest of its group.
    std::vector<int> owned;
    // Just the filled rows, from the top; six() adds the empty ones.
    Rules expected;
};
// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const PlayerCase& c, std::ostream* os) { *os << c.what; }

const PlayerCase kPlayer[] = {
    {"a soldier below level 5 only attacks", 1, 4, {10102, 10419, 10701}, {{10102, 20101}}},
    {"a soldier at 20 gets its skills with the lowest owned group code", 1, 20, {10102, 10701, 10424, 10420},
     {{10420, 20203}, {10701, 20202}, {10102, 20201}, {10102, 20101}}},
    {"unowned conditions drop their rows and the rest moves up", 1, 20, {10102},
     {{10102, 20201}, {10102, 20101}}},
    {"the attack rule stays even with nothing owned", 5, 50, {}, {{10102, 20101}}},
    {"a healer at 10 lacks its third skill", 5, 10, {10410, 10104},
     {{10410, 20201}, {10104, 20202}, {10102, 20101}}},
    {"a healer at 30 has all three", 5, 30, {10410, 10104},
     {{10410, 20203}, {10410, 20201}, {10104, 20202}, {10102, 20101}}},
    {"a cleric at 55 keeps five rows", 17, 55, {10501, 10430, 10601, 10418},
     {{10501, 20204}, {10430, 20203}, {10601, 20202}, {10418, 20201}, {10102, 20101}}},
    {"a scout at 44 cannot use its fourth skill", 3, 44, {10102, 10428},
     {{10102, 20203}, {10102, 20202}, {10102, 20201}, {10102, 20101}}},
};

// BattleTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class BestMacroPlayerTest : public BattleTest, public ::testing::WithParamInterface<PlayerCase> {};

TEST_P(BestMacroPlayerTest, KeepsUnlockedSkillsAndOwnedConditionsPacked) {
    const PlayerCase& c = GetParam();
    SCOPED_TRACE(c.what);
    UserData::getInstance()->battleMacros = c.owned;
    auto unit = makeUnit(c.classId, TeamPlayer, c.level);
    unit->setBestMacro();
    EXPECT_EQ(rulesOf(*unit), six(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, BestMacroPlayerTest, ::testing::ValuesIn(kPlayer));

TEST_F(BattleTest, BestMacroOfAPlayerUnitDoesNotReadPastItsSkills) {
    // A class table that lists fewer skills than the preset asks for must not
    // be indexed past its end.
    UserData::getInstance()->battleMacros = {10102, 10428};
    auto scout = makeUnit(3, TeamPlayer, 99);
    // Two skills by count but just one unlock level, while level 99 rules nothing out. Skill 3
    // fails on the count and skill 2 has no unlock level to read, so skill 1 and the attack are
    // left.
    scout->skillCount = 2;
    scout->skillUnlockLevels.resize(1);
    scout->setBestMacro();
    EXPECT_EQ(rulesOf(*scout), six({{10102, 20201}, {10102, 20101}}));
}

struct EnemyCase {
    const char* what;
    int classId;
    int team;
    Rules expected;
};
void PrintTo(const EnemyCase& c, std::ostream* os) { *os << c.what; }

// Group codes turn into one fixed condition here, whatever is owned: 10903 becomes 10419 and 10902
// becomes 10410. The player's team alone does not bring the filter in; classes 51, 91 and 103 on
// that side still take their preset whole.
const EnemyCase kEnemy[] = {
    {"an opponent's wizard takes the whole preset", 25, TeamEnemy,
     {{10428, 20203}, {10428, 20202}, {10428, 20201}, {10102, 20101}}},
    {"an opponent's soldier with group 10903", 1, TeamEnemy,
     {{10419, 20203}, {10701, 20202}, {10102, 20201}, {10102, 20101}}},
    {"an opponent's healer with group 10902", 5, TeamEnemy,
     {{10410, 20203}, {10410, 20201}, {10104, 20202}, {10102, 20101}}},
    {"a giant boss of either team", 91, TeamPlayer, {{10102, 20101}}},
    {"the kentauros group", 76, TeamEnemy, {{10302, 20201}, {10102, 20101}}},
    {"the vampire group", 73, TeamEnemy, {{10423, 20201}, {10102, 20101}}},
    {"the chimera", 84, TeamEnemy, {{10426, 20201}, {10102, 20101}}},
    {"the war wolf", 67, TeamEnemy, {{10102, 20201}, {10102, 20101}}},
    {"a goblin on the player's side takes the last row", 51, TeamPlayer, {{10102, 20201}, {10102, 20101}}},
    {"the decoy is no player class", 103, TeamPlayer, {{10102, 20201}, {10102, 20101}}},
    {"an unknown class takes the last row", 999, TeamEnemy, {{10102, 20201}, {10102, 20101}}},
};

class BestMacroEnemyTest : public BattleTest, public ::testing::WithParamInterface<EnemyCase> {};

TEST_P(BestMacroEnemyTest, UsesThePresetWithGroupCodesMadeConcrete) {
    const EnemyCase& c = GetParam();
    SCOPED_TRACE(c.what);
    // Whatever the player owns or has unlocked plays no part.
    UserData::getInstance()->battleMacros = {};
    // At level 1 with nothing owned, the player's filter would strip the skill rows, so seeing
    // them proves that it was not applied.
    auto unit = makeUnit(c.classId, c.team, 1);
    unit->setBestMacro();
    EXPECT_EQ(rulesOf(*unit), six(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, BestMacroEnemyTest, ::testing::ValuesIn(kEnemy));

TEST(BattleMacroPresets, PresetRowsByClass) {
    // Classes 1, 13 and 25 sit at their number less one. Row 32 is the fallback, also for 0,
    // negative and far too large ids, which must not index outside the table.
    const std::pair<int, int> rows[] = {
        {1, 0},   {13, 12}, {25, 24}, {58, 25}, {62, 25}, {81, 25}, {73, 26}, {74, 26}, {59, 27},
        {79, 27}, {66, 28}, {67, 28}, {84, 29}, {82, 30}, {86, 30}, {89, 31}, {93, 31}, {51, 32},
        {60, 32}, {87, 32}, {101, 32}, {201, 32}, {0, 32}, {26, 32}, {-4, 32}, {5000, 32},
    };
    for (const auto& [classId, row] : rows) EXPECT_EQ(BattleMacroPresets::presetIndexForClass(classId), row) << classId;
}

TEST(BattleMacroPresets, EveryPresetEndsInTheAttackRuleAndSkillsNeverFollowIt) {
    for (size_t r = 0; r < BattleMacroPresets::kPresets.size(); ++r) {
        const auto& preset = BattleMacroPresets::kPresets[r];
        int attackRow = -1;
        for (int i = 0; i < 6; ++i)
            if (preset.processes[i] == 20101) attackRow = i;
        ASSERT_GE(attackRow, 0) << r;
        EXPECT_EQ(preset.conditions[attackRow], 10102) << r;
        // A search stops at the first row that fires, and the attack on the nearest enemy fires
        // whenever there is one, so a skill placed below it would hardly get its turn.
        for (int i = attackRow + 1; i < 6; ++i) {
            EXPECT_EQ(preset.conditions[i], 0) << r;
            EXPECT_EQ(preset.processes[i], 0) << r;
        }
    }
}

}  // namespace
}  // namespace battle_test
