/*
 * Changes a node's position, opacity, colour, scale or rotation over time, and combines such
 * actions in sequence, side by side or repeated. A plain action's step adds dt to its clock, turns
 * the clock into t from 0 to 1 and hands t to update, which blends from values read in
 * startWithTarget; that call has to come before the first step. A composite retains its children,
 * feeds them slices of its own timeline and books the time given to each. The quiet methods tell
 * how long a running child needs no step and move the clocks over that stretch together.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/Node.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"

// The stepping path of the composites is a chain of small calls per frame and
// action; it is folded into the composites' own steps.
#define AMV_HOT_INLINE inline __attribute__((always_inline))

namespace engine {
namespace {

float lerp(float from, float to, float t) { return from + (to - from) * t; }

// Opacity and colour channels interpolate in floats and are truncated.
uint8_t lerpChannel(uint8_t from, uint8_t to, float t) {
    // The cast to an integer cuts the fraction off: 0 to 255 at t = 0.5 gives 127.5 and so 127.
    // The clamp has to come before the cast, because a t outside 0 to 1 could otherwise leave the
    // range of a byte.
    float v = lerp(static_cast<float>(from), static_cast<float>(to), t);
    v = std::clamp(v, 0.0f, 255.0f);
    return static_cast<uint8_t>(static_cast<int>(v));
}

// Widened to double because the composites add and subtract these lengths many times. The floor of
// 0 keeps a child from moving its parent's timeline backwards.
double durationOf(const FiniteTimeAction* a) { return std::max(0.0, static_cast<double>(a->getDuration())); }

}  // namespace

// --- ActionInterval ---------------------------------------------------------

// A leaf's step reads its flags, target, duration and elapsed time: one line.
static_assert(sizeof(ActionInterval) <= 64, "the interval's clock shares the action's first line");
static_assert(sizeof(Sequence) <= 128, "a short sequence fills two lines");

// The order of the arguments to std::max matters for a NaN: the comparison fails and the first
// argument, 0, is kept.
bool ActionInterval::init(float duration) {
    // A negative duration counts as zero: done at the first step.
    _duration = std::max(0.0f, duration);
    return true;
}

// Advances the clock and yields the t to apply, or returns false when there is nothing to apply.
// With a duration of 2 and 0.5 elapsed, t is 0.25.
AMV_HOT_INLINE bool ActionInterval::tick(float dt, float& t) {
    if (_done || _stopped) return false;
    _elapsed += dt;
    const double d = _duration;
    // The test for a zero duration also guards the division below. The epsilon lets an action end
    // although the sum of many dts falls a hair short of its duration.
    const bool finished = d <= 0.0 || _elapsed >= d - kTimeEpsilon;
    // A finished action gets exactly 1, whatever the overshoot; the update methods test for t >= 1
    // to set their exact end value.
    t = 1.0f;
    if (!finished) t = static_cast<float>(std::min(1.0, _elapsed / d));
    // Set before the caller applies t, so code reached from update already sees the action as
    // done.
    if (finished) _done = true;
    return true;
}

// The clock of tick without the quotient, for actions that apply nothing. Its end test has to stay
// equal to the one in tick, or a delay would end in another frame than an interval of the same
// length.
AMV_HOT_INLINE void ActionInterval::tickTime(float dt) {
    if (_done || _stopped) return;
    _elapsed += dt;
    const double d = _duration;
    if (d <= 0.0 || _elapsed >= d - kTimeEpsilon) _done = true;
}

void ActionInterval::step(float dt) {
    float t;
    if (tick(dt, t)) updateElapsed(_elapsed, t);
}

// The default drops the elapsed seconds and applies t. stepChild calls update directly for
// children of kind Interval, so a class that needs the elapsed time here can't be of that kind.
void ActionInterval::updateElapsed(double, float t) { update(t); }

AMV_HOT_INLINE double ActionInterval::timeToEnd() const {
    // A duration of 0 gives less than 0: no quiet.
    return (static_cast<double>(_duration) - kTimeEpsilon) - _elapsed;
}

// The stretch counts only if the grain accepts it from the present elapsed time; a refusal gives
// 0, which means that the action must be stepped as usual.
AMV_HOT_INLINE double ActionInterval::quietUntilEnd(const TimeGrain& grain) const {
    if (_done || _stopped) return 0.0;
    const double quiet = timeToEnd();
    return quiet > 0.0 && grain.holds(_elapsed, quiet) ? quiet : 0.0;
}

// --- MoveBy / MoveTo --------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return createAndInit<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Vec2& delta) {
    _delta = delta;
    return ActionInterval::init(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start and not at creation, so a move later in a sequence sets out from where the
    // earlier actions left the node.
    _start = target->getPosition();
    _end = _start + _delta;
}

void MoveBy::update(float t) {
    if (!_target) return;
    // The stored end is used at t = 1 instead of the formula, so no rounding remains. From x = 10
    // with a delta of 100, t = 0.25 gives 35.
    _target->setPosition(t >= 1.0f ? _end : _start + _delta * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) { return createAndInit<MoveTo>(duration, position); }

bool MoveTo::init(float duration, const Vec2& position) {
    _endPoint = position;
    // The distance depends on the node's position at the start, so zero stands in for it until
    // startWithTarget computes it.
    return MoveBy::init(duration, Vec2::ZERO);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Must follow the base call, which reads _start. The delta is worked out anew at each start,
    // so a repeated MoveTo has no distance to cover from its second run on, unless the node was
    // moved in between.
    _delta = _endPoint - _start;
    // Replaces the end set by the base call, which was built from the delta of the previous start,
    // or from zero at the first.
    _end = _endPoint;
}

// --- JumpBy / JumpTo --------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return createAndInit<JumpBy>(duration, delta, height, jumps);
}

// Zero jumps are allowed: the arc term in update is then 0 and the node moves in a straight line.
bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    _delta = delta;
    _height = height;
    if (jumps < 0) {
        logError("JumpBy: negative jump count %d; no arcs", jumps);
        jumps = 0;
    }
    _jumps = jumps;
    return ActionInterval::init(duration);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
    _end = _start + _delta;
}

void JumpBy::update(float t) {
    if (!_target) return;
    if (t >= 1.0f) {
        _target->setPosition(_end);
        return;
    }
    const float nt = static_cast<float>(_jumps) * t;
    // The fraction is the progress within the current arc. With 2 jumps, t = 0.25 gives nt = 0.5,
    // the middle of the first arc, and t = 0.5 gives nt = 1, so u falls back to 0 and the second
    // arc begins.
    const float u = nt - std::floor(nt);
    // 4u(1 - u) is a parabola that is 0 at both ends of an arc and 1 in its middle, so _height is
    // the peak of each arc, added to the straight path. A height of 50 adds 50 at u = 0.5 and 37.5
    // at u = 0.25.
    const float y = _height * 4.0f * u * (1.0f - u) + _delta.y * t;
    const float x = _delta.x * t;
    _target->setPosition(Vec2(_start.x + x, _start.y + y));
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return createAndInit<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
    _endPoint = position;
    return JumpBy::init(duration, Vec2::ZERO, height, jumps);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // As in MoveTo, the delta and the end replace the ones the base call made from an older delta.
    _delta = _endPoint - _start;
    _end = _endPoint;
}

// --- BezierTo ---------------------------------------------------------------

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return createAndInit<BezierTo>(duration, config);
}

bool BezierTo::init(float duration, const BezierConfig& config) {
    _config = config;
    return ActionInterval::init(duration);
}

void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
}

void BezierTo::update(float t) {
    if (!_target) return;
    if (t >= 1.0f) {
        _target->setPosition(_config.endPosition);
        return;
    }
    // Weights of a cubic Bezier curve; they add up to 1, at t = 0.5 as 0.125, 0.375, 0.375 and
    // 0.125. The control points are therefore positions in the same space as the start, not
    // offsets from it.
    const float a = 1.0f - t;
    const float w0 = a * a * a;
    const float w1 = 3.0f * a * a * t;
    const float w2 = 3.0f * a * t * t;
    const float w3 = t * t * t;
    const Vec2& c1 = _config.controlPoint1;
    const Vec2& c2 = _config.controlPoint2;
    const Vec2& e = _config.endPosition;
    _target->setPosition(Vec2(w0 * _start.x + w1 * c1.x + w2 * c2.x + w3 * e.x,
                              w0 * _start.y + w1 * c1.y + w2 * c2.y + w3 * e.y));
}

// --- Fades, tint, scale, rotate, delay ----------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return createAndInit<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    _to = opacity;
    return ActionInterval::init(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The fade sets out from the opacity the node has now, so one that follows an interrupted fade
    // does not jump.
    _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target) return;
    _target->setOpacity(t >= 1.0f ? _to : lerpChannel(_from, _to, t));
}

FadeIn* FadeIn::create(float duration) { return createAndInit<FadeIn>(duration, uint8_t{255}); }

FadeOut* FadeOut::create(float duration) { return createAndInit<FadeOut>(duration, uint8_t{0}); }

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return createAndInit<TintTo>(duration, Color3B(r, g, b));
}

TintTo* TintTo::create(float duration, const Color3B& color) { return createAndInit<TintTo>(duration, color); }

bool TintTo::init(float duration, const Color3B& color) {
    _to = color;
    return ActionInterval::init(duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    if (t >= 1.0f) {
        _target->setColor(_to);
        return;
    }
    _target->setColor(Color3B(lerpChannel(_from.r, _to.r, t), lerpChannel(_from.g, _to.g, t),
                              lerpChannel(_from.b, _to.b, t)));
}

ScaleTo* ScaleTo::create(float duration, float scale) { return createAndInit<ScaleTo>(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAndInit<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    _toX = scaleX;
    _toY = scaleY;
    return ActionInterval::init(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _fromX = target->getScaleX();
    _fromY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!_target) return;
    const bool end = t >= 1.0f;
    _target->setScaleX(end ? _toX : lerp(_fromX, _toX, t));
    _target->setScaleY(end ? _toY : lerp(_fromY, _toY, t));
}

RotateTo* RotateTo::create(float duration, float angle) { return createAndInit<RotateTo>(duration, angle); }

bool RotateTo::init(float duration, float angle) {
    _to = angle;
    return ActionInterval::init(duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getRotation();
}

void RotateTo::update(float t) {
    if (!_target) return;
    // A plain blend of the two numbers, with no search for the shorter way round: from 350 to 10
    // it passes 180 at t = 0.5.
    _target->setRotation(t >= 1.0f ? _to : lerp(_from, _to, t));
}

DelayTime* DelayTime::create(float duration) { return createAndInit<DelayTime>(duration); }

// Nothing is applied to the node, so the clock alone is advanced and update is not called.
void DelayTime::step(float dt) { tickTime(dt); }

double DelayTime::quietTime(const TimeGrain& grain) const { return quietUntilEnd(grain); }

// --- Composites ---------------------------------------------------------------

void ActionComposite::step(float dt) {
    // The timeline moves before advance runs, because Spawn reads _elapsed there as the total time
    // due to its children.
    if (_done || _stopped) return;
    _elapsed += dt;
    advance(dt);
}

void ActionComposite::update(float t) {
    // Eased composites: move the timeline to t x d. The easings are monotonic,
    // so the timeline never has to go back.
    if (_done || _stopped) return;
    // At t = 1 the goal is never behind the present time, so the delta is at least 0 and advance
    // still runs, which lets children of no duration finish. With a duration of 2 and 0.6 elapsed,
    // t = 0.5 gives a goal of 1 and a delta of 0.4.
    const double goal = t >= 1.0f ? std::max(static_cast<double>(_duration), _elapsed)
                                  : static_cast<double>(t) * _duration;
    const double delta = goal - _elapsed;
    if (delta < 0.0) return;
    _elapsed = goal;
    advance(delta);
}

// Steps a child by its kind to spare virtual calls. The casts rely on _stepKind being true to the
// class: a wrong kind would skip an overridden step or cast to a class the child does not have.
AMV_HOT_INLINE void ActionComposite::stepChild(FiniteTimeAction* child, float dt) {
    // Most steps are of a plain interval (a walk, a tint, a scale): asked first.
    if (child->_stepKind == StepKind::Interval) {
        auto* interval = static_cast<ActionInterval*>(child);
        float t;
        // Such a class keeps the interval's own entry, which applies t.
        if (interval->tick(dt, t)) interval->update(t);
        return;
    }
    switch (child->_stepKind) {
    case StepKind::Delay:
        static_cast<ActionInterval*>(child)->tickTime(dt);
        return;
    case StepKind::Interval:
        break;
    case StepKind::Animate:
        static_cast<Animate*>(child)->Animate::step(dt);
        return;
    case StepKind::Virtual:
        break;
    }
    child->step(dt);
}

// Gives the child the time it is due but has not had. Returns false if the step led to this
// composite being stopped, and the caller must then leave its loop at once.
AMV_HOT_INLINE bool ActionComposite::feed(FiniteTimeAction* child, double due, double& given) {
    // A child may end up to an epsilon early, which leaves the timeline slightly negative for the
    // next one; the floor turns that into a slice of 0.
    const float slice = static_cast<float>(std::max(0.0, due - given));
    stepChild(child, slice);
    // Books the float slice that was really fed, not the double that was due, so what the
    // narrowing lost or added is made good by the next slice instead of piling up.
    given += slice;
    return !_stopped;
}

// Starts the child if needed and feeds it. True means that it ended and was stopped, so the caller
// may go on to the next run; false means that it needs more time or that the composite was
// stopped.
AMV_HOT_INLINE bool ActionComposite::runChild(FiniteTimeAction* child, bool& running, double due, double& given) {
    if (!running) {
        child->startWithTarget(_target);
        running = true;
        // The caller's local time is not reset: what the previous child left over is fed to this
        // one in the same step.
        given = 0.0;
    }
    if (!feed(child, due, given)) return false;
    if (!child->_done) return false;
    // Cleared before the call, so that a stop of the composite from within child->stop() does not
    // stop the child a second time.
    running = false;
    child->stop();
    return true;
}

// Tells whether the child could ever have a quiet stretch, whatever its present state;
// quietFeeding measures the actual one.
bool ActionComposite::childCanBeQuiet(const FiniteTimeAction* child) {
    switch (child->_stepKind) {
    case StepKind::Delay:
    case StepKind::Animate:
        return true;
    case StepKind::Interval:
        return false;
    case StepKind::Virtual:
        break;
    }
    return child->canBeQuiet();
}

AMV_HOT_INLINE double ActionComposite::quietFeeding(const FiniteTimeAction* child, double local, double given,
                                                    const TimeGrain& grain) const {
    // A child fed less than it was due (the float slices leave a rest) would
    // get slices other than the dts.
    if (local != given) return 0.0;
    double quiet = 0.0;
    // A leaf's elapsed time is then `local` to the bit (both grew by the same
    // slices from 0): the test of `local` below stands for the leaf's own. A
    // running child is neither done nor stopped (runChild stops it on its end).
    switch (child->_stepKind) {
    case StepKind::Delay:
        quiet = static_cast<const ActionInterval*>(child)->timeToEnd();
        break;
    case StepKind::Animate:
        quiet = static_cast<const Animate*>(child)->timeToNextFrame();
        break;
    case StepKind::Interval:
        return 0.0;
    case StepKind::Virtual:
        quiet = child->quietTime(grain);
        break;
    }
    return quiet > 0.0 && grain.holds(_elapsed, quiet) && grain.holds(local, quiet) ? quiet : 0.0;
}

// Moves the composite's clock, the local time, the time given and the child's clock by the same
// amount, with no update. It relies on a positive answer from quietFeeding for the present state:
// a child must be running, and the time must not exceed that answer.
AMV_HOT_INLINE void ActionComposite::passFeeding(FiniteTimeAction* child, double time, double& local, double& given) {
    _elapsed += time;
    local += time;
    given += time;
    if (child->_stepKind == StepKind::Delay || child->_stepKind == StepKind::Animate)
        static_cast<ActionInterval*>(child)->_elapsed += time;
    else
        child->passQuietly(time);
}

void ActionComposite::stopChild(FiniteTimeAction* child, bool& running) {
    if (!running) return;
    running = false;
    child->stop();
}

void ActionComposite::releaseChild(FiniteTimeAction* child) {
    if (child->getReferenceCount() != 1) {
        child->release();
        return;
    }
    // The last reference: as a release would, only with the class known where
    // the kind tells it (both are final).
    switch (child->_stepKind) {
    case StepKind::Delay:
        delete static_cast<DelayTime*>(child);
        return;
    case StepKind::Animate:
        delete static_cast<Animate*>(child);
        return;
    case StepKind::Interval:
    case StepKind::Virtual:
        break;
    }
    delete child;
}

namespace {
// The count of the actions given, without the customary trailing nulls.
size_t withoutTerminator(FiniteTimeAction* const* actions, size_t count) {
    while (count > 0 && !actions[count - 1]) --count;
    return count;
}
// The actions given, up to `last`; nulls are skipped with an error.
template <class Take>
AMV_HOT_INLINE void collect(FiniteTimeAction* const* actions, size_t last, const char* who, Take take) {
    for (size_t i = 0; i < last; ++i) {
        if (actions[i])
            take(actions[i]);
        else
            logError("%s: null action at position %zu skipped", who, i);
    }
}
}  // namespace

// Sequence

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    return createAndInit<Sequence>(actions.data(), actions.size());
}

Sequence* Sequence::createWithList(FiniteTimeAction* const* actions, size_t count) {
    return createAndInit<Sequence>(actions, count);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) { return init(actions.data(), actions.size()); }

bool Sequence::init(FiniteTimeAction* const* actions, size_t count) {
    // For a, null, b, null this gives 3: the null at the end is dropped silently, while the one at
    // position 1 is logged by collect.
    const size_t last = withoutTerminator(actions, count);
    if (last > kInlineChildren) {
        // Long ones are few: counted first, so that the list is sized once.
        size_t n = 0;
        for (size_t i = 0; i < last; ++i) n += actions[i] ? 1 : 0;
        // If the list without its nulls fits after all, the inline array stays in use. The count
        // uses the same null test as collect, so the array has room for each child stored below.
        if (n > kInlineChildren) _children = new FiniteTimeAction*[n];
    }
    // One pass: each child is kept, retained and added to the duration in turn.
    size_t n = 0;
    double total = 0.0;
    collect(actions, last, "Sequence", [this, &n, &total](FiniteTimeAction* child) {
        _children[n++] = child;
        child->retain();
        total += durationOf(child);
    });
    _childCount = static_cast<uint32_t>(n);
    _duration = static_cast<float>(total);
    return true;
}

Sequence::~Sequence() {
    // Gives back the reference taken in init. A child given twice was retained twice and is
    // released twice.
    for (size_t i = 0; i < _childCount; ++i) releaseChild(_children[i]);
    if (_children != _inlineChildren) delete[] _children;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No child is started here; runChild does that when the timeline reaches it, so each reads the
    // state its predecessor left.
    _childIndex = 0;
    _currentRunning = false;
    _local = 0.0;
    _given = 0.0;
}

void Sequence::step(float dt) {
    // The composite's step, with the timeline advanced without a virtual call.
    if (_done || _stopped) return;
    _elapsed += dt;
    run(dt);
}

void Sequence::advance(double dt) { run(dt); }

AMV_HOT_INLINE void Sequence::run(double dt) {
    // _local is the time since the current child began. With children of 0.25 and 1 and a step of
    // 0.5, the first ends, 0.25 is left, and the second starts and receives it in the same step.
    _local += dt;
    while (_childIndex < _childCount) {
        FiniteTimeAction* child = _children[_childIndex];
        _runningChild = child;
        if (!runChild(child, _currentRunning, _local, _given)) return;
        // What is left of the step goes on into the next child.
        _local -= durationOf(child);
        ++_childIndex;
    }
    // Reached when the last child has ended, or in the first step if the list is empty.
    _runningChild = nullptr;
    _done = true;
}

double Sequence::quietTime(const TimeGrain& grain) const {
    // A running child is one of the list: past its end none runs.
    if (_done || _stopped || !_currentRunning) return 0.0;
    return quietFeeding(_children[_childIndex], _local, _given, grain);
}

bool Sequence::canBeQuiet() const {
    for (size_t i = 0; i < _childCount; ++i)
        if (childCanBeQuiet(_children[i])) return true;
    return false;
}

// Indexes the list without a check, so it may be called only after quietTime gave more than 0,
// which proves that a child is running.
void Sequence::passQuietly(double time) { passFeeding(_children[_childIndex], time, _local, _given); }

void Sequence::stop() {
    // Once done, _childIndex is past the last child.
    if (_currentRunning) stopChild(_children[_childIndex], _currentRunning);
    ActionInterval::stop();
}

// Spawn

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    return createAndInit<Spawn>(actions.data(), actions.size());
}

Spawn* Spawn::createWithList(FiniteTimeAction* const* actions, size_t count) {
    return createAndInit<Spawn>(actions, count);
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) { return init(actions.data(), actions.size()); }

bool Spawn::init(FiniteTimeAction* const* actions, size_t count) {
    const size_t last = withoutTerminator(actions, count);
    _children.reserve(last);
    double longest = 0.0;
    collect(actions, last, "Spawn", [this, &longest](FiniteTimeAction* a) {
        a->retain();
        _children.push_back({a, 0.0, false});
        // The children share one timeline, so the longest sets the length: 0.5 and 2 give 2.
        longest = std::max(longest, durationOf(a));
    });
    _duration = static_cast<float>(longest);
    if (!_children.empty()) _runningChild = _children.front().action;
    return true;
}

Spawn::~Spawn() {
    for (Child& c : _children) releaseChild(c.action);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // All read their start values before any of them acts.
    for (Child& c : _children) {
        c.action->startWithTarget(target);
        c.given = 0.0;
        c.running = true;
    }
}

// The dt is not needed: the children all began at 0, so each is due the whole _elapsed, less what
// it was already given.
void Spawn::advance(double) {
    bool anyRunning = false;
    for (Child& c : _children) {
        if (!c.running) continue;
        // When the spawn was stopped from within a child's step, the remaining children must not
        // be fed.
        if (!feed(c.action, _elapsed, c.given)) return;
        if (c.action->isDone())
            stopChild(c.action, c.running);
        else
            anyRunning = true;
    }
    // The end comes from the children, not from _duration; a spawn without children is done at its
    // first step.
    if (!anyRunning) _done = true;
}

void Spawn::stop() {
    for (Child& c : _children) stopChild(c.action, c.running);
    ActionInterval::stop();
}

// Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) { return createAndInit<Repeat>(action, times); }

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        logError("Repeat: null action");
        return false;
    }
    _inner = action;
    _inner->retain();
    _runningChild = action;
    _times = times;
    // The length of all runs together, 1.5 for 3 runs of 0.5. With 0 runs it is 0, and advance
    // finishes without ever starting the action.
    _duration = static_cast<float>(durationOf(action) * times);
    return true;
}

Repeat::~Repeat() {
    if (_inner) releaseChild(_inner);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _count = 0;
    _innerRunning = false;
    _local = 0.0;
    _given = 0.0;
}

// Time left by one run goes into the next. With an action of 0.25, 3 runs and a step of 0.5, two
// runs end and the third starts with a slice of 0. An action of no duration makes all its runs in
// one step, and the count ends the loop.
void Repeat::advance(double dt) {
    _local += dt;
    while (_count < _times) {
        // Each run reads the start values again.
        if (!runChild(_inner, _innerRunning, _local, _given)) return;
        ++_count;
        _local -= durationOf(_inner);
    }
    _done = true;
}

double Repeat::quietTime(const TimeGrain& grain) const {
    if (_done || _stopped || !_innerRunning) return 0.0;
    return quietFeeding(_inner, _local, _given, grain);
}

bool Repeat::canBeQuiet() const { return childCanBeQuiet(_inner); }

void Repeat::passQuietly(double time) { passFeeding(_inner, time, _local, _given); }

void Repeat::stop() {
    stopChild(_inner, _innerRunning);
    ActionInterval::stop();
}

// RepeatForever

RepeatForever* RepeatForever::create(FiniteTimeAction* action) { return createAndInit<RepeatForever>(action); }

bool RepeatForever::init(FiniteTimeAction* action) {
    if (!action) {
        logError("RepeatForever: null action");
        return false;
    }
    _inner = action;
    _inner->retain();
    _runningChild = action;
    // A parent therefore adds nothing for it to its own length, yet a sequence does not get past
    // it, since it does not become done by itself.
    _duration = 0.0f;  // it has no end
    return true;
}

RepeatForever::~RepeatForever() {
    if (_inner) releaseChild(_inner);
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _innerRunning = false;
    _local = 0.0;
    _given = 0.0;
}

void RepeatForever::step(float dt) {
    if (_done || _stopped) return;
    _elapsed += dt;
    run(dt);
}

void RepeatForever::advance(double dt) { run(dt); }

AMV_HOT_INLINE void RepeatForever::run(double dt) {
    // With an action of 0.25 and a step of 0.625, the first run leaves 0.375, the second 0.125,
    // and the third starts with that and keeps running.
    _local += dt;
    for (;;) {
        if (!runChild(_inner, _innerRunning, _local, _given)) return;
        // A run that takes no time would loop here for ever: it gets one run
        // per step instead, and the spare time is dropped.
        if (durationOf(_inner) <= kTimeEpsilon || _given <= 0.0) {
            _local = 0.0;
            return;
        }
        // The whole duration is taken off, not the time fed, so the runs keep their rhythm however
        // unevenly the frames fall.
        _local -= durationOf(_inner);
    }
}

double RepeatForever::quietTime(const TimeGrain& grain) const {
    if (_done || _stopped || !_innerRunning) return 0.0;
    return quietFeeding(_inner, _local, _given, grain);
}

bool RepeatForever::canBeQuiet() const { return childCanBeQuiet(_inner); }

void RepeatForever::passQuietly(double time) { passFeeding(_inner, time, _local, _given); }

// The way to end the loop from outside: the run in progress is stopped first, then the action
// itself.
void RepeatForever::stop() {
    stopChild(_inner, _innerRunning);
    ActionInterval::stop();
}

}  // namespace engine
