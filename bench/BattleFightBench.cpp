#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "BattleBenchSetup.h"
#include "battle/BattleMacroPresets.h"
#include "battle/BattleScene.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "core/DataRecords.h"
#include "core/UnitFormObj.h"
#include "core/UnitTempObj.h"
#include "core/UserData.h"
#include "engine/actions/ActionManager.h"

using engine::Vec2;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Battle {
    engine::Scene* scene = nullptr;
    BattleScene* screen = nullptr;
    BattleBoard* board = nullptr;
};

// A bare battle screen with the board under it, the fight running.
Battle startBattle(int side, float speed, bool withGarrison = false) {
    battle_bench::bootCampaign("amv-bench-fight", side, speed, withGarrison);
    Battle b;
    b.scene = battle_bench::runningScene();
    b.screen = BattleScene::create();
    b.scene->addChild(b.screen);
    b.board = BattleBoard::create();
    b.screen->addChild(b.board);
    b.board->battleScene = b.screen;
    b.screen->playerEther = b.screen->enemyEther = 3000;
    b.screen->battleState = BattleRunning;
    b.board->schedule(&BattleBoard::timeEvent, 0.5f);
    return b;
}

void endBattle() { battle_bench::runningScene(); }

std::vector<UnitTempObj> formation(const std::vector<int>& classes) {
    std::vector<UnitTempObj> list;
    for (size_t i = 0; i < classes.size(); ++i) {
        const auto& preset = BattleMacroPresets::presetForClass(classes[i]);
        list.emplace_back(classes[i], 0, static_cast<int>(i % 3), static_cast<int>(i / 3) % 3, preset.conditions,
                          preset.processes);
    }
    return list;
}

void place(BattleBoard* board, std::vector<UnitTempObj>& list, bool attackSide, int team) {
    std::vector<UnitTempObj*> records;
    for (UnitTempObj& r : list) records.push_back(&r);
    board->setUnitFormation(records, attackSide, team);
}

// One director step plus one battle tick with 100 units a side in the middle of
// a fight. Goal: <= 0.17 ms (1 % of a 16.7 ms frame).
void BM_FrameAndTickWithTwoHundredUnits(benchmark::State& state) {
    Battle b = startBattle(SidePlayerDefends, 1.0f);
    std::vector<UnitTempObj> left = formation({1, 2, 3, 6, 9, 1, 2, 3, 6, 7});
    std::vector<UnitTempObj> right = formation({1, 2, 3, 6, 9, 1, 2, 3, 6, 7});
    for (int wave = 0; wave < 10; ++wave) {
        place(b.board, left, true, TeamPlayer);
        place(b.board, right, false, TeamEnemy);
    }
    // Let them meet.
    for (int i = 0; i < 240; ++i) engine::Director::getInstance()->mainLoop(kFrame);
    for (auto _ : state) {
        engine::Director::getInstance()->mainLoop(kFrame);
        b.board->tickSkip = 1;
        b.board->timeEvent(0.5f);
    }
    state.counters["alive"] = b.board->aliveCount[0] + b.board->aliveCount[1];
    endBattle();
}
BENCHMARK(BM_FrameAndTickWithTwoHundredUnits)->Iterations(600)->Unit(benchmark::kMicrosecond);

// The neutral stage formations of a level, one after the other, as the enemy's waves.
void placeStageWave(BattleBoard* board, int level, int& waves) {
    std::vector<const StageInfo*> stages;
    for (const StageInfo& s : DataManager::getInstance()->stageInfoList)
        if (s.index >= 5000 && s.genLevel == level) stages.push_back(&s);
    if (stages.empty()) return;
    const StageInfo* stage = stages[static_cast<size_t>(waves++) % stages.size()];
    std::vector<UnitTempObj> records;
    for (const PosInfo& p : stage->formDataList) records.emplace_back(p.classID, 0, p.x, p.y);
    place(board, records, false, TeamEnemy);
}

