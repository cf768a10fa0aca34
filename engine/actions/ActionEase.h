#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Wraps one interval action, keeps its duration and feeds it f(t) in place of
// t. The curves are the ones the game's timings were tuned against: with a
// rate below 1 an "ease out" starts slowly, and that is intended.
class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* inner, float rate);
    ~ActionEase() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    ActionInterval* getInnerAction() const { return _inner; }
    float getRate() const { return _rate; }

protected:
    ActionEase() { _stepKind = StepKind::Interval; }
    virtual double ease(double t) const = 0;

    ActionInterval* _inner = nullptr;  // retained
    float _rate = 1.0f;
    bool _innerRunning = false;
};

// f(t) = t^r
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* inner, float rate);

protected:
    double ease(double t) const override;
};

// f(t) = t^(1/r)
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* inner, float rate);

protected:
    double ease(double t) const override;
};

// u = 2t: 0.5 u^r below 1, else 1 - 0.5 (2 - u)^r
class EaseInOut : public ActionEase {
public:
    static EaseInOut* create(ActionInterval* inner, float rate);

protected:
    double ease(double t) const override;
};

}  // namespace engine
