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
#include "shell/GameApplication.h"

// Desktop program: boots the engine with the desktop host, starts the game and
// runs it headless for a number of seconds of game time.
//
//   ambervault [--seconds N] [--frame WxH] [--data DIR] [host options, e.g. --billing=cancel]

namespace {

struct Options {
    double seconds = 5.0;
    int frameWidth = 960;
    int frameHeight = 640;
    std::string dataFolder;
    host::DesktopSettings host;
    bool ok = true;
};

void usage() {
    std::fprintf(stderr,
                 "usage: ambervault [--seconds N] [--frame WxH] [--data DIR] [--archive=PATH] [--early-end]\n"
                 "                  [--download-steps=a,b,..] [--sign-in=succeed|fail] [--billing=buy|cancel]\n"
                 "                  [--coupon=0..6] [--video=0|1] [--answer-delay=N] [--answer-thread=main|worker]\n"
                 "                  [--cloud-folder=DIR]\n");
}

std::string defaultDataFolder() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        engine::logWarning("HOME is not set; keeping the data in ./amv-data");
        return "amv-data";
    }
    return (std::filesystem::path(home) / ".local" / "share" / BuildSettings::applicationId()).string();
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasNext = i + 1 < argc;
        if (arg == "--seconds" && hasNext) {
            char* end = nullptr;
            double s = std::strtod(argv[++i], &end);
            if (!end || *end || s < 0 || s > 24 * 3600) {
                std::fprintf(stderr, "bad --seconds value: %s\n", argv[i]);
                o.ok = false;
            } else {
                o.seconds = s;
            }
        } else if (arg == "--frame" && hasNext) {
            int w = 0, h = 0;
            char tail = 0;
            if (std::sscanf(argv[++i], "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0 || w > 16384 ||
                h > 16384) {
                std::fprintf(stderr, "bad --frame value (want WxH): %s\n", argv[i]);
                o.ok = false;
            } else {
                o.frameWidth = w;
                o.frameHeight = h;
            }
        } else if (arg == "--data" && hasNext) {
            o.dataFolder = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            o.ok = false;
        } else if (!host::DesktopHost::applyOption(o.host, arg)) {
            std::fprintf(stderr, "unknown option: %s\n", arg.c_str());
            o.ok = false;
        }
    }
    if (o.dataFolder.empty()) o.dataFolder = defaultDataFolder();
    return o;
}

void runGame(const Options& options) {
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
    if (!app->run()) {
        engine::logError("the application did not start");
    } else {
        auto* director = engine::Director::getInstance();
        const float dt = 1.0f / 60.0f;
        const long frames = static_cast<long>(options.seconds * 60.0 + 0.5);
        for (long frame = 0; frame < frames && !director->hasEnded(); ++frame) {
            desktopHost.tick();
            director->mainLoop(dt);
        }
        if (!director->hasEnded()) {
            director->end();
            director->mainLoop(dt);
        }
    }
    desktopHost.waitForWorker();
    host::installHost(nullptr);
    engine::Director::destroyInstance();
}

}  // namespace

int main(int argc, char** argv) {
    Options options = parse(argc, argv);
    if (!options.ok) {
        usage();
        return 2;
    }
    runGame(options);
    engine::Platform::exitProcess(0);
    return 0;
}
