#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/base/Types.h"
#include "engine/event/Touch.h"

namespace driver {

// How a helper that spans frames (drag) moves on one frame; the test harness
// and the desktop run each set their own (the host's tick, then the main loop).
void setFrameStepper(std::function<void(float dt)> step);

// Input goes through the same dispatcher entry the desktop app uses, between
// main-loop steps.
void tapAt(const engine::Vec2& point);
// Taps the world centre of the node's content.
void tap(const engine::Node* node);
// Began at the first point, one Moved per frame (a frame is stepped between),
// Ended at the last point.
void drag(const std::vector<engine::Vec2>& path, float dt = 1.0f / 60.0f);
void pressBack();
void pressHome();
// Any key code, released.
void releaseKey(int code);

// One touch event: its phase and the fingers it carries as (id, location in
// design points). A pinch is one event with two fingers.
void touches(engine::TouchPhase phase, const std::vector<std::pair<int, engine::Vec2>>& fingers);
void touch(engine::TouchPhase phase, int id, const engine::Vec2& point);

}  // namespace driver
