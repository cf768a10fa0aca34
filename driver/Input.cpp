/*
 * Turns simple gestures and key releases into calls on the director's event dispatcher. Taps and
 * single events are sent at once without running a frame; only a drag lets frames pass, using the
 * shared stepper if one is set and the director's main loop if not.
 */
#include "driver/Input.h"

#include "engine/2d/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/Touch.h"

namespace driver {
namespace {
std::function<void(float)> gStep;
// Looked up on each call and not kept, because the dispatcher is reached through a director that
// can be destroyed and created again.
engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }
}  // namespace

void setFrameStepper(std::function<void(float dt)> step) { gStep = std::move(step); }

void tapAt(const engine::Vec2& point) {
    dispatcher()->dispatchTouch(engine::TouchPhase::Began, 0, point);
    dispatcher()->dispatchTouch(engine::TouchPhase::Ended, 0, point);
}

// Null is ignored, so the result of a node search can be passed on unchecked.
void tap(const engine::Node* node) {
    if (node) tapAt(node->getWorldCenter());
}

// Three points give Began, a frame, Moved, a frame, Moved and Ended, the last two at the same
// point. A single point acts as a tap with no frame, and an empty path sends nothing.
void drag(const std::vector<engine::Vec2>& path, float dt) {
    if (path.empty()) return;
    dispatcher()->dispatchTouch(engine::TouchPhase::Began, 0, path.front());
    for (size_t i = 1; i < path.size(); ++i) {
        if (gStep)
            gStep(dt);
        else
            engine::Director::getInstance()->mainLoop(dt);
        dispatcher()->dispatchTouch(engine::TouchPhase::Moved, 0, path[i]);
    }
    dispatcher()->dispatchTouch(engine::TouchPhase::Ended, 0, path.back());
}

void pressBack() { dispatcher()->dispatchKeyReleased(engine::KeyCode::Back); }

void pressHome() { dispatcher()->dispatchKeyReleased(engine::KeyCode::Home); }

void releaseKey(int code) { dispatcher()->dispatchKeyReleased(code); }

void touches(engine::TouchPhase phase, const std::vector<std::pair<int, engine::Vec2>>& fingers) {
    dispatcher()->dispatchTouches(phase, fingers);
}

void touch(engine::TouchPhase phase, int id, const engine::Vec2& point) {
    dispatcher()->dispatchTouch(phase, id, point);
}

}  // namespace driver
