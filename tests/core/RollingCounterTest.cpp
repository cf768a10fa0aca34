/*
 * Checks the arithmetic behind two animations: numbers that roll towards a target, and a strip
 * that is dragged and then glides. The counter functions return the next number to show, while the
 * strip functions return a distance to move.
 */
#include <gtest/gtest.h>

#include "core/RollingCounter.h"
#include "core/StripScroll.h"

namespace {

TEST(RollingCounterTest, StepsByTheGap) {
    // The step depends on the gap between shown and target. A gap of 100001 moves money by 100000,
    // but a gap of exactly 100000 moves it by 10000. Ether moves by at most 1000 here, and at a
    // gap of 14 it goes up by 1 while money lands on the target.
    struct Case {
        int shown, target, money, ether;
    } cases[] = {
        {0, 200000, 100000, 1000},  {0, 100001, 100000, 1000}, {0, 100000, 10000, 1000},
        {0, 10001, 10000, 1000},    {0, 10000, 1000, 1000},    {0, 1001, 1000, 1000},
        {0, 1000, 100, 100},        {0, 101, 100, 100},        {0, 100, 14, 14},
        {0, 15, 14, 14},            {0, 14, 14, 1},            {5, 0, 0, 4},
        {1000, 0, 900, 900},        {7, 7, 7, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RollingCounter::stepMoney(c.shown, c.target), c.money) << c.shown << " -> " << c.target;
        EXPECT_EQ(RollingCounter::stepEther(c.shown, c.target), c.ether) << c.shown << " -> " << c.target;
    }
    EXPECT_EQ(RollingCounter::stepPoints(3, 80), 4);
    EXPECT_EQ(RollingCounter::stepPoints(80, 3), 79);
}

TEST(StripScrollTest, DragIsDampedPastTheEndsAndTheGlideSpringsBack) {
    const float w = 960;
    EXPECT_FLOAT_EQ(StripScroll::dampedStep(0, 10, 2000, w), 10);
    // The step shrinks with the overshoot measured against the view width: 480 past the end is
    // half of 960, so 10 becomes 5.
    EXPECT_FLOAT_EQ(StripScroll::dampedStep(480, 10, 2000, w), 5);
    EXPECT_FLOAT_EQ(StripScroll::dampedStep(1000, 10, 2000, w), 0);
    // The right end lies at 960 - 2000 = -1040, so -1520 is also 480 past it.
    EXPECT_FLOAT_EQ(StripScroll::dampedStep(-1520, 10, 2000, w), 5);
    EXPECT_FLOAT_EQ(StripScroll::dampedStep(-3000, 10, 2000, w), 0);

    const float dt = 1.0f / 60;
    float v = -12;  // the finger went right 12
    EXPECT_FLOAT_EQ(StripScroll::glideStep(-100, 2000, w, v, dt), 11.0f);
    v = 30;
    EXPECT_FLOAT_EQ(StripScroll::glideStep(60, 2000, w, v, dt), -5.0f);  // past the left end
    // The speed is passed by reference and is cleared once the strip is past an end, so the spring
    // alone moves it.
    EXPECT_EQ(v, 0);
    v = 0;
    EXPECT_FLOAT_EQ(StripScroll::glideStep(-1100, 2000, w, v, dt), 5.0f);  // past the right end
    // A short strip goes back to 0 from either side and stays there.
    v = 0;
    EXPECT_GT(StripScroll::glideStep(-60, 450, w, v, dt), 0);
    EXPECT_LT(StripScroll::glideStep(60, 450, w, v, dt), 0);
    EXPECT_FLOAT_EQ(StripScroll::glideStep(0, 450, w, v, dt), 0);
    EXPECT_TRUE(StripScroll::atRest(0.1f));
    EXPECT_FALSE(StripScroll::atRest(0.11f));
}

}  // namespace
