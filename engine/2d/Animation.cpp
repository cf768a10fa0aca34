/*
 * Holds a retained, ordered frame list split between a fixed inline array and an overflow vector,
 * with _size counting both parts. Adding frames and reading them through Frames must agree on
 * where the split lies.
 */
#include "engine/2d/Animation.h"

#include "engine/base/Log.h"

namespace engine {

Animation* Animation::create() { return createAndInit<Animation>(); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* a = new (std::nothrow) Animation();
    if (!a) return nullptr;
    if (!a->initWithSpriteFrames(frames, delayPerUnit, loops)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

bool Animation::init() { return true; }

bool Animation::initWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    // Appends to frames already present; null entries are skipped, so the count can be lower than
    // frames.size().
    for (SpriteFrame* f : frames) addSpriteFrame(f);
    setDelayPerUnit(delayPerUnit);
    _loops = loops;
    return true;
}

Animation::~Animation() {
    for (SpriteFrame* f : getFrames()) f->release();
}

static_assert(alignof(Animation) == 64 && sizeof(Animation) == 128,
              "an animation is its count, delay and loops on one line and its first frames on the next");

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        logError("Animation::addSpriteFrame: null frame; ignored");
        return;
    }
    // Balanced by the release in the destructor.
    frame->retain();
    // _size is still the new frame's index here: the ninth frame has index 8 and becomes _more[0].
    if (_size < kInline)
        _inline[_size] = frame;
    else
        _more.push_back(frame);
    ++_size;
}

void Animation::setDelayPerUnit(float delay) {
    if (delay < 0.0f) {
        logError("Animation::setDelayPerUnit: negative delay %g clamped to 0", static_cast<double>(delay));
        delay = 0.0f;
    }
    _delay = delay;
}

float Animation::getDuration() const {
    // Eight frames at 0.1 s with 2 loops last 1.6 s; zero loops give 0.
    return static_cast<float>(static_cast<double>(_size) * _delay * _loops);
}

}  // namespace engine
