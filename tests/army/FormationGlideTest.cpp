/*
 * Checks how the card strip and the macro choice list scroll: they follow the finger with damping
 * past an end and come to rest inside their range. The scroll tests drag with dragPath(), let
 * settle() step frames until touchState is no longer 2, and only then compare the resting
 * position. The strip moves along x between 960 - 3600 = -2640 and 0, the choice list along y
 * between 0 and maxScroll().
 */
#include "FormationFixture.h"
#include "army/BattleMacroLayer.h"

namespace army_test {
namespace {

using engine::TouchPhase;
using engine::Vec2;
using testing_support::touch;

// A drag away from the cards and units moves the strip.
const Vec2 kOpenGround(850, 300);

class FormationGlideTest : public FormationTest {
protected:
    float stripX() const { return screen->unitList->getPositionX(); }
    // Takes a callable because touchState has to be read afresh after each frame. A result of 600
    // means the cap was reached; 0 means the state was not 2 to begin with.
    int settle(const std::function<int()>& state) {
        int frames = 0;
        while (state() == 2 && frames < 600) {
            stepFrames(1);
            ++frames;
        }
        return frames;
    }
};

TEST_F(FormationGlideTest, TheStripSpringsBackIntoItsRangeAndTicksEvery100Points) {
    open();
    // Right, past the start: damped, then back to 0.
    dragPath(kOpenGround, kOpenGround + Vec2(350, 0), 35);
    EXPECT_GT(stripX(), 0.0f);
    EXPECT_LT(stripX(), 350.0f);  // damped past the end
    // 350 points of dragging hold three whole hundreds, hence three clicks.
    EXPECT_EQ(soundsPlayed("sound/se_click2.wav"), 3u);
    EXPECT_LT(settle([&] { return screen->unitList->touchState; }), 600);
    EXPECT_FLOAT_EQ(stripX(), 0.0f);

    // A fling to the left glides on after the finger lifts.
    dragPath(kOpenGround, kOpenGround - Vec2(600, 0), 10);
    // The drag before this moved 60 points a step, against 10 in the first one, so the strip still
    // has speed at the lift.
    const float released = stripX();
    stepFrames(5);
    EXPECT_LT(stripX(), released);
    settle([&] { return screen->unitList->touchState; });
    EXPECT_LE(stripX(), 0.0f);
    EXPECT_GE(stripX(), 960.0f - 3600.0f);

    // Far past the other end: back to V - W.
    for (int i = 0; i < 8; ++i) dragPath(kOpenGround, kOpenGround - Vec2(700, 0), 7);
    // Eight drags of 700 points make 5600, more than the strip's whole range of 2640, so the end
    // is passed wherever the fling stopped.
    EXPECT_LT(stripX(), 960.0f - 3600.0f);
    settle([&] { return screen->unitList->touchState; });
    EXPECT_FLOAT_EQ(stripX(), 960.0f - 3600.0f);
}

TEST_F(FormationGlideTest, AHeldCardOrAPanelLockKeepsTheStripStill) {
    open();
    dragPath(cardPoint(1), cardPoint(1) + Vec2(-300, 0));
    EXPECT_FLOAT_EQ(stripX(), 0.0f);
    screen->setPanelLock(true);
    EXPECT_FALSE(screen->unitList->touchMoveCheck(Vec2(-50, 0)));
    EXPECT_FLOAT_EQ(stripX(), 0.0f);
}

TEST_F(FormationGlideTest, ALongChoiceListNeverRestsWithEveryItemOffScreen) {
    // 1 + 7 + 17 codes make 25 entries. The list height is (25 + 1) * 38 = 988, but the items
    // stand 48 apart, so maxScroll() is 48 * 25 + 100 - 640 = 660.
    campaign->battleMacros = {0};
    for (int code = 10101; code <= 10107; ++code) campaign->battleMacros.push_back(code);
    for (int code = 10201; code <= 10217; ++code) campaign->battleMacros.push_back(code);
    ASSERT_EQ(campaign->battleMacros.size(), 25u);
    store(1, 1, 1, 1);
    open();
    testing_support::tapAt(tileCentre(1, 1));
    stepSeconds(0.3f);
    testing_support::tap(screen->macroBars[0]->getChildByTag(1000)->getChildByTag(1001));
    BattleMacroLayer* list = screen->macroList;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->listHeight, 988);
    EXPECT_FLOAT_EQ(list->maxScroll(), 48 * 25 + 100 - 640);

    auto anyItemOnScreen = [&] {
        for (int i = 0; i < list->codeCount; ++i) {
            // Height of item i on the 640-point screen. With the list at 660, the last item, i =
            // 24, sits at 660 + 640 - 1252 = 48 and is still visible.
            const float y = list->getPositionY() + 640 - (48.0f * i + 100);
            if (y >= 0 && y < 640) return true;
        }
        return false;
    };
    const Vec2 column(list->getPositionX() + 100, 300);
    for (int i = 0; i < 6; ++i) dragPath(column, column + Vec2(0, 600), 12);
    EXPECT_GT(list->getPositionY(), list->maxScroll());
    settle([&] { return list->touchState; });
    EXPECT_FLOAT_EQ(list->getPositionY(), list->maxScroll());
    EXPECT_TRUE(anyItemOnScreen());
    EXPECT_EQ(screen->macroList, list);  // dragging chose nothing

    dragPath(column, column - Vec2(0, 900), 12);
    EXPECT_LT(list->getPositionY(), 0.0f);
    EXPECT_GT(list->getPositionY(), -900.0f);  // damped
    settle([&] { return list->touchState; });
    EXPECT_FLOAT_EQ(list->getPositionY(), 0.0f);
}

}  // namespace
}  // namespace army_test
