/*
 * Interrupts a unit being carried on the formation screen by the back key, the help window, other
 * fingers or paging, and checks that it ends up on a proper tile. SetUp stores two units on board
 * 1 before a test calls open(); from then on screen->dragUnit is non-null while a carry is under
 * way. Two further tests follow shownUnit when its unit is replaced or lifted, and count live
 * engine objects over repeated visits.
 */
#include "FormationFixture.h"
#include "shell/TutorialLayer.h"

namespace army_test {
namespace {

using engine::TouchPhase;
using engine::Vec2;
using testing_support::touch;
using testing_support::touches;

// A carry always ends, once, and never loses the unit it carries.
class FormationCarryTest : public FormationTest {
protected:
    void SetUp() override {
        FormationTest::SetUp();
        // The arguments are board, class, column and row, then macro conditions and processes:
        // class 1 on (1, 1) and class 2 on (2, 1).
        store(1, 1, 1, 1, {10103}, {20102});
        store(1, 2, 2, 1);
    }
    // Lifts the unit on (1, 1) and leaves the finger down, so the caller decides how the carry
    // ends. A failed ASSERT here returns from this helper only, not from the test.
    void pickUpA(int finger = 1) {
        touch(TouchPhase::Began, finger, tileCentre(1, 1));
        stepFrames(1);
        touch(TouchPhase::Moved, finger, tileCentre(1, 1) + Vec2(40, 30));
        stepFrames(1);
        ASSERT_NE(screen->dragUnit, nullptr);
        ASSERT_EQ(unitAt(1, 1), nullptr);
    }
    void pickUpAt(int x, int y, int finger = 1) {
        touch(TouchPhase::Began, finger, tileCentre(x, y));
        touch(TouchPhase::Moved, finger, tileCentre(x, y) + Vec2(40, 30));
        ASSERT_NE(screen->dragUnit, nullptr);
    }
    // Reads the saved formation rather than the screen. Boards count from 1 and the array from 0;
    // null means nothing is saved on that tile.
    const UnitTempObj* savedAt(int board, int x, int y) const {
        for (const UnitTempObj* u : campaign->formations[size_t(board - 1)]->formUnits)
            if (u->tileX == x && u->tileY == y) return u;
        return nullptr;
    }
};

TEST_F(FormationCarryTest, TheBackKeyWhileCarryingSavesTheUnitOnItsTile) {
    open();
    pickUpA();
    testing_support::pressBack();
    EXPECT_EQ(worldMapsMade, 1);
    EXPECT_EQ(screen->dragUnit, nullptr);
    const UnitTempObj* a = savedAt(1, 1, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->classId, 1);
    EXPECT_EQ(a->macroConditions[0], 10103);
    // Two units, as stored: the carried one was neither lost nor saved twice.
    EXPECT_EQ(campaign->formations[0]->formUnits.size(), 2u);
    touch(TouchPhase::Ended, 1, dropPointFor(0, 0));  // nobody listens any more
    finishTransition();
}

TEST_F(FormationCarryTest, TheFirstVisitHelpOpeningMidDragPutsTheUnitBack) {
    // With the flag false the help opens by itself. After 0.8 s a unit can still be picked up; 0.3
    // s later the window is shown with the carry under way.
    engine::KeyValueStore::shared().setBool("tutorial_formation", false);
    open();
    stepSeconds(0.8f);
    pickUpA();
    stepSeconds(0.3f);  // the help window opens and locks the screen
    ASSERT_TRUE(screen->isHelpShown());
    ASSERT_TRUE(screen->inputLocked);
    // The finger that was already down goes on sending events under the lock. Its release over the
    // free tile (0, 0) must not count as a drop there.
    touch(TouchPhase::Moved, 1, dropPointFor(0, 0));
    touch(TouchPhase::Ended, 1, dropPointFor(0, 0));
    EXPECT_EQ(screen->dragUnit, nullptr);
    ASSERT_NE(unitAt(1, 1), nullptr);
    // The serial shows that this is the unit that was lifted, not a new one of its class.
    EXPECT_EQ(unitAt(1, 1)->serial, 1001);
    EXPECT_EQ(unitAt(0, 0), nullptr);
    EXPECT_EQ(screen->currentBoard->units.size(), 2u);
    EXPECT_TRUE(screen->unitList->scrollLocked);  // still the window's

    // Once the window is closed the next gesture works as ever.
    testing_support::pressBack();
    EXPECT_FALSE(screen->inputLocked);
    stepSeconds(0.5f);  // the window's backdrop fades and goes
    dragPath(tileCentre(1, 1), dropPointFor(0, 0));
    EXPECT_NE(unitAt(0, 0), nullptr);
}

TEST_F(FormationCarryTest, OtherFingersNeitherStartNorDropACarry) {
    open();
    pickUpA(1);
    Unit* carried = screen->dragUnit;
    // A second finger on the archer, lifted over a free tile.
    touch(TouchPhase::Began, 2, tileCentre(2, 1));
    // Finger 2 ends over the free tile (0, 2), so a screen that didn't tell fingers apart would
    // drop the carried unit there.
    touch(TouchPhase::Moved, 2, dropPointFor(0, 2));
    touch(TouchPhase::Ended, 2, dropPointFor(0, 2));
    EXPECT_EQ(screen->dragUnit, carried);
    EXPECT_NE(unitAt(2, 1), nullptr);
    EXPECT_EQ(unitAt(0, 2), nullptr);
    touch(TouchPhase::Moved, 1, dropPointFor(0, 0));
    touch(TouchPhase::Ended, 1, dropPointFor(0, 0));
    ASSERT_NE(unitAt(0, 0), nullptr);
    EXPECT_EQ(unitAt(0, 0)->serial, 1001);

    // Both fingers lifted in one event: the carry goes home.
    pickUpAt(0, 0);
    // Finger 1 is over the free tile (2, 2), where a release on its own would have placed the
    // unit. Finger 3 sent no Began before.
    touches(TouchPhase::Ended, {{1, dropPointFor(2, 2)}, {3, dropPointFor(0, 1)}});
    EXPECT_EQ(screen->dragUnit, nullptr);
    ASSERT_NE(unitAt(0, 0), nullptr);
    EXPECT_EQ(unitAt(2, 2), nullptr);
}

TEST_F(FormationCarryTest, PagingSendsACarriedUnitHome) {
    open();
    pickUpA();
    testing_support::tap(testing_support::findByName("rightArrow"));
    EXPECT_EQ(screen->dragUnit, nullptr);
    stepSeconds(0.3f);
    EXPECT_EQ(screen->boards[0]->units.size(), 2u);
    // Finger 1 is still down after the page turn. Its late release must not put a unit on board 2,
    // which is boards[1].
    touch(TouchPhase::Ended, 1, dropPointFor(0, 0));
    EXPECT_TRUE(screen->boards[1]->units.empty());
}

// Replacing the shown unit clears it: the buttons and cells then have nothing
// to write to.
TEST_F(FormationCarryTest, AStripCardDroppedOnTheShownUnitLeavesNothingDangling) {
    open();
    testing_support::tapAt(tileCentre(1, 1));
    stepSeconds(0.3f);
    ASSERT_NE(screen->shownUnit, nullptr);
    testing_support::pressBack();  // panels away; shownUnit stays set
    dragPath(cardPoint(2), dropPointFor(1, 1));
    ASSERT_NE(unitAt(1, 1), nullptr);
    EXPECT_EQ(unitAt(1, 1)->classId, 2);
    EXPECT_EQ(screen->shownUnit, nullptr);

    // These four calls find shownUnit null. Each has to return without using it, so a crash here
    // would be the failure.
    screen->macroClearCallBack(nullptr);
    screen->macroBestCallBack(nullptr);
    screen->macroCopyCallBack(nullptr);
    screen->macroPasteCallBack(nullptr);
    // The child tagged 1001 is the first row's condition cell; activate() stands in for a tap on
    // it.
    static_cast<engine::MenuItem*>(screen->macroBars[0]->getChildByTag(1000)->getChildByTag(1001))->activate();
    ASSERT_EQ(screen->screenMode, FormationScene::ModeMacroList);
    // The chosen 10101 has no unit to go to, so the new unit keeps its default condition 10102.
    // The clipboard is unfilled because the copy above had no source.
    screen->setMacroIndex(1, 10101);
    EXPECT_FALSE(screen->clipboardFilled);
    EXPECT_EQ(unitAt(1, 1)->macroConditions[0], 10102);
    testing_support::pressBack();  // the list
    testing_support::pressBack();  // the details mode

    // Picking the shown unit up closes the panels; a tap puts it back and
    // shows it again.
    testing_support::tapAt(tileCentre(2, 1));
    stepSeconds(0.3f);
    Unit* archer = unitAt(2, 1);
    ASSERT_EQ(screen->shownUnit, archer);
    // Began alone lifts the unit, so the panels are expected to close before the finger moves or
    // goes up.
    touch(TouchPhase::Began, 1, tileCentre(2, 1));
    EXPECT_EQ(screen->shownUnit, nullptr);
    EXPECT_EQ(screen->screenMode, FormationScene::ModeBoards);
    touch(TouchPhase::Ended, 1, tileCentre(2, 1));
    // The unit is looked up afresh: the one put back need not be the same object as archer.
    EXPECT_EQ(screen->shownUnit, unitAt(2, 1));
    EXPECT_EQ(screen->screenMode, FormationScene::ModeDetails);
}

TEST_F(FormationCarryTest, FiftyVisitsLeaveNoObjectBehind) {
    open();
    long baseline = -1;
    for (int visit = 0; visit < 50; ++visit) {
        dragPath(cardPoint(1), dropPointFor(0, 0));
        testing_support::tapAt(tileCentre(0, 0));
        testing_support::pressBack();  // details
        testing_support::pressBack();  // leave
        finishTransition();
        stepFrames(2);
        ASSERT_EQ(director()->getRunningScene()->getName(), "worldMapStandIn");
        // The count after the first visit is the baseline, so objects made once and kept aren't
        // taken for leaks. Each later visit must match it exactly.
        if (baseline < 0) baseline = engine::Ref::liveObjects();
        EXPECT_EQ(engine::Ref::liveObjects(), baseline) << "visit " << visit;
        // Leaving saved the unit just placed on (0, 0). Board 1 is emptied and given its one unit
        // again, so the next visit finds that tile free.
        campaign->formations[0]->clearUnits();
        store(1, 1, 1, 1);
        director()->replaceScene(FormationScene::createScene());
        finishTransition();
        // Each visit has a scene object of its own; screen would otherwise still point at the
        // replaced one.
        screen = testing_support::findAll<FormationScene>().front();
    }
}

}  // namespace
}  // namespace army_test
