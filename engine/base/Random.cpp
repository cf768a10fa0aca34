/*
 * Supplies random numbers that come either from a seeded generator or from a queue of values a
 * test has scripted. A draw first asks `takeScripted`; when that returns false the number comes
 * from the generator's own state. An accepted script value is checked against the draw's range,
 * and a misfit is reported and pulled back inside it. Both routes end in `record`, which keeps the
 * draw while recording is on. Because a scripted draw returns before the generator is touched, it
 * does not shift the seeded sequence that follows.
 */
#include "engine/base/Random.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"

namespace engine {

namespace {
// One more than the largest 32-bit engine output, so a quotient by it stays below 1.
constexpr double kTwoPow32 = 4294967296.0;
}

// ---------------------------------------------------------------------------
// ScriptedSource

template <class Value>
void ScriptedSource<Value>::script(std::vector<Value> values, ScriptEnd whenEmpty) {
    // Replaces what is left of an earlier script. An empty vector still turns scripting on, so the
    // next draw meets the dry queue at once.
    queue_.assign(values.begin(), values.end());
    scripted_ = true;
    whenEmpty_ = whenEmpty;
}

template <class Value>
void ScriptedSource<Value>::pushScript(Value value) {
    // Leaves `whenEmpty_` as it is: a script begun this way fails when dry unless an earlier
    // `script` call chose otherwise.
    queue_.push_back(value);
    scripted_ = true;
}

template <class Value>
void ScriptedSource<Value>::stopScript() {
    queue_.clear();
    scripted_ = false;
    // Back to the default, so a FallBack chosen for one script does not leak into a later
    // `pushScript`.
    whenEmpty_ = ScriptEnd::Fail;
}

template <class Value>
void ScriptedSource<Value>::resetScript() {
    stopScript();
    recording_ = false;
    draws_.clear();
}

template <class Value>
bool ScriptedSource<Value>::takeScripted(Value& value) {
    if (!scripted_) return false;
    if (queue_.empty()) {
        // `scripted_` stays true on a dry queue, so under Fail each further draw reports again
        // until `stopScript` or a new value.
        if (whenEmpty_ == ScriptEnd::Fail)
            report(TextUtils::format("%s: scripted draw requested but the script queue is empty", name_));
        return false;
    }
    value = queue_.front();
    queue_.pop_front();
    return true;
}

template <class Value>
void ScriptedSource<Value>::report(const std::string& message) {
    if (failureHook_)
        failureHook_(message);
    else
        logText(LogLevel::Error, "", message);
}

template <class Value>
void ScriptedSource<Value>::record(DrawKind kind, double low, double high, double result, bool scripted) {
    if (recording_) draws_.push_back({kind, low, high, result, scripted});
}

// The template bodies live in this source file, so the two value types in use are instantiated
// here to match the header's `extern template` lines. Another Value type would need its own line
// or fail to link.
template class ScriptedSource<double>;
template class ScriptedSource<int64_t>;

// ---------------------------------------------------------------------------
// Random

Random::Random() : ScriptedSource("Random"), engine_(kDefaultSeed) {}

Random::Random(uint32_t seed) : ScriptedSource("Random"), engine_(seed) {}

Random& Random::shared() {
    static Random instance;
    return instance;
}

void Random::seed(uint32_t seed) { engine_.seed(seed); }

int Random::randInt(int a, int b) {
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    double scriptedValue = 0.0;
    if (takeScripted(scriptedValue)) {
        int result = 0;
        // Written as a negated range test so that NaN, which fails both comparisons, lands here
        // too. For a draw of [1, 6], 2.7 is reported and becomes 2, and 9 is reported and becomes
        // 6.
        if (!(scriptedValue >= lo && scriptedValue <= hi) || std::floor(scriptedValue) != scriptedValue) {
            report(TextUtils::format("Random: scripted value %g does not fit the int draw [%d, %d]",
                                     scriptedValue, lo, hi));
            // A clamped value keeps the game inside the range it asked for.
            const double clamped = std::isnan(scriptedValue)
                                       ? static_cast<double>(lo)
                                       : std::clamp(std::floor(scriptedValue), static_cast<double>(lo),
                                                    static_cast<double>(hi));
            result = static_cast<int>(clamped);
        } else {
            result = static_cast<int>(scriptedValue);
        }
        record(DrawKind::Int, lo, hi, result, true);
        return result;
    }
    // One engine step is taken even when both bounds are equal, so the place in the sequence
    // depends on the number of draws and not on their ranges.
    const uint64_t x = engine_();
    // Widened to 64 bits before subtracting, since `hi - lo` can overflow an int. With bounds -2
    // and 3 the span is 6; x = 5489 leaves remainder 5, which gives 3.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;  // up to 2^32
    const int result = static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(x % span));
    record(DrawKind::Int, lo, hi, result, false);
    return result;
}

