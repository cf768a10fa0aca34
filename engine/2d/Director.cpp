/*
 * Runs the game frame by frame and carries scenes from request to release. replaceScene only parks
 * a scene in _pending; the next frame's applyPendingScene either swaps it in through switchTo or
 * begins a transition, which finishTransition completes once its time is up. A request made during
 * a transition waits in _queued and moves to _pending afterwards. The scene fields each hold one
 * reference, handed from field to field rather than retained again.
 */
#include "engine/2d/Director.h"

#include "engine/2d/GLView.h"
#include "engine/2d/Renderer.h"
#include "engine/2d/Scene.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/base/TaskQueue.h"
#include "engine/event/EventDispatcher.h"

namespace engine {
namespace {
// Summed frame times can fall a hair short of the duration; without this slack the transition
// would last one frame longer.
constexpr double kEpsilon = 1e-6;

const char* kindName(TransitionKind kind) {
    switch (kind) {
        case TransitionKind::Fade: return "fade";
        case TransitionKind::CrossFade: return "crossfade";
        case TransitionKind::None: break;
    }
    return "replace";
}
}  // namespace

Director* Director::createInstance() {
    s_instance = new Director();
    return s_instance;
}

void Director::destroyInstance() {
    if (!s_instance) return;
    // Runs while s_instance is still set: exit handlers that call getInstance reach this director,
    // where a cleared pointer would make them create a second one.
    s_instance->teardown();
    Director* d = s_instance;
    s_instance = nullptr;
    delete d;
}

Director::Director()
    : _nullRenderer(std::make_unique<NullRenderer>()),
      _scheduler(std::make_unique<Scheduler>()),
      _actionManager(std::make_unique<ActionManager>()),
      _dispatcher(std::make_unique<EventDispatcher>()) {
    // From here on _renderer is never null, so mainLoop draws without a check.
    _renderer = _nullRenderer.get();
}

Director::~Director() = default;

void Director::teardown() {
    AutoreleasePool::drain();
    // Listeners first: screens that own fixed-priority listeners are about to go.
    _dispatcher->removeAllEventListeners();
    // The incoming scene has already entered but is not yet _running, so the _running block
    // further down would not give it its exit and cleanup.
    if (_transition) {
        Scene* in = _transition->getInScene();
        in->onExit();
        in->cleanup();
        _transition->release();
        _transition = nullptr;
    }
    // Queued and pending scenes have not entered, so they are released without onExit.
    for (Scene* s : _queued) s->release();
    _queued.clear();
    if (_pending) {
        _pending->release();
        _pending = nullptr;
    }
    if (_running) {
        Scene* old = _running;
        _running = nullptr;
        if (old->isRunning()) old->onExit();
        retireScene(old);
    }
    AutoreleasePool::drain();
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    _dispatcher->removeAllEventListeners();
    AutoreleasePool::drain();
    if (_view) {
        _view->release();
        _view = nullptr;
    }
    AutoreleasePool::drain();
}

void Director::setOpenGLView(GLView* view) {
    if (view == _view) return;
    if (view) view->retain();
    if (_view) _view->release();
    _view = view;
}

Size Director::getWinSize() const { return _view ? _view->getVisibleSize() : GLView::getDefaultFrameSize(); }

Size Director::getVisibleSize() const { return getWinSize(); }

Vec2 Director::getVisibleOrigin() const { return Vec2::ZERO; }

// The renderer is not owned: it must outlive its use here, or be replaced first. Null brings back
// the null renderer.
void Director::setRenderer(Renderer* renderer) { _renderer = renderer ? renderer : _nullRenderer.get(); }

Scene* Director::getIncomingScene() const {
    if (_transition) return _transition->getInScene();
    if (_pending) {
        // A waiting transition is unwrapped, so callers get the screen itself and not the wrapper.
        if (auto* t = dynamic_cast<TransitionScene*>(_pending)) return t->getInScene();
        return _pending;
    }
    return nullptr;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logError("Director::runWithScene: null scene; ignored");
        return;
    }
    if (_running) {
        logError("Director::runWithScene: a scene is already running; use replaceScene");
        // The scene is still accepted, but takes over in the next frame's switch step instead of
        // immediately.
        replaceScene(scene);
        return;
    }
    scene->retain();
    _running = scene;
    _switches.push_back({"run", 0.0f, _frameIndex});
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logError("Director::replaceScene: null scene; ignored");
        return;
    }
    // Returns before the retain, so a scene refused after end() is left untouched.
    if (_ended || _endRequested) return;
    if (_paused) logWarning("Director::replaceScene: the director is paused; the new screen starts frozen");
    // Retained before any earlier request is released: asking for the same scene twice could
    // otherwise free it in between.
    scene->retain();
    if (_transition) {
        logError("Director::replaceScene: a transition is running; the replacement waits for it");
        // Only the last request waits: an earlier one would otherwise never run.
        if (!_queued.empty()) logWarning("Director::replaceScene: an earlier replacement was superseded");
        for (Scene* s : _queued) s->release();
        _queued.clear();
        _queued.push_back(scene);
        return;
    }
    if (_pending) {
        logWarning("Director::replaceScene: an earlier replacement was superseded");
        _pending->release();
    }
    _pending = scene;
}

