/*
 * Walks one player's launch from the download screen to the world map, with the real loading
 * screen and two bare scenes whose factories note when they were built. The fixture fills the
 * screen table before the application starts, and the factories write into fixture fields that the
 * test reads back. The order matters: save a campaign, start the application, launch the host,
 * then step frames and compare.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/base/TextUtils.h"
#include "shell/DownloadScene.h"
#include "shell/GameApplication.h"
#include "shell/LoadingScene.h"
#include "shell/NativeCallbacks.h"
#include "shell/ScreenTable.h"
#include "support/Harness.h"
#include "support/NodeFinder.h"

namespace {

using SceneChange::Screen;

// The launch as a new player meets it: the download screen follows the host,
// the maker logo comes, and a screen's trip through the loading screen ends on
// the world map with the slot's campaign. The screens above the shell are
// stand-ins registered as the program registers the real ones.
class ShellEndToEndTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        testing_support::EngineTest::SetUp();
        engine::AudioEngine::setRecording(true);
        ScreenTable::clear();
        ScreenTable::add(Screen::Loading, &LoadingScene::createScene);
        ScreenTable::add(Screen::MakerLogo, [this] {
            makerLogoFrame = director()->getFrameIndex();
            makerLogo = engine::Scene::create();
            return makerLogo;
        });
        ScreenTable::add(Screen::WorldMap, [this] {
            worldMapFrame = director()->getFrameIndex();
            // The funds are read while the world map is being built, so the campaign has to be in
            // memory by then; -1 marks that there was none.
            worldMapFunds = UserData::hasInstance() ? UserData::getInstance()->warFunds : -1;
            worldMap = engine::Scene::create();
            return worldMap;
        });
    }
    void TearDown() override {
        NativeBridgeCallbacks::uninstall();
        // The factories hold a pointer to this fixture, which ends with the test, so they must
        // leave the table here.
        ScreenTable::clear();
        testing_support::EngineTest::TearDown();
    }

    // Gives null when no scene runs, when the scene is empty or when its first child is of another
    // type, so callers check before use.
    DownloadScene* download() {
        engine::Scene* s = director()->getRunningScene();
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<DownloadScene*>(s->getChildren()[0]);
    }
    std::string progressText(int shown) {
        return engine::TextUtils::formatChecked(DataManager::getInstance()->getLocalStringData(10043),
                                                {engine::ArgKind::Int}, {shown});
    }

    engine::Scene* makerLogo = nullptr;
    engine::Scene* worldMap = nullptr;
    long makerLogoFrame = -1;
    long worldMapFrame = -1;
    int worldMapFunds = -1;
};

TEST_F(ShellEndToEndTest, FromTheDownloadThroughTheLoadingScreenToTheWorldMap) {
    // A campaign saved in slot 1 earlier.
    UserData* earlier = UserData::getNewInit();
    earlier->warFunds = 4242;
    ASSERT_TRUE(earlier->saveGame());
    // Dropping the instance makes the 4242 come back from the save file; left in memory, it could
    // satisfy the later funds check without a load.
    UserData::releaseInstance();

    ASSERT_TRUE(nativeAppStart()->run());
    recordingHost().launch({0, 40, 100}, false);
    DownloadScene* scene = download();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(director()->getSceneSwitches().back().kind, "run");

    struct Step {
        float width;
        int shown;
    };
    // One progress value is taken per frame: 0, 40 and 100 show as 0, 40 and 99. The gauge is 6
    // wide per shown percent, so 40 gives 240 and 99 gives 594.
    for (const Step& s : {Step{0, 0}, Step{240, 40}, Step{594, 99}}) {
        SCOPED_TRACE(s.shown);
        stepFrames(1);
        EXPECT_FLOAT_EQ(scene->getGauge()->getTextureRect().size.width, s.width);
        EXPECT_EQ(scene->getProgressLabel()->getString(), progressText(s.shown));
    }
    stepFrames(1);  // the end arrives
    ASSERT_TRUE(recordingHost().launchEnded());
    const long endFrame = director()->getFrameIndex();
    // The wait is pinned from both sides: after 59 frames nothing is built, and the 60th builds
    // the logo.
    stepFrames(59);
    EXPECT_EQ(makerLogo, nullptr);
    stepFrames(1);
    ASSERT_NE(makerLogo, nullptr);
    EXPECT_EQ(makerLogoFrame, endFrame + 60);
    EXPECT_EQ(recordingHost().countOf("setXAPKPath"), 1u);
    EXPECT_EQ(DataManager::getInstance()->getDownloadScene(), nullptr);
    ASSERT_TRUE(finishTransition());
    EXPECT_EQ(director()->getRunningScene(), makerLogo);
    EXPECT_EQ(director()->getSceneSwitches().back().kind, "fade");

    // The stand-in screen leaves for the world map through the loading screen.
    engine::Random::shared().script({3.0});
    // The random draw is scripted ahead of this call, so that the loading screen's text can be
    // expected as 10313. No frame passes before the scene id and the music are checked: both are
    // set within go().
    ASSERT_TRUE(ScreenTable::go({Screen::MakerLogo, Screen::Loading, SceneWorldMap, SceneChange::kMusicWorldMap}));
    EXPECT_EQ(DataManager::getInstance()->sceneId, SceneWorldMap);
    EXPECT_EQ(engine::AudioEngine::musicState().track, SceneChange::kMusicWorldMap);
    ASSERT_TRUE(finishTransition());
    EXPECT_NE(testing_support::findLabelWithText(DataManager::getInstance()->getLocalStringData(10313)), nullptr);
    EXPECT_TRUE(recordingHost().bannerShown());
    EXPECT_EQ(worldMap, nullptr);

    stepSeconds(5.0f);
    ASSERT_NE(worldMap, nullptr);
    EXPECT_EQ(worldMapFunds, 4242);
    ASSERT_TRUE(finishTransition());
    EXPECT_EQ(director()->getRunningScene(), worldMap);
    EXPECT_FALSE(recordingHost().bannerShown());
    // The world map's music went on through the loading screen.
    EXPECT_EQ(engine::AudioEngine::musicState().track, SceneChange::kMusicWorldMap);
    EXPECT_TRUE(engine::AudioEngine::musicState().playing);
}

}  // namespace
