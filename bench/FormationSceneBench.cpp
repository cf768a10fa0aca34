// Building the formation screen with every board full (108 units and the 25
// class cards) and tearing it down again. It is built under the world map's
// fade, so the goal is one frame: at most 16.7 ms.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "army/FormationScene.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/GLView.h"
#include "engine/2d/Scene.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/FileAccess.h"
#include "engine/platform/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

// The full boards are set up once, outside the timed loop; each iteration then covers both the
// creation of the screen and its destruction.
void BM_BuildAndTearDownFullFormationScreen(benchmark::State& state) {
    char pattern[] = "/tmp/amv-bench-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
    // array. It returns null when no folder could be made.
    if (!mkdtemp(pattern)) std::abort();
    const std::string folder = pattern;
    engine::Log::setCapture(false);
    engine::Log::setPrintLevel(engine::LogLevel::Error);
    auto& files = engine::FileAccess::shared();
    files.setAssetRoots({(fs::path(__FILE__).parent_path().parent_path() / "assets").string()});
    files.setWritablePath(folder + "/");
    engine::KeyValueStore::shared().setBool("tutorial_formation", true);

    auto* director = engine::Director::getInstance();
    engine::GLView* view = engine::GLView::create("bench");
    view->setFrameSize(960, 640);
    view->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::SHOW_ALL);
    director->setOpenGLView(view);
    // An empty scene is made the running one and stepped for a frame. The formation screen itself
    // is never handed to the director, so no transition or drawn frame enters the measured time.
    director->runWithScene(engine::Scene::create());
    director->mainLoop(1.0f / 60.0f);

    DataManager* dm = DataManager::getInstance();
    dm->currentSlot = 2;
    dm->myNation = 1;
    UserData* campaign = UserData::getNewInit();
    campaign->rankGrade = 18;
    for (int c = 0; c < UserData::kClassCount; ++c) campaign->unitOpenFlags[c] = 1;
    // Nine units fill a 3 by 3 board: t = 7 lands at 1, 2. Unit numbers shift by one per board, so
    // the last unit of board 11 is number 1 + 19 = 20.
    for (int b = 0; b < UserData::kFormationCount; ++b)
        for (int t = 0; t < 9; ++t) {
            // Four of the six condition and process pairs are filled; the last two stay zero.
            const int conditions[6] = {10102, 10201, 10301, 10401, 0, 0};
            const int processes[6] = {20101, 20201, 20102, 20202, 0, 0};
            campaign->formations[size_t(b)]->formUnits.push_back(
                new UnitTempObj(1 + (b + t) % 25, 100, t % 3, t / 3, conditions, processes));
        }

    for (auto _ : state) {
        engine::Scene* scene = FormationScene::createScene();
        benchmark::DoNotOptimize(scene);
        // The retain must come before the drain, which would otherwise drop the reference that
        // keeps the new scene alive. The release below then gives up the benchmark's own hold.
        scene->retain();
        engine::AutoreleasePool::drain();
        // As leaving does: the listeners go before the screen.
        director->getEventDispatcher()->removeAllEventListeners();
        scene->release();
    }

    // The campaign goes before the data manager and the director after both; the final drain lets
    // go of what is still in the pool. The folder is deleted last, and the error code keeps a
    // failed delete from throwing.
    UserData::releaseInstance();
    DataManager::destroyInstanceForTests();
    engine::Director::destroyInstance();
    engine::AutoreleasePool::drain();
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_BuildAndTearDownFullFormationScreen)->Unit(benchmark::kMillisecond);

}  // namespace
