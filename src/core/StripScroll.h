#pragma once

// The horizontal drag and glide shared by the strips a finger pulls sideways
// (the pub's heroes, the castle screen's build list): damped past either end,
// then gliding with a spring back inside once released.
class StripScroll {
public:
    static constexpr float kRate = 5.0f;
    static constexpr float kRest = 0.1f;

    // The part of a drag step d that moves a strip at x of length `length` on
    // a screen `width` wide.
    static float dampedStep(float x, float d, float length, float width);
    // One frame of the glide: the strip's move, with `velocity` (the last
    // drag step, negated) worn down. A strip shorter than the screen comes to
    // rest at x 0 instead of being pulled between both ends.
    static float glideStep(float x, float length, float width, float& velocity, float dt);
    static bool atRest(float step);
};
