#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/actions/ActionInterval.h"

namespace engine {

class Animation;
class Sprite;

// Shows an animation's frames on a sprite. The duration (frames x delay x
// loops) and the delay are taken when the action is created, so a later change
// to the shared animation does not upset one already built. At elapsed e it
// shows frame floor(e / delay) mod count, and the last frame at the end; that
// frame stays shown afterwards.
class Animate final : public ActionInterval {
public:
    Animate() { _stepKind = StepKind::Animate; }
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    ~Animate() override;

    void startWithTarget(Node* target) override;
    // The interval's step, with the frame shown straight from the elapsed time.
    // Inline with the index, so that the repeats and sequences that hold
    // nearly every animation step it without a call.
    void step(float dt) override {
        if (_done || _stopped) return;
        _elapsed += dt;
        const double d = _duration;
        const bool finished = d <= 0.0 || _elapsed >= d - kTimeEpsilon;
        if (finished) _done = true;
        // As the interval's step: the end frame once t, rounded to a float, is 1.
        // Well before the end t is plainly below 1, and the division is spared.
        const bool atEnd = finished || (_elapsed > d * 0.99 && static_cast<float>(std::min(1.0, _elapsed / d)) >= 1.0f);
        showAt(_elapsed, atEnd);
    }
    void update(float t) override;
    // Quiet until the next frame to show, or the last stretch before the end.
    double quietTime(const TimeGrain& grain) const override {
        if (_done || _stopped) return 0.0;
        const double quiet = timeToNextFrame();
        return quiet > 0.0 && grain.holds(_elapsed, quiet) ? quiet : 0.0;
    }
    // The same before the grain's test of its own clock, and for an animation
    // neither done nor stopped (see timeToEnd).
    double timeToNextFrame() const {
        // A duration of 0 gives less than 0: no quiet (see quietEnd).
        if (_elapsed >= _quietUntil) _quietUntil = quietUntilAfterNow();
        return _quietUntil - _elapsed;
    }
    bool canBeQuiet() const override { return true; }

    Animation* getAnimation() const { return _animation; }
    // Index shown last in this run, -1 before the first.
    int getCurrentFrameIndex() const { return _shown; }

protected:
    void updateElapsed(double elapsed, float t) override;
    void showAt(double elapsed, bool atEnd) {
        if (!_sprite || !_target || _count == 0) return;
        // Most steps show the frame already shown, and need not read the
        // animation. An animation's frames are only ever added to, so it holds
        // at least the count taken at creation.
        double nextAt = 0.0;
        const size_t index = frameIndexAt(elapsed, atEnd, _count, &nextAt);
        if (static_cast<int>(index) == _shown) return;
        showFrame(index);
        // Worked out here from the same division, for quietTime.
        _quietUntil = std::min(nextAt, quietEnd());
    }
    // Near the end the end frame may show early (see step): no quiet there.
    double quietEnd() const { return std::min(_duration - kTimeEpsilon, _duration * 0.99); }
    // nextAt, if given: the elapsed time at which the frame may change next
    // (0 where that is not worked out).
    size_t frameIndexAt(double elapsed, bool atEnd, size_t count, double* nextAt = nullptr) const {
        if (atEnd || _delay <= 0.0) return count - 1;
        // The same 1e-6 s tolerance as the end of an action, so that a frame
        // boundary that falls on a frame step is not lost to rounding.
        const double units = (elapsed + kTimeEpsilon) / _delay;
        if (!(units >= 0.0 && units < 1e18)) return static_cast<size_t>(std::floor(units)) % count;
        // Truncation is the floor for the times an action sees, and much cheaper.
        const size_t whole = static_cast<size_t>(units);
        if (nextAt) *nextAt = static_cast<double>(whole + 1) * _delay - kTimeEpsilon;
        return whole < count ? whole : whole % count;
    }
    void showFrame(size_t index);
    double quietUntilAfterNow() const;

    Animation* _animation = nullptr;  // retained
    double _delay = 0.0;
    size_t _count = 0;
    Sprite* _sprite = nullptr;
    int _shown = -1;
    // The elapsed time up to which the frame shown stays, as last worked out.
    mutable double _quietUntil = 0.0;
};

}  // namespace engine
