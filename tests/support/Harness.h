#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/2d/Director.h"
#include "engine/base/Types.h"
#include "engine/platform/Platform.h"

namespace testing_support {

struct FixedClock {
    int64_t seconds = 0;
    engine::LocalDate date;
};

struct BootOptions {
    engine::Size frameSize{960, 640};
    // Roots for relative reads (e.g. a fixture folder); unset: the project's assets.
    std::optional<std::vector<std::string>> assetRoots;
    // Unset: English.
    std::optional<engine::DeviceLanguage> language;
    // Unset: the system clock.
    std::optional<FixedClock> clock;
    uint32_t engineSeed = 12345;
    int64_t systemSeed = 12345;
};

// Boots the stand-in engine headless for one test and tears it down again.
// Log lines are captured; a test fails at teardown on an error line it did not
// declare expected.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Boot again with other options (SetUp boots with the defaults).
    void boot(const BootOptions& options);

    engine::Director* director() const { return engine::Director::getInstance(); }
    void stepFrames(int n, float dt = 1.0f / 60.0f);
    void stepSeconds(float seconds, float dt = 1.0f / 60.0f);
    // Steps until cond() holds; fails the test after maxFrames.
    bool stepUntil(const std::function<bool()>& cond, int maxFrames = 600);

    // Error lines containing this fragment do not fail the test.
    void expectErrorLog(const std::string& fragment) { _expectedErrors.push_back(fragment); }
    // Also the file access's writable folder for the test; the key-value store
    // and the save files land there.
    const std::string& writablePath() const { return _writable; }

    // Drops the game's singletons (campaign, data manager) and the key-value
    // store's memory, as a new start of the process on the same data folder.
    // Teardown does it too.
    void restartGameProcess();

private:
    void shutdown();
    void resetEngineCaches();
    std::string _writable;
    std::vector<std::string> _expectedErrors;
    bool _booted = false;
};

}  // namespace testing_support