// The whole 600 s at normal speed: nation 1 attacks its neutral neighbour on
// day 20, whose garrison stands; a player wave and a stage formation of the
// day's level every 20 s; the castle does not fall. 36,000 frames. Goal:
// <= 0.6 s (1000 x real time), and the last minute no slower per frame than
// the first.
void BM_WholeBattleAtNormalSpeed(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Battle b = startBattle(SidePlayerAttacks, 1.0f, true);
        UserData* ud = UserData::getInstance();
        ud->gameDay = 20;
        for (int c : {1, 2, 3, 6}) ud->unitLevels[static_cast<size_t>(c - 1)] = 5;
        b.board->castleUnit->maxHp = b.board->castleUnit->hp = 10000000;
        std::vector<UnitTempObj> wave = formation({1, 1, 2, 3, 6, 2});
        int stageWaves = 0;
        state.ResumeTiming();
        using Clock = std::chrono::steady_clock;
        double firstMinute = 0, lastMinute = 0;
        double firstUnits = 0, lastUnits = 0;  // living units summed over the frames of each minute
        int frames = 0;
        for (; frames < 36000 && b.board->battleClock > 0; ++frames) {
            if (frames % (20 * 60) == 0) {
                place(b.board, wave, true, TeamPlayer);
                placeStageWave(b.board, ud->gameDay, stageWaves);
            }
            const auto t0 = Clock::now();
            engine::Director::getInstance()->mainLoop(kFrame);
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            const double living = b.board->aliveCount[0] + b.board->aliveCount[1];
            if (frames < 3600) {
                firstMinute += us;
                firstUnits += living;
            }
            if (frames >= 32400) {
                lastMinute += us;
                lastUnits += living;
            }
        }
        state.counters["frames"] = frames;
        state.counters["firstMinuteUsPerFrame"] = firstMinute / 3600.0;
        state.counters["lastMinuteUsPerFrame"] = lastMinute / 3600.0;
        // Per living unit, so the two minutes compare at equal counts.
        state.counters["firstMinuteNsPerUnitFrame"] = firstUnits > 0 ? firstMinute * 1000.0 / firstUnits : 0.0;
        state.counters["lastMinuteNsPerUnitFrame"] = lastUnits > 0 ? lastMinute * 1000.0 / lastUnits : 0.0;
        state.counters["unitsAtEnd"] = static_cast<double>(b.board->units.size());
        state.counters["actionsAtEnd"] =
            static_cast<double>(engine::Director::getInstance()->getActionManager()->getNumberOfRunningActions());
        state.counters["boardChildren"] = static_cast<double>(b.board->getChildrenCount());
        state.PauseTiming();
        endBattle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WholeBattleAtNormalSpeed)->Iterations(1)->Unit(benchmark::kMillisecond);

// The sound window costs the same per request however many come in it.
void BM_EffectSoundRequests(benchmark::State& state) {
    Battle b = startBattle(SidePlayerDefends, 1.0f);
    const int perWindow = static_cast<int>(state.range(0));
    for (auto _ : state) {
        b.board->soundEvent(0.2f);
        for (int i = 0; i < perWindow; ++i) b.board->playEffectSound("sound/se_hitEffect1.wav");
    }
    state.SetItemsProcessed(state.iterations() * perWindow);
    endBattle();
}
BENCHMARK(BM_EffectSoundRequests)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The depth refresh of walking units costs the same per unit from 100 to 400.
void BM_DepthRefreshPerUnit(benchmark::State& state) {
    Battle b = startBattle(SidePlayerDefends, 1.0f);
    const int count = static_cast<int>(state.range(0));
    std::vector<UnitTempObj> one = formation({1});
    std::vector<Unit*> walkers;
    for (int i = 0; i < count; ++i) {
        place(b.board, one, true, TeamPlayer);
        Unit* u = b.board->units.at(b.board->units.size() - 1);
        u->stopAllActions();
        u->aiPhase = 3;
        walkers.push_back(u);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < walkers.size(); ++i) {
            Unit* u = walkers[i];
            u->setPositionY(u->getPositionY() + ((frame + static_cast<int>(i)) % 2 ? 1.0f : -1.0f));
            b.board->unitTaginfoMoving(u);
        }
        long visited = 0;
        b.board->visit([&visited](engine::Node*) { ++visited; });
        benchmark::DoNotOptimize(visited);
    }
    state.SetItemsProcessed(state.iterations() * count);
    endBattle();
}
BENCHMARK(BM_DepthRefreshPerUnit)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
