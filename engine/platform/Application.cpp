/*
 * Keeps a process-wide pointer to the first Application constructed and a copy of the requested
 * surface attributes. run() calls the attribute hook before the launch hook.
 */
#include "engine/platform/Application.h"

#include "engine/base/Log.h"

namespace engine {
namespace {
Application* gApplication = nullptr;
GLContextAttrs gContextAttrs;
}  // namespace

Application::Application() {
    if (gApplication) logError("Application: a second application object was made; the first stays current");
    else gApplication = this;
}

// Only the current object clears the pointer; destroying a second one leaves the first in place.
Application::~Application() {
    if (gApplication == this) gApplication = nullptr;
}

Application* Application::getInstance() { return gApplication; }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { gContextAttrs = attrs; }

GLContextAttrs Application::getGLContextAttrs() { return gContextAttrs; }

bool Application::run() {
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

}  // namespace engine
