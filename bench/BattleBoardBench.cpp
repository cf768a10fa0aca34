#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>

#include "BattleBenchSetup.h"
#include "battle/BattleBoard.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "core/UnitTempObj.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Scene.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileAccess.h"

namespace fs = std::filesystem;
using engine::Vec2;

namespace {

// A frame's depth refresh: every walking unit gets its z among many other
// children of the board, then the children are walked once in draw order.
void BM_DepthRefreshAndDrawWalk(benchmark::State& state) {
    const int walkers = static_cast<int>(state.range(0));
    const int others = static_cast<int>(state.range(1));
    engine::RefPtr<engine::Node> board(engine::Node::create());
    for (int i = 0; i < others; ++i) board->addChild(engine::Node::create(), (i * 7919) % 6000 - 1000);
    std::vector<engine::Node*> units;
    for (int i = 0; i < walkers; ++i) {
        engine::Node* u = engine::Node::create();
        board->addChild(u, 2000 + i);
        units.push_back(u);
    }
    engine::AutoreleasePool::drain();
    int frame = 0;
    long visited = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < units.size(); ++i)
            units[i]->setLocalZOrder(2000 + static_cast<int>((i * 31 + static_cast<size_t>(frame)) % 900));
        board->visit([&visited](engine::Node*) { ++visited; });
    }
    benchmark::DoNotOptimize(visited);
}
// Goal: 200 walkers among 3000 children <= 30 us; 400 among 6000 <= 2.2 x that.
BENCHMARK(BM_DepthRefreshAndDrawWalk)->Args({200, 3000})->Args({400, 6000})->Unit(benchmark::kMicrosecond);

// A running board of the game's own data with 200 player units: 171 packed
// around the middle of the field (every point near it is taken), the rest
// spread over the left columns.
struct Field {
    BattleBoard* board = nullptr;
    std::vector<Unit*> walkers;
    Vec2 crowd;
};

Field& field() {
    static Field* f = [] {
        battle_bench::bootCampaign("amv-bench-board", SidePlayerDefends);
        auto* scene = battle_bench::runningScene();
        auto* g = new Field();
        g->board = BattleBoard::create();
        scene->addChild(g->board);
        g->crowd = g->board->getTileAtXY(12, 5)->centre + g->board->boardOffset;
        std::vector<Vec2> spots;
        for (int dx = -90; dx <= 90; dx += 10)
            for (int dy = -24; dy <= 24; dy += 6) spots.push_back(g->crowd + Vec2(static_cast<float>(dx), static_cast<float>(dy)));
        for (int i = 0; static_cast<int>(spots.size()) < 200; ++i)
            spots.push_back(g->board->getTileAtXY(i % 4, 2 + i % 8)->centre + g->board->boardOffset +
                            Vec2(0.0f, static_cast<float>((i / 32) * 10)));
        for (const Vec2& at : spots) {
            UnitTempObj rec(1, 0, 0, 0);
            std::vector<UnitTempObj*> one{&rec};
            g->board->setUnitFormation(one, true, TeamPlayer);
            Unit* u = g->board->units.at(g->board->units.size() - 1);
            u->stopAllActions();
            u->setPosition(at);
            u->tile = g->board->movingInsideTileCheck(at);
            g->walkers.push_back(u);
        }
        engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
        return g;
    }();
    return *f;
}

void BM_TileUnderPoint(benchmark::State& state) {
    Field& f = field();
    float x = 0;
    long found = 0;
    for (auto _ : state) {
        x += 37.0f;
        if (x > 2400.0f) x = 0;
        found += f.board->getCurrentTileAtPos(Vec2(600.0f + x, 900.0f + x * 0.25f), false) != nullptr;
        found += f.board->movingInsideTileCheck(Vec2(700.0f + x, 1000.0f + x * 0.2f)) != nullptr;
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_TileUnderPoint)->Unit(benchmark::kNanosecond);

// One planned step of a walker toward a free point, or into the crowd, where
// every one of the 24 candidates of the three levels is taken.
void BM_PlannedStep(benchmark::State& state) {
    Field& f = field();
    Unit* walker = f.walkers.back();
    const bool crowded = state.range(0) != 0;
    const Vec2 home = walker->getPosition();
    walker->ruleIndex = 0;
    if (crowded) {
        walker->macroProcesses[0] = 20103;
        walker->target = f.walkers[85];  // the middle of the crowd
        walker->setPosition(f.crowd - Vec2(200, 0));
    } else {
        walker->macroProcesses[0] = 20102;
        walker->target = nullptr;
        walker->setPosition(f.board->getTileAtXY(22, 3)->centre + f.board->boardOffset + Vec2(0, 5));
        walker->goalPos = f.board->getTileAtXY(19, 3)->centre + f.board->boardOffset;
    }
    walker->tile = f.board->movingInsideTileCheck(walker->getPosition());
    Vec2 sum;
    for (auto _ : state) sum += f.board->resultGoalPos(walker);
    walker->setPosition(home);
    walker->target = nullptr;
    benchmark::DoNotOptimize(sum);
}
// Goal: <= 2 us with a free goal, <= 20 us with all 24 candidates taken.
BENCHMARK(BM_PlannedStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
