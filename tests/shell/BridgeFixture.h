#pragma once

#include <string>
#include <thread>
#include <vector>

#include "core/DataManager.h"
#include "engine/base/Ref.h"
#include "engine/base/TaskQueue.h"
#include "host/CallSurface.h"
#include "host/RecordingHost.h"
#include "shell/DownloadScene.h"
#include "shell/GooglePlayIAB.h"
#include "shell/LiveTitle.h"
#include "shell/LiveWorldMap.h"
#include "shell/NativeCallbacks.h"
#include "shell/NativeUtils.h"
#include "support/Harness.h"

namespace bridge_test {

// What reached the stand-in screens, in order, and on which thread.
struct Heard {
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    void note(const std::string& event) {
        events.push_back(event);
        threads.push_back(std::this_thread::get_id());
    }
};

class FakeDownloadScene : public DownloadScene {
public:
    explicit FakeDownloadScene(Heard& heard) : _heard(heard) {}
    // Only the white layer: the fixture registers it itself.
    bool init() override { return engine::LayerColor::initWithColor(engine::Color4B(255, 255, 255, 255)); }
    void refreshProgress(int percent) override { _heard.note("download.refreshProgress " + std::to_string(percent)); }
    void scheduleEndDownload() override { _heard.note("download.scheduleEndDownload"); }

private:
    Heard& _heard;
};

class FakeTitleScene : public engine::Layer, public LiveTitle {
public:
    explicit FakeTitleScene(Heard& heard) : _heard(heard) {}
    // As the real title does: the state is read back from the host.
    void refreshSignBtn() override {
        _heard.note(std::string("title.refreshSignBtn ") + (NativeUtils::isSignedIn() ? "in" : "out"));
    }
    void cloudSaveComplete() override { _heard.note("title.cloudSaveComplete"); }
    void cloudDataLoad(const std::vector<uint8_t>* bytes, int fileIndex) override {
        _heard.note("title.cloudDataLoad " + (bytes ? std::to_string(bytes->size()) : std::string("null")) + " " +
                    std::to_string(fileIndex));
        if (bytes) copies.push_back(*bytes);
    }
    std::vector<std::vector<uint8_t>> copies;

private:
    Heard& _heard;
};

class FakeWorldMapScene : public engine::Layer, public LiveWorldMap {
public:
    explicit FakeWorldMapScene(Heard& heard) : _heard(heard) {}
    void couponEventResult(int code) override { _heard.note("map.couponEventResult " + std::to_string(code)); }
    void unityRewardSucess(bool ok) override { _heard.note(std::string("map.unityRewardSucess ") + (ok ? "1" : "0")); }

private:
    Heard& _heard;
};

// A stand-in screen, initialised and held by the test (not by the autorelease pool).
template <class T>
engine::RefPtr<T> makeScreen(Heard& heard) {
    T* screen = new T(heard);
    screen->init();
    engine::RefPtr<T> held(screen);
    screen->release();
    return held;
}

// The engine booted on the small data tables, the recording host installed,
// the game's callbacks registered with it. A frame is the app's: the host's
// tick, then the director's main loop (whose step 6 drains the task queue).
class BridgeTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        testing_support::BootOptions o;
        o.assetRoots = std::vector<std::string>{std::string(AMV_FIXTURES_DIR) + "/core/tables"};
        o.clock = testing_support::FixedClock{1'500'000'000, {2017, 7, 14}};
        boot(o);
        engine::TaskQueue::clear();
        GooglePlayIAB::destroyInstanceForTests();
        host::installHost(&recording);
        NativeBridgeCallbacks::install();
    }

    void TearDown() override {
        NativeBridgeCallbacks::uninstall();
        host::installHost(nullptr);
        recording.waitForWorker();
        engine::TaskQueue::clear();
        dropScreens();
        GooglePlayIAB::destroyInstanceForTests();
        testing_support::EngineTest::TearDown();
    }

    void frame() {
        recording.tick();
        director()->mainLoop(1.0f / 60.0f);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    DataManager* data() { return DataManager::getInstance(); }

    void makeDownloadLive() {
        download = makeScreen<FakeDownloadScene>(heard);
        data()->setDownloadScene(download.get());
    }
    void makeTitleLive() {
        title = makeScreen<FakeTitleScene>(heard);
        data()->setTitleScene(title.get());
    }
    void makeWorldMapLive() {
        worldMap = makeScreen<FakeWorldMapScene>(heard);
        data()->setWorldMapScene(worldMap.get());
    }
    // As the screens do when they go: the pointers are cleared first.
    void dropScreens() {
        if (download || title || worldMap) {
            DataManager* dm = data();
            dm->setDownloadScene(nullptr);
            dm->setTitleScene(nullptr);
            dm->setWorldMapScene(nullptr);
        }
        download.reset();
        title.reset();
        worldMap.reset();
    }

    host::RecordingHost recording;
    Heard heard;
    engine::RefPtr<FakeDownloadScene> download;
    engine::RefPtr<FakeTitleScene> title;
    engine::RefPtr<FakeWorldMapScene> worldMap;
};

}  // namespace bridge_test
