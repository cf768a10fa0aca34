/*
 * Builds the unit class table at compile time. Three helper functions each fill a UnitClassRow for
 * one sort of unit, and small Pictures values say which skill animations the class gets. The rows
 * land in one constant array, which rows() hands out as a view; UnitClassTable::find searches that
 * view and Unit::setClassAttribute copies a found row onto a unit.
 */
#include <array>

#include "battle/UnitClassTable.h"

namespace {

using Pictures = UnitClassRow::Pictures;
constexpr int N = UnitClassTable::kMagicNormal;
constexpr int S = UnitClassTable::kMagicSkill;
// Both bits, 1 | 2 = 3: normal attack and skill are both magic.
constexpr int NS = N | S;

// Empty braces take the struct's own defaults: no slots, chargePicture -1, fastSlot -1, so
// setClassAttribute builds no skill animation.
constexpr Pictures none() { return {}; }
// The values go by position: slots, chargePicture, jump, fastSlot, castleMachine. Changing the
// order of the fields in Pictures means changing these braces and the constants below as well. In
// the mask, bit k asks for slot k: 0b111 builds slots 0, 1 and 2, while 0b11 builds 0 and 1.
constexpr Pictures slots(int mask) { return {mask, -1, false, -1, false}; }
// fastSlot only sets a frame delay; the slot must also be in the mask to get an animation from it.
// The scout passes 0b1 and 0, so its slot 0 is both built and fast.
constexpr Pictures fast(int mask, int fastSlot) { return {mask, -1, false, fastSlot, false}; }

// K is deduced from the four braced lists together, so a row whose costs, levels, names and texts
// differ in length does not compile. K may be at most 4, the size of the row's arrays; a fifth
// skill would write past them, which the compiler rejects while evaluating the constant table.
template <size_t K>
constexpr UnitClassRow player(int id, const char* key, int name, int normalKind, int skillKind, int trait, int magic,
                              const int (&costs)[K], const int (&levels)[K], const int (&names)[K],
                              const int (&texts)[K], Pictures pictures) {
    // Starts from the defaults in UnitClassRow, so what is not set below keeps them: fixedName
    // stays null and the shown name comes from nameId.
    UnitClassRow row;
    row.classId = id;
    row.key = key;
    row.nameId = name;
    // The count follows from the lists and needs no argument: the soldier's three costs give 3,
    // the scout's four give 4. setClassAttribute reads just this many entries.
    row.skillCount = static_cast<int>(K);
    row.normalAttackKind = normalKind;
    row.skillAttackKind = skillKind;
    row.trait = trait;
    row.magic = magic;
    // Index i ties the four lists together: the soldier's second skill costs 8, unlocks at 8, and
    // takes name 10440 and text 10443. With K = 3 the entries at index 3 stay 0 and are not read.
    for (size_t i = 0; i < K; ++i) {
        row.skillCosts[i] = costs[i];
        row.skillUnlockLevels[i] = levels[i];
        row.skillNameIds[i] = names[i];
        row.skillTextIds[i] = texts[i];
    }
    row.pictures = pictures;
    return row;
}

// One skill with an empty description.
constexpr UnitClassRow monster(int id, const char* key, int name, int normalKind, int skillKind, int trait, int magic,
                               int skillCost, int unlockLevel, int skillName, Pictures pictures = none()) {
    UnitClassRow row;
    row.classId = id;
    row.key = key;
    row.nameId = name;
    // Must agree with the single entry filled at index 0 below. The goblin thus ends with one cost
    // of 6, one unlock level of 1 and the skill name 10439.
    row.skillCount = 1;
    row.normalAttackKind = normalKind;
    row.skillAttackKind = skillKind;
    row.trait = trait;
    row.magic = magic;
    row.skillCosts[0] = skillCost;
    row.skillUnlockLevels[0] = unlockLevel;
    row.skillNameIds[0] = skillName;
    row.pictures = pictures;
    return row;
}

// skillCount, both attack kinds and magic keep their default 0, so setClassAttribute leaves such a
// unit with empty skill lists. A row gives either a name id with a null fixedName, or a fixed text
// with name 0.
constexpr UnitClassRow special(int id, const char* key, int name, const char* fixedName, int trait,
                               Pictures pictures = none()) {
    UnitClassRow row;
    row.classId = id;
    row.key = key;
    row.nameId = name;
    row.fixedName = fixedName;
    row.trait = trait;
    // Independent of skillCount: the castleMachine row has no skills, yet its mask 0b1 still makes
    // setClassAttribute build slot 0.
    row.pictures = pictures;
    return row;
}

// Slots 0 and 1 come from pictures 0 and 1. Picture 2 is used for the run and return phases of the
// charge, at 4 frames instead of 8, so bit 2 is left out of the mask; slot 2 still gets the fast
// delay.
constexpr Pictures kKnightPictures{0b0011, 2, false, 2, false};
// Besides slot 0, the last flag makes setClassAttribute call preLoadCastleMachine.
constexpr Pictures kMeisterPictures{0b0001, -1, false, -1, true};
// The mask is 0 because the jump has its own setup call, setInitSkillExJump.
constexpr Pictures kJump{0, -1, true, -1, false};
// Picture 0 is a valid charge picture, since the test is >= 0 and -1 means none. The mask stays 0,
// so picture 0 is not also built as a plain slot.
constexpr Pictures kKentaurosCharge{0, 0, false, -1, false};

// The position of a row is not its id: monsters start at 51, and 93 is followed by 101. Ids must
// be unique, as find stops at the first match; keys need not be, and "royalGuard" stands for both
// 24 and 103. Text ids are shared too: 10477 names a skill of the warrior, the knight and several
// monsters, so editing that text changes them all. The array length is deduced from the rows.
constexpr std::array kRows{
    // Player classes.
    player(1, "soldier", 10438, 0, 0, 0, 0, {4, 8, 12}, {5, 8, 20}, {10439, 10440, 10441}, {10442, 10443, 10444},
           slots(0b1)),
    player(2, "archer", 10445, 3, 3, 0, 0, {4, 8, 14}, {5, 20, 40}, {10446, 10447, 10448}, {10449, 10450, 10451},
           slots(0b1)),
    player(3, "scout", 10452, 4, 4, 0, 0, {5, 7, 7, 24}, {5, 25, 30, 45}, {10453, 10454, 10455, 10456},
           {10457, 10458, 10459, 10460}, fast(0b1, 0)),
    player(4, "thief", 10461, 0, 0, 0, 0, {2, 4, 30}, {5, 30, 35}, {10462, 10463, 10464}, {10465, 10466, 10467},
           slots(0b11)),
    player(5, "healer", 10468, 0, 6, 0, 0, {8, 0, 20}, {1, 10, 30}, {10469, 10470, 10471}, {10472, 10473, 10474},
           slots(0b1)),
    player(6, "warrior", 10475, 0, 0, 0, 0, {4, 6, 20}, {10, 24, 43}, {10476, 10477, 10478}, {10442, 10457, 10479},
           slots(0b111)),
    player(7, "sniper", 10480, 8, 8, 0, 0, {8, 12, 20}, {12, 25, 35}, {10481, 10482, 10483}, {10484, 10485, 10486},
           slots(0b1)),
    player(8, "sorcerer", 10487, 5, 9, 0, NS, {10, 15, 35}, {18, 32, 72}, {10219, 10488, 10489},
           {10490, 10491, 10492}, none()),
    player(9, "knight", 10493, 1, 0, 10, 0, {10, 12, 20}, {18, 32, 72}, {10478, 10477, 10494}, {10479, 10457, 10495},
           kKnightPictures),
    player(10, "ninja", 10496, 0, 0, 0, 0, {7, 12, 18, 24}, {18, 35, 50, 80}, {10497, 10498, 10499, 10500},
           {10501, 10502, 10503, 10504}, slots(0b11)),
    player(11, "alchemist", 10505, 7, 7, 8, 0, {10, 12, 20, 30}, {1, 5, 15, 55}, {10506, 10507, 10508, 10509},
           {10510, 10511, 10512, 10513}, slots(0b1)),
    player(12, "templeKnight", 10514, 0, 0, 10, 0, {8, 14, 22}, {15, 54, 85}, {10515, 10516, 10517},
           {10518, 10519, 10520}, slots(0b111)),
    player(13, "cannoneer", 10521, 10, 10, 0, 0, {15, 20, 22, 50}, {8, 15, 24, 85}, {10522, 10523, 10524, 10525},
           {10526, 10527, 10528, 10529}, none()),
    player(14, "necromancer", 10530, 0, 9, 8, NS, {10, 20, 40}, {12, 25, 54}, {10531, 10532, 10533},
           {10534, 10535, 10536}, slots(0b1)),
    player(15, "nightmare", 10537, 9, 9, 0, 0, {15, 25, 62}, {12, 54, 124}, {10538, 10539, 10540},
           {10541, 10542, 10543}, slots(0b11)),
    player(16, "assassin", 10544, 0, 0, 0, 0, {15, 20, 25}, {10, 35, 50}, {10500, 10545, 10499},
           {10504, 10546, 10503}, slots(0b11)),
    player(17, "cleric", 10547, 0, 6, 8, 0, {10, 14, 30, 45}, {5, 15, 30, 55}, {10548, 10549, 10550, 10551},
           {10552, 10553, 10554, 10555}, slots(0b1)),
    player(18, "paladin", 10556, 0, 0, 0, 0, {14, 24, 40}, {15, 32, 55}, {10557, 10558, 10559},
           {10560, 10561, 10562}, slots(0b1)),
    player(19, "meister", 10563, 0, 0, 0, 0, {5, 15, 25, 65}, {8, 15, 35, 85}, {10564, 10565, 10566, 10567},
           {10568, 10569, 10570, 10571}, kMeisterPictures),
    player(20, "summoner", 10572, 0, 9, 0, S, {15, 30, 40, 100}, {8, 15, 32, 55}, {10573, 10574, 10575, 10576},
           {10577, 10578, 10579, 10580}, slots(0b1)),
    player(21, "holyKnight", 10581, 1, 1, 2, 0, {25, 20, 20}, {15, 42, 75}, {10582, 10583, 10584},
           {10585, 10586, 10587}, kJump),
    player(22, "shadowKnight", 10588, 11, 11, 0, 0, {20, 20, 20}, {15, 42, 75}, {10500, 10589, 10584},
           {10504, 10590, 10587}, kJump),
    player(23, "priest", 10591, 0, 6, 0, NS, {70, 50, 126}, {32, 45, 95}, {10592, 10593, 10594},
           {10595, 10596, 10597}, slots(0b11)),
    player(24, "royalGuard", 10598, 0, 0, 2, 0, {15, 100, 85}, {34, 100, 250}, {10599, 10600, 10601},
           {10602, 10603, 10604}, slots(0b1)),
    player(25, "wizard", 10605, 9, 9, 7, NS, {90, 175, 256}, {32, 45, 72}, {10217, 10216, 10215},
           {10606, 10607, 10608}, slots(0b1)),

    // Monsters and the battle machine: one skill each.
    monster(51, "goblin", 10609, 0, 0, 0, 0, 6, 1, 10439),
    monster(52, "gremlin", 10610, 0, 0, 0, 0, 6, 10, 10439),
    monster(53, "bat", 10611, 0, 0, 4, 0, 8, 10, 10539),
    monster(54, "skeleton", 10612, 0, 0, 0, 0, 6, 10, 10439),
    monster(55, "bowSkeleton", 10613, 3, 3, 0, 0, 10, 30, 10448),
    monster(56, "armorSkeleton", 10614, 0, 0, 0, 0, 6, 10, 10439),
    monster(57, "beezMan", 10615, 0, 0, 4, 0, 8, 10, 10616),
    monster(58, "tentacles", 10617, 0, 0, 0, 0, 11, 10, 10589),
    monster(59, "zombie", 10618, 0, 0, 0, 0, 12, 10, 10619),
    monster(60, "battleMachine_red", 10620, 0, 0, 0, 0, 11, 10, 10477),
    monster(61, "lilith", 10621, 9, 9, 4, NS, 17, 10, 10224),
    monster(62, "harpy", 10622, 0, 0, 4, S, 9, 10, 10219),
    monster(63, "devilMan", 10623, 9, 9, 4, NS, 20, 10, 10624),
    monster(64, "cyclops", 10625, 9, 9, 0, NS, 20, 10, 10626),
    monster(65, "medusa", 10627, 0, 0, 0, 0, 9, 10, 10222, slots(0b1)),
    monster(66, "warLion", 10628, 0, 0, 0, 0, 30, 10, 10629),
    monster(67, "warWolf", 10630, 0, 0, 0, 0, 32, 10, 10631),
    monster(68, "snowMan", 10632, 0, 0, 0, S, 40, 10, 10633, slots(0b1)),
    monster(69, "bombMan", 10634, 10, 10, 0, 0, 40, 10, 10524),
    monster(70, "bodach", 10635, 0, 0, 0, 0, 10, 10, 10477),
    monster(71, "gargoyle", 10636, 0, 0, 4, 0, 12, 10, 10499),
    monster(72, "hurricano", 10637, 9, 9, 0, NS, 44, 10, 10638),
    monster(73, "vampire", 10639, 0, 9, 2, 0, 10, 10, 10640),
    monster(74, "druid", 10641, 9, 9, 2, N, 24, 10, 10532),
    monster(75, "scolpion", 10642, 0, 0, 0, 0, 15, 10, 10517),
    monster(76, "kentauros", 10643, 1, 1, 0, 0, 20, 10, 10494, kKentaurosCharge),
    monster(77, "manticore", 10644, 0, 0, 0, 0, 14, 10, 10645),
    monster(78, "volcano", 10646, 0, 9, 6, S, 55, 10, 10647),
    monster(79, "gladiator", 10648, 0, 0, 0, 0, 100, 10, 10550),
    monster(80, "gigantes", 10649, 1, 0, 3, S, 70, 10, 10582),
    monster(81, "salamander", 10650, 9, 9, 0, NS, 100, 10, 10489),
    monster(82, "cockatrice", 10651, 0, 0, 0, NS, 100, 10, 10652),
    monster(83, "behemoth", 10653, 0, 0, 0, S, 300, 10, 10217),
    monster(84, "chimera", 10654, 9, 9, 2, NS, 200, 10, 10655),
    monster(85, "redDragon", 10656, 9, 9, 4, NS, 300, 10, 10216),
    monster(86, "earthDragon", 10657, 9, 9, 0, NS, 300, 10, 10215),
    monster(87, "spider", 10658, 0, 0, 0, 0, 10, 10, 10659),
    monster(88, "turtle", 10660, 0, 0, 0, 0, 5, 10, 10477),
    monster(89, "giantSpider", 10661, 0, 0, 0, 0, 20, 10, 10662),
    monster(90, "giantTurtle", 10663, 0, 0, 0, 0, 20, 10, 10664),
    monster(91, "giantScolpion", 10665, 0, 0, 0, 0, 20, 10, 10666),
    monster(92, "giantRedDragon", 10667, 9, 9, 0, NS, 20, 10, 10576),
    monster(93, "giantMeteorDragon", 10668, 9, 9, 0, NS, 20, 10, 10576),
    monster(101, "battleMachine", 10669, 0, 0, 0, 0, 5, 10, 10477),

    // Special units: no skills.
    special(102, "castleMachine", 10670, nullptr, 0, slots(0b1)),
    special(103, "royalGuard", 10672, nullptr, 2, slots(0b1)),
    special(201, "turret", 10671, nullptr, 0),
    special(301, "castle", 0, "Castle", 0),
    special(302, "castle_sub", 0, "Castle_sub", 0),
    special(501, "heroUnit", 0, "HeroUnit", 0),
    special(601, "blankUnit", 0, "BlankUnit", 0),
};

// 25 player classes, 44 monsters with the battle machine (51 to 93 makes 43, plus 101) and 7
// special ids: 76 rows. Adding or dropping a row means changing its addend here. Only the total is
// checked, so a repeated id would pass.
static_assert(kRows.size() == 25 + 44 + 7);

}  // namespace

// The span copies nothing. kRows lives for the whole program, so the row pointers find returns
// stay valid.
std::span<const UnitClassRow> UnitClassTable::rows() { return kRows; }
