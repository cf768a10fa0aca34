#pragma once

#include <string>

#include "engine/platform/Platform.h"

namespace engine {

// Bits the game asks of the GL surface before it exists. Recorded only; all 0
// until someone asks.
struct GLContextAttrs {
    int redBits = 0;
    int greenBits = 0;
    int blueBits = 0;
    int alphaBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
    bool operator==(const GLContextAttrs&) const = default;
};

// Base of the game's application class. The program makes exactly one; the
// engine (or the desktop app) calls its hooks at start, at background and at
// foreground.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object, or null before it is made.
    static Application* getInstance();

    // Before the surface exists: the subclass records its attributes with
    // setGLContextAttrs.
    virtual void initGLContextAttrs() {}
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // Once the surface exists. False ends the run.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Context attributes, then the start hook. Returns the start hook's answer.
    bool run();

    DeviceLanguage getCurrentLanguage() const { return Platform::deviceLanguage(); }
    bool openURL(const std::string& url) const { return Platform::openURL(url); }
};

}  // namespace engine
