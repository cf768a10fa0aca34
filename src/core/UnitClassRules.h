#pragma once

#include <array>

// Rules of the 25 player classes that need no battle: the unit-parameter
// ratio that prices a class, and the unlock rules shared by the player and the
// rival nations. The battle's Unit::getUnitRatio forwards here.
class UnitClassRules {
public:
    static constexpr int kClassCount = 25;
    static constexpr int kUnlockRuleCount = 23;
    static constexpr int kMaxConditions = 8;

    // Lk > threshold on the side checked; rivals use rivalThreshold.
    struct Condition {
        int classId;  // 0 = unused
        int threshold;
        int rivalThreshold;
    };
    struct UnlockRule {
        int classId;  // class unlocked
        std::array<Condition, kMaxConditions> conditions;
    };
    // In the order they are applied.
    static const std::array<UnlockRule, kUnlockRuleCount> kUnlockRules;

    // `ratio` of the class's unit-parameter row; 0 and a log line without a row.
    static int getUnitRatio(int classId);
    // levels: the 25 levels of the side, class c at c - 1.
    static bool unlockRuleHolds(const UnlockRule& rule, const int* levels, bool rival);
};
