/*
 * Drives the details panel, where a unit's six macro rows are shown, chosen from a list,
 * reordered, reset, copied and pasted. Row i of the panel pairs macroConditions[i] with
 * macroProcesses[i] of the shown unit, and the tests compare the cells with both arrays. show()
 * selects a unit by tapping its tile and has to come before a row is edited. choose() then opens a
 * cell's list and taps one entry.
 */
#include <algorithm>

#include "FormationFixture.h"
#include "army/BattleMacroLayer.h"
#include "core/MacroNames.h"

namespace army_test {
namespace {

using engine::TouchPhase;
using engine::Vec2;
using testing_support::tap;
using testing_support::touch;

// Soldier A on (1, 1) at level 6 (its first skill unlocks at 5, the second at
// 8), a second soldier B on (0, 0) and an archer on (2, 2).
class FormationMacroTest : public FormationTest {
protected:
    // Level and units go into the campaign before open() builds the screen from it. Soldier A's
    // rows hold two empty ones in the middle and a process code, 20207, beyond its skills; the row
    // tests rely on both.
    void SetUp() override {
        FormationTest::SetUp();
        setClassLevel(1, 6);
        store(1, 1, 1, 1, {10103, 10101, 10102, 0, 0, 10104}, {20102, 20201, 20101, 0, 0, 20207});
        store(1, 1, 0, 0, {10105}, {20104});
        store(1, 2, 2, 2);
        open();
    }

