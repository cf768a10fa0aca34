#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/BuildSettings.h"
#include "engine/2d/Director.h"
#include "engine/2d/GLView.h"
#include "engine/base/Log.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/FileAccess.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Platform.h"
#include "host/CallSurface.h"
#include "host/DesktopHost.h"
#include "RegisterScreens.h"
#include "driver/Input.h"
#include "driver/LaunchPlayer.h"
#include "driver/RunReport.h"
#include "shell/GameApplication.h"
#include "CommandLine.h"

// Desktop program: boots the engine with the desktop host, starts the game and
// plays it headless as a new player, by taps, until the world map is entered
// or the game time runs out; then prints what it saw. Exit status 0 at the
// world map, 1 when it stopped elsewhere, 2 on bad usage.
//
//   ambervault [--seconds N] [--frame WxH] [--data DIR] [host options, e.g. --billing cancel]

namespace {

std::string defaultDataFolder() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        engine::logWarning("HOME is not set; keeping the data in ./amv-data");
        return "amv-data";
    }
    return (std::filesystem::path(home) / ".local" / "share" / BuildSettings::applicationId()).string();
}

// The data folder must exist and take files before anything is written there;
// otherwise the run would save nothing and still look fine.
bool prepareDataFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!ec && !std::filesystem::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (!ec && ::access(folder.c_str(), W_OK | X_OK) != 0) ec = std::error_code(errno, std::generic_category());
    if (ec) {
        std::fprintf(stderr, "ambervault: cannot create the data folder %s: %s\n", folder.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

int runGame(const CommandLine& options) {
    auto& files = engine::FileAccess::shared();
    files.setAssetRoots({AMV_ASSETS_DIR});
    files.setWritablePath(options.dataFolder);
    engine::KeyValueStore::shared().load();
    engine::AudioEngine::setExistsCheck([](const std::string& file) {
        return engine::FileAccess::shared().isFilePresent(file);
    });
    engine::GLView::setDefaultFrameSize(
        engine::Size(static_cast<float>(options.frameWidth), static_cast<float>(options.frameHeight)));
    engine::logInfo("data folder %s, frame %d x %d", files.getWritablePath().c_str(), options.frameWidth,
                    options.frameHeight);

    host::DesktopSettings hostSettings = options.host;
    hostSettings.writableFolder = files.getWritablePath();
    host::DesktopHost desktopHost(hostSettings);
    desktopHost.setArchivePathSink([](const std::string& path) { engine::FileAccess::shared().setArchivePath(path); });
    host::installHost(&desktopHost);

    registerScreens();
    GameApplication* app = nativeAppStart();
    desktopHost.launch();
    LaunchPlayer player;
    if (!app->run()) {
        engine::logError("the application did not start");
    } else {
        auto* director = engine::Director::getInstance();
        const float dt = 1.0f / 60.0f;
        const long frames = static_cast<long>(options.seconds * 60.0 + 0.5);
        driver::setFrameStepper([&desktopHost, director](float step) {
            desktopHost.tick();
            director->mainLoop(step);
        });
        for (long frame = 0; frame < frames && !director->hasEnded(); ++frame) {
            player.act();
            if (player.reachedWorldMap() || !player.stuck().empty()) break;
            desktopHost.tick();
            director->mainLoop(dt);
        }
        std::fputs(RunReport::summary(player, RunReport::count(engine::Log::lines()), director->getTotalTime()).c_str(),
                   stdout);
        driver::setFrameStepper(nullptr);
        if (!director->hasEnded()) {
            director->end();
            director->mainLoop(dt);
        }
    }
    desktopHost.waitForWorker();
    host::installHost(nullptr);
    engine::Director::destroyInstance();
    return player.reachedWorldMap() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine options = CommandLine::parse(argc, argv);
    if (options.outcome == CommandLine::Outcome::Help) {
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    }
    if (options.outcome == CommandLine::Outcome::Refused) {
        std::fprintf(stderr, "ambervault: %s\n%s", options.refusal.c_str(), CommandLine::usage());
        return 2;
    }
    if (options.dataFolder.empty()) options.dataFolder = defaultDataFolder();
    if (!prepareDataFolder(options.dataFolder)) return 1;
    // The run reports its own lines; the game's log is kept for the summary.
    engine::Log::setCapture(true);
    const int status = runGame(options);
    engine::Platform::exitProcess(status);
    return status;
}
