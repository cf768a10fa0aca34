#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/Animation.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"

namespace engine {

Animate* Animate::create(Animation* animation) { return createAndInit<Animate>(animation); }

bool Animate::init(Animation* animation) {
    if (!animation) {
        logError("Animate: null animation");
        return false;
    }
    _animation = animation;
    _animation->retain();
    _delay = animation->getDelayPerUnit();
    _count = animation->getFrameCount();
    if (_count == 0) logWarning("Animate: the animation has no frames");
    return ActionInterval::init(animation->getDuration());
}

Animate::~Animate() {
    if (_animation) _animation->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _shown = -1;
    _sprite = dynamic_cast<Sprite*>(target);
    if (!_sprite) logError("Animate: the target is not a sprite; nothing is shown");
}

void Animate::step(float dt) {
    if (_done || _stopped) return;
    _elapsed += dt;
    const double d = _duration;
    const bool finished = d <= 0.0 || _elapsed >= d - kTimeEpsilon;
    if (finished) _done = true;
    // As the interval's step: the end frame once t, rounded to a float, is 1.
    showAt(_elapsed, finished || static_cast<float>(std::min(1.0, _elapsed / d)) >= 1.0f);
}

void Animate::update(float t) { showAt(static_cast<double>(t) * _duration, t >= 1.0f); }

void Animate::updateElapsed(double elapsed, float t) { showAt(elapsed, t >= 1.0f); }

size_t Animate::frameIndexAt(double elapsed, bool atEnd, size_t count) const {
    if (atEnd || _delay <= 0.0) return count - 1;
    // The same 1e-6 s tolerance as the end of an action, so that a frame
    // boundary that falls on a frame step is not lost to rounding.
    const double units = (elapsed + kTimeEpsilon) / _delay;
    // Truncation is the floor for the times an action sees, and much cheaper.
    const size_t whole = units >= 0.0 && units < 1e18 ? static_cast<size_t>(units)
                                                       : static_cast<size_t>(std::floor(units));
    return whole % count;
}

void Animate::showAt(double elapsed, bool atEnd) {
    if (!_sprite || !_target || _count == 0) return;
    // Most steps show the frame already shown, and need not read the
    // animation. An animation's frames are only ever added to, so it holds at
    // least the count taken at creation.
    const size_t index = frameIndexAt(elapsed, atEnd, _count);
    if (static_cast<int>(index) == _shown) return;
    _shown = static_cast<int>(index);
    _sprite->setSpriteFrame(_animation->getFrames()[index]);
}

}  // namespace engine