    // The 0.3 seconds give the panel time to slide in before its cells are tapped.
    void show(int x, int y) {
        testing_support::tapAt(tileCentre(x, y));
        stepSeconds(0.3f);
        ASSERT_EQ(screen->shownUnit, unitAt(x, y));
    }
    // The tag is 1001 for the condition cell and 1002 for the process cell, both under a child
    // tagged 1000. The label inside has the cell's tag plus 1000, so 1002 leads to 2002.
    engine::MenuItem* cell(size_t row, int tag) const {
        return static_cast<engine::MenuItem*>(screen->macroBars[row]->getChildByTag(1000)->getChildByTag(tag));
    }
    std::string cellText(size_t row, int tag) const {
        return static_cast<engine::Label*>(cell(row, tag)->getChildByTag(tag + 1000))->getString();
    }
    // The list entry showing a code.
    engine::Node* entry(int code) const {
        // Items carry their index in codes as their tag, so the code is turned into an index
        // first: in {0, 20101, 20102}, code 20102 is the item tagged 2. A list must be open; a
        // code it does not offer gives nullptr.
        const auto& codes = screen->macroList->codes;
        auto it = std::find(codes.begin(), codes.end(), code);
        if (it == codes.end()) return nullptr;
        const int index = int(it - codes.begin());
        for (engine::Node* menu : screen->macroList->getChildren())
            for (engine::Node* item : menu->getChildren())
                if (item->getTag() == index) return item;
        return nullptr;
    }
    // Needs the list closed at the start: with one open, the first tap would close it instead of
    // opening the cell's own.
    void choose(size_t row, int tag, int code) {
        tap(cell(row, tag));
        ASSERT_EQ(screen->screenMode, FormationScene::ModeMacroList);
        engine::Node* item = entry(code);
        ASSERT_NE(item, nullptr) << code;
        tap(item);
        stepFrames(1);
    }
    std::string skillName(int nameId) const { return DataManager::getInstance()->getLocalStringData(nameId); }
};

TEST_F(FormationMacroTest, RowsShowNamesSkillNamesAndNeverReadPastTheSkills) {
    show(1, 1);
    EXPECT_EQ(cellText(0, 1001), MacroNames::getMacroName(10103));
    EXPECT_EQ(cellText(0, 1002), MacroNames::getMacroName(20102));
    EXPECT_EQ(cellText(1, 1002), skillName(10439));  // the soldier's first skill
    EXPECT_EQ(cellText(5, 1002), "None");             // 20207: no seventh skill
    EXPECT_EQ(cell(5, 1002)->getUserValue(), 20207);
    EXPECT_EQ(cell(0, 1001)->getUserValue(), 10103);
    // Skill codes count from 20201, so 20203 is the third skill and its name id 10441 is two past
    // the first one's 10439. Without a unit there is no skill to name, and a general text is
    // given.
    EXPECT_EQ(screen->processName(screen->shownUnit, 20203), skillName(10441));
    EXPECT_EQ(screen->processName(nullptr, 20201), "Skill use 1");
}

TEST_F(FormationMacroTest, ChoiceListsOfferOwnedConditionsAndUnlockedSkills) {
    campaign->battleMacros = {0, 10101, 10102, 10103, 10104, 10105, 10301};
    show(1, 1);
    tap(cell(0, 1001));
    ASSERT_NE(screen->macroList, nullptr);
    EXPECT_EQ(screen->macroList->listType, BattleMacroLayer::kConditionList);
    EXPECT_EQ(screen->macroList->codes, campaign->battleMacros);
    // Seven codes and one row more: 8 * 38 = 304.
    EXPECT_EQ(screen->macroList->listHeight, 8 * 38);
    tap(cell(0, 1001));  // a second tap only closes it
    EXPECT_EQ(screen->macroList, nullptr);
    EXPECT_EQ(screen->screenMode, FormationScene::ModeDetails);

    tap(cell(0, 1002));
    EXPECT_EQ(screen->macroList->listType, BattleMacroLayer::kProcessList);
    // Process choices do not come from battleMacros. They are the empty code, four general ones
    // and one for each unlocked skill; at level 6 that is only the skill unlocked at 5.
    EXPECT_EQ(screen->macroList->codes, (std::vector<int>{0, 20101, 20102, 20103, 20104, 20201}));
    engine::Node* skillEntry = entry(20201);
    EXPECT_EQ(static_cast<engine::Label*>(skillEntry->getChildByTag(2001))->getString(), skillName(10439));

    // Two more levels: the second skill too.
    tap(cell(1, 1002));  // closes
    // The list opened from row 1, yet a tap on row 2's cell closed it rather than switching lists.
    // The level is changed while it is closed, and the next opening builds the codes from the new
    // value.
    screen->shownUnit->level = 8;
    tap(cell(1, 1002));
    EXPECT_EQ(screen->macroList->codes, (std::vector<int>{0, 20101, 20102, 20103, 20104, 20201, 20202}));
}

TEST_F(FormationMacroTest, ChoosingWritesTheRowAndEmptyClearsBothCells) {
    show(1, 1);
    Unit* a = screen->shownUnit;
    choose(0, 1001, 10104);
    EXPECT_EQ(a->macroConditions[0], 10104);
    // Choosing a condition leaves the process of the same row as it was.
    EXPECT_EQ(a->macroProcesses[0], 20102);
    EXPECT_EQ(cellText(0, 1001), MacroNames::getMacroName(10104));
    EXPECT_EQ(screen->screenMode, FormationScene::ModeDetails);
    EXPECT_EQ(screen->macroList, nullptr);

    choose(2, 1002, 20201);
    EXPECT_EQ(a->macroProcesses[2], 20201);
    EXPECT_EQ(cellText(2, 1002), skillName(10439));

    // Code 0 picked in the process column empties the condition as well: row 2 goes from 10101 and
    // 20201 to 0 and 0.
    choose(1, 1002, 0);
    EXPECT_EQ(a->macroConditions[1], 0);
    EXPECT_EQ(a->macroProcesses[1], 0);
    EXPECT_EQ(cell(1, 1001)->getUserValue(), 0);
    EXPECT_EQ(cellText(1, 1001), MacroNames::getMacroName(0));
}

TEST_F(FormationMacroTest, DraggingRowSixToTheTopRotatesBothArrays) {
    show(1, 1);
    Unit* a = screen->shownUnit;
    // Copies are needed because the drag rewrites the unit's own arrays.
    const std::vector<int> conditions = row(a->macroConditions), processes = row(a->macroProcesses);
    engine::Sprite* sixth = screen->macroBars[5];
    const Vec2 panel = screen->macroPanel->getPosition();
    const Vec2 grab = panel + Vec2(8.0f, 20.0f + 43.0f);  // row 6's left margin, beside its cells
    dragPath(grab, panel + Vec2(8.0f, 520.0f));
    stepSeconds(0.1f);

    EXPECT_EQ(screen->macroBars[0], sixth);
    // The tag holds the bar's row index from 0 and has to follow the bar to its new place.
    EXPECT_EQ(sixth->getTag(), 0);
    EXPECT_EQ(sixth->getPosition(), Vec2(sixth->getContentSize().width + 22, 450));
    // Row 6 goes to the front and the other five move down one: conditions 10103, 10101, 10102, 0,
    // 0, 10104 become 10104, 10103, 10101, 10102, 0, 0. The processes turn the same way, which
    // keeps each pair together.
    std::vector<int> wantC{conditions[5]}, wantP{processes[5]};
    wantC.insert(wantC.end(), conditions.begin(), conditions.begin() + 5);
    wantP.insert(wantP.end(), processes.begin(), processes.begin() + 5);
    EXPECT_EQ(row(a->macroConditions), wantC);
    EXPECT_EQ(row(a->macroProcesses), wantP);
    EXPECT_EQ(soundsPlayed("sound/se_equip.wav"), 1u);
    for (engine::Sprite* number : screen->macroRowNumbers) EXPECT_EQ(number->getOpacity(), 255);

    // The moved row's cells now write row 1.
    choose(0, 1001, 10105);
    EXPECT_EQ(a->macroConditions[0], 10105);
    EXPECT_EQ(a->macroConditions[5], conditions[4]);
}

TEST_F(FormationMacroTest, ResetBestCopyAndPaste) {
    campaign->battleMacros = {0, 10101, 10102, 10103, 10104, 10105};
    show(1, 1);
    Unit* a = screen->shownUnit;
    tap(testing_support::findByName("resetButton"));
    // Reset does not leave the unit without orders: row 1 gets 10102 with 20101, and only the
    // other five are emptied.
    EXPECT_EQ(row(a->macroConditions), (std::vector<int>{10102, 0, 0, 0, 0, 0}));
    EXPECT_EQ(row(a->macroProcesses), (std::vector<int>{20101, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cellText(1, 1001), MacroNames::getMacroName(0));

    tap(testing_support::findByName("bestButton"));
    // No fixed codes are expected; the button's result must equal what setBestMacro() gives when
    // it is run again on the unit.
    std::vector<int> bestC = row(a->macroConditions), bestP = row(a->macroProcesses);
    a->setBestMacro();
    EXPECT_EQ(row(a->macroConditions), bestC);
    EXPECT_EQ(row(a->macroProcesses), bestP);

    engine::MenuItem* paste = static_cast<engine::MenuItem*>(testing_support::findByName("pasteButton"));
    EXPECT_FALSE(paste->isVisible());
    tap(testing_support::findByName("copyButton"));
    EXPECT_TRUE(screen->clipboardFilled);
    EXPECT_EQ(screen->clipboardClassId, 1);

    show(2, 2);  // the archer: another class
    EXPECT_FALSE(paste->isVisible());
    // The button is hidden, so the callback is called directly. The archer is class 2 and the
    // clipboard holds class 1.
    screen->macroPasteCallBack(paste);  // refused in the callback too
    EXPECT_NE(row(screen->shownUnit->macroConditions), bestC);

    show(0, 0);  // soldier B
    EXPECT_TRUE(paste->isVisible());
    tap(paste);
    EXPECT_EQ(row(screen->shownUnit->macroConditions), bestC);
    EXPECT_EQ(row(screen->shownUnit->macroProcesses), bestP);
}

TEST_F(FormationMacroTest, WithAListOpenCopyAndPasteIdleWhileResetAndBestAct) {
    show(1, 1);
    Unit* a = screen->shownUnit;
    tap(testing_support::findByName("copyButton"));
    // The clipboard is filled before the list opens and differs from the reset rows, so a copy or
    // a paste that took effect would show in the comparisons below.
    const std::vector<int> copied(screen->clipboardConditions, screen->clipboardConditions + 6);
    tap(cell(3, 1001));
    ASSERT_EQ(screen->screenMode, FormationScene::ModeMacroList);

    screen->macroClearCallBack(nullptr);
    EXPECT_EQ(row(a->macroConditions), (std::vector<int>{10102, 0, 0, 0, 0, 0}));
    screen->macroCopyCallBack(nullptr);
    EXPECT_EQ(std::vector<int>(screen->clipboardConditions, screen->clipboardConditions + 6), copied);
    screen->macroPasteCallBack(nullptr);
    EXPECT_EQ(row(a->macroConditions), (std::vector<int>{10102, 0, 0, 0, 0, 0}));
    screen->macroBestCallBack(nullptr);
    // Setting the best macros does not close the choice list.
    EXPECT_EQ(screen->screenMode, FormationScene::ModeMacroList);
}

TEST_F(FormationMacroTest, WithoutAShownUnitTheButtonsDoNothing) {
    const size_t clicks = soundsPlayed("sound/se_click1.wav");
    screen->macroClearCallBack(nullptr);
    screen->macroBestCallBack(nullptr);
    screen->macroCopyCallBack(nullptr);
    screen->macroPasteCallBack(nullptr);
    // This call has neither a shown unit nor an open list to work on and must change nothing.
    screen->setMacroIndex(1, 10101);
    EXPECT_FALSE(screen->clipboardFilled);
    EXPECT_EQ(soundsPlayed("sound/se_click1.wav"), clicks);
    // The cell still has the text it was built with, not a macro name.
    EXPECT_EQ(cellText(0, 1001), "Battle Macro Condition: 1");
}

}  // namespace
}  // namespace army_test
