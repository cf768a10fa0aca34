/*
 * Drives the save-slot screen by taps, keys and drags, then checks three things together: what the
 * screen shows, what the slot index says and which files exist. A test usually saves campaigns
 * first, opens the screen, picks a card, answers a popup and steps frames until the transition
 * ends. The slots pointer is shared by the helpers and belongs to one scene, so it has to be
 * fetched again after a rebuild. Double taps and injected write failures check that one answer
 * gives at most one write and one scene change.
 */
#include "TitleFixture.h"
#include "frontend/DataListLayer.h"
#include "shell/AchievementIds.h"
#include "core/SaveStream.h"
#include "engine/2d/SpriteFrame.h"
#include "shell/ScrollMenu.h"

namespace frontend_test {
namespace {

using testing_support::findAll;
using testing_support::pressBack;
using testing_support::tap;

class SelectDataTest : public FrontEndTest {
protected:
    void open() {
        start(SelectDataScene::createScene());
        slots = screen<SelectDataScene>();
        ASSERT_NE(slots, nullptr);
    }
    // For a second screen within one test. The old scene's listeners go first so that they can't
    // take taps meant for the new one, and two frames let the replacement happen before slots is
    // pointed at the new scene. Anything taken from the old slots is stale afterwards.
    void reopen() {
        director()->getEventDispatcher()->removeAllEventListeners();
        director()->replaceScene(SelectDataScene::createScene());
        stepFrames(2);
        slots = screen<SelectDataScene>();
    }

    // Searches the scroll menus directly under the strip. The tag is the slot number less one, so
    // slot 4 is tag 3; an unknown slot gives nullptr.
    engine::MenuItemSprite* card(int slot) {
        for (engine::Node* child : slots->dataList->getChildren())
            if (auto* menu = dynamic_cast<ScrollMenu*>(child))
                for (engine::Node* item : menu->getChildren())
                    if (item->getTag() == slot - 1) return static_cast<engine::MenuItemSprite*>(item);
        return nullptr;
    }
    // An item whose normal image is not a sprite, or has no frame, gives an empty string, so a
    // comparison fails instead of crashing.
    std::string pictureOf(engine::MenuItemSprite* item) {
        auto* normal = dynamic_cast<engine::Sprite*>(item->getNormalImage());
        return normal && normal->getSpriteFrame() ? normal->getSpriteFrame()->getName() : "";
    }
    // Direct children only, in child order, so tests that compare the whole list also fix the
    // order in which a card holds its labels.
    std::vector<std::string> labelsOn(engine::Node* node) {
        std::vector<std::string> out;
        for (engine::Node* child : node->getChildren())
            if (auto* l = dynamic_cast<engine::Label*>(child)) out.push_back(l->getString());
        return out;
    }
    // Stars are recognised by their frame name, since they are plain sprites among the card's
    // other children.
    int starsOn(engine::Node* node) {
        int n = 0;
        for (engine::Node* child : node->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(child))
                if (s->getSpriteFrame() && s->getSpriteFrame()->getName() == "starSpr.png") ++n;
        return n;
    }
    // Here the tag is the nation number itself, without the offset that slot cards have.
    engine::MenuItem* nationCard(int nation) {
        for (engine::Node* item : slots->nationPanel->getChildren())
            if (item->getTag() == nation) return static_cast<engine::MenuItem*>(item);
        return nullptr;
    }
    // The popup's right button, once it has slid in.
    void confirmPopup(bool ok = true, int times = 1) {
        // A failed ASSERT leaves this helper and not the test. Popup buttons ignore the test's
        // purpose until the slide is over, hence the wait for ready. The buttons are looked up
        // once before the loop, so with times = 2 both taps hit the same item with no frame
        // between them.
        ASSERT_NE(slots->popup, nullptr);
        PopupLayer* popup = slots->popup;
        ASSERT_TRUE(stepUntil([popup] { return popup->ready; }, 60));
        auto buttons = buttonsOf(popup);
        ASSERT_EQ(buttons.size(), 2u);
        for (int i = 0; i < times; ++i) tap(buttons[ok ? 1 : 0]);
    }
    // Empty when no popup is up, which makes a missing popup show as a text mismatch.
    std::string popupText() {
        return slots->popup && slots->popup->mainLabel ? slots->popup->mainLabel->getString() : "";
    }

