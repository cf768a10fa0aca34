#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace engine {

// An action spread over a duration. Elapsed time grows by dt in every step,
// the first included; t = min(1, elapsed / duration), or 1 for a duration of
// 0. The step in which elapsed reaches the duration (within 1e-6 s) applies
// t = 1 exactly and completes the action.
class ActionInterval : public FiniteTimeAction {
public:
    // Inline: every interval's own start and stop begin with these.
    void startWithTarget(Node* target) override {
        Action::startWithTarget(target);
        _elapsed = 0.0;
        _done = false;
        _stopped = false;
    }
    void step(float dt) override;
    void stop() override {
        _stopped = true;
        Action::stop();
    }
    // A leaf's held-back steps move its elapsed time only.
    void passQuietly(double time) override { _elapsed += time; }

    // Read it from the action's own steps: between them it may lag behind (see
    // quietTime), though never in what the action shows.
    double getElapsed() const { return _elapsed; }

    // Below this a duration counts as zero.
    static constexpr double kTimeEpsilon = 1e-6;

    ActionInterval() = default;
    bool init(float duration);

protected:
    // The step's entry into the action; by default it applies t. Frame
    // animation reads the elapsed time itself, which is finer than t.
    virtual void updateElapsed(double elapsed, float t);
    // The time part of the step: adds dt and gives t; false once done or stopped.
    bool tick(float dt, float& t);
    // The step of a wait: the time only, no t.
    void tickTime(float dt);
    // A wait is quiet until the step that ends it.
    double quietUntilEnd(const TimeGrain& grain) const;
    // The same before the grain's test of its own clock, for the composites:
    // a child they feed has had exactly their own local time, which they test.
    // Only for a child they are running, which is neither done nor stopped.
    double timeToEnd() const;

    // A sequence's place in its list of children. It fills the room left
    // before the clock in the first line, where a step reads it anyway.
    uint32_t _childIndex = 0;
    double _elapsed = 0.0;

private:
    friend class ActionComposite;
};

class MoveBy : public ActionInterval {
public:
    MoveBy() { _stepKind = StepKind::Interval; }
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _delta;
    Vec2 _start;
    Vec2 _end;
};

// Like MoveBy, the delta being taken from the start position to the end point.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

protected:
    Vec2 _endPoint;
};

// Arcs of height h, n of them, while moving by a delta (which may be zero).
class JumpBy : public ActionInterval {
public:
    JumpBy() { _stepKind = StepKind::Interval; }
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    bool init(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _delta;
    float _height = 0.0f;
    int _jumps = 1;
    Vec2 _start;
    Vec2 _end;
};

// Like JumpBy, the delta being taken from the start position to the end point.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool init(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;

protected:
    Vec2 _endPoint;
};

struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// Cubic curve from the start position through two control points to the end
// point, all absolute.
class BezierTo : public ActionInterval {
public:
    BezierTo() { _stepKind = StepKind::Interval; }
    static BezierTo* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierConfig _config;
    Vec2 _start;
};