void Director::retireScene(Scene* scene) {
    scene->cleanup();
    scene->release();
}

// The new scene enters before the old one exits, so both are alive for a moment, and
// getRunningScene still gives the old one during onEnter.
void Director::switchTo(Scene* scene) {
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    Scene* old = _running;
    _running = scene;  // takes the pending reference
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        retireScene(old);
    }
}

// Both scenes stay entered for the whole transition: the old one gets onExit, and the new one its
// "did finish" call, only in finishTransition.
void Director::startTransition(TransitionScene* transition) {
    _transition = transition;  // takes the pending reference
    _transitionElapsed = 0.0;
    _dispatcher->cancelClaimedTouches();
    if (_running) _running->onExitTransitionDidStart();
    transition->getInScene()->onEnter();
}

void Director::finishTransition() {
    TransitionScene* t = _transition;
    // Cleared before the scene callbacks, so a replaceScene made from one of them goes to _pending
    // and not to _queued.
    _transition = nullptr;
    Scene* in = t->getInScene();
    // _running needs a reference of its own, because the transition is released below.
    in->retain();
    Scene* old = _running;
    _running = in;
    if (old) {
        old->onExit();
        retireScene(old);
    }
    in->onEnterTransitionDidFinish();
    t->release();
    if (!_queued.empty() && !_pending) {
        _pending = _queued.front();
        _queued.erase(_queued.begin());
    }
}

void Director::applyPendingScene() {
    if (!_pending || _transition) return;
    Scene* next = _pending;
    // Cleared before onEnter runs: a replaceScene made there then waits for the next frame,
    // instead of releasing the scene that is just entering.
    _pending = nullptr;
    if (auto* t = dynamic_cast<TransitionScene*>(next)) {
        _switches.push_back({kindName(t->getKind()), t->getDuration(), _frameIndex});
        if (_running) {
            startTransition(t);
            return;
        }
        // Nothing to fade from: show the scene at once.
        Scene* in = t->getInScene();
        in->retain();
        t->release();
        switchTo(in);
        return;
    }
    _switches.push_back({"replace", 0.0f, _frameIndex});
    switchTo(next);
}

void Director::pause() { _paused = true; }

void Director::resume() { _paused = false; }

// A stopped or ended director returns before counting the frame. While paused, only steps 2 to 5
// are skipped: a scene switch, queued tasks, drawing and the pool still run.
void Director::mainLoop(float dt) {
    if (_ended || !_animating) return;
    ++_frameIndex;
    if (dt < 0) dt = 0;

    applyPendingScene();  // 1
    if (!_paused) {
        _totalTime += dt;
        _actionManager->update(dt);  // 2
        _scheduler->updateFrame(dt);  // 3
        _scheduler->updateTimers(dt);  // 4
        if (_transition) {  // 5
            // The frame that starts a transition already counts towards it: a 0.5 s fade at 0.1 s
            // a frame finishes in its fifth frame, which then draws the new scene alone.
            _transitionElapsed += dt;
            if (_transitionElapsed >= _transition->getDuration() - kEpsilon) finishTransition();
        }
    }
    TaskQueue::drain();  // 6
    _renderer->draw(_running, _transition ? _transition->getInScene() : nullptr);  // 7
    // Drained after drawing, so objects autoreleased during the frame last until it has been
    // drawn.
    AutoreleasePool::drain();  // 8

    // end() only sets a flag, so the frame is completed and drawn before the running scene is
    // retired; later calls return at the top.
    if (_endRequested) {
        _ended = true;
        if (_running) {
            Scene* old = _running;
            _running = nullptr;
            old->onExit();
            retireScene(old);
        }
        AutoreleasePool::drain();
    }
}

}  // namespace engine
