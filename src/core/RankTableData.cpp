/*
 * Holds the constant rank rows, where a row's position is its grade.
 */
#include "core/RankTable.h"

// Thresholds must keep rising, since getRankIndex stops at the first one not reached. With fewer
// rows than kGradeCount it would still compile, leaving zeros and null pictures at the end.
const std::array<RankTable::Row, RankTable::kGradeCount> RankTable::kRows = {{
    {0, 80, 5, "grade_vagabond.png"},  // grade 0: anything below 100
    {100, 100, 5, "grade_bronze01.png"},
    {265, 120, 5, "grade_bronze02.png"},
    {372, 140, 5, "grade_bronze03.png"},
    {548, 160, 5, "grade_bronze04.png"},
    {830, 180, 5, "grade_bronze05.png"},
    {1400, 200, 5, "grade_bronze06.png"},
    {2000, 230, 6, "grade_silver01.png"},
    {3300, 260, 6, "grade_silver02.png"},
    {5400, 290, 7, "grade_silver03.png"},
    {9000, 310, 7, "grade_silver04.png"},
    {14900, 340, 8, "grade_silver05.png"},
    {24500, 370, 8, "grade_silver06.png"},
    {40500, 400, 9, "grade_golden01.png"},
    {66900, 440, 10, "grade_golden02.png"},
    {110000, 480, 11, "grade_golden03.png"},
    {182000, 520, 12, "grade_golden04.png"},
    {320000, 560, 12, "grade_golden05.png"},
    {496000, 600, 12, "grade_golden06.png"},
}};
