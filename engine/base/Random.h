#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace engine {

// What a scripted generator does when its queue runs dry.
enum class ScriptEnd {
    Fail,      // report through the failure hook, then draw from the seeded source
    FallBack,  // quietly draw from the seeded source
};

enum class DrawKind { Int, Real, Raw48 };

struct DrawRecord {
    DrawKind kind;
    double low;     // bounds after ordering (low <= high); Raw48 draws: 0 .. 2^31-1
    double high;
    double result;
    bool scripted;  // the value came from the test's queue
};

// The test script, failure hook and draw record of a generator. A script
// holds Value: reals for Random, raw draws for Rand48.
template <class Value>
class ScriptedSource {
public:
    using FailureHook = std::function<void(const std::string&)>;

    // Tests: each later draw takes the next value.
    void script(std::vector<Value> values, ScriptEnd whenEmpty = ScriptEnd::Fail);
    void pushScript(Value value);
    void stopScript();  // back to the seeded source
    bool isScripted() const { return scripted_; }
    size_t scriptRemaining() const { return queue_.size(); }

    // Where script faults go (tests set ADD_FAILURE). Without a hook they are
    // logged as errors.
    void setFailureHook(FailureHook hook) { failureHook_ = std::move(hook); }

    // Off by default: a long desktop session must not grow a record forever.
    void setRecording(bool on) { recording_ = on; }
    bool isRecording() const { return recording_; }
    const std::vector<DrawRecord>& draws() const { return draws_; }
    void clearDraws() { draws_.clear(); }

protected:
    // `name` leads the generator's report lines.
    explicit ScriptedSource(const char* name) : name_(name) {}

    // Takes the next script value; false (and a report, if the script is to
    // fail when dry) when the draw must come from the seeded source.
    bool takeScripted(Value& value);
    void report(const std::string& message);
    void record(DrawKind kind, double low, double high, double result, bool scripted);
    // No script, recording off and empty. The failure hook is wiring and stays.
    void resetScript();

private:
    const char* name_;
    std::deque<Value> queue_;
    bool scripted_ = false;
    ScriptEnd whenEmpty_ = ScriptEnd::Fail;
    bool recording_ = false;
    std::vector<DrawRecord> draws_;
    FailureHook failureHook_;
};

extern template class ScriptedSource<double>;
extern template class ScriptedSource<int64_t>;

// The engine's generator: a 32-bit Mersenne Twister behind our own range
// arithmetic, so a seed gives the same sequence with every standard library.
// Main-loop only. A script value outside an int or real draw's bounds (or a
// fraction for an int draw) is reported and clamped.
class Random : public ScriptedSource<double> {
public:
    static constexpr uint32_t kDefaultSeed = 5489u;

    Random();
    explicit Random(uint32_t seed);

    // The instance the game draws from.
    static Random& shared();

    void seed(uint32_t seed);

    // Uniform in [a, b] inclusive; reversed bounds mean [b, a].
    int randInt(int a, int b);
    // Uniform between x and y inclusive; reversed bounds are fine.
    float randReal(float x, float y);

    // Default seed, no script, recording off and empty. The failure hook is
    // wiring and stays.
    void reset();

private:
    std::mt19937 engine_;
};

// The standard 48-bit linear congruential generator, written out so the
// battle's picks match on every platform:
//   seed s: state = (s & 0xFFFFFFFF) << 16 | 0x330E
//   draw:   state = (0x5DEECE66D * state + 0xB) mod 2^48, result state >> 17
// Script values outside 0..2^31-1 are reported and clamped; scripted draws
// leave the state alone.
class Rand48 : public ScriptedSource<int64_t> {
public:
    static constexpr uint64_t kMultiplier = 0x5DEECE66Dull;
    static constexpr uint64_t kIncrement = 0xBull;
    static constexpr uint64_t kMask = (1ull << 48) - 1;
    static constexpr int32_t kMax = 0x7FFFFFFF;

    Rand48();
    explicit Rand48(int64_t seed);

    static Rand48& shared();

    void seed(int64_t seed);
    uint64_t state() const { return state_; }

    // A non-negative 31-bit value.
    int32_t next();

    // Seed 0, no script, recording off and empty. The failure hook stays.
    void reset();

private:
    uint64_t state_ = 0;
};

}  // namespace engine
