/*
 * Checks the table that maps a screen to the factory for its scene: going through a row, a missing
 * row, a factory that yields nothing, and a row registered twice. The table is reached through
 * static calls, so the fixture empties it before and after each test. Failures are judged by the
 * logged error lines together with what stayed untouched, namely the running scene, the scene id,
 * the music and a key listener that counts what it hears.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "engine/2d/Director.h"
#include "engine/2d/Scene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "shell/ScreenTable.h"
#include "support/Harness.h"
#include "support/Input.h"

namespace {

using SceneChange::Screen;

std::vector<std::string> errorLines() {
    std::vector<std::string> out;
    for (const engine::LogLine& l : engine::Log::lines())
        if (l.level == engine::LogLevel::Error) out.push_back(l.text);
    return out;
}

class ScreenTableTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        testing_support::EngineTest::SetUp();
        ScreenTable::clear();
        engine::AudioEngine::setRecording(true);
        running = engine::Scene::create();
        director()->runWithScene(running);
        // The running screen's key listener, as every screen registers one.
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](int) { ++keysHeard; };
        director()->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
        stepFrames(1);
        // Clearing the log comes last, so lines written while the engine and the first scene start
        // up are not counted by errorLines.
        engine::Log::clear();
    }
    void TearDown() override {
        director()->getEventDispatcher()->removeAllEventListeners();
        // Rows hold lambdas that refer to local variables of the test body, which are gone by now,
        // so no row may outlive the test.
        ScreenTable::clear();
        testing_support::EngineTest::TearDown();
    }

    engine::Scene* running = nullptr;
    int keysHeard = 0;
};

TEST_F(ScreenTableTest, GoCreatesTheRowsSceneAndReplacesTheRunningOne) {
    int made = 0;
    engine::Scene* madeScene = nullptr;
    ScreenTable::add(Screen::HeroCards, [&] {
        ++made;
        madeScene = engine::Scene::create();
        return madeScene;
    });
    EXPECT_TRUE(ScreenTable::has(Screen::HeroCards));
    EXPECT_FALSE(ScreenTable::has(Screen::Pub));

    ASSERT_TRUE(ScreenTable::go({Screen::WorldMap, Screen::HeroCards, SceneHeroCards, SceneChange::kMusicWorldMap}));
    // The factory has already run once when go returns, before any frame is stepped; the
    // transition afterwards does not call it again.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(DataManager::getInstance()->sceneId, SceneHeroCards);
    finishTransition();
    EXPECT_EQ(director()->getRunningScene(), madeScene);
    EXPECT_TRUE(errorLines().empty());
}

// No row yet, or a factory that gives nothing: one error line naming the
// screen and the scene id, and the running screen stays.
TEST_F(ScreenTableTest, AMissingRowOrAFailingFactoryLeavesTheRunningScreen) {
    struct Case {
        const char* name;
        bool row;
        const char* fragment;
        bool listenersKept;
    };
    // The order of the cases matters. The second one loses the fixture's key listener, which is
    // not registered again inside the loop, so the case that expects a heard key has to run first.
    const Case cases[] = {
        {"no row", false, "no row for screen Pub (scene id 9)", true},
        // SceneChange::go has dropped the listeners before it asks for the scene.
        {"factory gives no scene", true, "screen Pub, scene id 9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenTable::clear();
        engine::Log::clear();
        keysHeard = 0;
        // The id is set to a screen other than the Pub, so a write by go would show. The message
        // still has to say 9, which therefore comes from the route and not from DataManager.
        DataManager::getInstance()->sceneId = SceneWorldMap;
        if (c.row) ScreenTable::add(Screen::Pub, [] { return static_cast<engine::Scene*>(nullptr); });
        expectErrorLog(c.fragment);

        EXPECT_FALSE(ScreenTable::go({Screen::Castle, Screen::Pub, ScenePub, "sound/BGM_Bar_loop.mp3"}));
        std::vector<std::string> errors = errorLines();
        // Exactly one line is allowed, so a failing factory must not be reported a second time on
        // its way back through the calls.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.fragment), std::string::npos) << errors[0];
        stepFrames(2);
        EXPECT_EQ(director()->getRunningScene(), running);
        EXPECT_FALSE(director()->hasPendingScene());
        if (c.listenersKept) {
            // Nothing at all was done: no id written, no music, input still live.
            EXPECT_EQ(DataManager::getInstance()->sceneId, SceneWorldMap);
            EXPECT_FALSE(engine::AudioEngine::musicState().playing);
            testing_support::pressBack();
            EXPECT_EQ(keysHeard, 1);
        }
    }
}

TEST_F(ScreenTableTest, CreateWithoutARowNamesTheScreenAndTheSceneId) {
    expectErrorLog("no row for screen Battle (scene id 8)");
    // create receives only the screen, so the id in its message is taken from DataManager and has
    // to be set beforehand.
    DataManager::getInstance()->sceneId = SceneBattle;
    EXPECT_EQ(ScreenTable::create(Screen::Battle), nullptr);
    EXPECT_EQ(errorLines().size(), 1u);
}

TEST_F(ScreenTableTest, ASecondRowForAScreenReplacesTheFirst) {
    std::vector<std::string> made;
    ScreenTable::add(Screen::Title, [&] {
        made.push_back("first");
        return engine::Scene::create();
    });
    ScreenTable::add(Screen::Title, [&] {
        made.push_back("second");
        return engine::Scene::create();
    });
    EXPECT_TRUE(engine::Log::contains("registered again"));
    ASSERT_NE(ScreenTable::create(Screen::Title), nullptr);
    // Each factory leaves its mark only when called, so the list shows that the replaced one never
    // ran, neither at registration nor at creation.
    EXPECT_EQ(made, std::vector<std::string>{"second"});
}

}  // namespace
