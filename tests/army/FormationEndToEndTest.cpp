/*
 * Plays one long session on the formation screen by touch and compares what is loaded after a
 * restart with what was on the screen before. The steps build on each other: each drag starts from
 * the board the last one left, and the ether label is compared with a sum over the classes
 * expected at that point. Macro rows and the board's ether total are copied into local values
 * before leaving, as the checks after restartGameProcess() need them. The battle's entry layer is
 * then built from the loaded data and must agree with it.
 */
#include "FormationFixture.h"
#include "army/BattleMacroLayer.h"
#include "battle/BattleEntryLayer.h"
#include "core/MacroNames.h"

namespace army_test {
namespace {

using engine::TouchPhase;
using engine::Vec2;
using testing_support::tap;
using testing_support::tapAt;

// As a player would: from the map into the screen, page about, arrange board
// 6 by hand, edit macros, leave; after a restart the slot holds all of it.
class FormationEndToEndTest : public FormationTest {
protected:
    void bentDrag(const Vec2& from, const Vec2& to) { formation_taps::bentDrag(from, to); }
    std::string ether() const { return screen->currentBoard->etherLabel->getString(); }
    // Gives the label text expected for these classes. A class listed twice counts twice, as in
    // sumOf({1, 2, 5, 5}).
    std::string sumOf(std::initializer_list<int> classes) const {
        int sum = 0;
        for (int c : classes) sum += campaign->getUsingEtherValue(c, 1);
        return std::to_string(sum);
    }
    // Rows count from 0. Tag 1001 is a row's condition cell and 1002 its process cell.
    engine::Node* cell(size_t row, int tag) const {
        return screen->macroBars[row]->getChildByTag(1000)->getChildByTag(tag);
    }
    // Opens the list from the cell, finds the code's position in codes and taps the item whose tag
    // is that position. A code that isn't on offer gives an index equal to the size, and the
    // assertion ends the helper before anything is tapped.
    void choose(size_t row, int tag, int code) {
        tap(cell(row, tag));
        const auto& codes = screen->macroList->codes;
        const int index = int(std::find(codes.begin(), codes.end(), code) - codes.begin());
        ASSERT_LT(index, int(codes.size())) << code;
        for (engine::Node* menu : screen->macroList->getChildren())
            for (engine::Node* item : menu->getChildren())
                if (item->getTag() == index) tap(item);
        stepFrames(1);
    }
};

TEST_F(FormationEndToEndTest, ArrangeEditLeaveAndFindItAllAfterARestart) {
    campaign->rankPoints = 2000;
    campaign->rankGrade = 7;  // six boards
    // The learnt conditions; 10201, picked from the list further down, is one of them.
    campaign->battleMacros = {0, 10101, 10102, 10103, 10104, 10105, 10201, 10301};
    setClassLevel(1, 9);
    setClassLevel(2, 6);
    setClassLevel(5, 4);
    store(1, 1, 1, 1);
    // With six boards, board 9 can't be reached on the screen. The session must carry it through
    // unchanged, which is checked after the restart.
    store(9, 2, 2, 2, {10201}, {20103});
    // Registers how to make the formation screen, so that ScreenTable::go can open it from the
    // map.
    ScreenTable::add(SceneChange::Screen::Formation, &FormationScene::createScene);

    director()->runWithScene(ScreenTable::create(SceneChange::Screen::WorldMap));
    stepFrames(1);
    ASSERT_TRUE(ScreenTable::go({SceneChange::Screen::WorldMap, SceneChange::Screen::Formation, SceneFormation}));
    finishTransition();
    screen = testing_support::findAll<FormationScene>().front();
    ASSERT_EQ(screen->boardCount, 6);

    // From board 1 the right arrow leads to 2, the first left back to 1, and the second wraps
    // round to 6.
    for (const char* arrow : {"rightArrow", "leftArrow", "leftArrow"}) {
        tap(testing_support::findByName(arrow));
        stepSeconds(0.3f);
    }
    ASSERT_EQ(screen->currentBoardIndex, 6);
    EXPECT_EQ(ether(), "0");

    // Straight down to the right the two components cancel and the unit would
    // not follow (kept so): the finger goes across first.
    dragPath(cardPoint(1), {dropPointFor(0, 0).x, cardPoint(1).y}, 3);
    // The finger stopped level with the strip, off the grid, so the new unit ends in one puff of
    // smoke.
    EXPECT_EQ(screen->dragUnit, nullptr);
    EXPECT_EQ(smokes(), 1u);
    stepSeconds(0.7f);
    bentDrag(cardPoint(1), dropPointFor(0, 0));
    EXPECT_EQ(ether(), sumOf({1}));
    bentDrag(cardPoint(2), dropPointFor(1, 1));
    bentDrag(cardPoint(5), dropPointFor(2, 2));
    bentDrag(cardPoint(5), dropPointFor(2, 0));
    EXPECT_EQ(ether(), sumOf({1, 2, 5, 5}));
    dragPath(tileCentre(0, 0), dropPointFor(0, 1));  // move
    EXPECT_EQ(unitAt(0, 0), nullptr);
    dragPath(tileCentre(1, 1), dropPointFor(2, 2));  // swap archer and healer
    stepSeconds(0.3f);
    EXPECT_EQ(unitAt(2, 2)->classId, 2);
    EXPECT_EQ(unitAt(1, 1)->classId, 5);
    // Kept because a unit that replaces another takes over its serial; the soldier dropped here
    // next must have this number.
    const int healerSerial = unitAt(1, 1)->serial;
    bentDrag(cardPoint(1), dropPointFor(1, 1));  // replace the healer
    EXPECT_EQ(unitAt(1, 1)->classId, 1);
    EXPECT_EQ(unitAt(1, 1)->serial, healerSerial);
    // Soldier on (0, 1), archer on (2, 2), soldier on (1, 1) and the one healer left on (2, 0).
    EXPECT_EQ(ether(), sumOf({1, 2, 1, 5}));
    dragPath(tileCentre(2, 2), Vec2(150, 60));  // the archer off the grid
    EXPECT_EQ(ether(), sumOf({1, 1, 5}));
    // Kept for the end, where board 6's deployment card must show the same total.
    const std::string boardSixEther = ether();
    stepSeconds(0.7f);

    // Macro of the soldier on (0, 1): a learnt condition and its first skill,
    // row 3 to the top, then the best preset.
    tapAt(tileCentre(0, 1));
    stepSeconds(0.3f);
    Unit* first = screen->shownUnit;
    ASSERT_NE(first, nullptr);
    choose(0, 1001, 10201);
    choose(0, 1002, 20201);
    EXPECT_EQ(first->macroConditions[0], 10201);
    EXPECT_EQ(first->macroProcesses[0], 20201);
    const Vec2 panel = screen->macroPanel->getPosition();
    // Rows are 86 high and the first begins at 450, so 450 - 172 + 43 = 321 is the middle of row
    // 3. The drag ends at 540, just above row 1's upper edge at 536.
    dragPath(panel + Vec2(8, 450 - 86 * 2 + 43), panel + Vec2(8, 540));
    stepSeconds(0.1f);
    EXPECT_EQ(first->macroConditions[1], 10201);  // the old row 1 moved down
    // The order matters: the copy has to take the best preset, not the rows edited by hand before
    // it.
    tap(testing_support::findByName("bestButton"));
    tap(testing_support::findByName("copyButton"));
    // Plain copies, since the unit they come from doesn't outlive the restart.
    const std::vector<int> best = row(first->macroConditions), bestP = row(first->macroProcesses);

    tapAt(tileCentre(1, 1));  // the other soldier
    stepSeconds(0.3f);
    // The macro was copied from a soldier, so pasting is offered for the other soldier but not for
    // the healer, who is of another class.
    ASSERT_TRUE(testing_support::findByName("pasteButton")->isVisible());
    tap(testing_support::findByName("pasteButton"));
    tapAt(tileCentre(2, 0));  // the healer
    stepSeconds(0.3f);
    EXPECT_FALSE(testing_support::findByName("pasteButton")->isVisible());
    // Puts the healer back to the default row 10102 -> 20101, which is looked for after the
    // restart.
    tap(testing_support::findByName("resetButton"));
    testing_support::pressBack();
    stepSeconds(0.3f);
    tap(testing_support::findByName("worldButton"));
    finishTransition();
    EXPECT_EQ(director()->getRunningScene()->getName(), "worldMapStandIn");

    restartGameProcess();
    // The slot is chosen before UserData is asked for, so that slot 1 is the one read.
    DataManager::getInstance()->currentSlot = 1;
    UserData* saved = UserData::getInstance();
    std::vector<int> nonEmpty;
    for (int b = 0; b < 12; ++b)
        if (!saved->formations[size_t(b)]->formUnits.empty()) nonEmpty.push_back(b + 1);
    // Board 1 was stored at the start, 6 arranged by hand and 9 left alone; no other board may
    // have gained units.
    EXPECT_EQ(nonEmpty, (std::vector<int>{1, 6, 9}));
    const auto& nine = saved->formations[8]->formUnits;
    ASSERT_EQ(nine.size(), 1u);
    EXPECT_EQ(nine[0]->classId, 2);
    EXPECT_EQ(row(nine[0]->macroConditions), (std::vector<int>{10201, 0, 0, 0, 0, 0}));
    EXPECT_EQ(row(nine[0]->macroProcesses), (std::vector<int>{20103, 0, 0, 0, 0, 0}));

    // Board 6 in the order its units were put there.
    const auto& six = saved->formations[5]->formUnits;
    ASSERT_EQ(six.size(), 3u);
    auto at = [&](int x, int y) -> const UnitTempObj* {
        for (const UnitTempObj* u : six)
            if (u->tileX == x && u->tileY == y) return u;
        return nullptr;
    };
    ASSERT_NE(at(0, 1), nullptr);
    ASSERT_NE(at(1, 1), nullptr);
    ASSERT_NE(at(2, 0), nullptr);
    EXPECT_EQ(at(0, 1)->classId, 1);
    EXPECT_EQ(row(at(0, 1)->macroConditions), best);
    EXPECT_EQ(row(at(1, 1)->macroConditions), best);
    EXPECT_EQ(row(at(1, 1)->macroProcesses), bestP);
    EXPECT_EQ(at(2, 0)->classId, 5);
    EXPECT_EQ(row(at(2, 0)->macroConditions), (std::vector<int>{10102, 0, 0, 0, 0, 0}));
    EXPECT_EQ(row(at(2, 0)->macroProcesses), (std::vector<int>{20101, 0, 0, 0, 0, 0}));
    const SlotData* slot = DataManager::getInstance()->getSlotData(1);
    ASSERT_NE(slot, nullptr);
    // The slot's own record of day and funds must agree with the full save loaded from it.
    EXPECT_EQ(slot->gameDay, saved->gameDay);
    EXPECT_EQ(slot->warFunds, saved->warFunds);

    // The battle's deployment strip: one card per non-empty board, in order,
    // each with its board's ether sum.
    engine::RefPtr<BattleEntryLayer> strip(BattleEntryLayer::create());
    ASSERT_TRUE(strip);
    std::vector<int> cards;
    for (engine::Sprite* card : strip->cardSprites) cards.push_back(card->getTag());
    // Card tags count boards from 0, so boards 1, 6 and 9 appear as 0, 5 and 8. Board 6 is
    // therefore the second card, cardSprites[1], and formation 5 below.
    EXPECT_EQ(cards, (std::vector<int>{0, 5, 8}));
    auto* sixCost = dynamic_cast<engine::Label*>(strip->cardSprites[1]->getChildByTag(3));
    ASSERT_NE(sixCost, nullptr);
    EXPECT_EQ(sixCost->getString(), boardSixEther);
    const UnitFormObj* deployed = strip->formationOf(5, TeamPlayer);
    ASSERT_NE(deployed, nullptr);
    EXPECT_EQ(deployed->formUnits.size(), 3u);
}

}  // namespace
}  // namespace army_test
