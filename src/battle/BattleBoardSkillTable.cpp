/*
 * Answers, for a class id and a skill number, how targets are searched, which effect is cast with
 * which delays, and which animation slot is played. The answers come from constant tables, so
 * there is no changing state and no required call order. searchOf and actionOf share one lookup,
 * in which a row with skill 0 covers the skills of its class that have no row of their own, and
 * each falls back to a default row when nothing fits. animationSlot has its own table and range
 * rule.
 */
#include "battle/SkillActionTable.h"

#include <iterator>

namespace {
using S = SkillActionTable::Search;
using E = SkillActionTable::Effect;

// Columns are class, skill, search and n, the range that skillTargetsByClass passes to the
// searches that take one. Rows of a class need not be adjacent, since find scans the table until
// it meets an exact match.
constexpr SkillActionTable::SearchRow kSearchRows[] = {
    {3, 4, S::Volley, 4},
    {16, 2, S::Volley, 4},
    {5, 1, S::CurrentTarget, 0},
    {5, 3, S::AlliesNearTarget, 1},
    {17, 4, S::CurrentTarget, 0},
    {17, 1, S::AlliesNearTarget, 1},
    {17, 3, S::AlliesAroundAndSelf, 4},
    {8, 1, S::EnemiesNearTarget, 1},
    {8, 2, S::EnemiesNearTarget, 1},
    {15, 1, S::EnemiesNearTarget, 1},
    {15, 3, S::EnemiesNearTarget, 2},
    {62, 0, S::EnemiesNearTarget, 3},
    {63, 0, S::EnemiesNearTarget, 3},
    {68, 0, S::EnemiesNearTarget, 3},
    {72, 0, S::EnemiesNearTarget, 3},
    {77, 0, S::EnemiesNearTarget, 3},
    {78, 0, S::EnemiesNearTarget, 3},
    {64, 0, S::EnemiesNearTarget, 2},
    {12, 2, S::EnemiesAround, 1},
    {65, 0, S::EnemiesAround, 2},
    {6, 3, S::AlliesAroundAndSelf, 1},
    {9, 1, S::AlliesAroundAndSelf, 1},
    {18, 0, S::AlliesAroundAndSelf, 1},
    {66, 0, S::AlliesAroundAndSelf, 3},
    {67, 0, S::AlliesAroundAndSelf, 3},
    {13, 4, S::NearestEnemies, 0},
    {25, 0, S::AllEnemies, 0},
    {82, 0, S::AllEnemies, 0},
    {83, 0, S::AllEnemies, 0},
    {84, 0, S::AllEnemies, 0},
    {85, 0, S::AllEnemies, 0},
    {86, 0, S::AllEnemies, 0},
    {20, 2, S::AllEnemies, 0},
    {20, 3, S::AllEnemies, 0},
    {20, 4, S::AllEnemies, 0},
    {20, 1, S::AllAllies, 0},
    {21, 2, S::AllAllies, 0},
    {24, 2, S::AllAllies, 0},
    {79, 0, S::AllAllies, 0},
    {23, 1, S::AllAllies, 0},
    {23, 3, S::DeadAllies, 0},
    {1, 2, S::Self, 0},
    {1, 3, S::Self, 0},
    {5, 2, S::Self, 0},
    {7, 1, S::Self, 0},
    {10, 3, S::Self, 0},
    {12, 1, S::Self, 0},
    {19, 4, S::Self, 0},
    {59, 0, S::Self, 0},
    {71, 0, S::Self, 0},
};
// With this row skillTargetsByClass reports success and leaves the unit's present targets as they
// are.
constexpr SkillActionTable::SearchRow kKeep = {0, 0, S::Keep, 0};

// A value not above zero adds no wait: the caster goes idle right after the animation and its
// padding.
constexpr float kNoMain = -1.0f;
constexpr float kMain = 0.15f;

// The two numbers are seconds before battle speed is applied: first the time from cast to effect,
// then the wait between animation and idle. The flag draws the magic circle. Exact and skill 0
// rows can be mixed: class 13 gets CarpetBombing for skill 4 and CannonSlug for its other skills.
constexpr SkillActionTable::ActionRow kActionRows[] = {
    {1, 1, E::Hit, 0.01f, kMain, false},
    {2, 0, E::Arrow, 0.5f, kMain, false},
    {3, 1, E::Bolt, 0.3f, kMain, false},
    {3, 2, E::Bolt, 0.3f, kMain, false},
    {3, 3, E::Bolt, 0.3f, kMain, false},
    {3, 4, E::Volley, 0.3f, kMain, false},
    {4, 2, E::Steal, 0.3f, kMain, false},
    {4, 1, E::Dust, 0.3f, kMain, false},
    {4, 3, E::Charm, 0.3f, kMain, false},
    {5, 1, E::HealImpact, 0.5f, kMain, true},
    {5, 3, E::HealImpact, 0.5f, kMain, true},
    {5, 2, E::Gathering, 0.4f, kMain, true},
    {6, 3, E::DefenseUp, 0.4f, kMain, false},
    {6, 1, E::Hit, 0.01f, kMain, false},
    {6, 2, E::Hit, 0.01f, kMain, false},
    {7, 1, E::BulletCharge, 0.3f, kMain, false},
    {7, 2, E::Bullet, 0.3f, kMain, false},
    {7, 3, E::Bullet, 0.3f, kMain, false},
    {8, 1, E::Lightning, 0.5f, kNoMain, true},
    {8, 2, E::Frozen, 0.5f, kNoMain, true},
    {9, 1, E::DefenseUp, 0.4f, kMain, false},
    {9, 2, E::Hit, 0.01f, kMain, false},
    {10, 1, E::Hit, 0.01f, kMain, false},
    {10, 2, E::Knife, 0.5f, kMain, false},
    {10, 3, E::Hide, 0.5f, kMain, false},
    {16, 3, E::Hide, 0.5f, kMain, false},
    {11, 0, E::Bottle, 0.3f, 0.5f, false},
    {12, 1, E::SelfHeal, 0.5f, kMain, false},
    {12, 2, E::Hit, 0.01f, kMain, false},
    {12, 3, E::HeadShot, 0.4f, kMain, false},
    {13, 4, E::CarpetBombing, 0.3f, 1.0f, false},
    {13, 0, E::CannonSlug, 0.3f, 1.0f, false},
    {14, 0, E::Undead, 0.5f, kMain, true},
    {15, 1, E::SunkenSkill, 0.4f, kMain, false},
    {15, 3, E::SunkenSkill, 0.4f, kMain, false},
    {15, 2, E::SucksBlood, 0.4f, kMain, false},
    {15, 4, E::SucksBlood, 0.4f, kMain, false},
    {16, 2, E::KnifeAround, 0.5f, kMain, false},
    {16, 4, E::Hit, 0.01f, kMain, false},
    {17, 1, E::HealImpact, 0.5f, kMain, true},
    {17, 2, E::CureImpact, 0.5f, kMain, true},
    {17, 3, E::ProtectImpact, 0.5f, kMain, true},
    {17, 4, E::RebirthImpact, 0.5f, kMain, true},
    {18, 1, E::HealImpact, 0.4f, kMain, true},
    {18, 2, E::CureAndAttUp, 0.4f, kMain, true},
    {18, 3, E::AllShieldUp, 0.4f, kMain, true},
    {19, 1, E::SetMine, 0.4f, kMain, false},
    {19, 2, E::Turret, 0.4f, kMain, false},
    {19, 3, E::BattleMachine, 0.4f, kMain, false},
    {19, 4, E::CastleMachine, 0.4f, kMain, false},
    {20, 0, E::SummonCard, 0.2f, 2.0f, true},
    {21, 2, E::CureAndHealImpact, 0.4f, kMain, true},
    {22, 2, E::Hit, 0.5f, kMain, false},
    {23, 1, E::CureAndHealImpact, 0.4f, kMain, true},
    {23, 2, E::Charm, 0.3f, kMain, true},
    {23, 3, E::RebirthImpact, 0.4f, kMain, true},
    {24, 2, E::AllShieldUp, 0.4f, kMain, false},
    {24, 3, E::Decoys, 0.4f, kMain, false},
    {25, 1, E::Earthquake, 0.01f, 1.0f, true},
    {25, 2, E::Prominences, 0.01f, 1.0f, true},
    {25, 3, E::Meteor, 0.01f, 1.0f, true},
    {53, 1, E::SucksBlood, 0.4f, kMain, false},
    {55, 1, E::Arrow, 0.5f, kMain, false},
    {58, 1, E::Hit, 0.5f, kMain, false},
    {59, 1, E::SelfHeal, 1.5f, kMain, false},
    {61, 1, E::Charm, 0.3f, kMain, false},
    {62, 1, E::Lightning, 0.5f, kMain, false},
    {64, 1, E::Lightning, 0.5f, kMain, false},
    {72, 1, E::Lightning, 0.5f, kMain, false},
    {82, 1, E::Lightning, 0.5f, kMain, false},
    {63, 1, E::FireMultiBall, 0.5f, 0.5f, false},
    {65, 1, E::ShockEnergy, 0.5f, kMain, false},
    {66, 1, E::DefenseUp, 0.4f, kMain, false},
    {67, 1, E::AttackUp, 0.4f, kMain, false},
    {68, 1, E::FrozenAndIceBreath, 0.5f, kMain, false},
    {69, 1, E::CannonSlug, 0.3f, 1.0f, false},
    {71, 1, E::Hide, 0.5f, kMain, false},
    {73, 1, E::Minion, 0.4f, kMain, false},
    {74, 1, E::Minion, 0.4f, kMain, false},
    {89, 1, E::Minion, 0.4f, kMain, false},
    {90, 1, E::Minion, 0.4f, kMain, false},
    {91, 1, E::Minion, 0.4f, kMain, false},
    {92, 1, E::Minion, 0.4f, kMain, false},
    {93, 1, E::Minion, 0.4f, kMain, false},
    {75, 1, E::HeadShot, 0.4f, kMain, false},
    {77, 1, E::Darkness, 0.4f, kMain, false},
    {78, 1, E::VolcanoImpact, 0.5f, 0.5f, false},
    {79, 1, E::AllShieldUp, 0.4f, kMain, false},
    {83, 1, E::Earthquake, 0.01f, 1.0f, false},
    {84, 1, E::Frozen, 0.01f, kMain, false},
    {85, 1, E::Prominences, 0.01f, 1.0f, false},
    {86, 1, E::Meteor, 0.01f, 1.0f, false},
};
// Default for pairs without a row. The pairs in hasOwnAction have no row either, so actionOf
// returns this hit for them too.
constexpr SkillActionTable::ActionRow kHitRow = {0, 0, E::Hit, 0.01f, kMain, false};

// Rows of a class, skills 1..4, for the classes whose slots differ from 1.
struct SlotRow {
    int classId;
    // Indexed by skill - 1. A value of 0 leads to the attack animation, higher values to the
    // unit's skill animations.
    int slots[4];
};
// Classes 65, 68 and 76 lie within 51 to 93, where animationSlot would otherwise return 0; their
// rows give them slot 1.
constexpr SlotRow kSlotRows[] = {
    {3, {0, 0, 0, 1}},  {4, {1, 1, 2, 1}},  {6, {1, 2, 3, 1}},  {9, {1, 2, 3, 1}},  {12, {1, 2, 3, 1}},
    {7, {1, 0, 0, 1}},  {8, {0, 0, 1, 1}},  {10, {0, 1, 2, 0}}, {11, {0, 0, 0, 0}}, {13, {0, 0, 0, 0}},
    {101, {0, 0, 0, 0}}, {15, {1, 2, 1, 1}}, {23, {1, 2, 1, 1}}, {16, {0, 1, 2, 1}}, {21, {0, 4, 1, 1}},
    {22, {0, 4, 1, 1}}, {65, {1, 1, 1, 1}}, {68, {1, 1, 1, 1}}, {76, {1, 1, 1, 1}},
};

// An exact skill match wins wherever it stands. The first skill 0 row is only remembered until the
// scan ends, and with neither the result is null and the caller supplies its default.
template <class Row, size_t N>
const Row* find(const Row (&rows)[N], int classId, int skill) {
    const Row* any = nullptr;
    for (const Row& r : rows) {
        if (r.classId != classId) continue;
        if (r.skill == skill) return &r;
        if (r.skill == 0 && !any) any = &r;
    }
    return any;
}
}  // namespace

