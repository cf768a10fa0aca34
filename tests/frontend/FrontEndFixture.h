#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "core/FileOperation.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/TextUtils.h"
#include "engine/event/EventDispatcher.h"
#include "frontend/EndProcessScene.h"
#include "frontend/EndingScene.h"
#include "frontend/EpilogueScene.h"
#include "frontend/PrologueScene.h"
#include "frontend/SarnwickScene.h"
#include "frontend/SelectDataScene.h"
#include "frontend/TitleScene.h"
#include "frontend/VelloranScene.h"
#include "host/NativeCallbacks.h"
#include "shell/NativeCallbacks.h"
#include "shell/ScreenTable.h"
#include "support/Harness.h"
#include "support/Input.h"
#include "support/NodeFinder.h"

namespace frontend_test {

using Bytes = std::vector<unsigned char>;
using SceneChange::Screen;

// Binary mode keeps the bytes unchanged on every platform. The extra parentheses stop the line
// from being parsed as a function declaration. A file that can't be opened gives an empty result.
inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Stands in for a screen another part of the game builds; found by its name.
inline engine::Scene* standIn(const char* name) {
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = engine::Layer::create();
    layer->setName(name);
    scene->addChild(layer);
    return scene;
}

// The game's assets, a fixed clock, the front end's rows in the screen table
// (stand-ins for the loading scene), the bridge's answers installed.
class FrontEndTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        testing_support::BootOptions o;
        o.clock = testing_support::FixedClock{1'500'000'000, {2017, 7, 14}};
        boot(o);
        engine::AudioEngine::setRecording(true);
        // Starts from an empty table, so no rows added elsewhere remain beside the ones below.
        ScreenTable::clear();
        ScreenTable::add(Screen::MakerLogo, &VelloranScene::createScene);
        ScreenTable::add(Screen::SeriesLogo, &SarnwickScene::createScene);
        ScreenTable::add(Screen::Title, [] { return TitleScene::createScene(); });
        ScreenTable::add(Screen::SaveSlots, &SelectDataScene::createScene);
        ScreenTable::add(Screen::Prologue, &PrologueScene::createScene);
        ScreenTable::add(Screen::Epilogue, &EpilogueScene::createScene);
        ScreenTable::add(Screen::Credits, &EndingScene::createScene);
        ScreenTable::add(Screen::Exit, &EndProcessScene::createScene);
        ScreenTable::add(Screen::Loading, [] { return standIn("LoadingStandIn"); });
        NativeBridgeCallbacks::install();
    }

    void TearDown() override {
        // Listeners go first, while the director is still there; the base class takes the engine
        // down after that.
        director()->getEventDispatcher()->removeAllEventListeners();
        NativeBridgeCallbacks::uninstall();
        testing_support::EngineTest::TearDown();
        ScreenTable::clear();
    }

    DataManager* data() { return DataManager::getInstance(); }

    // Runs the scene as the first one and lets it enter.
    void start(engine::Scene* scene) {
        director()->runWithScene(scene);
        stepFrames(1);
    }

    // The layer of the running scene (its name when it has one, else its type).
    std::string runningScreen() {
        // Looks at the first child alone, so a scene must add its main layer first. Returns an
        // empty string when no scene runs or the scene has no children.
        engine::Scene* scene = director()->getRunningScene();
        if (!scene || scene->getChildren().empty()) return "";
        engine::Node* layer = scene->getChildren().front();
        return layer->getName().empty() ? layer->typeName() : layer->getName();
    }

    template <class T>
    T* screen() {
        // Gives the first match or null. The caller does not own it, so a test that needs it past
        // a scene change must hold a RefPtr.
        auto all = testing_support::findAll<T>();
        return all.empty() ? nullptr : all.front();
    }

    std::string text(int id) { return data()->getLocalStringData(id); }

    // Counts over the whole recorded list, so a test that wants the sounds of one action has to
    // compare the counts before and after it. The file name must match exactly.
    static int countEffect(const std::string& file) {
        int n = 0;
        for (const engine::AudioRequest& r : engine::AudioEngine::requests())
            if (r.call == engine::AudioCall::PlayEffect && r.file == file) ++n;
        return n;
    }
    static int clicks() { return countEffect("sound/se_click1.wav"); }

    // A campaign of the nation saved in the slot with its summary.
    void saveCampaign(int slot, int nation, int ruled = -1, int clearCount = 0) {
        // A negative ruled takes the count from the new campaign itself; a test passes a number
        // such as 41 to fake a finished one. Slot and nation are set before getNewInit and
        // saveGame and stay set afterwards. A failed assertion ends this helper, not the test that
        // called it.
        DataManager* dm = data();
        dm->currentSlot = slot;
        dm->myNation = nation;
        dm->getSlotData(slot)->used = true;
        UserData* u = UserData::getNewInit();
        u->clearCount = clearCount;
        ASSERT_TRUE(u->saveGame());
        ASSERT_TRUE(dm->saveSlotData(ruled < 0 ? u->getRuledWorldCount() : ruled, u->gameDay, u->warFunds, u->orbs,
                                     clearCount));
        // Leaves no campaign in memory, so a test that needs one calls UserData::getInstance
        // itself.
        UserData::releaseInstance();
    }

    // Every save file that exists, by index.
    std::map<int, Bytes> saveFiles() {
        // A missing file has no entry, so comparing two of these maps checks which files exist as
        // well as their bytes.
        std::map<int, Bytes> files;
        for (int n = 0; n < FileOperation::kFileCount; ++n) {
            std::string path = FileOperation::getFilePath(n);
            if (std::filesystem::exists(path)) files[n] = readFile(path);
        }
        return files;
    }

    // Counts lines, not occurrences: a line with the fragment twice adds one.
    static size_t linesContaining(const std::string& fragment) {
        size_t n = 0;
        for (const auto& line : engine::Log::lines())
            if (line.text.find(fragment) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace frontend_test
