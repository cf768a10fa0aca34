/*
 * Stateless arithmetic: callers keep the position and velocity and receive the step to move.
 */
#include "core/StripScroll.h"

#include <algorithm>
#include <cmath>

float StripScroll::dampedStep(float x, float d, float length, float width) {
    // At x 100 on a width of 400, a drag of 10 moves the strip 7.5; at x 400 it stops.
    if (x > 0) return x / width > 1 ? 0.0f : d * (1 - x / width);
    return d * std::clamp((x + length) / width, 0.0f, 1.0f);
}

float StripScroll::glideStep(float x, float length, float width, float& velocity, float dt) {
    float spring = 0.0f;
    if (x > 0 && (x + length > width || length < width)) {
        spring = -x * dt * kRate;
        velocity = 0;
    } else if (x + length < width) {
        // A long strip is pulled until its right end meets the screen's: x -500, length 800, width
        // 400 gives a pull over 100.
        spring = length < width ? -x * dt * kRate : -(x + length - width) * dt * kRate;
        velocity = 0;
    }
    velocity -= velocity * dt * kRate;
    return spring - velocity;
}

bool StripScroll::atRest(float step) { return std::fabs(step) <= kRest; }
