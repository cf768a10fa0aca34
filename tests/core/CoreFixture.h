#pragma once

#include <string>

#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/base/Log.h"
#include "support/Harness.h"

namespace core_test {

inline std::string fixtureRoot(const std::string& name) { return std::string(AMV_FIXTURES_DIR) + "/core/" + name; }

// The small data tables of tests/fixtures/core/tables, a fixed clock and English.
class CoreTest : public testing_support::EngineTest {
protected:
    static constexpr int64_t kNoon = 1'500'000'000;

    void SetUp() override { boot(options()); }

    static testing_support::BootOptions options(engine::LocalDate date = {2017, 7, 14}) {
        testing_support::BootOptions o;
        o.assetRoots = std::vector<std::string>{fixtureRoot("tables")};
        o.clock = testing_support::FixedClock{kNoon, date};
        return o;
    }

    // A new start of the process on the same data folder, on another day.
    DataManager* restartOn(engine::LocalDate date) {
        restartGameProcess();
        engine::Platform::setFixedTime(kNoon, date.year, date.month, date.day);
        return DataManager::getInstance();
    }

    static size_t linesContaining(const std::string& fragment) {
        size_t n = 0;
        for (const auto& line : engine::Log::lines())
            if (line.text.find(fragment) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace core_test
