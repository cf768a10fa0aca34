/*
 * Times one single frame of a battle, the one in which a meteor lands while two earthquakes are
 * running. Each run boots a campaign, builds a fresh board, places three wizards against sixty
 * enemies and casts the spells in a fixed order. It then steps the director frame by frame, timing
 * each step, until the board's meteor flag clears. Only that last frame is reported as the
 * benchmark's time; the frame before it is kept as a counter for comparison.
 */
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "BattleBenchSetup.h"
#include "battle/BattleMacroPresets.h"
#include "battle/BattleScene.h"
#include "battle/Unit.h"
#include "core/UnitTempObj.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void step(int frames) {
    for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(kFrame);
}

std::vector<Unit*> placeWave(BattleBoard* board, const std::vector<int>& classes, bool attackSide, int team) {
    std::vector<UnitTempObj> list;
    for (size_t i = 0; i < classes.size(); ++i) {
        const auto& preset = BattleMacroPresets::presetForClass(classes[i]);
        // Column and row both wrap at three, so entry 4 gets (1, 1) and entry 9 shares (0, 0) with
        // entry 0.
        list.emplace_back(classes[i], 0, static_cast<int>(i % 3), static_cast<int>(i / 3) % 3, preset.conditions,
                          preset.processes);
    }
    std::vector<UnitTempObj*> records;
    // Pointers are taken only once the list is complete, because a growing vector may move its
    // elements.
    for (UnitTempObj& r : list) records.push_back(&r);
    // New units are found by position: those from this index on are taken as the ones just placed.
    const size_t before = board->units.size();
    board->setUnitFormation(records, attackSide, team);
    std::vector<Unit*> placed;
    for (size_t i = before; i < board->units.size(); ++i) {
        Unit* u = board->units.at(i);
        u->hp = u->maxHp = 100000000;  // everyone lives through the spells
        placed.push_back(u);
    }
    return placed;
}

// The frame in which a meteor lands on 60 enemies while two earthquakes rain
// rocks on the same 60: the heaviest frame the skills make. Each run builds a
// fresh board, casts the meteor, the quakes 1.5 s later, and times only the
// frame of the landing. Goal: <= 1 ms (6 % of a 16.7 ms frame).
void BM_MeteorLandsOnSixtyWhileTwoQuakesRain(benchmark::State& state) {
    int victims = 0;
    int rocks = 0;
    double prior = 0;  // the frames just before: the quakes alone
    for (auto _ : state) {
        battle_bench::bootCampaign("amv-bench-skills", SidePlayerDefends);
        engine::Scene* scene = battle_bench::runningScene();
        BattleScene* screen = BattleScene::create();
        scene->addChild(screen);
        BattleBoard* board = BattleBoard::create();
        screen->addChild(board);
        board->battleScene = screen;
        screen->playerEther = screen->enemyEther = 3000;
        screen->battleState = BattleRunning;
        board->schedule(&BattleBoard::timeEvent, 0.5f);

        std::vector<Unit*> wizards = placeWave(board, {ClassWizard, ClassWizard, ClassWizard}, true, TeamPlayer);
        for (int wave = 0; wave < 6; ++wave) placeWave(board, {1, 2, 3, 6, 9, 1, 2, 3, 6, 7}, false, TeamEnemy);
        for (Unit* w : wizards) {
            w->matt = 300;
            board->allTeamUnitRegist(w, false, 100);
        }
        victims = static_cast<int>(wizards[0]->skillTargets.size());

        board->drawMeteor(wizards[0], wizards[0]);
        // 90 frames at 60 a second are the 1.5 s between the meteor and the quakes.
        step(90);
        board->drawEarthquake(wizards[1], wizards[1]);
        board->drawEarthquake(wizards[2], wizards[2]);
        double landing = 0.0;
        double before = 0.0;
        // The flag is read after each step: while it is set the time overwrites before, and the
        // step that clears it gives landing and ends the loop. The cap of 120 frames is two
        // seconds of game time.
        for (int i = 0; i < 120 && board->meteorRunning; ++i) {
            const auto start = std::chrono::steady_clock::now();
            engine::Director::getInstance()->mainLoop(kFrame);
            const auto end = std::chrono::steady_clock::now();
            const double seconds = std::chrono::duration<double>(end - start).count();
            if (board->meteorRunning)
                before = seconds;
            else
                landing = seconds;
        }
        // Pairs with UseManualTime below: setup, casting and the earlier frames stay out of the
        // result.
        state.SetIterationTime(landing);
        prior += before;
        rocks = 0;
        for (engine::Node* n : board->getChildren())
            if (n->getLocalZOrder() == 8000) ++rocks;
        // The children are counted before this call, since it replaces the scene that holds the
        // board.
        battle_bench::runningScene();
    }
    state.counters["targets"] = victims;
    state.counters["rocks"] = rocks;
    // Mean over the runs, from seconds to milliseconds: 30 runs adding up to 0.012 s give 0.4. The
    // other two counters hold the last run's values.
    state.counters["rainFrameMs"] = prior * 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MeteorLandsOnSixtyWhileTwoQuakesRain)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
