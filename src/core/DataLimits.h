#pragma once

// The ranges of the data tables' numbers that the rules can compute with.
// A value outside is clamped on reading (with a warning), so no formula ever
// sees a number it was not made for.
namespace DataLimits {

struct Range {
    int lo;
    int hi;
};

// Unit parameters. Hit points stay far from overflow even after growth at
// level 999; a giant boss is not capped at 9999, so the ceiling is higher.
constexpr Range kHp{0, 1000000};
constexpr Range kAttack{0, 100000};
// In steps of 90 points: 30 covers the whole 26-column board.
constexpr Range kRange{0, 30};
// Defence blocks at most 50 % from 320 on; more does nothing.
constexpr Range kDefence{0, 1000};
// From 13 on the buffed walking time turns negative.
constexpr Range kSpeed{0, 12};
constexpr Range kCritical{0, 100};
// Grades above 10 only raise prices; 100 keeps every price formula in range.
constexpr Range kRatio{0, 100};
constexpr Range kCost{0, 1000000};

// Hero questions: one of four answers.
constexpr Range kCorrectAnswer{1, 4};

// Stage formations: level steps 0..300, a 3 x 3 entry area, unit class ids
// (anything above 1000 is no unit).
constexpr Range kGenLevel{0, 300};
constexpr Range kFormationTile{0, 2};
constexpr Range kFormationClass{0, 1000};

}  // namespace DataLimits