    SelectDataScene* slots = nullptr;
};

TEST_F(SelectDataTest, OpeningReleasesTheCampaignAndReportsTheScreen) {
    // Creates the campaign first; without it the release check below would pass trivially.
    UserData::getInstance();
    ASSERT_TRUE(UserData::hasInstance());
    open();
    EXPECT_FALSE(UserData::hasInstance());
    EXPECT_EQ(recordingHost().callsTo("googleAnalyticSendScreen").at(0).call.args[0].asString(), "Select Data Scene");
    EXPECT_FALSE(slots->startButton->isEnabled());
    EXPECT_FALSE(slots->deleteButton->isEnabled());
    EXPECT_EQ(slots->startButton->getColor(), engine::Color3B(80, 80, 80));
}

// One saved campaign and what its card should show. The stars follow clears but stop at 11, so 14
// clears give 11 stars.
struct CardRow {
    int slot;
    int nation;
    int ruled;
    int clears;
    std::string ruledLabel;
    int stars;
};

TEST_F(SelectDataTest, EachCardShowsItsSlotSummary) {
    // The percentage is cut to a whole number: 17 / 41 is 41.46 and shows 41%, 5 / 41 is 12.2 and
    // shows 12%. The ruled count is padded to two digits, the percentage is not. Slot 4 is left
    // out so that an empty card sits between used ones.
    const std::vector<CardRow> rows = {
        {1, 1, 41, 0, "41 / 41 (100%)", 0},
        {2, 2, 0, 3, "00 / 41 (0%)", 3},
        {3, 3, 17, 14, "17 / 41 (41%)", 11},
        {5, 1, 5, 11, "05 / 41 (12%)", 11},
    };
    for (const CardRow& r : rows) saveCampaign(r.slot, r.nation, r.ruled, r.clears);
    open();
    for (const CardRow& r : rows) {
        SCOPED_TRACE(r.slot);
        engine::MenuItemSprite* c = card(r.slot);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(pictureOf(c), "nationCardBG.png");
        std::vector<std::string> labels = labelsOn(c);
        const SlotData* s = data()->getSlotData(r.slot);
        char number[16];
        std::snprintf(number, sizeof number, "No. %02d", r.slot);
        // The day, orbs and funds are read from the slot summary, so for these the test shows that
        // card and summary agree, not that a given number was saved. The other entries are fixed
        // text.
        const std::vector<std::string> expected = {
            r.ruledLabel, std::to_string(s->gameDay), std::to_string(s->orbs), std::to_string(s->warFunds),
            "07 / 14 / 2017", number};
        EXPECT_EQ(labels, expected);
        EXPECT_EQ(starsOn(c), r.stars);
    }
    for (int empty : {4, 6, 12}) {
        EXPECT_EQ(pictureOf(card(empty)), "nationNewCard.png");
        EXPECT_EQ(labelsOn(card(empty)).size(), 1u);
    }
}

TEST_F(SelectDataTest, ANewGameForEachNationGoesThroughTheNationPanelToThePrologue) {
    for (int nation = 1; nation <= 3; ++nation) {
        SCOPED_TRACE(nation);
        // Nations 1 to 3 use slots 4 to 6, so each round starts on a card that is still empty
        // although the earlier rounds have saved theirs.
        const int slot = 3 + nation;
        if (nation == 1)
            open();
        else
            reopen();
        tap(card(slot));
        EXPECT_TRUE(slots->nationMode);
        EXPECT_EQ(data()->currentSlot, slot);
        // Time for the panel to slide in; the position below is its resting place.
        stepSeconds(0.6f);
        EXPECT_EQ(slots->nationPanel->getPosition(), engine::Vec2(480, 320));
        tap(card(1));  // the strip takes no taps meanwhile
        EXPECT_EQ(data()->currentSlot, slot);

        tap(nationCard(nation));
        EXPECT_EQ(data()->myNation, nation);
        // Text 10396 has one gap, filled with text 10359 + nation, which is 10361 for nation 2.
        EXPECT_EQ(popupText(), engine::TextUtils::formatChecked(text(10396), {text(10359 + nation)}));
        // Writes of the index are counted through the line each one logs. The count is taken after
        // the taps on the cards, so the difference belongs to the OK alone.
        const size_t writesBefore = linesContaining("dataListFile, path");
        confirmPopup(true, 2);
        EXPECT_EQ(linesContaining("dataListFile, path"), writesBefore + 1) << "one write for a double tap";
        // The target scene is set at the tap, before the transition has run.
        EXPECT_EQ(data()->sceneId, ScenePrologue);
        ASSERT_TRUE(finishTransition());
        EXPECT_EQ(runningScreen(), "PrologueScene");
        EXPECT_TRUE(data()->getSlotData(slot)->used);
        EXPECT_EQ(data()->getSlotData(slot)->nation, nation);
        EXPECT_TRUE(std::filesystem::exists(FileOperation::getFilePath(slot)));
    }
}

TEST_F(SelectDataTest, AFailedWriteOnANewGameKeepsTheFilesAndTheScreen) {
    expectErrorLog("can not create file");
    saveCampaign(1, 2);
    // Taken after slot 1 is saved, so the comparisons below also show that a failed new game
    // leaves the other campaign's files alone.
    const auto before = saveFiles();
    open();
    // k picks which of the coming writes fails. Both 1 and 2 must stop the new game, so it may not
    // leave its first file behind when the second one fails.
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        tap(card(4));
        stepSeconds(0.6f);
        tap(nationCard(3));
        SaveStream::failWriteForTests(k, SaveStream::Fault::Rename);
        confirmPopup();
        stepFrames(2);
        EXPECT_EQ(runningScreen(), "SelectDataScene");
        EXPECT_EQ(saveFiles(), before);
        EXPECT_FALSE(data()->getSlotData(4)->used);
        pressBack();  // the panel is still up
        stepSeconds(0.6f);
    }
    // No fault is set this time. The same steps now succeed, which shows that the earlier failures
    // left neither the slot nor the screen stuck.
    tap(card(4));
    stepSeconds(0.6f);
    tap(nationCard(3));
    confirmPopup();
    ASSERT_TRUE(finishTransition());
    EXPECT_EQ(runningScreen(), "PrologueScene");
}

TEST_F(SelectDataTest, AUsedCardIsSelectedByTheFirstTapAndEnteredByTheSecond) {
    saveCampaign(2, 3, 9);
    open();
    tap(card(2));
    EXPECT_EQ(data()->currentSlot, 2);
    EXPECT_EQ(data()->myNation, 3);
    EXPECT_EQ(slots->dataList->selectedCard, card(2));
    // The marker moves to the chosen card; (620, 320) is its place for slot 2.
    EXPECT_EQ(slots->dataList->selectMarker->getPosition(), engine::Vec2(620, 320));
    EXPECT_TRUE(slots->startButton->isEnabled());
    EXPECT_EQ(slots->startButton->getColor(), engine::Color3B::WHITE);
    // The first tap selects without choosing a scene to go to.
    EXPECT_EQ(data()->sceneId, 0);

    // Counted before the second and third taps, which come in one frame. The first of them enters
    // the game and disables the card, so the other has nothing to hit.
    const size_t switches = director()->getSceneSwitches().size();
    tap(card(2));
    tap(card(2));
    EXPECT_FALSE(card(2)->isEnabled());
    EXPECT_EQ(data()->sceneId, SceneWorldMap);
    EXPECT_EQ(engine::AudioEngine::musicState().track, "sound/BGM_worldMap.mp3");
    ASSERT_TRUE(finishTransition());
    EXPECT_EQ(runningScreen(), "LoadingStandIn");
    EXPECT_EQ(director()->getSceneSwitches().size(), switches + 1) << "one scene change for a double tap";
}

// An ended campaign: ruled is 41 when won and 0 when lost, question is the id of the text the
// popup asks, and cleared tells whether the restart counts as one more clear.
struct RestartRow {
    const char* name;
    int ruled;
    int question;
    bool cleared;
};

TEST_F(SelectDataTest, AnEndedCampaignOffersARestartThatKeepsTheMoney) {
    const std::vector<RestartRow> rows = {{"won", 41, 10398, true}, {"game over", 0, 10397, false}};
    for (const RestartRow& row : rows) {
        SCOPED_TRACE(row.name);
        saveCampaign(6, 2, row.ruled, 2);
        // Gives the summary and the saved data the same unusual amount, so a restart that fell
        // back to starting funds would stand out.
        data()->getSlotData(6)->warFunds = 424242;
        ASSERT_TRUE(data()->saveSlotData(row.ruled, 80, 424242, 777, 2));
        // The achievement count below must cover this row alone.
        recordingHost().clearRecords();
        if (!slots)
            open();
        else
            reopen();
        // A wrong nation on purpose: the slot holds nation 2, so the value checked below has to
        // come from choosing the card.
        data()->myNation = 1;
        tap(card(6));
        tap(slots->startButton);
        EXPECT_EQ(data()->myNation, 2);
        EXPECT_EQ(popupText(), text(row.question));
        EXPECT_TRUE(slots->startButton->isEnabled());
        confirmPopup();
        ASSERT_TRUE(finishTransition());
        EXPECT_EQ(runningScreen(), "LoadingStandIn");
        const SlotData* s = data()->getSlotData(6);
        // Two clears were saved. Winning makes them 3, while a game over starts again from 0.
        EXPECT_EQ(s->clearCount, row.cleared ? 3 : 0);
        EXPECT_EQ(s->warFunds, 424242);
        EXPECT_EQ(s->orbs, 777);
        // The lost campaign ruled nothing, so for that row a count above 0 shows the restart
        // handed out territory anew.
        EXPECT_GT(s->ruledWorldCount, 0);
        EXPECT_EQ(recordingHost().countOf("unlockAchievement"), row.cleared ? 1u : 0u);
        if (row.cleared) {
            EXPECT_EQ(recordingHost().callsTo("unlockAchievement")[0].call.args[0].asString(),
                      AchievementIds::kRestartAfterClear);
        }
    }
}

TEST_F(SelectDataTest, DeletingASlotRebuildsTheScreenWithThatCardEmpty) {
    saveCampaign(3, 1);
    open();
    tap(card(3));
    tap(slots->deleteButton);
    EXPECT_EQ(popupText(), text(10394));
    EXPECT_EQ(buttonsOf(slots->popup).size(), 2u);
    confirmPopup();
    ASSERT_TRUE(finishTransition());
    // Deleting replaces the scene, so the old pointer must not be used for the card lookup.
    slots = screen<SelectDataScene>();
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(pictureOf(card(3)), "nationNewCard.png");
    EXPECT_FALSE(data()->getSlotData(3)->used);
    // Drops the state in memory; the slot can now be found empty only if the deletion reached the
    // index file.
    restartGameProcess();
    EXPECT_FALSE(DataManager::getInstance()->getSlotData(3)->used) << "the index was written";
}

TEST_F(SelectDataTest, ADoubleTapOnDeleteOkDeletesOnceAndRebuildsTheScreenOnce) {
    saveCampaign(3, 1);
    saveCampaign(5, 2);
    open();
    tap(card(3));
    tap(slots->deleteButton);
    // Both counts are taken with the popup open, so they start from just before the two OK taps.
    const size_t indexWrites = linesContaining("dataListFile, path");
    const size_t switches = director()->getSceneSwitches().size();
    confirmPopup(true, 2);
    stepFrames(1);
    EXPECT_EQ(linesContaining("dataListFile, path"), indexWrites + 1) << "one write for a double tap";
    ASSERT_TRUE(finishTransition());
    EXPECT_EQ(director()->getSceneSwitches().size(), switches + 1) << "one scene change";
    slots = screen<SelectDataScene>();
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(pictureOf(card(3)), "nationNewCard.png");
    // The neighbouring campaign must come through the deletion and the rebuild unchanged.
    EXPECT_EQ(pictureOf(card(5)), "nationCardBG.png");
    EXPECT_TRUE(data()->getSlotData(5)->used);
}

TEST_F(SelectDataTest, AFailedWriteOnDeleteKeepsTheSlotAndTheScreen) {
    expectErrorLog("can not create file");
    saveCampaign(3, 1);
    const auto before = saveFiles();
    open();
    tap(card(3));
    tap(slots->deleteButton);
    // The fault hits one write, and OK is then tapped twice. If the second tap tried again, its
    // write would succeed and the slot would be gone, so the unchanged files also show that the
    // second tap did nothing.
    SaveStream::failWriteForTests(1, SaveStream::Fault::Write);
    confirmPopup(true, 2);
    stepFrames(2);
    EXPECT_EQ(runningScreen(), "SelectDataScene");
    EXPECT_EQ(saveFiles(), before);
    EXPECT_TRUE(data()->getSlotData(3)->used);
    // Asked again, it goes through.
    tap(slots->deleteButton);
    confirmPopup();
    ASSERT_TRUE(finishTransition());
    slots = screen<SelectDataScene>();
    EXPECT_EQ(pictureOf(card(3)), "nationNewCard.png");
}

TEST_F(SelectDataTest, TheBackKeyClosesThePopupThenThePanelThenLeavesForTheTitle) {
    open();
    tap(card(1));
    stepSeconds(0.6f);
    tap(nationCard(2));
    ASSERT_NE(slots->popup, nullptr);
    // Each press of the back key undoes one layer. Closing the popup leaves the nation panel open,
    // so the player can choose another nation.
    pressBack();
    EXPECT_EQ(slots->popup, nullptr);
    EXPECT_TRUE(slots->nationMode);
    pressBack();
    EXPECT_FALSE(slots->nationMode);
    EXPECT_EQ(runningScreen(), "SelectDataScene");
    // The panel's mode ends at once but its slide takes time; it rests at y 1280, 960 above its
    // open place.
    stepSeconds(0.6f);
    EXPECT_EQ(slots->nationPanel->getPosition(), engine::Vec2(480, 1280));
    testing_support::pressHome();
    EXPECT_TRUE(engine::Log::contains("You pressed home button"));
    pressBack();
    EXPECT_EQ(data()->sceneId, SceneTitle);
    EXPECT_EQ(engine::AudioEngine::musicState().track, "sound/BGM_title.mp3");
    ASSERT_TRUE(finishTransition());
    EXPECT_EQ(runningScreen(), "TitleScene");
}

TEST_F(SelectDataTest, TheStripDragsDampedPastItsEndsAndGlidesBack) {
    open();
    // The moves add up to 200 - 310 = -110, and inside its range the strip follows the finger one
    // to one. The last move is 50 points, which is the speed the glide starts with.
    DataListLayer* strip = slots->dataList;
    // Dragging a card scrolls and does not open it.
    testing_support::drag({{310, 320}, {290, 320}, {250, 320}, {200, 320}});
    EXPECT_FLOAT_EQ(strip->getPositionX(), -110);
    EXPECT_EQ(strip->glideState, 2);
    EXPECT_EQ(data()->currentSlot, 1) << "no card opened";
    EXPECT_EQ(countEffect("sound/se_click2.wav"), 1) << "a tick per 100 points";
    // The cap turns a glide that does not end into a failure instead of a hang.
    int frames = 0;
    while (strip->glideState == 2 && frames < 300) {
        testing_support::stepOneFrame();
        ++frames;
    }
    EXPECT_LT(frames, 300);
    // v = 50, reduced by v dt 5 each frame: the glide adds about 50 x 12 points.
    EXPECT_NEAR(strip->getPositionX(), -110 - 560, 40);

    // Past the start the strip follows less and less, then springs back.
    strip->setPositionX(0);
    strip->touchMoveCheck({480, 0});
    EXPECT_FLOAT_EQ(strip->getPositionX(), 480);
    strip->touchMoveCheck({480, 0});
    EXPECT_FLOAT_EQ(strip->getPositionX(), 480 + 480 * 0.5f);
    strip->touchEndCheck();
    stepSeconds(3);
    // It rests once a frame's step (overshoot x dt x 5) is 0.1 or less.
    EXPECT_NEAR(strip->getPositionX(), 0, 1.25);
    EXPECT_EQ(strip->glideState, 0);

    // Far past the end the factor stops at 0: the strip is never pushed away.
    const float far = 960 - 4000 - 2000;
    strip->setPositionX(far);
    strip->glideState = 0;
    strip->touchMoveCheck({-50, 0});
    EXPECT_FLOAT_EQ(strip->getPositionX(), far);
    // Moving back towards the range is also multiplied by 0. From here the strip returns through
    // the release below, not through dragging.
    strip->touchMoveCheck({50, 0});
    EXPECT_FLOAT_EQ(strip->getPositionX(), far);
    strip->touchEndCheck();
    stepSeconds(3);
    EXPECT_NEAR(strip->getPositionX(), 960 - 4000, 1.25);
}

}  // namespace
}  // namespace frontend_test
