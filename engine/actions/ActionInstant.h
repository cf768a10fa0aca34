#pragma once

#include <functional>
#include <tuple>
#include <utility>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace engine {

// An action of zero duration. Like every action it first acts in the frame
// after it was run; in a sequence it runs in the step the timeline reaches it.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    ActionInstant() = default;
};

// Calls a function. Values the function needs are captured when the action is
// built; the engine does not retain objects behind captured pointers.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    // Binds the given values now and passes them at the call.
    template <class F, class Value, class... Values>
    static CallFunc* create(F function, Value value, Values... values) {
        return create(std::function<void()>(
            [function = std::move(function),
             bound = std::make_tuple(std::move(value), std::move(values)...)]() {
                std::apply(function, bound);
            }));
    }
    bool init(std::function<void()> function);
    void update(float t) override;

    CallFunc() = default;

protected:
    std::function<void()> _function;
};

// Calls a function with the node running the action (retained for the call).
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    // Binds the given values now; the call receives the node, then the values.
    template <class F, class Value, class... Values>
    static CallFuncN* create(F function, Value value, Values... values) {
        return create(std::function<void(Node*)>(
            [function = std::move(function),
             bound = std::make_tuple(std::move(value), std::move(values)...)](Node* node) {
                std::apply([&](const auto&... v) { function(node, v...); }, bound);
            }));
    }
    bool init(std::function<void(Node*)> function);
    void update(float t) override;

    CallFuncN() = default;

protected:
    std::function<void(Node*)> _function;
};

// Removes its node from the parent with cleanup. The action that contains it
// still runs to its end, holding the detached node until then.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    bool init() { return true; }
    void update(float t) override;

    RemoveSelf() = default;
};

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void update(float t) override;

    Show() = default;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void update(float t) override;

    Hide() = default;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    bool init(const Vec2& position);
    void update(float t) override;

    Place() = default;

protected:
    Vec2 _position;
};

}  // namespace engine
