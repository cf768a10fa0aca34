/*
 * Turns elapsed time into a frame index and hands the sprite a new frame only when that index
 * changes. init fixes the timing and retains the animation, startWithTarget resets the run, and
 * both update paths go through showAt, which calls showFrame.
 */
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
    // No index equals -1, so a repeated run sets its first frame again.
    _shown = -1;
    _quietUntil = 0.0;
    _sprite = target ? target->asSprite() : nullptr;
    if (!_sprite) logError("Animate: the target is not a sprite; nothing is shown");
}

void Animate::update(float t) { showAt(static_cast<double>(t) * _duration, t >= 1.0f); }

void Animate::updateElapsed(double elapsed, float t) { showAt(elapsed, t >= 1.0f); }

double Animate::quietUntilAfterNow() const {
    if (!_sprite || !_target || _count == 0) return quietEnd();
    double nextAt = 0.0;
    // A frame is still due, so there is no quiet: with delay 0.1 and frame 0 of several shown,
    // elapsed 0.1 already gives index 1.
    if (static_cast<int>(frameIndexAt(_elapsed, false, _count, &nextAt)) != _shown) return 0.0;
    return _delay <= 0.0 ? quietEnd() : std::min(quietEnd(), nextAt);
}

void Animate::showFrame(size_t index) {
    _shown = static_cast<int>(index);
    _sprite->setSpriteFrame(_animation->getFrames()[index]);
}

}  // namespace engine
