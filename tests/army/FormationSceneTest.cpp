/*
 * Checks the formation screen as a whole: what it shows on opening, its counters, the back key,
 * locked classes and what is written back on leaving. Campaign data is mostly set before the scene
 * is made, because boards and cards are built from it. Leaving by the back key or the world button
 * writes the boards into the campaign's formations, saves, and changes to the world map. The tests
 * use the fixture class directly and read results from the screen's fields, the campaign, the
 * sound record and the log.
 */
#include "FormationFixture.h"
#include "shell/PurchaseLayer.h"
#include "shell/TutorialLayer.h"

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
    // indexOf() counts from 0 and board numbers from 1. Board 5 is expected because it is the left
    // neighbour of board 1 by wrapping.
    for (FormationBoard* b : findAll<FormationBoard>()) shown.push_back(int(screen->boards.indexOf(b)) + 1);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(screen->boards[0]->units.size(), 1u);
    EXPECT_EQ(screen->unitList->cards.size(), 25u);
    // Opening the screen must report its name to the host exactly once.
    auto sent = recordingHost().callsTo("googleAnalyticSendScreen");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].call.args.at(0).asString(), "Formation Scene");
}

}  // namespace
}  // namespace army_test

namespace army_test {
namespace {

using engine::TouchPhase;
using engine::Vec2;
using testing_support::touch;

TEST_F(FormationTest, CountersRollUpAndDownInSteps) {
    campaign->warFunds = 250;
    campaign->orbs = 250;
    // open() is not used here because it steps a frame, after which the counter would already show
    // 100 instead of 0.
    director()->runWithScene(FormationScene::createScene());
    screen = testing_support::findAll<FormationScene>().front();
    EXPECT_EQ(screen->warFundsLabel->getString(), "0");
    std::vector<std::string> funds, orbs;
    for (int f = 0; f < 7; ++f) {
        stepFrames(1);
        funds.push_back(screen->warFundsLabel->getString());
        orbs.push_back(screen->orbsLabel->getString());
    }
    // The step shrinks with the gap: at 250 and 150 to go it is 100, from 50 it is 14 three times,
    // and the last 8 are closed at once. The seventh frame shows that the counter stays on its
    // target.
    const std::vector<std::string> up{"100", "200", "214", "228", "242", "250", "250"};
    EXPECT_EQ(funds, up);
    EXPECT_EQ(orbs, up);

    campaign->warFunds = 0;
    funds.clear();
    for (int f = 0; f < 7; ++f) {
        stepFrames(1);
        funds.push_back(screen->warFundsLabel->getString());
    }
    // The same steps downward: 250, 150, 50, then 14 at a time to 8, then 0 without going below
    // it.
    EXPECT_EQ(funds, (std::vector<std::string>{"150", "50", "36", "22", "8", "0", "0"}));

    campaign->orbs = 1234567;
    stepFrames(12);
    EXPECT_EQ(screen->shownOrbs, 250 + 1200000);  // 12 steps of 100000
    // 34317 are left after the twelve big steps, and smaller ones close the gap within these 30
    // frames.
    stepFrames(30);
    EXPECT_EQ(screen->orbsLabel->getString(), "1234567");
}

// One step per press, innermost first; the last one leaves.
TEST_F(FormationTest, BackKeyChain) {
    store(1, 1, 1, 1);
    open();

    testing_support::pressHome();
    // The home key does not leave the screen.
    EXPECT_EQ(worldMapsMade, 0);

    // The help window: hidden, and nothing is open any more.
    testing_support::tap(testing_support::findByName("helpButton"));
    ASSERT_TRUE(screen->isHelpShown());
    EXPECT_EQ(screen->openPanelId, PanelTutorial);
    // An open panel locks the screen and the strip through separate flags, so both are checked
    // after opening and again after closing.
    EXPECT_TRUE(screen->inputLocked);
    EXPECT_TRUE(screen->unitList->scrollLocked);
    testing_support::pressBack();
    EXPECT_FALSE(screen->isHelpShown());
    EXPECT_EQ(screen->openPanelId, PanelNone);
    EXPECT_FALSE(screen->inputLocked);
    EXPECT_FALSE(screen->unitList->scrollLocked);
    stepSeconds(0.6f);

    // An open store: put away, the screen and the strip unlocked.
    testing_support::tap(testing_support::findByName("buyFundsButton"));
    EXPECT_EQ(screen->openPanelId, PanelWarFunds);
    EXPECT_TRUE(screen->inputLocked);
    EXPECT_TRUE(screen->unitList->scrollLocked);
    testing_support::pressBack();
    EXPECT_EQ(screen->openPanelId, PanelNone);
    EXPECT_FALSE(screen->inputLocked);
    EXPECT_FALSE(screen->unitList->scrollLocked);
    EXPECT_FALSE(screen->isPanelLocked());
    // Put away means moved 1000 points above the top edge, not removed.
    EXPECT_EQ(screen->warFundsStore->getPosition(), Vec2(480, 640 + 1000));
    EXPECT_EQ(worldMapsMade, 0);

    // Details with a choice list open: the list closes, the details stay.
    testing_support::tapAt(tileCentre(1, 1));
    stepSeconds(0.3f);
    ASSERT_EQ(screen->screenMode, FormationScene::ModeDetails);
    testing_support::tap(screen->macroBars[0]->getChildByTag(1000)->getChildByTag(1001));
    ASSERT_EQ(screen->screenMode, FormationScene::ModeMacroList);
    ASSERT_NE(screen->macroList, nullptr);
    testing_support::pressBack();
    EXPECT_EQ(screen->screenMode, FormationScene::ModeDetails);
    EXPECT_EQ(screen->macroList, nullptr);

    // Details: closed.
    testing_support::pressBack();
    EXPECT_EQ(screen->screenMode, FormationScene::ModeBoards);
    stepSeconds(0.3f);
    // The closed panel rests at x = 1480, to the right of the 960-point screen.
    EXPECT_EQ(screen->macroPanel->getPositionX(), 480 + 1000);
    EXPECT_EQ(worldMapsMade, 0);

    // Nothing left: to the world map.
    testing_support::pressBack();
    // The map is made during the key press, but it is checked as the running scene only once the
    // transition is over.
    EXPECT_EQ(worldMapsMade, 1);
    EXPECT_EQ(DataManager::getInstance()->sceneId, SceneWorldMap);
    finishTransition();
    EXPECT_EQ(director()->getRunningScene()->getName(), "worldMapStandIn");
    // Five backs, the two panel buttons, the cell, leaving.
    EXPECT_EQ(soundsPlayed("sound/se_click1.wav"), 9u);
}

TEST_F(FormationTest, LockedClassNoticeSlidesInWithItsCondition) {
    open();
    // Class numbers start at 1, flags and cards at index 0, so class 4 is index 3 in both.
    ASSERT_EQ(campaign->unitOpenFlags[3], 0);
    DataManager* dm = DataManager::getInstance();
    Unit* thief = screen->unitList->cards[3];
    const std::string lead =
        engine::TextUtils::formatChecked(dm->getLocalStringData(10151), {engine::FormatArg(thief->displayName)});
    // Proves that the name was filled in; otherwise the comparisons below could pass on the raw
    // text.
    ASSERT_NE(lead, dm->getLocalStringData(10151));

    touch(TouchPhase::Began, 1, cardPoint(4));
    EXPECT_EQ(screen->dragUnit, nullptr);  // a locked card cannot be picked
    EXPECT_TRUE(screen->noticeShown);
    EXPECT_EQ(screen->noticeLabel->getString(), lead + dm->getLocalStringData(10152));
    // noticeShown changes with the touch, the position only over time: 0.25 seconds cover the way
    // in to x = 100, and 0.15 seconds the way out to -500.
    stepSeconds(0.25f);
    EXPECT_EQ(screen->notice->getPosition(), Vec2(100, 640 - 240));
    touch(TouchPhase::Ended, 1, cardPoint(4));
    EXPECT_FALSE(screen->noticeShown);
    stepSeconds(0.15f);
    EXPECT_EQ(screen->notice->getPosition(), Vec2(-500, 640 - 240));

    // Soldiers and archers are never locked: the lead line alone.
    Unit* soldier = screen->unitList->cards[0];
    screen->setUnitOpenConditon(soldier);
    EXPECT_EQ(screen->noticeLabel->getString(),
              engine::TextUtils::formatChecked(dm->getLocalStringData(10151), {engine::FormatArg(soldier->displayName)}));
}

TEST_F(FormationTest, ClassCardsShowLevelCostAndLock) {
    // Set before open(), since the cards take their level as the screen is built.
    setClassLevel(5, 7);
    open();
    Unit* healer = screen->unitList->cards[4];
    Unit* thief = screen->unitList->cards[3];
    EXPECT_EQ(healer->level, 7);
    EXPECT_EQ(healer->bodySprite->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(thief->level, 0);
    EXPECT_EQ(thief->bodySprite->getColor(), engine::Color3B(50, 50, 50));
    EXPECT_EQ(thief->getChildrenCount(), healer->getChildrenCount() + 1);  // the lock
    // The expected cost is asked of the campaign, so the test follows the game data instead of a
    // fixed number.
    const std::string cost = std::to_string(campaign->getUsingEtherValue(5, 1));
    EXPECT_NE(testing_support::findLabelWithText(cost), nullptr);

    // A unit put on a board is made at the class's level.
    dragPath(cardPoint(5), dropPointFor(1, 1));
    ASSERT_NE(unitAt(1, 1), nullptr);
    EXPECT_EQ(unitAt(1, 1)->level, 7);
}

// Leaving writes all twelve boards back, in each board's order, and saves.
TEST_F(FormationTest, LeavingWritesEveryBoardBackAndSaves) {
    store(1, 1, 1, 1, {10103, 10101}, {20102, 20103});
    store(9, 2, 2, 2, {10104}, {20104});
    store(3, 1, 5, 0);  // no such tile: dropped
    open();
    // Added by touch after the stored soldier, so the archer must come second when board 1 is read
    // back.
    dragPath(cardPoint(2), dropPointFor(0, 0));
    testing_support::tap(testing_support::findByName("worldButton"));
    // The button is disabled by its first tap, so a second one cannot start leaving again.
    EXPECT_FALSE(static_cast<engine::MenuItem*>(testing_support::findByName("worldButton"))->isEnabled());
    EXPECT_EQ(worldMapsMade, 1);
    finishTransition();

    // The checks below read the campaign as loaded after the restart, so they see what reached
    // storage and not objects left in memory. The slot is chosen again before UserData is fetched,
    // in the same order as in SetUp().
    restartGameProcess();
    DataManager::getInstance()->currentSlot = 1;
    UserData* reloaded = UserData::getInstance();
    ASSERT_EQ(reloaded->formations.size(), 12u);
    const auto& one = reloaded->formations[0]->formUnits;
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0]->classId, 1);
    EXPECT_EQ(std::make_pair(one[0]->tileX, one[0]->tileY), std::make_pair(1, 1));
    EXPECT_EQ(row(one[0]->macroConditions), (std::vector<int>{10103, 10101, 0, 0, 0, 0}));
    EXPECT_EQ(row(one[0]->macroProcesses), (std::vector<int>{20102, 20103, 0, 0, 0, 0}));
    EXPECT_EQ(one[1]->classId, 2);
    EXPECT_EQ(std::make_pair(one[1]->tileX, one[1]->tileY), std::make_pair(0, 0));
    // A unit made from a card starts with 10102 in row 1 and five empty rows.
    EXPECT_EQ(row(one[1]->macroConditions), (std::vector<int>{10102, 0, 0, 0, 0, 0}));
    ASSERT_EQ(reloaded->formations[8]->formUnits.size(), 1u);
    EXPECT_EQ(reloaded->formations[8]->formUnits[0]->macroProcesses[0], 20104);
    EXPECT_TRUE(reloaded->formations[2]->formUnits.empty());
    const SlotData* slot = DataManager::getInstance()->getSlotData(1);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->used);
    // The slot's own record must agree with the campaign saved in it.
    EXPECT_EQ(slot->warFunds, reloaded->warFunds);
}