class FadeTo : public ActionInterval {
public:
    FadeTo() { _stepKind = StepKind::Interval; }
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t _to = 255;
    uint8_t _from = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

class TintTo : public ActionInterval {
public:
    TintTo() { _stepKind = StepKind::Interval; }
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float duration, const Color3B& color);
    bool init(float duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Color3B _to;
    Color3B _from;
};

class ScaleTo : public ActionInterval {
public:
    ScaleTo() { _stepKind = StepKind::Interval; }
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _toX = 1.0f;
    float _toY = 1.0f;
    float _fromX = 1.0f;
    float _fromY = 1.0f;
};

// Plain linear turn, no wrapping to the short way round.
class RotateTo : public ActionInterval {
public:
    RotateTo() { _stepKind = StepKind::Interval; }
    static RotateTo* create(float duration, float angle);
    bool init(float duration, float angle);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _to = 0.0f;
    float _from = 0.0f;
};

class DelayTime final : public ActionInterval {
public:
    DelayTime() { _stepKind = StepKind::Delay; }
    static DelayTime* create(float duration);
    // Only the time: a wait has nothing to apply.
    void step(float dt) override;
    void update(float) override {}
    // Quiet until the step that ends it.
    double quietTime(const TimeGrain& grain) const override;
    bool canBeQuiet() const override { return true; }
};

// Base of the actions that hold others. They step their children themselves,
// carrying leftover time from one child into the next within the same step.
// update(t) (used when one is eased) moves the timeline forward to t x d.
class ActionComposite : public ActionInterval {
public:
    void step(float dt) override;
    void update(float t) override;

protected:
    // Advances the composite's timeline by dt.
    virtual void advance(double dt) = 0;
    // Steps a child so that it has received `due` seconds in all since it
    // started; returns false when this composite was stopped meanwhile.
    bool feed(FiniteTimeAction* child, double due, double& given);
    // The one running child of a sequence or repeat: started (reading its
    // start values) when the timeline reaches it, fed up to `due`, stopped
    // when done. True when it completed and this composite is still running.
    bool runChild(FiniteTimeAction* child, bool& running, double due, double& given);
    // Stops a child that is still running.
    static void stopChild(FiniteTimeAction* child, bool& running);
    // Drops the composite's reference to a child. Children nearly always die
    // with their composite: the common leaves are then freed without the
    // virtual calls.
    static void releaseChild(FiniteTimeAction* child);
    // A child's step, without the virtual calls for the common leaves.
    static void stepChild(FiniteTimeAction* child, float dt);
    // Whether a child can ever be quiet, without a virtual call for the
    // common leaves.
    static bool childCanBeQuiet(const FiniteTimeAction* child);
    // The quiet time of a sequence or repeat: its one running child's, while
    // that child has been fed all it was due, so that each held-back step
    // would feed it exactly its dt.
    double quietFeeding(const FiniteTimeAction* child, double local, double given, const TimeGrain& grain) const;
    // Held-back time of a sequence or repeat, for its clocks and its running
    // child's.
    void passFeeding(FiniteTimeAction* child, double time, double& local, double& given);
};

// Children back to back on one timeline; the duration is their sum.
class Sequence final : public ActionComposite {
public:
    // Nulls are skipped, so the customary trailing nullptr may be passed.
    template <class... Actions>
    static Sequence* create(Actions... actions) {
        static_assert((std::is_convertible_v<Actions, FiniteTimeAction*> && ...),
                      "Sequence::create takes actions");
        if constexpr (sizeof...(Actions) == 0) {
            return createWithList(nullptr, 0);
        } else {
            FiniteTimeAction* const list[] = {static_cast<FiniteTimeAction*>(actions)...};
            return createWithList(list, sizeof...(Actions));
        }
    }
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithList(FiniteTimeAction* const* actions, size_t count);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    bool init(FiniteTimeAction* const* actions, size_t count);
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    double quietTime(const TimeGrain& grain) const override;
    bool canBeQuiet() const override;
    void passQuietly(double time) override;

protected:
    void advance(double dt) override;

private:
    void run(double dt);

protected:
    // What a step reads comes first, next to the interval's clock; the first
    // children follow on the same line. The current child's place is the
    // interval's _childIndex.
    uint32_t _childCount = 0;
    bool _currentRunning = false;
    double _local = 0.0;  // timeline position relative to the current child's start
    double _given = 0.0;  // time the current child has received
    // Retained. Short sequences, nearly all of them, keep their children in the
    // action itself, so that a sequence fills two cache lines: one allocation
    // and one pointer hop fewer per step. Longer ones keep them on the heap.
    static constexpr size_t kInlineChildren = 4;
    FiniteTimeAction** _children = _inlineChildren;
    FiniteTimeAction* _inlineChildren[kInlineChildren] = {};
};

// Children together; the duration is the longest child's. Each completes at
// its own duration and holds its end value.
class Spawn : public ActionComposite {
public:
    template <class... Actions>
    static Spawn* create(Actions... actions) {
        static_assert((std::is_convertible_v<Actions, FiniteTimeAction*> && ...),
                      "Spawn::create takes actions");
        if constexpr (sizeof...(Actions) == 0) {
            return createWithList(nullptr, 0);
        } else {
            FiniteTimeAction* const list[] = {static_cast<FiniteTimeAction*>(actions)...};
            return createWithList(list, sizeof...(Actions));
        }
    }
    static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* createWithList(FiniteTimeAction* const* actions, size_t count);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    bool init(FiniteTimeAction* const* actions, size_t count);
    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void stop() override;

protected:
    void advance(double dt) override;

    struct Child {
        FiniteTimeAction* action;  // retained
        double given;
        bool running;
    };
    // Nearly every spawn holds two or three children: they sit in the action
    // itself, as a sequence's do.
    class Children {
    public:
        Child* begin() { return _items; }
        Child* end() { return _items + _count; }
        bool empty() const { return _count == 0; }
        Child& front() { return _items[0]; }
        // Room for up to n; push_back stays within it.
        void reserve(size_t n) {
            if (n <= kInline) return;
            _more.resize(n);
            _items = _more.data();
        }
        void push_back(const Child& child) { _items[_count++] = child; }

    private:
        static constexpr size_t kInline = 3;
        // What a step reads first, then the children themselves.
        Child* _items = _inline;
        size_t _count = 0;
        Child _inline[kInline];
        std::vector<Child> _more;
    };
    Children _children;
};

// n runs of one action back to back, each restarting it so that it reads its
// start values again.
class Repeat : public ActionComposite {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    double quietTime(const TimeGrain& grain) const override;
    bool canBeQuiet() const override;
    void passQuietly(double time) override;

protected:
    void advance(double dt) override;

    FiniteTimeAction* _inner = nullptr;  // retained
    unsigned _times = 1;
    unsigned _count = 0;
    bool _innerRunning = false;
    double _local = 0.0;
    double _given = 0.0;
};

// Restarts its child each time it completes; never completes itself. A child
// of zero duration runs once per step.
class RepeatForever final : public ActionComposite {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    bool init(FiniteTimeAction* action);
    ~RepeatForever() override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    void update(float) override {}
    double quietTime(const TimeGrain& grain) const override;
    bool canBeQuiet() const override;
    void passQuietly(double time) override;

protected:
    void advance(double dt) override;

private:
    void run(double dt);

protected:
    FiniteTimeAction* _inner = nullptr;  // retained
    bool _innerRunning = false;
    double _local = 0.0;
    double _given = 0.0;
};

}  // namespace engine
