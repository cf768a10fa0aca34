/*
 * Boots the engine for each test and fills the screen table with the real battle and loading
 * scenes plus two empty scenes that carry a named marker. A test opens the battle straight from
 * its row or through the loading scene, then steps frames until the battle reaches the state it
 * needs. The helpers keep no scene pointer: screen() searches the live nodes at each call, so it
 * follows scene changes and gives null once the battle has gone.
 */
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BattleCampaign.h"
#include "battle/BattleBoard.h"
#include "battle/BattleEntryLayer.h"
#include "battle/BattleOutcome.h"
#include "battle/BattleScene.h"
#include "battle/HeroEntryList.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "core/HeroCard.h"
#include "core/HeroInfo.h"
#include "core/UnitFormObj.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Scene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "shell/LoadingScene.h"
#include "shell/ScreenTable.h"
#include "support/Harness.h"
#include "support/Input.h"
#include "support/NodeFinder.h"

namespace battle_screen_test {

// The battle screen from the screen table, with the loading scene and a
// stand-in world map and epilogue to leave for.
class BattleScreenTest : public testing_support::EngineTest, protected battle_campaign::BattleCampaign {
protected:
    static constexpr const char* kWorldMapStandIn = "WorldMapStandIn";
    static constexpr const char* kEpilogueStandIn = "EpilogueStandIn";

    void SetUp() override {
        testing_support::BootOptions options;
        options.assetRoots = std::vector<std::string>{AMV_ASSETS_DIR};
        boot(options);
        engine::AudioEngine::setRecording(true);
        using SceneChange::Screen;
        // The table is static and outlives a test, so it is emptied before the rows go in as well
        // as after the test.
        ScreenTable::clear();
        ScreenTable::add(Screen::Battle, &BattleScene::createScene);
        ScreenTable::add(Screen::Loading, &LoadingScene::createScene);
        ScreenTable::add(Screen::WorldMap, [] { return standIn(kWorldMapStandIn); });
        ScreenTable::add(Screen::Epilogue, [] { return standIn(kEpilogueStandIn); });
    }

    void TearDown() override {
        // Both generators are shared by the whole process; a script or seed left in them would
        // steer the next test's draws.
        engine::Random::shared().reset();
        engine::Rand48::shared().reset();
        testing_support::EngineTest::TearDown();
        ScreenTable::clear();
    }

    static engine::Scene* standIn(const char* name) {
        engine::Scene* scene = engine::Scene::create();
        // The name goes on a child node, which is what onWorldMap() finds in the running scene.
        auto* marker = engine::Node::create();
        marker->setName(name);
        scene->addChild(marker);
        return scene;
    }

    // The screen straight from its row, running; null when it refused.
    BattleScene* openScreen() {
        engine::Scene* scene = ScreenTable::create(SceneChange::Screen::Battle);
        if (!scene) return nullptr;
        director()->runWithScene(scene);
        stepFrames(1);
        return screen();
    }
    // Through the loading scene, as the world map leaves for a battle.
    BattleScene* openThroughLoading() {
        if (!ScreenTable::go({SceneChange::Screen::WorldMap, SceneChange::Screen::Loading, SceneBattle,
                              SceneChange::kMusicBattle}))
            return nullptr;
        // The result of the wait is dropped on purpose of the return value: after 1200 frames
        // without a battle, screen() below yields null and the caller sees that.
        stepUntil([this] { return screen() != nullptr; }, 1200);
        finishTransition();
        return screen();
    }
    static BattleScene* screen() {
        auto all = testing_support::findAll<BattleScene>();
        return all.empty() ? nullptr : all.front();
    }
    void untilRunning() {
        // A failed ASSERT leaves this helper but not the test that called it, so a caller that
        // goes on to use screen() must check for a fatal failure first.
        ASSERT_TRUE(stepUntil([] { return screen() && screen()->battleState == BattleRunning; }, 600));
    }
    // Steps until the result board waits for the tap.
    void untilResultShown(int maxFrames = 3000) {
        ASSERT_TRUE(stepUntil([] { return screen() && screen()->battleState == BattleShown; }, maxFrames));
    }
    static bool onWorldMap() { return testing_support::findByName(kWorldMapStandIn) != nullptr; }

    // Hero i of the campaign stays in castle number castleNo as the player's.
    static void heroInCastle(int i, int castleNo) {
        UserData* u = UserData::getInstance();
        HeroInfo* h = u->heroInfos.at(static_cast<size_t>(i));
        h->nation = u->myNation;
        h->castleNo = castleNo;
    }
};

}  // namespace battle_screen_test
