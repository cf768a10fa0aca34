#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/2d/Director.h"
#include "engine/2d/GLView.h"
#include "engine/2d/Scene.h"
#include "engine/base/Log.h"

// Desktop program: runs the game headless for a number of seconds of game time.
int main(int argc, char** argv) {
    double seconds = 5.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
    }
    auto* director = engine::Director::getInstance();
    director->setOpenGLView(engine::GLView::create("Ambervault 2"));
    director->runWithScene(engine::Scene::create());
    const float dt = 1.0f / 60.0f;
    for (long frame = 0; frame < static_cast<long>(seconds * 60.0) && !director->hasEnded(); ++frame)
        director->mainLoop(dt);
    engine::Director::destroyInstance();
    return 0;
}
