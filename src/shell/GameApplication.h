#pragma once

#include "engine/base/Types.h"
#include "engine/platform/Application.h"

// The game's application object: sets up the view and the frame rate, seeds
// the battle's 48-bit generator and runs the first screen. One per process.
class GameApplication : public engine::Application {
public:
    GameApplication() = default;
    ~GameApplication() override = default;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Design resolution for a frame size in pixels (always shown whole).
    static engine::Size chooseDesignResolution(const engine::Size& frame);
};

// The native start entry: the host loaded the library. Makes the one
// GameApplication (later calls return the same one).
GameApplication* nativeAppStart();
