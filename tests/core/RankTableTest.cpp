/*
 * Compares the game's rank table with a second copy kept here, covering thresholds, active points,
 * boards and picture names. Rank points map to a grade from 0 to 18, and the grade then selects
 * the other values. Much of the checking is about input outside the table, where each lookup has
 * its own fallback. The sprite test needs the engine fixture because it goes through the shared
 * sprite frame cache.
 */
#include <climits>

#include <gtest/gtest.h>

#include "core/RankTable.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "support/Harness.h"

namespace {

struct GradeRow {
    // Smallest number of rank points that gives this grade; the grade itself is the row's
    // position, so the rows must stay in ascending order.
    int lowest;
    int ap;
    int boards;
    const char* picture;
};

// Written out again here, so that a slip in the game's table shows.
const GradeRow kGrades[19] = {
    {0, 80, 5, "grade_vagabond.png"},         {100, 100, 5, "grade_bronze01.png"},
    {265, 120, 5, "grade_bronze02.png"},      {372, 140, 5, "grade_bronze03.png"},
    {548, 160, 5, "grade_bronze04.png"},      {830, 180, 5, "grade_bronze05.png"},
    {1400, 200, 5, "grade_bronze06.png"},     {2000, 230, 6, "grade_silver01.png"},
    {3300, 260, 6, "grade_silver02.png"},     {5400, 290, 7, "grade_silver03.png"},
    {9000, 310, 7, "grade_silver04.png"},     {14900, 340, 8, "grade_silver05.png"},
    {24500, 370, 8, "grade_silver06.png"},    {40500, 400, 9, "grade_golden01.png"},
    {66900, 440, 10, "grade_golden02.png"},   {110000, 480, 11, "grade_golden03.png"},
    {182000, 520, 12, "grade_golden04.png"},  {320000, 560, 12, "grade_golden05.png"},
    {496000, 600, 12, "grade_golden06.png"},
};

TEST(RankTable, RankIndexChangesExactlyAtEachThreshold) {
    for (int g = 1; g < 19; ++g) {
        SCOPED_TRACE(g);
        // One point below a threshold still belongs to the grade before: 264 gives grade 1 and 265
        // gives grade 2.
        EXPECT_EQ(RankTable::getRankIndex(kGrades[g].lowest - 1), g - 1);
        EXPECT_EQ(RankTable::getRankIndex(kGrades[g].lowest), g);
    }
}

TEST(RankTable, RankIndexOutsideTheTable) {
    EXPECT_EQ(RankTable::getRankIndex(INT_MIN), 0);
    EXPECT_EQ(RankTable::getRankIndex(-1), 0);
    EXPECT_EQ(RankTable::getRankIndex(0), 0);
    EXPECT_EQ(RankTable::getRankIndex(600000), 18);
    EXPECT_EQ(RankTable::getRankIndex(INT_MAX), 18);
}

TEST(RankTable, CurrentRankPointIsTheGradeThresholdClampedTo1And18) {
    for (int g = 1; g < 19; ++g) EXPECT_EQ(RankTable::getCurrentRankPoint(g), kGrades[g].lowest) << g;
    // Grade 0 is lifted to grade 1, so the answer is 100 and not the 0 in the first row.
    EXPECT_EQ(RankTable::getCurrentRankPoint(0), 100);
    EXPECT_EQ(RankTable::getCurrentRankPoint(-7), 100);
    EXPECT_EQ(RankTable::getCurrentRankPoint(19), 496000);
    EXPECT_EQ(RankTable::getCurrentRankPoint(INT_MAX), 496000);
}

TEST(RankTable, ActivePointsAndBoardsPerGrade) {
    for (int g = 0; g < 19; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(RankTable::getMaxActivePoint(g), kGrades[g].ap);
        EXPECT_EQ(RankTable::getFormationCount(g), kGrades[g].boards);
    }
}

TEST(RankTable, ActivePointsAndBoardsOutsideTheGrades) {
    for (int g : {-1, 19, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(g);
        // The two fallbacks differ: active points take the top grade's 600, boards take the lowest
        // count, 5, even for a grade above 18.
        EXPECT_EQ(RankTable::getMaxActivePoint(g), 600);
        EXPECT_EQ(RankTable::getFormationCount(g), 5);
    }
}

class RankSpriteTest : public testing_support::EngineTest {};

TEST_F(RankSpriteTest, GradeSpriteShowsTheGradeFrameAfterLoadingTheSheet) {
    auto* cache = engine::SpriteFrameCache::getInstance();
    // The cache is shared, so it is emptied first; otherwise a sheet requested earlier could
    // satisfy the check on the requested sheets below.
    cache->reset();
    struct Case {
        int grade;
        const char* frame;
    };
    for (Case c : {Case{0, "grade_vagabond.png"}, Case{7, "grade_silver01.png"}, Case{18, "grade_golden06.png"},
                   Case{-1, "grade_vagabond.png"}, Case{19, "grade_vagabond.png"}}) {
        SCOPED_TRACE(c.grade);
        engine::Sprite* sprite = RankTable::getGradeSprite(c.grade);
        ASSERT_NE(sprite, nullptr);
        // Grades -1 and 19 fall back to the picture of grade 0 and still yield a sprite.
        EXPECT_EQ(sprite->getSpriteFrameName(), c.frame);
    }
    const auto& sheets = cache->getRequestedSheets();
    EXPECT_NE(std::find(sheets.begin(), sheets.end(), "ui/rankGrade.plist"), sheets.end());
    for (int g = 0; g < 19; ++g) EXPECT_STREQ(RankTable::getGradeFrameName(g), kGrades[g].picture) << g;
    cache->reset();
}

}  // namespace
