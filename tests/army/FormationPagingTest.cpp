/*
 * Checks moving between boards with the arrows, where three boards stand in boardSlots: left
 * neighbour, centre and right neighbour. Board numbers count from 1 and wrap at boardCount, while
 * boards is indexed from 0, so the helpers convert between the two. The round-trip tests tap
 * right() or left(), step 0.3 seconds so that the slide finishes, and call expectSettled() to
 * compare index, shown boards, positions and scale. The quick-tap test cuts the slide short on
 * purpose.
 */
#include <algorithm>

#include "FormationFixture.h"
#include "engine/2d/MenuItem.h"

namespace army_test {
namespace {

using engine::Vec2;

class FormationPagingTest : public FormationTest {
protected:
    // Board numbers on the screen, and each exactly once.
    std::vector<int> shownBoards() const {
        // Goes through the screen's direct children without removing duplicates, so a board added
        // twice is listed twice and fails the comparison.
        std::vector<int> out;
        for (engine::Node* child : screen->getChildren())
            if (auto* b = dynamic_cast<FormationBoard*>(child)) out.push_back(int(screen->boards.indexOf(b)) + 1);
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<int> around(int c, int count) {
        // Corrects by one count at most, which is enough for neighbours: around(1, 5) turns 0 into
        // 5 and gives {1, 2, 5}.
        auto wrap = [count](int i) { return i > count ? i - count : (i < 1 ? i + count : i); };
        std::vector<int> out{wrap(c - 1), c, wrap(c + 1)};
        std::sort(out.begin(), out.end());
        return out;
    }
    void right() { testing_support::tap(testing_support::findByName("rightArrow")); }
    void left() { testing_support::tap(testing_support::findByName("leftArrow")); }

    void expectSettled(int c) {
        SCOPED_TRACE(testing::Message() << "board " << c << " of " << screen->boardCount);
        EXPECT_EQ(screen->currentBoardIndex, c);
        EXPECT_EQ(shownBoards(), around(c, screen->boardCount));
        FormationBoard* centre = screen->boards[size_t(c - 1)];
        EXPECT_EQ(screen->currentBoard, centre);
        EXPECT_EQ(centre->getPosition(), screen->boardSlots[1]);
        EXPECT_FLOAT_EQ(centre->getScale(), 1.0f);
        const int l = screen->getBoardIndex(c - 1), r = screen->getBoardIndex(c + 1);
        EXPECT_EQ(screen->boards[size_t(l - 1)]->getPosition(), screen->boardSlots[0]);
        EXPECT_EQ(screen->boards[size_t(r - 1)]->getPosition(), screen->boardSlots[2]);
        EXPECT_FLOAT_EQ(screen->boards[size_t(r - 1)]->getScale(), 0.7f);
    }
};

TEST_F(FormationPagingTest, BoardIndexWrapsOnce) {
    open();
    ASSERT_EQ(screen->boardCount, 5);
    // One correction by the count of 5 is enough for these inputs: -1 + 5 = 4 and 7 - 5 = 2.
    const std::pair<int, int> cases[] = {{0, 5}, {-1, 4}, {1, 1}, {5, 5}, {6, 1}, {7, 2}};
    for (auto [in, out] : cases) EXPECT_EQ(screen->getBoardIndex(in), out) << in;
}

TEST_F(FormationPagingTest, FiveBoardsRoundTripBothWays) {
    open();
    expectSettled(1);
    EXPECT_EQ(shownBoards(), (std::vector<int>{1, 2, 5}));
    for (int k = 1; k <= 5; ++k) {
        right();
        stepSeconds(0.3f);
        // At k = 5 this gives 5 % 5 + 1 = 1, the wrap past the last board.
        expectSettled(k % 5 + 1);
    }
    left();
    stepSeconds(0.3f);
    expectSettled(5);
    // Five taps right and one left, with one click each.
    EXPECT_EQ(soundsPlayed("sound/se_click1.wav"), 6u);
}

TEST_F(FormationPagingTest, TwelveBoardsNTapsEachWay) {
    // The rank is raised before open(), since the screen settles its number of boards from it.
    campaign->rankPoints = 999999;
    campaign->rankGrade = 18;
    open();
    ASSERT_EQ(screen->boardCount, 12);
    int c = 1;
    // Thirteen taps from board 1 pass the wrap once and end on board 2. The fourteen taps back
    // pass it twice and end on board 12.
    for (int k = 0; k < 13; ++k) {
        right();
        stepSeconds(0.3f);
        c = c % 12 + 1;
        expectSettled(c);
    }
    for (int k = 0; k < 14; ++k) {
        left();
        stepSeconds(0.3f);
        c = c == 1 ? 12 : c - 1;
        expectSettled(c);
    }
}

// A board that comes back while it is still sliding off is taken over, not
// added a second time, and its pending removal never takes it off the screen.
TEST_F(FormationPagingTest, QuickTapsNeverAddOrRemoveABoardTwice) {
    open();
    right();
    // Three frames are shorter than the slide, so board 5 is still on the screen when left() calls
    // it back.
    stepFrames(3);
    left();  // board 5 comes back while still sliding off
    stepSeconds(0.3f);
    expectSettled(1);

    right();
    stepFrames(2);
    right();
    stepFrames(2);
    right();  // board 5 enters again while still leaving from the first tap
    stepFrames(2);
    EXPECT_EQ(shownBoards(), (std::vector<int>{1, 2, 3, 4, 5}));  // 1 and 2 still leaving
    stepSeconds(0.3f);
    expectSettled(4);
    // Waiting well past the slide would expose a removal that fires late.
    stepSeconds(1.0f);
    expectSettled(4);
}

TEST_F(FormationPagingTest, ArrowsIdleWhileLockedOrWithPanelsOpen) {
    store(1, 1, 1, 1);
    open();
    screen->setPanelLock(true);
    right();
    EXPECT_EQ(screen->currentBoardIndex, 1);
    screen->setPanelLock(false);
    testing_support::tapAt(tileCentre(1, 1));
    ASSERT_EQ(screen->screenMode, FormationScene::ModeDetails);
    // Called directly, so the refusal has to come from the callback itself and not from a button
    // out of reach.
    screen->boardPreCallBack(nullptr);
    EXPECT_EQ(screen->currentBoardIndex, 1);
}

// Boards beyond the rank's count are never shown but keep their units.
TEST_F(FormationPagingTest, HiddenBoardsKeepTheirUnits) {
    store(9, 3, 2, 2);
    open();
    for (int k = 0; k < 5; ++k) {
        right();
        stepSeconds(0.3f);
        const std::vector<int> shown = shownBoards();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 9), 0);
    }
    // Board 9 exists in boards although only five can be reached, and its unit is still there
    // after a full round.
    EXPECT_EQ(screen->boards[8]->units.size(), 1u);
}

}  // namespace
}  // namespace army_test
