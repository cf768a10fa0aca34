/*
 * Times the director's main loop at a step of 1/60 s over a scene full of moving nodes. The scene
 * is filled and one frame is run before timing starts; afterwards the director is destroyed and
 * the autorelease pool drained.
 */
#include <benchmark/benchmark.h>

#include "engine/2d/Director.h"
#include "engine/2d/Scene.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"

// One main-loop frame with 1000 nodes, each running an endless action: the
// engine's own share of the 16.7 ms frame budget.
static void BM_FrameWithThousandActions(benchmark::State& state) {
    engine::Log::setPrintLevel(engine::LogLevel::Error);
    auto* director = engine::Director::getInstance();
    auto* scene = engine::Scene::create();
    director->runWithScene(scene);
    for (int i = 0; i < state.range(0); ++i) {
        auto* node = engine::Node::create();
        scene->addChild(node);
        // The two moves cancel out, (10, 5) and then (-10, -5), so a node is back at its start
        // every two seconds and does not drift during long runs.
        auto* move = engine::MoveBy::create(1.0f, engine::Vec2(10.0f, 5.0f));
        auto* back = engine::MoveBy::create(1.0f, engine::Vec2(-10.0f, -5.0f));
        node->runAction(engine::RepeatForever::create(engine::Sequence::create(move, back, nullptr)));
    }
    director->mainLoop(1.0f / 60.0f);
    for (auto _ : state) director->mainLoop(1.0f / 60.0f);
    engine::Director::destroyInstance();
    engine::AutoreleasePool::drain();
}
BENCHMARK(BM_FrameWithThousandActions)->Arg(1000)->Unit(benchmark::kMicrosecond);

