/*
 * Runs the title screen against a recording host and checks both sides: what the title shows and
 * which host calls it made. Host answers arrive some frames after the call, so tests tap, look at
 * the state in between, step frames and look again. The sign-in state decides the path of a
 * games-service action: it runs at once, or it is kept pending until the sign-in result comes.
 * Leaving the title must unregister it and drop its listeners before the fade, which the quit and
 * start tests check.
 */
#include "TitleFixture.h"
#include "core/BuildSettings.h"

namespace frontend_test {
namespace {

using testing_support::pressBack;
using testing_support::tap;

TEST_F(TitleTest, BuildsItsMenusAndRegistersItselfForTheHost) {
    startTitle(true);
    EXPECT_NE(testing_support::findLabelWithText("ver 1.049"), nullptr);
    // The title registers itself so that later host results can be passed to it; the exit tests
    // expect nullptr here again.
    EXPECT_EQ(data()->getTitleScene(), static_cast<LiveTitle*>(title));
    EXPECT_TRUE(title->signedIn);
    // Index 1 of the toggle stands for signed in and index 0 for signed out.
    EXPECT_EQ(title->signToggle->getSelectedIndex(), 1u);
    EXPECT_EQ(recordingHost().countOf("googleAnalyticSendScreen"), 1u);
    EXPECT_EQ(director()->getEventDispatcher()->getListenerCount(), 4u) << "its key listener and three menus";
    EXPECT_EQ(title->gamesMenu->getPosition(), engine::Vec2(960 + 300, 220)) << "out of sight";
}

// One action under one sign-in condition. signInSucceeds has no effect on rows that start signed
// in, as those make no sign-in call.
struct PendingRow {
    const char* name;
    TitleTest::Item item;
    bool signedIn;
    bool signInSucceeds;
};

// What the action did: the host screen it opened, or the confirmation it showed.
std::string outcome(TitleScene* title, host::RecordingHost& host) {
    // Effects are joined into one string, so an unwanted extra one breaks the comparison as surely
    // as a missing one: two calls give "achievements x2", and a call plus a popup gives both
    // texts.
    std::string out;
    if (host.countOf("showAchievements")) out += "achievements x" + std::to_string(host.countOf("showAchievements"));
    if (host.countOf("showLeaderboard")) {
        out += "leaderboard x" + std::to_string(host.countOf("showLeaderboard"));
        if (host.callsTo("showLeaderboard")[0].call.args[0].asString() != BuildSettings::leaderboardId()) out += " bad id";
    }
    if (title->confirmPopup && title->confirmPopup->mainLabel) {
        const std::string& text = title->confirmPopup->mainLabel->getString();
        out += text == DataManager::getInstance()->getLocalStringData(10405)   ? "save confirmation"
               : text == DataManager::getInstance()->getLocalStringData(10406) ? "load confirmation"
                                                                               : "other popup";
    }
    return out.empty() ? "nothing" : out;
}

TEST_F(TitleTest, GamesServiceActionsRunAtOnceWhenSignedInAndAfterASuccessfulSignInOnly) {
    const std::vector<PendingRow> rows = {
        {"achievements, signed in", Achievements, true, true},
        {"achievements, sign-in ok", Achievements, false, true},
        {"achievements, sign-in failed", Achievements, false, false},
        {"leaderboard, signed in", Leaderboard, true, true},
        {"leaderboard, sign-in ok", Leaderboard, false, true},
        {"leaderboard, sign-in failed", Leaderboard, false, false},
        {"cloud save, signed in", CloudSave, true, true},
        {"cloud save, sign-in ok", CloudSave, false, true},
        {"cloud save, sign-in failed", CloudSave, false, false},
        {"cloud load, signed in", CloudLoad, true, true},
        {"cloud load, sign-in ok", CloudLoad, false, true},
        {"cloud load, sign-in failed", CloudLoad, false, false},
    };
    const std::map<Item, std::string> done = {{Achievements, "achievements x1"},
                                              {Leaderboard, "leaderboard x1"},
                                              {CloudSave, "save confirmation"},
                                              {CloudLoad, "load confirmation"}};
    for (const PendingRow& row : rows) {
        SCOPED_TRACE(row.name);
        recordingHost().clearRecords();
        // The host's answer is chosen before the tap that asks for it.
        recordingHost().answers().signInSucceeds = row.signInSucceeds;
        recordingHost().setSignedIn(row.signedIn);
        // As a scene change does: the old title's listeners go first.
        director()->getEventDispatcher()->removeAllEventListeners();
        engine::Scene* scene = TitleScene::createScene();
        // The first row has no running scene to replace, so it starts the director; later rows
        // replace the previous title.
        if (director()->getRunningScene()) {
            director()->replaceScene(scene);
        }
        else
            director()->runWithScene(scene);
        stepFrames(2);
        title = static_cast<TitleScene*>(scene->getChildren().front());
        openGamesMenu();

        if (row.signedIn) {
            tap(gamesItem(row.item));
            // Signed in, the action runs within the tap: no sign-in is requested and no frame
            // needs to pass.
            EXPECT_EQ(recordingHost().countOf("gameServicesSignIn"), 0u);
            EXPECT_EQ(outcome(title, recordingHost()), done.at(row.item));
            EXPECT_FALSE(title->gamesMenuOpen) << "put away";
            continue;
        }
        // Two taps in one frame: the second finds the action pending.
        tap(gamesItem(row.item));
        tap(gamesItem(row.item));
        EXPECT_EQ(recordingHost().countOf("gameServicesSignIn"), 1u) << "one sign-in for both taps";
        // The action must wait for the answer and not run on the request alone.
        EXPECT_EQ(outcome(title, recordingHost()), "nothing");
        stepSeconds(0.6f);  // the result, then the confirmations' 0.4 s
        // The flags are cleared on failure as well; one left set would run the old action after
        // some later sign-in.
        EXPECT_FALSE(title->pendingAchievements || title->pendingLeaderboard || title->pendingCloudLoad ||
                     title->pendingCloudSave);
        EXPECT_EQ(title->signedIn, row.signInSucceeds);
        EXPECT_EQ(title->signToggle->getSelectedIndex(), row.signInSucceeds ? 1u : 0u);
        EXPECT_EQ(outcome(title, recordingHost()), row.signInSucceeds ? done.at(row.item) : "nothing");
        // The menu closes when the action runs. After a failure it stays open, which lets the tap
        // below reach the same item.
        EXPECT_EQ(title->gamesMenuOpen, !row.signInSucceeds);
        if (!row.signInSucceeds) {
            // Tapping again asks again.
            tap(gamesItem(row.item));
            EXPECT_EQ(recordingHost().countOf("gameServicesSignIn"), 2u);
        }
    }
}

TEST_F(TitleTest, ASignInResultWithNothingPendingOrTwiceOnlyUpdatesTheToggle) {
    startTitle(false);
    // The host changes state without the title asking, then reports it twice. With nothing
    // pending, the second report must not open or show anything.
    recordingHost().setSignedIn(true);
    host::deliverGooglePlaySignedResult();
    host::deliverGooglePlaySignedResult();
    stepSeconds(0.6f);
    EXPECT_TRUE(title->signedIn);
    EXPECT_EQ(title->signToggle->getSelectedIndex(), 1u);
    EXPECT_EQ(title->confirmPopup, nullptr);
    EXPECT_EQ(recordingHost().countOf("showAchievements"), 0u);
}

TEST_F(TitleTest, TheSignToggleSignsOutAndInAgain) {
    startTitle(true);
    tap(title->signToggle);
    EXPECT_EQ(recordingHost().countOf("gameServicesSignOut"), 1u);
    EXPECT_FALSE(title->signedIn);
    EXPECT_EQ(title->signToggle->getSelectedIndex(), 0u);
    // Gives the title a couple of frames between the taps; the second wait lets the sign-in result
    // arrive.
    stepFrames(2);
    tap(title->signToggle);
    EXPECT_EQ(recordingHost().countOf("gameServicesSignIn"), 1u);
    stepFrames(2);
    EXPECT_TRUE(title->signedIn);
    EXPECT_EQ(title->signToggle->getSelectedIndex(), 1u);
}

TEST_F(TitleTest, BackKeyAsksToQuitClosesTheQuestionOnlyOnceShownAndOnlyClicksDuringATransfer) {
    startTitle(true);
    // Sounds are checked as differences from this count, so earlier clicks don't matter.
    int before = clicks();
    pressBack();
    EXPECT_TRUE(engine::Log::contains("You pressed back button"));
    ASSERT_NE(title->confirmPopup, nullptr);
    EXPECT_EQ(title->confirmPopup->mainLabel->getString(), text(10402));
    EXPECT_EQ(clicks(), before + 1);

    // Pressing back during the slide clicks but leaves the question open. That makes three clicks
    // by the third press, though only one of the two later presses closed anything.
    pressBack();  // still sliding in
    ASSERT_NE(title->confirmPopup, nullptr);
    stepSeconds(0.6f);
    pressBack();
    EXPECT_EQ(title->confirmPopup, nullptr);
    EXPECT_EQ(clicks(), before + 3);

    testing_support::pressHome();
    EXPECT_TRUE(engine::Log::contains("You pressed home button"));
    EXPECT_EQ(clicks(), before + 3);

    // During a transfer the key only clicks.
    recordingHost().setAnswerMode("googleCloudSave", host::AnswerMode::Never);
    saveCampaign(1, 1);
    openGamesMenu();
    tap(gamesItem(CloudSave));
    answerConfirm(true);
    stepFrames(2);
    ASSERT_TRUE(title->transferRunning);
    pressBack();
    EXPECT_EQ(title->confirmPopup, nullptr);
    EXPECT_EQ(clicks(), before + 7) << "games button, cloud save, OK, back";
    EXPECT_EQ(runningScreen(), "TitleScene");
}

TEST_F(TitleTest, QuittingFadesToTheExitSceneWithTheMusicStoppedAndEndsTheGame) {
    startTitle(false);
    pressBack();
    answerConfirm(true);
    // Checked right after the tap, before the fade has run: a late host result finds no title, and
    // no key or tap reaches the leaving scene.
    EXPECT_EQ(data()->getTitleScene(), nullptr);
    EXPECT_FALSE(engine::AudioEngine::musicState().playing);
    EXPECT_EQ(director()->getEventDispatcher()->getListenerCount(), 0u);
    ASSERT_TRUE(finishTransition());
    EXPECT_EQ(director()->getSceneSwitches().back().duration, 0.3f);
    EXPECT_EQ(runningScreen(), "EndProcessScene");
    ASSERT_TRUE(stepUntil([this] { return director()->hasEnded(); }, 200));
    // Comparing the whole list shows that the game exited once, with status 0.
    EXPECT_EQ(engine::Platform::exitStatuses(), std::vector<int>{0});
}

TEST_F(TitleTest, StartGoesToTheSaveSlotsOnceWithTheIntroMusic) {
    startTitle(false);
    engine::MenuItem* start = startButton();
    ASSERT_NE(start, nullptr);
    tap(start);
    // The second tap falls in the same frame and finds the button disabled.
    tap(start);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(data()->newDayPending);
    EXPECT_EQ(data()->worldMapCenterIndex, -99);
    EXPECT_EQ(data()->sceneId, SceneSaveSlots);
    EXPECT_EQ(data()->getTitleScene(), nullptr);
    EXPECT_EQ(engine::AudioEngine::musicState().track, "sound/BGM_intro.mp3");
    ASSERT_TRUE(finishTransition());
    EXPECT_EQ(runningScreen(), "SelectDataScene");
    // Only fades are counted, so the direct start of the title does not add to the number.
    size_t replacements = 0;
    for (const auto& s : director()->getSceneSwitches())
        if (s.kind == "fade") ++replacements;
    EXPECT_EQ(replacements, 1u);
    EXPECT_FLOAT_EQ(director()->getSceneSwitches().back().duration, 0.3f);
}

TEST_F(TitleTest, MoreGamesOpensTheStorePageSetting) {
    startTitle(false);
    // The same menu that holds the start button as its first child; this is its second.
    for (engine::Menu* menu : testing_support::findAll<engine::Menu>())
        if (menu->getParent() == title && menu->getChildren().size() == 2 && menu != title->signToggle->getParent())
            tap(menu->getChildren()[1]);
    EXPECT_EQ(engine::Platform::openedURLs(), std::vector<std::string>{BuildSettings::moreGamesUrl()});
}

}  // namespace
}  // namespace frontend_test
