#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TransitionScene;

// Owns the frame: one mainLoop(dt) call advances one frame in a fixed order
// (scene switch, actions, updates, timers, transition, task queue, drawing,
// autorelease pool). Game time moves only here.
class Director {
public:
    // Inline: the game asks for the director millions of times a battle.
    static Director* getInstance() { return s_instance ? s_instance : createInstance(); }
    // Null when no director exists (used while tearing down).
    static Director* peekInstance() { return s_instance; }
    // Tests: ends the current scenes and frees everything.
    static void destroyInstance();

    // --- view ---------------------------------------------------------------
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return _view; }
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    void setDisplayStats(bool on) { _displayStats = on; }
    bool isDisplayStats() const { return _displayStats; }
    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }
    void setRenderer(Renderer* renderer);

    // --- scenes -------------------------------------------------------------
    void runWithScene(Scene* scene);
    // Takes effect in step 1 of the next frame; pass a TransitionFade or
    // TransitionCrossFade for a transition.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _running; }
    // The scene coming in during a transition, or the one waiting to switch.
    Scene* getIncomingScene() const;
    bool isTransitionRunning() const { return _transition != nullptr; }
    bool hasPendingScene() const { return _pending != nullptr; }

    struct SceneSwitch {
        std::string kind;  // "run", "replace", "fade", "crossfade"
        float duration;
        long frame;
    };
    const std::vector<SceneSwitch>& getSceneSwitches() const { return _switches; }

    // --- time ---------------------------------------------------------------
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimationRunning() const { return _animating; }
    void end() { _endRequested = true; }
    bool hasEnded() const { return _ended; }

    void mainLoop(float dt);
    long getFrameIndex() const { return _frameIndex; }
    double getTotalTime() const { return _totalTime; }

    Scheduler* getScheduler() const { return _scheduler.get(); }
    ActionManager* getActionManager() const { return _actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return _dispatcher.get(); }

private:
    static Director* createInstance();
    static inline Director* s_instance = nullptr;

    Director();
    ~Director();
    void applyPendingScene();
    void finishTransition();
    void startTransition(TransitionScene* transition);
    void switchTo(Scene* scene);
    void retireScene(Scene* scene);
    void teardown();

    GLView* _view = nullptr;
    bool _displayStats = false;
    double _animationInterval = 1.0 / 60.0;
    Renderer* _renderer = nullptr;
    std::unique_ptr<Renderer> _nullRenderer;

    Scene* _running = nullptr;
    Scene* _pending = nullptr;  // retained; may be a TransitionScene
    std::vector<Scene*> _queued;  // the last request made during a transition
    TransitionScene* _transition = nullptr;
    double _transitionElapsed = 0.0;
    std::vector<SceneSwitch> _switches;

    bool _paused = false;
    bool _animating = true;
    bool _endRequested = false;
    bool _ended = false;
    long _frameIndex = 0;
    double _totalTime = 0.0;

    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<ActionManager> _actionManager;
    std::unique_ptr<EventDispatcher> _dispatcher;
};

}  // namespace engine
