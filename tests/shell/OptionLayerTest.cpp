/*
 * Drives the option window through its callbacks and touch handlers: volume knobs, pause, leave
 * question, back key and community page. A test gets a FixtureHost from runHost, acts on its
 * option layer, then reads the layer, DataManager, the key-value store, the audio engine and the
 * host's records. Windows slide on stepped time, so the helpers wait 0.6 s before a window is
 * used. Host hooks are logged in the host's heard, while screens made through ScreenTable land in
 * built, which belongs to the fixture and outlives a single host.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "engine/platform/KeyValueStore.h"
#include "shell/PopupLayer.h"
#include "support/NodeFinder.h"

namespace panel_test {
namespace {

using SceneChange::Screen;

class OptionLayerTest : public PanelTest {
protected:
    void open(FixtureHost* host) {
        host->option->showOptionPopCallback(nullptr);
        stepSeconds(0.6f);
    }
    // A point of the option window in screen coordinates, as the host forwards it.
    engine::Vec2 onScreen(OptionLayer* o, const engine::Vec2& local) {
        // The layer sits at the visible centre with the window centred on it, so a point counted
        // from the window's lower left corner moves by half the screen less half the window. On a
        // screen 800 wide with a window 600 wide, x 128 becomes 128 + 400 - 300 = 228. This holds
        // once the slide-in is over.
        const engine::Size vs = director()->getVisibleSize();
        const engine::Size ws = o->window->getContentSize();
        return local + engine::Vec2(vs.width / 2, vs.height / 2) - engine::Vec2(ws.width / 2, ws.height / 2);
    }
    // The touch has to begin on the knob where it stands now, or nothing is held. toX is in window
    // coordinates and may lie beyond the track.
    void dragKnob(OptionLayer* o, engine::Sprite* knob, float toX) {
        o->touchBeganCheck(onScreen(o, knob->getPosition()));
        o->touchMoveCheck(onScreen(o, engine::Vec2(toX, knob->getPosition().y)));
        o->touchEndCheck(onScreen(o, engine::Vec2(toX, knob->getPosition().y)));
    }
    // Volumes run from 0 to 1, so the default of -1 tells a missing key from a stored silence.
    static float storedBgm() { return engine::KeyValueStore::shared().getFloat("bgm_vol", -1.0f); }
    static float storedSe() { return engine::KeyValueStore::shared().getFloat("se_vol", -1.0f); }
    PopupLayer* confirm(FixtureHost* host, bool toTitle) {
        if (toTitle)
            host->option->toTitleCallback(nullptr);
        else
            host->option->toWorldMapCallback(nullptr);
        stepSeconds(0.6f);
        return host->option->confirmPopup;
    }
    // Activates the OK item directly, without a tap at screen coordinates. A failed ASSERT returns
    // from this helper alone; the calling test goes on.
    void pressConfirm(FixtureHost* host, bool toTitle) {
        PopupLayer* pop = confirm(host, toTitle);
        ASSERT_NE(pop, nullptr);
        // The right button: the item that carries the OK text.
        engine::MenuItem* ok = nullptr;
        // The search is not limited to the popup, so an item counts only if its chain of parents
        // leads up to pop.
        for (engine::Node* n : testing_support::findAll<engine::MenuItem>()) {
            bool inPop = false;
            for (engine::Node* p = n; p; p = p->getParent()) inPop = inPop || p == pop;
            for (engine::Node* c : n->getChildren())
                if (auto* l = dynamic_cast<engine::Label*>(c); l && inPop && l->getString() == text(10041))
                    ok = static_cast<engine::MenuItem*>(n);
        }
        ASSERT_NE(ok, nullptr);
        ok->activate();
    }
};

// The track runs from x 128 to 578, so volume = (x - 128) / 450. Dragging to 900 stops at 578 and
// gives 1.0, -300 stops at 128 and gives 0.0, and 128 + 225 gives 0.5.
TEST_F(OptionLayerTest, TheSlidersStopAtTheEndsAndSetTheVolumesAtOnce) {
    FixtureHost* host = runHost(SceneManagement);
    OptionLayer* o = host->option;
    open(host);
    dragKnob(o, o->bgmKnob, 900);
    EXPECT_FLOAT_EQ(o->bgmKnob->getPosition().x, 578);
    EXPECT_FLOAT_EQ(DataManager::getInstance()->bgmVolume, 1.0f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getBackgroundMusicVolume(), 1.0f);
    dragKnob(o, o->seKnob, -300);
    EXPECT_FLOAT_EQ(o->seKnob->getPosition().x, 128);
    EXPECT_FLOAT_EQ(DataManager::getInstance()->seVolume, 0.0f);
    dragKnob(o, o->bgmKnob, 128 + 225);
    EXPECT_FLOAT_EQ(DataManager::getInstance()->bgmVolume, 0.5f);
    EXPECT_FALSE(o->bgmKnobHeld || o->seKnobHeld);
    // A touch beside the knobs moves nothing.
    o->touchBeganCheck(onScreen(o, engine::Vec2(20, 20)));
    // With a knob still held, x 500 would give (500 - 128) / 450, about 0.83, instead of the 0.5
    // expected next.
    o->touchMoveCheck(onScreen(o, engine::Vec2(500, 316)));
    EXPECT_FLOAT_EQ(DataManager::getInstance()->bgmVolume, 0.5f);
}

struct CloseRow {
    const char* name;
    std::function<void(FixtureHost*)> act;
    bool stored;
};

TEST_F(OptionLayerTest, TheVolumesAreStoredWheneverTheWindowGoesAwayButNotOnPause) {
    const std::vector<CloseRow> rows = {
        {"pause", [](FixtureHost* h) { h->option->pauseCallback(nullptr); }, false},
        {"close button", [](FixtureHost* h) { h->option->hiddenOptionPop(nullptr); }, true},
        {"another panel puts it away", [](FixtureHost* h) { h->orbs->showPopCallback(nullptr); }, true},
        {"back key", [](FixtureHost* h) { h->backKey(); }, true},
    };
    for (const CloseRow& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureHost* host = runHost(SceneWorldMap);
        open(host);
        // The store may already hold a value, so the pause row compares with what was there before
        // its own drag.
        const float before = storedBgm();
        // 45 / 450 = 0.1 for the music and 90 / 450 = 0.2 for the effects; unequal values would
        // reveal swapped keys.
        dragKnob(host->option, host->option->bgmKnob, 128 + 45);
        dragKnob(host->option, host->option->seKnob, 128 + 90);
        row.act(host);
        if (row.stored) {
            EXPECT_FLOAT_EQ(storedBgm(), 0.1f);
            EXPECT_FLOAT_EQ(storedSe(), 0.2f);
        } else {
            EXPECT_FLOAT_EQ(storedBgm(), before);
        }
        // pauseCallback toggles, so this second call resumes the director before the next host is
        // built.
        if (host->option->paused) host->option->pauseCallback(nullptr);
    }
    // The resume button is the close button's twin; and the volume survives a restart.
    FixtureHost* host = runHost(SceneWorldMap);
    open(host);
    // 360 / 450 = 0.8, a value that no row above has dragged to, so it cannot be left over from
    // them.
    dragKnob(host->option, host->option->bgmKnob, 128 + 360);
    testing_support::tap(host->option->window);  // no effect: not a button
    host->option->hiddenOptionPop(nullptr);
    restartGameProcess();
    EXPECT_FLOAT_EQ(DataManager::getInstance()->bgmVolume, 0.8f);
}

// Pausing works without opening the window first. The back key checks paused before anything else
// and calls the same toggle, which uses up the press, so the host's own action does not run.
TEST_F(OptionLayerTest, PauseStopsTheDirectorAndTheBackKeyResumesIt) {
    FixtureHost* host = runHost(SceneManagement);
    OptionLayer* o = host->option;
    o->pauseCallback(nullptr);
    EXPECT_TRUE(director()->isPaused());
    EXPECT_EQ(o->pauseBackdrop->getOpacity(), 255);
    EXPECT_EQ(o->pauseLabel->getString(), text(10354));
    host->backKey();
    EXPECT_FALSE(director()->isPaused());
    EXPECT_EQ(o->pauseLabel->getOpacity(), 0);
    EXPECT_EQ(host->backActions, 0);
}

struct LeaveRow {
    const char* name;
    int sceneId;
    bool toTitle;
    bool paused;
    std::vector<std::string> heard;
    std::vector<Screen> built;
    int sceneIdAfter;
    const char* music;
};

// The host is asked leaveInPlace first. On false, prepareToLeave follows and the next screen is
// built; on true, as in the battle row, neither happens and the scene id stays. A null music in a
// row skips the music check.
TEST_F(OptionLayerTest, LeavingGoesTheHostsWayWithTheRoutesMusic) {
    const std::vector<LeaveRow> rows = {
        {"world map to title", SceneWorldMap, true, false, {"leaveInPlace 1", "prepareToLeave"}, {Screen::Title},
         SceneTitle, SceneChange::kMusicTitle},
        {"castle to world map", SceneManagement, false, false, {"leaveInPlace 4", "prepareToLeave"},
         {Screen::Loading}, SceneWorldMap, SceneChange::kMusicWorldMap},
        {"castle to title while paused", SceneManagement, true, true, {"leaveInPlace 1", "prepareToLeave"},
         {Screen::Title}, SceneTitle, SceneChange::kMusicTitle},
        {"battle to title", SceneBattle, true, true, {"leaveInPlace 1"}, {}, SceneBattle, nullptr},
    };
    for (const LeaveRow& row : rows) {
        SCOPED_TRACE(row.name);
        // built belongs to the fixture and would still hold the screens of the row before; heard
        // starts empty with each new host.
        built.clear();
        engine::AudioEngine::stopBackgroundMusic();
        FixtureHost* host = runHost(row.sceneId);
        host->leavesInPlace = row.sceneId == SceneBattle;
        open(host);
        if (row.paused) host->option->pauseCallback(nullptr);
        pressConfirm(host, row.toTitle);
        EXPECT_FALSE(director()->isPaused()) << "a paused director is resumed first";
        EXPECT_EQ(host->heard, row.heard);
        EXPECT_FALSE(host->option->shown);
        EXPECT_EQ(host->option->confirmPopup, nullptr);
        EXPECT_EQ(built, row.built);
        EXPECT_EQ(DataManager::getInstance()->sceneId, row.sceneIdAfter);
        if (row.music) {
            EXPECT_EQ(engine::AudioEngine::musicState().track, row.music);
        }
        // Lets the scene change end before the next row replaces the running scene.
        finishTransition();
    }
}

TEST_F(OptionLayerTest, TheWorldMapGreysItsOwnRouteAndABattleNotRunningLeavesNothing) {
    FixtureHost* map = runHost(SceneWorldMap);
    EXPECT_FALSE(map->option->toWorldMapButton->isEnabled());
    FixtureHost* castle = runHost(SceneManagement);
    EXPECT_TRUE(castle->option->toWorldMapButton->isEnabled());
    // The first question is still up when the second is asked, and the layer keeps a pointer to
    // one question at a time.
    PopupLayer* first = confirm(castle, false);
    PopupLayer* second = confirm(castle, true);
    EXPECT_NE(first, second) << "a second question replaces the first";
    EXPECT_EQ(castle->option->confirmPopup, second);

    FixtureHost* battle = runHost(SceneBattle);
    battle->leavesInPlace = true;
    open(battle);
    // The question still comes up and its OK can be pressed, but the press ends there: not even
    // leaveInPlace is asked, so heard stays empty.
    battle->mayOpen = false;  // the fight ended meanwhile
    pressConfirm(battle, false);
    EXPECT_TRUE(battle->heard.empty());
    EXPECT_TRUE(built.empty());
    battle->option->hiddenOptionPop(nullptr);
    EXPECT_FALSE(battle->option->shown) << "it can always be hidden";
    battle->option->showOptionPopCallback(nullptr);
    EXPECT_FALSE(battle->option->shown) << "but not opened";
}

TEST_F(OptionLayerTest, TheBackKeyTakesOneStepAtEachStateOfTheWindow) {
    FixtureHost* host = runHost(SceneManagement);
    OptionLayer* o = host->option;
    open(host);
    o->pauseCallback(nullptr);
    ASSERT_NE(confirm(host, true), nullptr);

    host->backKey();
    EXPECT_FALSE(director()->isPaused()) << "first the pause";
    EXPECT_TRUE(o->shown);
    EXPECT_NE(o->confirmPopup, nullptr);

    // Goes through allClosePopupMenu(PanelCloseAll) to the option layer's putAway, which has to
    // take the question along.
    host->backKey();
    EXPECT_FALSE(o->shown) << "then the open panel, with its question";
    EXPECT_EQ(o->confirmPopup, nullptr);
    EXPECT_EQ(host->openPanelId, PanelNone);
    // confirmPopup is cleared at once, but the popup itself slides out first, so its text is
    // looked for after a wait.
    stepSeconds(1.0f);
    EXPECT_EQ(testing_support::findLabelWithText(text(10357)), nullptr);

    host->tutorial->showPopCallback(nullptr);
    host->backKey();
    EXPECT_FALSE(host->tutorial->shown) << "then the help window";
    EXPECT_EQ(host->backActions, 0);
    host->backKey();
    EXPECT_EQ(host->backActions, 1) << "and last the screen's own back";
    EXPECT_TRUE(built.empty());
}

TEST_F(OptionLayerTest, TheCommunityPageLoadsOnceAndIsPutAwayWithTheWindow) {
    FixtureHost* host = runHost(SceneWorldMap);
    OptionLayer* o = host->option;
    o->showCommunityPopCallback(nullptr);
    stepSeconds(0.6f);
    EXPECT_TRUE(o->urlShown);
    EXPECT_EQ(o->webView->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(host->openPanelId, PanelOption);
    o->showCommunityPopCallback(nullptr);
    EXPECT_FALSE(o->urlShown);
    EXPECT_EQ(host->openPanelId, PanelNone) << "hidden by its own button";
    o->showCommunityPopCallback(nullptr);
    o->closeUrlCallback(nullptr);
    EXPECT_EQ(host->openPanelId, PanelNone);
    o->showCommunityPopCallback(nullptr);
    // The page has been opened three times by now; hiding it keeps what was loaded.
    EXPECT_EQ(o->webView->getLoadCount(), 1);
    host->funds->showPopCallback(nullptr);
    EXPECT_FALSE(o->urlShown);
    // Half the height leads from the centred layer to the top edge, and 1000 more parks the page
    // out of sight.
    EXPECT_FLOAT_EQ(o->webView->getPosition().y, director()->getVisibleSize().height / 2 + 1000);
}

}  // namespace
}  // namespace panel_test
