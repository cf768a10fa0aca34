#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/base/BlockPool.h"
#include "engine/base/Ref.h"

namespace engine {

class Node;

// The grain of the action manager's clock: every dt it gives is a whole
// multiple of it, so its sums of dts are exact while below 2^53 grains.
struct TimeGrain {
    static constexpr double kWholeDoubles = 9007199254740992.0;  // 2^53
    static TimeGrain of(double grain) { return {grain, 1.0 / grain, kWholeDoubles * grain}; }

    double grain = 0.0;
    double inverse = 0.0;  // 1 / grain, a power of two
    double limit = 0.0;    // 2^53 grains
    // Whether a clock x lies on the grain with room for `more` above it: then
    // adding dts up to `more` to it, one at a time or their sum at once, gives
    // the same bits.
    bool holds(double x, double more) const {
        if (!(std::fabs(x) + more < limit)) return false;
        const double k = x * inverse;  // exact, and below 2^53
        return static_cast<double>(static_cast<int64_t>(k)) == k;
    }
};

// Base of every action. The action manager steps it once per frame with the
// frame's dt; an action never acts in the frame in which it was run.
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // Actions have a pool apart from the other engine objects: stepping them is
    // bound by memory, and so a sequence and the children built just before it
    // sit side by side.
    static void* operator new(std::size_t size) { return BlockPool<Action>::allocate(size); }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        try {
            return BlockPool<Action>::allocate(size);
        } catch (...) {
            return nullptr;
        }
    }
    static void operator delete(void* block, std::size_t size) noexcept { BlockPool<Action>::deallocate(block, size); }

    // Reads the start values from the target. Called at the first step, or when
    // a sequence or repeat reaches this action.
    virtual void startWithTarget(Node* target) {
        _target = target;
        if (!_originalTarget) _originalTarget = target;
    }
    // Advances by dt (the manager's entry point once started).
    virtual void step(float dt) = 0;
    // Applies normalised time t in [0, 1].
    virtual void update(float t) { (void)t; }
    bool isDone() const { return _done; }
    // Called once when the action ends or is stopped.
    virtual void stop() { _target = nullptr; }

    // Steps that would move nothing but an action's own clocks may be held back
    // by the manager and passed in as their sum just before the action next
    // acts, so that a long wait or a slow animation costs little per frame.
    // This is how much more time can pass so: 0 when the next step may act, or
    // when the clocks would not come out the same, to the bit, from the sum as
    // from the steps one by one.
    virtual double quietTime(const TimeGrain& grain) const {
        (void)grain;
        return 0.0;
    }
    // Whether quietTime() can ever be above 0; asked once per run.
    virtual bool canBeQuiet() const { return false; }
    // The time of held-back steps, added to the clocks alone. Only ever called
    // within the time quietTime() gave.
    virtual void passQuietly(double time) { (void)time; }

    Node* getTarget() const { return _target; }
    // The node the manager runs this action on (set before the first step).
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;

    // How the manager and the composites may step this action without the
    // virtual calls. A class takes a kind other than Virtual only if it keeps
    // the step that the kind stands for (the interval's step and applying t,
    // a wait's, the frame animation's); the rest are stepped through step().
    enum class StepKind : uint8_t { Virtual, Interval, Delay, Animate };
    StepKind _stepKind = StepKind::Virtual;
    // Set by the step that completes the action; a repeat forever never sets it.
    bool _done = false;
    // An interval's: set when it is stopped. It sits here so that everything a
    // leaf's step reads of its clock shares the action's first cache line.
    bool _stopped = false;

private:
    friend class ActionManager;
    friend class ActionComposite;
    bool _started = false;
    bool _removed = false;
    bool _detached = false;
    // While the manager holds the action, on its original target.
    bool _managed = false;
    // Whether it can ever be quiet (see quietTime): -1 until the manager asks,
    // once per run.
    int8_t _canBeQuiet = -1;

protected:
    int _tag = INVALID_TAG;
    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    // The child an action that holds others steps next, if any: only a hint,
    // so that the manager can ask for its memory ahead of the step.
    Action* _runningChild = nullptr;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float d) { _duration = d; }

protected:
    float _duration = 0.0f;
};

}  // namespace engine
