#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/2d/Director.h"
#include "engine/base/Types.h"
#include "engine/platform/Platform.h"
#include "host/RecordingHost.h"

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
    // Absolute path of the expansion archive the host hands to the file access
    // at setXAPKPath. Unset: there is none.
    std::optional<std::string> archivePath;
};

// One frame as the app runs it: the booted harness's host ticks, then the
// director's main loop steps. Input helpers that span frames use it too.
void stepOneFrame(float dt = 1.0f / 60.0f);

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
    // Steps until no transition runs and no replacement waits.
    bool finishTransition(int maxFrames = 600);

    // The frame size of the current view and of views made later; the game
    // makes its design-resolution choice from it when it starts.
    void setFrameSize(const engine::Size& pixels);
    // The application's hooks, as the desktop app calls them on minimise and
    // restore. The test fails when no application object exists.
    void enterBackground();
    void enterForeground();

    // Installed at boot and ticked once per frame, before the frame's drain. It
    // records every call and answers faithfully unless the test says otherwise.
    host::RecordingHost& recordingHost() { return *_host; }

    // Error lines containing this fragment do not fail the test.
    void expectErrorLog(const std::string& fragment) { _expectedErrors.push_back(fragment); }
    // Also the file access's writable folder for the test; the key-value store
    // and the save files land there.
    const std::string& writablePath() const { return _writable; }

    // Drops the game's singletons (campaign, data manager) and the key-value
    // store's memory, as a new start of the process on the same data folder.
    // Teardown does it too.
    void restartGameProcess();

    // The process ends and a new one starts on the same data folder: the
    // screens go first (their listeners with them, as when the process dies),
    // then the game's singletons, the queued answers and the engine's state; a
    // fresh recording host answers the new launch, keeping what lives outside
    // the process (the cloud copies, the sign-in state) and the answers set.
    // Start the game again: nativeAppStart()->run() and recordingHost().launch.
    void relaunchProcess();

private:
    void shutdown();
    void installNewHost(const std::optional<std::string>& archivePath);
    void setUpFiles();
    void resetEngineCaches();
    std::string _writable;
    BootOptions _options;
    std::unique_ptr<host::RecordingHost> _host;
    std::vector<std::string> _expectedErrors;
    bool _booted = false;
};

}  // namespace testing_support
