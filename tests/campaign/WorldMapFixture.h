#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "campaign/MapTaps.h"
#include "campaign/WorldMapLayer.h"
#include "campaign/WorldMapScene.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Scene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/2d/Texture.h"
#include "engine/base/Random.h"
#include "engine/base/TextUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Platform.h"
#include "shell/NativeCallbacks.h"
#include "shell/PopupLayer.h"
#include "shell/ScreenTable.h"
#include "support/Harness.h"
#include "support/Input.h"
#include "support/NodeFinder.h"

namespace worldmap_test {

// A new campaign of nation 1 in slot 1 on the project's data, 960 x 640, the
// help already seen, stand-in scenes for the screens the map leaves for.
class WorldMapTest : public testing_support::EngineTest {
protected:
    void SetUp() override { bootWith(engine::DeviceLanguage::English, {2017, 7, 14}); }

    void bootWith(engine::DeviceLanguage language, engine::LocalDate date) {
        testing_support::BootOptions o;
        o.frameSize = {960, 640};
        o.language = language;
        o.clock = testing_support::FixedClock{1'500'000'000, date};
        boot(o);
        ScreenTable::clear();
        engine::AudioEngine::setRecording(true);
        // Picture sizes of the art, so that hit tests see what a player sees.
        auto& sizes = engine::SizeManifest::shared();
        sizes.registerSize("castleMenuBG.png", {236, 330});
        sizes.registerSize("optionBG.png", {640, 460});
        sizes.registerSize("slide_circle.png", {40, 40});
        for (int hero = 1; hero <= 40; ++hero)
            sizes.registerSize(engine::TextUtils::format("hero_small%02d.png", hero), {50, 50});
        for (SceneChange::Screen s : {SceneChange::Screen::Loading, SceneChange::Screen::Title,
                                      SceneChange::Screen::Formation, SceneChange::Screen::HeroCards,
                                      SceneChange::Screen::Castle})
            standIn(s);
        DataManager* dm = DataManager::getInstance();
        dm->currentSlot = 1;
        dm->myNation = 1;
        dm->makeNewData();
        user = UserData::getInstance();
        engine::KeyValueStore::shared().setBool("tutorial_worldMap", true);
        NativeBridgeCallbacks::install();
    }

    void TearDown() override {
        NativeBridgeCallbacks::uninstall();
        ScreenTable::clear();
        testing_support::EngineTest::TearDown();
    }

    void standIn(SceneChange::Screen screen) {
        ScreenTable::add(screen, [this, screen] {
            made.push_back(screen);
            return engine::Scene::create();
        });
    }

    // Opens the map with the plane draw scripted (0: a plane) and runs the
    // start event.
    WorldMapScene* openMap(bool withPlane = false, float seconds = 1.1f) {
        engine::Random::shared().script({withPlane ? 0.0 : 1.0}, engine::ScriptEnd::FallBack);
        engine::Scene* scene = WorldMapScene::createScene();
        EXPECT_NE(scene, nullptr);
        if (director()->getRunningScene())
            director()->replaceScene(scene);
        else
            director()->runWithScene(scene);
        stepFrames(1);
        finishTransition();
        stepSeconds(seconds);
        return map();
    }

    static WorldMapScene* map() {
        auto all = testing_support::findAll<WorldMapScene>();
        return all.empty() ? nullptr : all.front();
    }

    static engine::Node* castleButton(int index) { return map_taps::castleButton(index); }

    // The popup the screen keeps, once it has slid in.
    PopupLayer* settledPopup() {
        WorldMapScene* m = map();
        if (!m) return nullptr;
        stepUntil([&] { return m->currentPopup && m->currentPopup->ready; }, 120);
        return m->currentPopup;
    }

    // Taps the popup's button of the given text.
    void tapPopupButton(const std::string& text) {
        engine::Node* label = testing_support::findLabelWithText(text);
        ASSERT_NE(label, nullptr) << text;
        testing_support::tap(label);
        stepFrames(1);
    }

    // Taps the button labelled `text` inside the popup.
    void tapIn(engine::Node* popup, const std::string& text) {
        engine::Node* found = nullptr;
        ASSERT_NE(popup, nullptr);
        popup->visit([&](engine::Node* n) {
            auto* l = dynamic_cast<engine::Label*>(n);
            if (!found && l && l->getString() == text) found = n;
        });
        ASSERT_NE(found, nullptr) << text;
        testing_support::tap(found);
        stepFrames(1);
    }
    std::string text(int id) { return DataManager::getInstance()->getLocalStringData(id); }
    // The kept popup's text once it has slid in; empty when none comes.
    std::string popupText() {
        PopupLayer* p = settledPopup();
        return p && p->mainLabel ? p->mainLabel->getString() : std::string();
    }
    // Gives every castle of `from` to `to`.
    void handOver(int from, int to) {
        for (CastleObj* c : user->castles)
            if (c->nation == from) c->nation = to;
    }
    // One unit on the first formation board.
    void addFormationUnit() {
        user->formations.at(0)->formUnits.push_back(new UnitTempObj(1, 100, 1, 1));
    }

    static size_t effectsPlayed(const std::string& file) {
        size_t n = 0;
        for (const engine::AudioRequest& r : engine::AudioEngine::requests())
            if (r.call == engine::AudioCall::PlayEffect && r.file == file) ++n;
        return n;
    }

    static size_t linesContaining(const std::string& fragment) {
        size_t n = 0;
        for (const auto& line : engine::Log::lines())
            if (line.text.find(fragment) != std::string::npos) ++n;
        return n;
    }

    UserData* user = nullptr;
    std::vector<SceneChange::Screen> made;
};

}  // namespace worldmap_test
