#pragma once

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
    void step(float dt) override;
    void update(float t) override;

    Animation* getAnimation() const { return _animation; }
    // Index shown last in this run, -1 before the first.
    int getCurrentFrameIndex() const { return _shown; }

protected:
    void updateElapsed(double elapsed, float t) override;
    void showAt(double elapsed, bool atEnd);
    size_t frameIndexAt(double elapsed, bool atEnd, size_t count) const;

    Animation* _animation = nullptr;  // retained
    double _delay = 0.0;
    size_t _count = 0;
    Sprite* _sprite = nullptr;
    int _shown = -1;
};

}  // namespace engine
