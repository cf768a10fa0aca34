#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "core/FileOperation.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "shell/LoadingScene.h"
#include "shell/ScreenTable.h"
#include "support/Harness.h"
#include "support/Input.h"
#include "support/NodeFinder.h"

namespace {

using SceneChange::Screen;
namespace fs = std::filesystem;

// Order matters: the list is compared as a whole sequence with what was requested.
const std::vector<std::string> kWorldMapSheets = {"ui/worldMap.plist", "ui/purchase.plist", "ui/formation.plist",
                                                  "ui/management.plist", "unit/unit_simpleAni-hd.plist"};

// What a stand-in destination saw when it was built.
struct Built {
    std::string screen;
    long frame = -1;
    // Copied inside the factory, so sheets requested after the build cannot slip in.
    std::vector<std::string> sheetsSoFar;
    bool campaignInMemory = false;
    engine::Scene* scene = nullptr;
};

class LoadingSceneTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        testing_support::EngineTest::SetUp();
        ScreenTable::clear();
        engine::AudioEngine::setRecording(true);
    }
    // The table is emptied before the base class tears down, because its rows capture `this` and
    // must not outlive the fixture.
    void TearDown() override {
        ScreenTable::clear();
        testing_support::EngineTest::TearDown();
    }

    // The name is captured by value, since the factory runs many frames after this call has
    // returned. Everything in the snapshot is read at that later moment, not at registration.
    void addStandIn(Screen screen, const std::string& name) {
        ScreenTable::add(screen, [this, name] {
            Built b;
            b.screen = name;
            b.frame = director()->getFrameIndex();
            b.sheetsSoFar = engine::SpriteFrameCache::getInstance()->getRequestedSheets();
            b.campaignInMemory = UserData::hasInstance();
            b.scene = engine::Scene::create();
            b.scene->setName(name);
            built.push_back(b);
            return b.scene;
        });
    }
    void addAllStandIns() {
        addStandIn(Screen::Battle, "battle");
        addStandIn(Screen::WorldMap, "worldMap");
        addStandIn(Screen::Title, "title");
    }

    // Runs a loading screen for `sceneId`; returns the frame it started in.
    long runLoading(int sceneId) {
        // Set before the scene is created, so the id is there whichever later step reads it.
        DataManager::getInstance()->sceneId = sceneId;
        engine::Scene* loading = LoadingScene::createScene();
        director()->runWithScene(loading);
        return director()->getFrameIndex();
    }
    bool loadingIsRunning() {
        engine::Scene* s = director()->getRunningScene();
        return s && !s->getChildren().empty() && dynamic_cast<LoadingScene*>(s->getChildren()[0]);
    }
    size_t calls(const char* method) { return recordingHost().countOf(method); }

    std::vector<Built> built;
};

struct LoadingCase {
    int sceneId;
    bool row;
    const char* destination;  // the stand-in that is built, or null
    const char* music;        // the track started, or null
    // Fragments of the error lines in the order they are logged; the number of lines must match
    // exactly.
    std::vector<const char*> errors;
};

