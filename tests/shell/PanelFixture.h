#pragma once

#include <string>
#include <vector>

#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Scene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/event/EventDispatcher.h"
#include "shell/GooglePlayIAB.h"
#include "shell/NativeCallbacks.h"
#include "shell/OptionLayer.h"
#include "shell/PanelHost.h"
#include "shell/PurchaseLayer.h"
#include "shell/ScreenTable.h"
#include "shell/TutorialLayer.h"
#include "support/Harness.h"
#include "support/Input.h"

namespace panel_test {

// A host screen as the world map builds its panels: the option window and the
// stores at z 100, the help window at z 110, on the visible centre (the stores
// parked above the screen); its own lock beside the panel lock, and the back
// key order of the hosts (pause, help, open panel, own action).
class FixtureHost : public engine::Layer, public PanelHost {
public:
    static FixtureHost* create(int sceneId) {
        auto* host = new FixtureHost();
        host->init();
        host->autorelease();
        host->build(sceneId);
        return host;
    }

    void build(int sceneId) {
        DataManager::getInstance()->sceneId = sceneId;
        const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
        const engine::Vec2 centre(vs.width / 2, vs.height / 2);
        option = OptionLayer::create();
        option->setPosition(centre);
        addChild(option, 100);
        funds = PurchaseLayer::create(PanelWarFunds);
        orbs = PurchaseLayer::create(PanelOrbs);
        for (PurchaseLayer* store : {funds, orbs}) {
            store->setPosition(engine::Vec2(vs.width / 2, vs.height + 1000));
            addChild(store, 100);
        }
        tutorial = TutorialLayer::create();
        tutorial->reloadLayer(sceneId);
        tutorial->setPosition(centre);
        addChild(tutorial, 110);
    }

    void allClosePopupMenu(int panelId) override {
        calls.push_back(panelId);
        if (panelId != PanelNone && panelId != openPanelId) {
            if (funds) funds->putAway();
            if (orbs) orbs->putAway();
            option->putAway();
            ++menusClosed;
        }
        openPanelId = panelId;
    }
    void prepareToLeave() override { heard.push_back("prepareToLeave"); }
    bool leaveInPlace(int sceneId) override {
        heard.push_back("leaveInPlace " + std::to_string(sceneId));
        return leavesInPlace;
    }
    bool panelsMayOpen() const override { return mayOpen; }
    bool takesPanel(int panelId) const override { return !optionOnly || panelId == PanelOption; }

    // One step per press, innermost first.
    void backKey() {
        if (option->paused) {
            option->pauseCallback(nullptr);
        } else if (tutorial->shown) {
            tutorial->showTutorialPop(false);
        } else if (openPanelId != PanelNone) {
            allClosePopupMenu(PanelCloseAll);
            openPanelId = PanelNone;
            setPanelLock(false);
        } else {
            ++backActions;
        }
    }

    bool inputBlocked() const { return ownLock || isPanelLocked(); }

    TutorialLayer* tutorial = nullptr;
    OptionLayer* option = nullptr;
    PurchaseLayer* funds = nullptr;
    PurchaseLayer* orbs = nullptr;
    std::vector<int> calls;
    std::vector<std::string> heard;
    bool leavesInPlace = false;
    int menusClosed = 0;
    int backActions = 0;
    bool ownLock = false;
    bool mayOpen = true;
    bool optionOnly = false;  // as the battle: only the option window takes part
};

// The project's assets and texts, a campaign in memory, a fixture host running.
class PanelTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::AudioEngine::setRecording(true);
        GooglePlayIAB::destroyInstanceForTests();
        NativeBridgeCallbacks::install();
        UserData::getInstance();
        // Stand-ins for the screens the windows lead to.
        using SceneChange::Screen;
        for (Screen s : {Screen::Title, Screen::Loading, Screen::WorldMap}) {
            ScreenTable::add(s, [this, s] {
                built.push_back(s);
                return engine::Scene::create();
            });
        }
    }

    void TearDown() override {
        director()->getEventDispatcher()->removeAllEventListeners();
        ScreenTable::clear();
        NativeBridgeCallbacks::uninstall();
        GooglePlayIAB::destroyInstanceForTests();
        EngineTest::TearDown();
    }

    // A frame as the app runs it: the host's tick, then the main loop.
    void frame() { testing_support::stepOneFrame(); }

    FixtureHost* runHost(int sceneId) {
        engine::Scene* scene = engine::Scene::create();
        FixtureHost* host = FixtureHost::create(sceneId);
        scene->addChild(host);
        if (director()->getRunningScene())
            director()->replaceScene(scene);
        else
            director()->runWithScene(scene);
        stepFrames(2);
        return host;
    }

    std::vector<SceneChange::Screen> built;

    static std::string text(int id) { return DataManager::getInstance()->getLocalStringData(id); }
    static int effectsPlayed(const std::string& file) {
        int n = 0;
        for (const auto& r : engine::AudioEngine::requests())
            if (r.file == file) ++n;
        return n;
    }
};

}  // namespace panel_test
