/*
 * Checks that a change of scene swaps listeners, scene id, music and transition in the right
 * order, and that a failed change keeps the running scene. Each test runs a starting scene, calls
 * SceneChange::go with a route and a factory for the destination, and then steps frames, because
 * the new scene is only pending until the next frame starts the transition. Screens built by
 * makeScreen write what their handlers receive into one shared event list, which shows who was
 * listening at each moment.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "engine/2d/Director.h"
#include "engine/2d/Scene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/event/EventDispatcher.h"
#include "shell/SceneChange.h"
#include "support/Harness.h"

namespace {

using SceneChange::Route;
using SceneChange::Screen;

// What each screen's handlers heard, by screen name.
struct Heard {
    std::vector<std::string> events;
    int count(const std::string& e) const { return int(std::count(events.begin(), events.end(), e)); }
};

class SceneChangeTest : public testing_support::EngineTest {
protected:
    // The fixture calls boot with its own options instead of the base SetUp, so the table folder
    // and the fixed clock are in place from the start of the engine.
    void SetUp() override {
        testing_support::BootOptions o;
        o.assetRoots = std::vector<std::string>{std::string(AMV_FIXTURES_DIR) + "/core/tables"};
        o.clock = testing_support::FixedClock{1'500'000'000, {2017, 7, 14}};
        boot(o);
        engine::AudioEngine::setRecording(true);
    }

    // The last screen's listeners go before the director takes its scene down,
    // as they would when the game leaves it.
    void TearDown() override {
        dispatcher()->removeAllEventListeners();
        testing_support::EngineTest::TearDown();
    }

    engine::EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

    // A screen the way the game builds one: an all-at-once touch listener and a
    // keyboard listener at fixed priority 1, plus a menu's swallowing listener.
    engine::Scene* makeScreen(const std::string& name, const std::function<void(int)>& onKey = {}) {
        engine::Scene* scene = engine::Scene::create();
        auto* touches = engine::EventListenerTouchAllAtOnce::create();
        touches->onTouchesBegan = [this, name](const std::vector<engine::Touch*>&) {
            heard.events.push_back(name + " touch");
        };
        auto* keys = engine::EventListenerKeyboard::create();
        // The event is recorded before onKey runs, because onKey may call SceneChange::go and so
        // remove this very listener. Nothing captured here is used after that call.
        keys->onKeyReleased = [this, name, onKey](int code) {
            heard.events.push_back(name + " key");
            if (onKey) onKey(code);
        };
        auto* menu = engine::EventListenerTouchOneByOne::create();
        menu->setSwallowTouches(true);
        // Returning false leaves the touch unclaimed, so the swallowing menu listener does not
        // keep it from the all-at-once listener. One touch can therefore be recorded both as
        // "menu" and as "touch".
        menu->onTouchBegan = [this, name](engine::Touch*) {
            heard.events.push_back(name + " menu");
            return false;
        };
        dispatcher()->addEventListenerWithFixedPriority(touches, 1, scene);
        dispatcher()->addEventListenerWithFixedPriority(keys, 1, scene);
        dispatcher()->addEventListenerWithSceneGraphPriority(menu, scene);
        return scene;
    }

    // Both conditions are needed. Right after go no transition is running yet but a scene is
    // pending, so testing only for a running transition would return at once, before the change
    // had even begun.
    void finishTransition() {
        stepUntil([this] { return !director()->isTransitionRunning() && !director()->hasPendingScene(); }, 120);
    }

    Heard heard;
};

TEST_F(SceneChangeTest, OnlyTheDestinationsListenersRemain) {
    director()->runWithScene(makeScreen("old"));
    stepFrames(1);
    ASSERT_EQ(dispatcher()->getListenerCount(), 3u);

    engine::Scene* destination = nullptr;
    ASSERT_TRUE(SceneChange::go({Screen::WorldMap, Screen::Formation, SceneFormation},
                                [&] { return destination = makeScreen("new"); }));
    // The count is 3 both before and after the change, but these are the destination's three
    // listeners. Had the old ones stayed, it would be 6; had the removal come after the factory
    // call, it would be 0.
    EXPECT_EQ(dispatcher()->getListenerCount(), 3u);
    EXPECT_EQ(DataManager::getInstance()->sceneId, SceneFormation);

    // The fade starts next frame; a touch or key during it reaches nobody.
    stepFrames(1);
    ASSERT_TRUE(director()->isTransitionRunning());
    // The destination's listeners are already registered at this point, so the empty event list
    // shows that the transition itself holds input back, not that nobody is listening.
    dispatcher()->dispatchTouch(engine::TouchPhase::Began, 1, {100, 100});
    dispatcher()->dispatchTouch(engine::TouchPhase::Ended, 1, {100, 100});
    dispatcher()->dispatchKeyReleased(6);
    EXPECT_TRUE(heard.events.empty());

    finishTransition();
    EXPECT_EQ(director()->getRunningScene(), destination);
    // A new touch id is used after the fade, so this touch has nothing to do with the one that
    // began and ended during it.
    dispatcher()->dispatchTouch(engine::TouchPhase::Began, 2, {10, 10});
    dispatcher()->dispatchKeyReleased(6);
    EXPECT_EQ(heard.count("old touch") + heard.count("old key") + heard.count("old menu"), 0);
    EXPECT_EQ(heard.count("new key"), 1);
    EXPECT_EQ(heard.count("new touch"), 1);
}

TEST_F(SceneChangeTest, LeavingFromInsideAKeyHandlerKeepsTheNewListeners) {
    engine::Scene* destination = nullptr;
    // Only code 6 leaves the screen. The change then happens while the dispatcher is still
    // delivering that key, so old listeners are removed and new ones added in the middle of a
    // dispatch.
    director()->runWithScene(makeScreen("old", [&](int code) {
        if (code != 6) return;
        SceneChange::go({Screen::SaveSlots, Screen::Title, SceneTitle, SceneChange::kMusicTitle},
                        [&] { return destination = makeScreen("new"); });
    }));
    stepFrames(1);
    dispatcher()->dispatchKeyReleased(6);
    EXPECT_EQ(heard.events, std::vector<std::string>{"old key"});  // the new one did not hear the key that made it
    EXPECT_EQ(dispatcher()->getListenerCount(), 3u);
    finishTransition();
    EXPECT_EQ(director()->getRunningScene(), destination);
    // Any key would do here, as the new screen has no onKey. A single added "new key" shows that
    // the old handler is gone and the new one is registered once.
    dispatcher()->dispatchKeyReleased(21);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"old key", "new key"}));
}

TEST_F(SceneChangeTest, MusicFollowsTheRoute) {
    director()->runWithScene(engine::Scene::create());
    engine::AudioEngine::playBackgroundMusic(SceneChange::kMusicIntro, true);

    // No music on the route: what plays goes on.
    SceneChange::go({Screen::SaveSlots, Screen::Prologue, ScenePrologue}, [] { return engine::Scene::create(); });
    EXPECT_EQ(engine::AudioEngine::musicState().track, SceneChange::kMusicIntro);
    EXPECT_TRUE(engine::AudioEngine::musicState().playing);
    finishTransition();

    // Two things differ on this route: it names a track, which replaces the intro and loops, and
    // it goes to the loading screen while carrying the world map's id.
    SceneChange::go({Screen::Prologue, Screen::Loading, SceneWorldMap, SceneChange::kMusicWorldMap},
                    [] { return engine::Scene::create(); });
    EXPECT_EQ(engine::AudioEngine::musicState().track, SceneChange::kMusicWorldMap);
    EXPECT_TRUE(engine::AudioEngine::musicState().loop);
    EXPECT_TRUE(engine::AudioEngine::musicState().playing);
    // The loading scene has no id of its own: the final destination's is written.
    EXPECT_EQ(DataManager::getInstance()->sceneId, SceneWorldMap);
    finishTransition();

    Route toExit{Screen::Title, Screen::Exit};
    toExit.stopMusic = true;
    // The previous route left the world map's id behind, so a known value is put in place first.
    // The check after the change can then tell "not written" from "overwritten".
    DataManager::getInstance()->sceneId = SceneTitle;
    SceneChange::go(toExit, [] { return engine::Scene::create(); });
    EXPECT_FALSE(engine::AudioEngine::musicState().playing);
    EXPECT_EQ(DataManager::getInstance()->sceneId, SceneTitle);  // the exit scene has no id
}

TEST_F(SceneChangeTest, AFailedDestinationLeavesTheRunningScene) {
    expectErrorLog("SceneChange::go: the destination scene could not be created");
    engine::Scene* running = engine::Scene::create();
    director()->runWithScene(running);
    EXPECT_FALSE(SceneChange::go({Screen::WorldMap, Screen::HeroCards, SceneHeroCards}, [] {
        return static_cast<engine::Scene*>(nullptr);
    }));
    // A pending scene would start to take over on the next frame, so frames are run before
    // checking that the old scene still stands.
    stepFrames(2);
    EXPECT_EQ(director()->getRunningScene(), running);
    EXPECT_FALSE(director()->hasPendingScene());
}

// One row of the transition table: the pair of screens, and the kind and length in seconds
// expected for it. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct TransitionCase {
    const char* name;
    Screen from;
    Screen to;
    const char* kind;
    float duration;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// TransitionCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const TransitionCase& c, std::ostream* os) { *os << c.name; }

class SceneChangeTransitionTest : public SceneChangeTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(SceneChangeTransitionTest, UsesTheRoutesTransition) {
    const TransitionCase& c = GetParam();
    director()->runWithScene(engine::Scene::create());
    ASSERT_TRUE(SceneChange::go({c.from, c.to}, [] { return engine::Scene::create(); }));
    stepFrames(1);
    ASSERT_FALSE(director()->getSceneSwitches().empty());
    const auto& sw = director()->getSceneSwitches().back();
    EXPECT_EQ(sw.kind, c.kind);
    EXPECT_FLOAT_EQ(sw.duration, c.duration);
    // At 60 frames a second the old scene is gone after duration x 60 frames.
    int frames = int(c.duration * 60.0f + 0.5f);
    stepFrames(frames - 2);
    EXPECT_TRUE(director()->isTransitionRunning());
    stepFrames(1);
    EXPECT_FALSE(director()->isTransitionRunning());
}

// Both ends of the route matter, and so does the direction. Title to SaveSlots takes 0.3 s but the
// way back takes the default 0.5 s, and MakerLogo is reached by a crossfade from Credits but by a
// fade from Download.
INSTANTIATE_TEST_SUITE_P(
    Routes, SceneChangeTransitionTest,
    ::testing::Values(
        TransitionCase{"Default", Screen::WorldMap, Screen::Castle, "fade", 0.5f},
        TransitionCase{"TitleToSaveSlots", Screen::Title, Screen::SaveSlots, "fade", 0.3f},
        TransitionCase{"TitleToExit", Screen::Title, Screen::Exit, "fade", 0.3f},
        TransitionCase{"TitleToTitleIsDefault", Screen::Title, Screen::Title, "fade", 0.5f},
        TransitionCase{"SaveSlotsToTitleIsDefault", Screen::SaveSlots, Screen::Title, "fade", 0.5f},
        TransitionCase{"BattleToEpilogue", Screen::Battle, Screen::Epilogue, "fade", 1.0f},
        TransitionCase{"BattleToLoadingIsDefault", Screen::Battle, Screen::Loading, "fade", 0.5f},
        TransitionCase{"EpilogueToCredits", Screen::Epilogue, Screen::Credits, "fade", 1.0f},
        TransitionCase{"MakerLogoToSeriesLogo", Screen::MakerLogo, Screen::SeriesLogo, "crossfade", 0.5f},
        TransitionCase{"SeriesLogoToTitleIsAFade", Screen::SeriesLogo, Screen::Title, "fade", 0.5f},
        TransitionCase{"CreditsToMakerLogo", Screen::Credits, Screen::MakerLogo, "crossfade", 0.3f},
        TransitionCase{"DownloadToMakerLogo", Screen::Download, Screen::MakerLogo, "fade", 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
