// The transport popup opening when the player owns all 41 castles: the day
// count of the farthest target and the popup's nodes.
// Goal: at most 0.1 ms per opening.

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "campaign/WorldMapRules.h"
#include "campaign/WorldMapScene.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Scene.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileAccess.h"

namespace {

namespace fs = std::filesystem;

// Castle 2 and castle 39 lie eight days apart.
constexpr int kFrom = 2;
constexpr int kTo = 39;

// Creates the campaign through UserData and gives all its castles to the player. The popup
// benchmark needs that campaign to exist but has no use for the returned pointer.
UserData* everyCastleOwned() {
    engine::Log::setPrintLevel(engine::LogLevel::Error);
    fs::path dir = fs::temp_directory_path() / "amv-bench-transport";
    fs::create_directories(dir);
    engine::FileAccess& files = engine::FileAccess::shared();
    files.setAssetRoots({AMV_ASSETS_DIR});
    files.setWritablePath(dir.string() + "/");
    DataManager* dm = DataManager::getInstance();
    dm->myNation = 1;
    dm->currentSlot = 1;
    UserData* ud = UserData::getNewInit();
    for (CastleObj* c : ud->castles) c->nation = ud->myNation;
    return ud;
}

// Needs no campaign: findDate gets just the two castle numbers and the ownership flags, all true
// here to match a player who owns everything.
void BM_TransportDayCount(benchmark::State& state) {
    WorldMapRules::CastleFlags own{};
    own.fill(true);
    for (auto _ : state) benchmark::DoNotOptimize(WorldMapRules::findDate(kFrom, kTo, own));
}
BENCHMARK(BM_TransportDayCount)->Unit(benchmark::kMicrosecond);

void BM_TransportPopupOpening(benchmark::State& state) {
    everyCastleOwned();
    auto* director = engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    WorldMapScene* map = WorldMapScene::create();
    scene->addChild(map);
    // One frame runs before timing, so that work done on the map's first frame is not counted as
    // part of an opening.
    director->mainLoop(1.0f / 60.0f);
    for (auto _ : state) {
        // The selection and mode are set again in each iteration, so an opening does not depend on
        // what closing the popup left behind.
        map->selectedCastle = kFrom;
        map->targetCastle = kTo;
        map->mapActionMode = WorldMapScene::ModeTransportTarget;
        map->showCastleActionPop(2);
        // Closing and draining are part of the measured time. Without the drain, autoreleased
        // nodes would pile up in the pool from one iteration to the next.
        map->removeCastleActionPop();
        engine::AutoreleasePool::drain();
    }
    engine::Director::destroyInstance();
    engine::AutoreleasePool::drain();
}
BENCHMARK(BM_TransportPopupOpening)->Unit(benchmark::kMicrosecond);

}  // namespace