// Stored codes are not checked: unknown ones show "None" and go back as they
// were; two stored units on one tile are both kept.
TEST_F(FormationTest, StoredOddDataSurvivesAVisit) {
    store(1, 1, 1, 1, {10999, 10102}, {20207, 20101});
    store(1, 2, 1, 1);
    open();
    // Both units stand on (1, 1), and neither replaces the other in the board's list.
    EXPECT_EQ(screen->boards[0]->units.size(), 2u);
    // Leaving writes the boards back, so the comparisons below cover a full trip through the
    // screen.
    testing_support::pressBack();
    const auto& units = campaign->formations[0]->formUnits;
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(row(units[0]->macroConditions), (std::vector<int>{10999, 10102, 0, 0, 0, 0}));
    EXPECT_EQ(row(units[0]->macroProcesses), (std::vector<int>{20207, 20101, 0, 0, 0, 0}));
    EXPECT_EQ(units[1]->classId, 2);
}

TEST_F(FormationTest, AFailedSaveIsLoggedAndTheScreenStillLeaves) {
    store(1, 1, 1, 1);
    open();
    dragPath(cardPoint(2), dropPointFor(2, 2));
    // Armed after opening and before the back key, so the fault meets the save made on leaving.
    SaveStream::failWriteForTests(1, SaveStream::Fault::Rename);
    expectErrorLog("");
    testing_support::pressBack();
    EXPECT_EQ(worldMapsMade, 1);
    bool logged = false;
    for (const auto& line : engine::Log::lines())
        if (line.text.find("FormationScene: the formations could not be saved") != std::string::npos) logged = true;
    EXPECT_TRUE(logged);
    // The boards reach the campaign in memory even though the save failed: the stored soldier and
    // the dragged archer.
    EXPECT_EQ(campaign->formations[0]->formUnits.size(), 2u);
}

TEST_F(FormationTest, FirstVisitSchedulesTheHelpOnceAndRemembersAtOnce) {
    // SetUp() marks the help as seen; this undoes it before the screen looks.
    engine::KeyValueStore::shared().setBool("tutorial_formation", false);
    open();
    // The flag is set while the help is still waiting on its timer. After 1.1 seconds the timer
    // has run and is gone rather than repeating.
    EXPECT_TRUE(engine::KeyValueStore::shared().getBool("tutorial_formation", false));
    EXPECT_TRUE(screen->isScheduled(&FormationScene::tutorialEvent));
    stepSeconds(1.1f);
    EXPECT_FALSE(screen->isScheduled(&FormationScene::tutorialEvent));
}

}  // namespace
}  // namespace army_test
