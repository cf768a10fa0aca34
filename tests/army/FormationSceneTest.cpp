#include "FormationFixture.h"

namespace army_test {
namespace {

using testing_support::findAll;

TEST_F(FormationTest, OpensWithBoardOneInTheCentreAndItsNeighbours) {
    campaign->rankGrade = 0;  // five boards
    store(1, 1, 1, 1);
    open();
    ASSERT_EQ(screen->boardCount, 5);
    EXPECT_EQ(screen->currentBoard, screen->boards[0]);
    std::vector<int> shown;
    for (FormationBoard* b : findAll<FormationBoard>()) shown.push_back(int(screen->boards.indexOf(b)) + 1);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(screen->boards[0]->units.size(), 1u);
    EXPECT_EQ(screen->unitList->cards.size(), 25u);
}

}  // namespace
}  // namespace army_test