float Random::randReal(float x, float y) {
    // Handled before the script and the engine are consulted, so a NaN bound uses up neither a
    // script value nor an engine step.
    if (std::isnan(x) || std::isnan(y)) {
        logError("Random: real draw with a NaN bound (%g, %g)", x, y);
        const float safe = std::isnan(x) ? (std::isnan(y) ? 0.0f : y) : x;
        record(DrawKind::Real, safe, safe, safe, false);
        return safe;
    }
    const float lo = std::min(x, y);
    const float hi = std::max(x, y);
    double scriptedValue = 0.0;
    if (takeScripted(scriptedValue)) {
        // Compare in float so a script value like 0.1 matches a bound of 0.1f.
        float result = static_cast<float>(scriptedValue);
        if (!(result >= lo && result <= hi)) {
            report(TextUtils::format("Random: scripted value %g does not fit the real draw [%g, %g]",
                                     scriptedValue, lo, hi));
            result = std::isnan(result) ? lo : std::clamp(result, lo, hi);
        }
        record(DrawKind::Real, lo, hi, result, true);
        return result;
    }
    const double fraction = static_cast<double>(engine_()) / kTwoPow32;
    // Double arithmetic rounded once: exact IEEE, so the same on every platform.
    const double value = static_cast<double>(lo) + (static_cast<double>(hi) - lo) * fraction;
    // The fraction stays below 1, but rounding to float can still reach `hi`: for [0, 1] the
    // largest fraction rounds to 1.0f. The clamp keeps rounding from leaving the range.
    const float result = std::clamp(static_cast<float>(value), lo, hi);
    record(DrawKind::Real, lo, hi, result, false);
    return result;
}

void Random::reset() {
    engine_.seed(kDefaultSeed);
    resetScript();
}

// ---------------------------------------------------------------------------
// Rand48

Rand48::Rand48() : ScriptedSource("Rand48") { seed(0); }

Rand48::Rand48(int64_t seed) : ScriptedSource("Rand48") { this->seed(seed); }

Rand48& Rand48::shared() {
    static Rand48 instance;
    return instance;
}

void Rand48::seed(int64_t seed) {
    // The upper half of the seed is dropped, so -1 and 0xFFFFFFFF start the same sequence. Seed 1
    // gives state 0x1330E.
    const uint64_t low32 = static_cast<uint64_t>(seed) & 0xFFFFFFFFull;
    state_ = (low32 << 16) | 0x330Eull;
}

int32_t Rand48::next() {
    int64_t value = 0;
    if (takeScripted(value)) {
        int32_t result = 0;
        if (value < 0 || value > kMax) {
            report(TextUtils::format("Rand48: scripted value %lld does not fit the draw [0, %d]",
                                     static_cast<long long>(value), kMax));
            result = static_cast<int32_t>(std::clamp<int64_t>(value, 0, kMax));
        } else {
            result = static_cast<int32_t>(value);
        }
        record(DrawKind::Raw48, 0, kMax, result, true);
        return result;
    }
    // The product fits 64 bits only modulo 2^64, which is all a mod-2^48 result needs.
    state_ = (kMultiplier * state_ + kIncrement) & kMask;
    // Dropping 17 of the 48 bits leaves 31, so the cast cannot turn negative. After seed 0 the
    // first draw is 366850414.
    const int32_t result = static_cast<int32_t>(state_ >> 17);
    record(DrawKind::Raw48, 0, kMax, result, false);
    return result;
}

void Rand48::reset() {
    seed(0);
    resetScript();
}

}  // namespace engine
