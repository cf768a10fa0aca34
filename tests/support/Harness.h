#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/2d/Director.h"
#include "engine/base/Types.h"

namespace testing_support {

struct BootOptions {
    engine::Size frameSize{960, 640};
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
    const std::string& writablePath() const { return _writable; }

private:
    void shutdown();
    std::string _writable;
    std::vector<std::string> _expectedErrors;
    bool _booted = false;
};

}  // namespace testing_support
