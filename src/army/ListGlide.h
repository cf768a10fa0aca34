#pragma once

// The inertia of the formation screen's dragged lists along one axis: a drag
// is damped past either end of the allowed range, and after release the list
// glides on, slowing by v x dt x 5 per frame, and springs back into the range
// by the overshoot x dt x 5 per frame.
class ListGlide {
public:
    static constexpr float kRate = 5.0f;
    static constexpr float kRestStep = 0.1f;
    static constexpr float kTickDistance = 100.0f;

    // Factor for a drag step at pos: 1 inside [lo, hi], falling to 0 one view
    // length beyond either end.
    static float dragFactor(float pos, float lo, float hi, float view);

    // One frame of the glide: moves pos and updates velocity (minus the last
    // drag step). False when the glide has come to rest after this step; it
    // rests inside [lo, hi].
    static bool glide(float& pos, float& velocity, float lo, float hi, float dt);

    // Adds a drag step to the distance since the last tick; true (and the
    // distance starts again) when a tick is due.
    static bool tickDue(float& distance, float step);
};
