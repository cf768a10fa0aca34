#include <vector>

#include <benchmark/benchmark.h>

#include "BattleBenchSetup.h"
#include "battle/BattleBoard.h"
#include "battle/BattleEntryLayer.h"
#include "battle/BattleScene.h"
#include "battle/Unit.h"
#include "core/UnitFormObj.h"
#include "battle/BattleMacroPresets.h"
#include "core/UnitTempObj.h"
#include "engine/2d/Director.h"
#include "engine/2d/Scene.h"
#include "engine/base/Ref.h"
#include "engine/platform/KeyValueStore.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

BattleScene* screenOf(engine::Scene* scene) {
    for (engine::Node* n : scene->getChildren())
        if (auto* s = dynamic_cast<BattleScene*>(n)) return s;
    return nullptr;
}

// One whole battle through the screen: the fight's whole-battle run (a player
// wave every 20 s against a castle that does not fall, x1, 36,000 frames),
// with the strip, the heroes panel, the HUD and the end of the battle on top.
// Goal: within 1.5 x the board-only run and at least 500 x real time (<= 1.2 s).
void BM_WholeBattleThroughTheScreen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        UserData* ud = battle_bench::bootCampaign("amv-bench-screen", SidePlayerAttacks, 1.0f);
        for (UnitFormObj* f : ud->formations) f->clearUnits();
        int x = 0;
        // The board-only run's wave, with its macro rows: units without rows would never fight.
        for (int c : {1, 1, 2, 3, 6, 2}) {
            const auto& preset = BattleMacroPresets::presetForClass(c);
            ud->formations[0]->formUnits.push_back(
                new UnitTempObj(c, 0, x % 3, x / 3, preset.conditions, preset.processes));
            ++x;
        }
        engine::KeyValueStore::shared().setBool("tutorial_battle", true);
        engine::Scene* scene = BattleScene::createScene();
        auto* director = engine::Director::getInstance();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        director->mainLoop(kFrame);
        BattleScene* screen = screenOf(scene);
        while (screen && screen->battleState == BattleSetUp) director->mainLoop(kFrame);
        screen->battleBoard->castleUnit->maxHp = screen->battleBoard->castleUnit->hp = 10000000;
        state.ResumeTiming();
        int frames = 0;
        for (; frames < 36000 && screen->battleState == BattleRunning; ++frames) {
            if (frames % (20 * 60) == 0) screen->centerMovingAtUnitAttack(0, TeamPlayer);
            director->mainLoop(kFrame);
        }
        state.counters["frames"] = frames;
        state.counters["state"] = screen->battleState;
        state.PauseTiming();
        director->replaceScene(battle_bench::runningScene());
        director->mainLoop(kFrame);
        director->mainLoop(kFrame);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WholeBattleThroughTheScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
