/*
 * Starts the game on the native side and follows the host's pauses. nativeAppStart makes the
 * application object and connects the host's callbacks. Launching then needs its order: the view
 * first, the design resolution from the view's frame, the frame rate and the random seed, and last
 * the first scene, whose layout reads the visible size. Going to the background and coming back
 * are a matching pair for both animation and music.
 */
#include "shell/GameApplication.h"

#include "shell/DownloadScene.h"
#include "shell/NativeCallbacks.h"

#include "engine/2d/Director.h"
#include "engine/2d/GLView.h"
#include "engine/2d/Scene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/Platform.h"

namespace {
constexpr const char* kWindowTitle = "Ambervault 2";

// Made once and kept for the life of the process.
GameApplication* gGameApplication = nullptr;
}  // namespace

// A repeated call keeps the first object but runs the callback installation again.
GameApplication* nativeAppStart() {
    engine::logTagged(engine::LogLevel::Debug, "main", "native start: creating the application");
    if (!gGameApplication) gGameApplication = new GameApplication();
    // The host can answer from now on, as the exported callbacks are on a device.
    NativeBridgeCallbacks::install();
    return gGameApplication;
}

void GameApplication::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    setGLContextAttrs(attrs);
}

// Compares the frame's height and shape with two special cases and otherwise answers 1136 x 640. A
// frame of 480 x 320 has ratio 1.5 and gets 960 x 640; 2048 x 1536 has twice the height 768 and
// ratio 1.33 and gets 1024 x 768; 1920 x 1080 meets neither test.
engine::Size GameApplication::chooseDesignResolution(const engine::Size& frame) {
    float w = frame.width;
    float h = frame.height;
    // Comes before the division, so a frame without height never reaches it.
    if (w <= 0.0f || h <= 0.0f) return engine::Size(1136, 640);
    float ratio = w / h;
    if (h <= 640.0f && ratio <= 1.5f) return engine::Size(960, 640);
    if (static_cast<int>(h) % 768 == 0 && ratio <= 1.4f) return engine::Size(1024, 768);
    return engine::Size(1136, 640);
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::log("[GameApplication::applicationDidFinishLaunching] start");

    auto* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    // A view that is already set is kept; one is created only when the director has none.
    if (!view) {
        view = engine::GLView::create(kWindowTitle);
        director->setOpenGLView(view);
    }

    engine::Size frame = view->getFrameSize();
    engine::log("[GameApplication::applicationDidFinishLaunching] frame size %.0f x %.0f", frame.width,
                frame.height);
    if (frame.width <= 0.0f || frame.height <= 0.0f)
        engine::logWarning("[GameApplication::applicationDidFinishLaunching] empty frame; using 1136 x 640");
    engine::Size design = chooseDesignResolution(frame);
    view->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::SHOW_ALL);
    engine::log("[GameApplication::applicationDidFinishLaunching] design resolution %.0f x %.0f", design.width,
                design.height);

    director->setDisplayStats(false);
    // The interval is in seconds per frame, so this asks for 60 frames a second.
    director->setAnimationInterval(1.0 / 60.0);

    // Only the battle's target pick and tile shuffle draw from this one.
    engine::Rand48::shared().seed(engine::Platform::nowSeconds());

    // The first screen runs without a transition.
    director->runWithScene(DownloadScene::createScene());
    engine::log("[GameApplication::applicationDidFinishLaunching] end");
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::pauseBackgroundMusic();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::resumeBackgroundMusic();
}