// Four scene ids are run with and without rows. An id that has no screen falls back to the title,
// so id 7 without rows logs two errors: first the unmapped id, then the missing Title row.
TEST_F(LoadingSceneTest, EachSceneIdLeadsToItsScreenWithItsMusicAfterTheBannerWait) {
    const LoadingCase cases[] = {
        {SceneBattle, true, "battle", "sound/BGM_battle.mp3", {}},
        {SceneWorldMap, true, "worldMap", nullptr, {}},
        {SceneTitle, true, "title", "sound/BGM_title.mp3", {}},
        {SceneHeroCards, true, "title", "sound/BGM_title.mp3", {"scene id 7 has no screen here"}},
        {SceneBattle, false, nullptr, nullptr, {"no row for screen Battle (scene id 8)"}},
        {SceneWorldMap, false, nullptr, nullptr, {"no row for screen WorldMap (scene id 4)"}},
        {SceneTitle, false, nullptr, nullptr, {"no row for screen Title (scene id 1)"}},
        {SceneHeroCards, false, nullptr, nullptr, {"scene id 7 has no screen here", "no row for screen Title (scene id 1)"}},
    };
    for (const LoadingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scene id " << c.sceneId << (c.row ? " with rows" : " without rows"));
        // Each case boots afresh and repeats the fixture's preparation, because the call and error
        // counts below are exact and would fail if they carried over from the case before.
        boot({});
        ScreenTable::clear();
        engine::AudioEngine::setRecording(true);
        built.clear();
        if (c.row) addAllStandIns();
        for (const char* e : c.errors) expectErrorLog(e);

        const long start = runLoading(c.sceneId);
        EXPECT_EQ(calls("showAd"), 1u);
        EXPECT_TRUE(recordingHost().bannerShown());
        // Nothing is built before the 5.0 s wait is over.
        stepFrames(299);
        EXPECT_TRUE(built.empty());
        EXPECT_TRUE(loadingIsRunning());
        // At 60 frames a second 5.0 s is 300 frames: 299 steps must build nothing and this one
        // ends the wait.
        stepFrames(1);

        std::vector<std::string> errors;
        for (const engine::LogLine& l : engine::Log::lines())
            if (l.level == engine::LogLevel::Error) errors.push_back(l.text);
        // Must stop the test on a mismatch, because the loop below indexes the expected list by
        // the same counter.
        ASSERT_EQ(errors.size(), c.errors.size());
        for (size_t i = 0; i < errors.size(); ++i) EXPECT_NE(errors[i].find(c.errors[i]), std::string::npos) << errors[i];

        engine::MusicState music = engine::AudioEngine::musicState();
        if (c.music) {
            EXPECT_EQ(music.track, c.music);
            EXPECT_TRUE(music.playing);
            EXPECT_TRUE(music.loop);
        } else {
            EXPECT_FALSE(music.playing);
        }

        // With no row the loading screen stays up. Another second of frames shows that it neither
        // retries nor starts a fade, and the banner is kept. The checks further down read
        // built[0], so the case ends here.
        if (!c.destination) {
            stepFrames(60);
            EXPECT_TRUE(built.empty());
            EXPECT_TRUE(loadingIsRunning());
            EXPECT_FALSE(director()->isTransitionRunning());
            EXPECT_EQ(calls("hideAd"), 0u);
            continue;
        }
        ASSERT_EQ(built.size(), 1u);
        EXPECT_EQ(built[0].screen, c.destination);
        EXPECT_EQ(built[0].frame, start + 300);
        if (c.sceneId == SceneWorldMap) {
            // The five sheets, in order, before the world map is built.
            std::vector<std::string> sheets = built[0].sheetsSoFar;
            // Other sheets may have been requested earlier, so the comparison starts at the first
            // expected one. It runs to the end of the list, so an extra sheet after the five fails
            // too.
            auto first = std::find(sheets.begin(), sheets.end(), kWorldMapSheets[0]);
            ASSERT_NE(first, sheets.end());
            EXPECT_EQ(std::vector<std::string>(first, sheets.end()), kWorldMapSheets);
        } else {
            for (const std::string& s : kWorldMapSheets)
                EXPECT_EQ(std::count(built[0].sheetsSoFar.begin(), built[0].sheetsSoFar.end(), s), 0) << s;
        }
        // The banner stays until the loading screen is gone after the fade.
        stepFrames(29);
        // The 0.5 s fade takes 30 frames; after 29 the banner must still be up.
        EXPECT_EQ(calls("hideAd"), 0u);
        ASSERT_FALSE(director()->getSceneSwitches().empty());
        EXPECT_EQ(director()->getSceneSwitches().back().kind, "fade");
        EXPECT_FLOAT_EQ(director()->getSceneSwitches().back().duration, 0.5f);

        // This makes 31 frames, just past the fade.
        stepFrames(2);
        EXPECT_EQ(director()->getRunningScene(), built[0].scene);
        EXPECT_EQ(calls("showAd"), 1u);
        EXPECT_EQ(calls("hideAd"), 1u);
        EXPECT_FALSE(recordingHost().bannerShown());
    }
}

