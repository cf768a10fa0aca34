#pragma once

#include <string>
#include <vector>

#include "battle/Unit.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "support/Harness.h"

namespace battle_test {

// Boots on tests/fixtures/battle: unit-parameter rows for classes 1, 3, 8, 24,
// 88, 90 and 501, and the texts the tests read. No art, so every picture and
// frame is the engine's placeholder.
class BattleTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        testing_support::BootOptions options;
        options.assetRoots = std::vector<std::string>{std::string(AMV_FIXTURES_DIR) + "/battle"};
        boot(options);
    }

    // A unit the test holds; the pool's reference is gone at once.
    static engine::RefPtr<Unit> makeUnit(int classId, int team = TeamPlayer, int level = 1, bool simpleLook = false,
                                         engine::Vec2 position = {100, 200}) {
        engine::RefPtr<Unit> unit(Unit::create(classId, team, 1001, position, level, simpleLook));
        engine::AutoreleasePool::drain();
        return unit;
    }

    static size_t linesContaining(const std::string& fragment) {
        size_t n = 0;
        for (const auto& line : engine::Log::lines())
            if (line.text.find(fragment) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace battle_test
