/*
 * Pure arithmetic on the caller's position, velocity and distance, with no state of its own, so
 * the caller keeps these values between frames and calls glide until it returns false.
 */
#include "army/ListGlide.h"

#include <algorithm>
#include <cmath>

float ListGlide::dragFactor(float pos, float lo, float hi, float view) {
    float overshoot = 0.0f;
    if (pos > hi) overshoot = pos - hi;
    if (pos < lo) overshoot = lo - pos;
    if (view <= 0.0f) return overshoot > 0.0f ? 0.0f : 1.0f;
    return std::max(0.0f, 1.0f - overshoot / view);
}

bool ListGlide::glide(float& pos, float& velocity, float lo, float hi, float dt) {
    float step = 0.0f;
    // With hi 100, pos 110 and dt 0.02 the step is -10 x 0.02 x 5 = -1, so pos becomes 109.
    if (pos > hi) {
        step = -(pos - hi) * dt * kRate;
        velocity = 0.0f;
    } else if (pos < lo) {
        step = -(pos - lo) * dt * kRate;
        velocity = 0.0f;
    }
    velocity -= velocity * dt * kRate;
    step -= velocity;
    pos += step;
    if (std::fabs(step) > kRestStep) return true;
    // The spring's last steps are too small to see: rest exactly at the end.
    pos = std::clamp(pos, lo, hi);
    return false;
}

bool ListGlide::tickDue(float& distance, float step) {
    distance += std::fabs(step);
    if (distance <= kTickDistance) return false;
    distance = 0.0f;
    return true;
}
