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

// The engine's generator: a 32-bit Mersenne Twister behind our own range
// arithmetic, so a seed gives the same sequence with every standard library.
// Main-loop only.
class Random {
public:
    using FailureHook = std::function<void(const std::string&)>;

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

    // Tests: each later int or real draw takes the next value. A value outside
    // the draw's bounds (or a fraction for an int draw) is reported and clamped.
    void script(std::vector<double> values, ScriptEnd whenEmpty = ScriptEnd::Fail);
    void pushScript(double value);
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

    // Default seed, no script, recording off and empty. The failure hook is
    // wiring and stays.
    void reset();

private:
    bool takeScripted(double& value);
    void report(const std::string& message);
    void record(DrawKind kind, double low, double high, double result, bool scripted);

    std::mt19937 engine_;
    std::deque<double> queue_;
    bool scripted_ = false;
    ScriptEnd whenEmpty_ = ScriptEnd::Fail;
    bool recording_ = false;
    std::vector<DrawRecord> draws_;
    FailureHook failureHook_;
};

// The standard 48-bit linear congruential generator, written out so the
// battle's picks match on every platform:
//   seed s: state = (s & 0xFFFFFFFF) << 16 | 0x330E
//   draw:   state = (0x5DEECE66D * state + 0xB) mod 2^48, result state >> 17
class Rand48 {
public:
    using FailureHook = std::function<void(const std::string&)>;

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

    // Tests: each later draw takes the next value; values outside 0..2^31-1
    // are reported and clamped. Scripted draws leave the state alone.
    void script(std::vector<int64_t> values, ScriptEnd whenEmpty = ScriptEnd::Fail);
    void pushScript(int64_t value);
    void stopScript();
    bool isScripted() const { return scripted_; }
    size_t scriptRemaining() const { return queue_.size(); }

    void setFailureHook(FailureHook hook) { failureHook_ = std::move(hook); }

    void setRecording(bool on) { recording_ = on; }
    bool isRecording() const { return recording_; }
    const std::vector<DrawRecord>& draws() const { return draws_; }
    void clearDraws() { draws_.clear(); }

    // Seed 0, no script, recording off and empty. The failure hook stays.
    void reset();

private:
    void report(const std::string& message);

    uint64_t state_ = 0;
    std::deque<int64_t> queue_;
    bool scripted_ = false;
    ScriptEnd whenEmpty_ = ScriptEnd::Fail;
    bool recording_ = false;
    std::vector<DrawRecord> draws_;
    FailureHook failureHook_;
};

}  // namespace engine