// The reference points at constant data with static lifetime, so callers may keep it. Class 64
// with skill 3 gets its skill 0 row with range 2; class 13 with skill 1 finds nothing and gets
// kKeep.
const SkillActionTable::SearchRow& SkillActionTable::searchOf(int classId, int skill) {
    const SearchRow* r = find(kSearchRows, classId, skill);
    return r ? *r : kKeep;
}

const SkillActionTable::ActionRow& SkillActionTable::actionOf(int classId, int skill) {
    const ActionRow* r = find(kActionRows, classId, skill);
    return r ? *r : kHitRow;
}

int SkillActionTable::animationSlot(int classId, int skill) {
    if (skill < 1 || skill > 4) return 0;
    // Class rows are asked before the range rule below, so a row overrides it.
    for (const SlotRow& r : kSlotRows)
        if (r.classId == classId) return r.slots[skill - 1];
    if (classId >= 51 && classId <= 93) return 0;
    return 1;
}

// The answer holds for a pair, not for a class: class 22 is true for skills 1 and 3, while its
// skill 2 has an action row. A pair added here changes hasSkillAction but not toSkillAction, which
// asks only actionOf.
bool SkillActionTable::hasOwnAction(int c, int k) {
    return (c == 1 && (k == 2 || k == 3)) || (c == 8 && k == 3) || (c == 81 && k == 1) ||
           ((c == 21 || c == 80) && k == 1) || ((c == 21 || c == 22) && k == 3) || (c == 9 && k == 3) ||
           (c == 76 && k == 1) || (c == 10 && k == 4) || ((c == 16 || c == 22) && k == 1) || (c == 24 && k == 1);
}