TEST_F(LoadingSceneTest, ScriptedDrawsPickTheTipsAroundTheGapsInTheIds) {
    struct Case {
        int draw;
        int text;
    };
    // The ids run on from 10310 but skip 10321 and 10324. Draw 10 gives 10320, draw 11 jumps to
    // 10322, and draw 13 jumps again to 10325, so later draws are two further on: 15 gives 10327.
    const Case cases[] = {{0, 10310}, {10, 10320}, {11, 10322}, {12, 10323}, {13, 10325}, {15, 10327}};
    DataManager* data = DataManager::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        engine::Random::shared().script({double(c.draw)});
        EXPECT_EQ(LoadingScene::getLoadingMessage(), data->getLocalStringData(c.text));
    }
    // The screen shows the drawn tip in its tip box.
    engine::Random::shared().script({12.0});
    addAllStandIns();
    runLoading(SceneWorldMap);
    engine::Node* tip = testing_support::findLabelWithText(data->getLocalStringData(10323));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(static_cast<engine::Label*>(tip)->getTextColor(), engine::Color4B::BLACK);
}

TEST_F(LoadingSceneTest, TheSlotsCampaignIsInMemoryBeforeTheDestinationIsBuilt) {
    DataManager* data = DataManager::getInstance();
    data->currentSlot = 3;
    UserData* saved = UserData::getNewInit();
    saved->warFunds = 12345;
    ASSERT_TRUE(saved->saveGame());
    // With the instance gone, 12345 can only come back from the file of slot 3.
    UserData::releaseInstance();

    addAllStandIns();
    runLoading(SceneWorldMap);
    // Asked before getInstance, which would load the slot itself and hide a loading screen that
    // had not done so.
    ASSERT_TRUE(UserData::hasInstance());
    EXPECT_EQ(UserData::getInstance()->warFunds, 12345);
    stepSeconds(5.0f);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_TRUE(built[0].campaignInMemory);
}

TEST_F(LoadingSceneTest, AnUnreadableSlotFileIsMovedAsideAndAFreshCampaignIsWritten) {
    DataManager* data = DataManager::getInstance();
    data->currentSlot = 5;
    const std::string path = FileOperation::getFilePath(5);
    expectErrorLog("user data savedata rejected");
    {
        // The inner block closes the stream, so the bytes are on disk before the loading screen
        // reads them.
        std::ofstream out(path, std::ios::binary);
        out << "this is no save file";
    }
    UserData::releaseInstance();

    addAllStandIns();
    runLoading(SceneWorldMap);
    ASSERT_TRUE(UserData::hasInstance());
    const int freshFunds = UserData::getInstance()->warFunds;
    EXPECT_TRUE(fs::exists(path + ".bad"));
    std::ifstream bad(path + ".bad", std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(bad)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "this is no save file");
    // The fresh campaign is written while the loading screen starts, before any frame is stepped.
    ASSERT_TRUE(fs::exists(path));

    // The fresh file reads back as the campaign the loading screen made.
    UserData::releaseInstance();
    EXPECT_EQ(UserData::getInstance()->warFunds, freshFunds);
    stepSeconds(5.0f);
    EXPECT_EQ(built.size(), 1u);
}

TEST_F(LoadingSceneTest, ANewGamesStateIsUsedUnchanged) {
    DataManager::getInstance()->currentSlot = 2;
    UserData* fresh = UserData::getNewInit();
    fresh->warFunds = 777;  // not saved yet
    addAllStandIns();
    runLoading(SceneWorldMap);
    // Comparing pointers shows that the unsaved campaign was neither reloaded nor replaced, which
    // equal funds alone would not prove.
    EXPECT_EQ(UserData::getInstance(), fresh);
    EXPECT_EQ(fresh->warFunds, 777);
}

TEST_F(LoadingSceneTest, WithoutTheAdvertSettingTheWaitIsShortAndNoBannerShows) {
    DataManager::getInstance()->showLoadingAd = false;
    addAllStandIns();
    const long start = runLoading(SceneTitle);
    // Steps 60 frames, past the short wait; the snapshot holds the exact frame of the build, so
    // overshooting does no harm.
    stepSeconds(1.0f);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].frame, start + 48);  // 0.8 s
    // The banner would be hidden at the end of the fade, so the fade has to finish before a count
    // of zero means anything.
    finishTransition();
    EXPECT_EQ(calls("showAd"), 0u);
    EXPECT_EQ(calls("hideAd"), 0u);
}

}  // namespace
