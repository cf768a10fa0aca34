#include "engine/actions/ActionEase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/base/Log.h"

namespace engine {

namespace {
// Eased actions of one duration see the same times at every frame, and a
// battle runs thousands of them: the powers are looked up again, not worked
// out again. The same inputs give the same bits either way.
double easePow(double base, double exponent) {
    struct Memo {
        uint64_t base, exponent;
        double value;
        bool filled;
    };
    thread_local Memo memo[256] = {};
    const uint64_t b = std::bit_cast<uint64_t>(base);
    const uint64_t e = std::bit_cast<uint64_t>(exponent);
    Memo& m = memo[((b ^ (e * 0x9E3779B97F4A7C15ull)) * 0x9E3779B97F4A7C15ull) >> 56];
    if (m.filled && m.base == b && m.exponent == e) return m.value;
    m = {b, e, std::pow(base, exponent), true};
    return m.value;
}
}  // namespace

bool ActionEase::init(ActionInterval* inner, float rate) {
    if (!inner) {
        logError("ActionEase: null inner action");
        return false;
    }
    if (!(rate > 0.0f)) {
        // t^0 or a negative power would jump or blow up at t = 0.
        logError("ActionEase: rate %g is not positive; using 1", static_cast<double>(rate));
        rate = 1.0f;
    }
    _inner = inner;
    _inner->retain();
    _runningChild = inner;
    _rate = rate;
    return ActionInterval::init(inner->getDuration());
}

ActionEase::~ActionEase() {
    if (_inner) _inner->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
    _innerRunning = true;
}

void ActionEase::stop() {
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (!_innerRunning) return;
    const double c = std::clamp(static_cast<double>(t), 0.0, 1.0);
    // f(1) = 1 exactly, so the end values stay exact.
    const float f = c >= 1.0 ? 1.0f : static_cast<float>(ease(c));
    _inner->update(f);
}

EaseIn* EaseIn::create(ActionInterval* inner, float rate) { return createAndInit<EaseIn>(inner, rate); }

double EaseIn::ease(double t) const { return easePow(t, static_cast<double>(_rate)); }

EaseOut* EaseOut::create(ActionInterval* inner, float rate) { return createAndInit<EaseOut>(inner, rate); }

double EaseOut::ease(double t) const { return easePow(t, 1.0 / static_cast<double>(_rate)); }

EaseInOut* EaseInOut::create(ActionInterval* inner, float rate) { return createAndInit<EaseInOut>(inner, rate); }

double EaseInOut::ease(double t) const {
    const double r = _rate;
    const double u = 2.0 * t;
    if (u < 1.0) return 0.5 * easePow(u, r);
    return 1.0 - 0.5 * easePow(2.0 - u, r);
}

}  // namespace engine
