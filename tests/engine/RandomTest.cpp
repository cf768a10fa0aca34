/*
 * Pins the number generators to exact, precomputed outputs, so a change in seeding, range mapping
 * or draw order shows up as a wrong number. The plain tests build a generator from a fixed seed
 * and compare its draws with values worked out from the raw outputs. The fixture tests queue
 * scripted values instead, and check what is returned, what is recorded and what reaches the
 * failure hook. Several cases depend on scripted draws leaving the seeded sequence where it was.
 * Tests that read the log clear it first and switch capture off at the end, because that state
 * outlives them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"

using engine::DrawKind;
using engine::Rand48;
using engine::Random;
using engine::ScriptEnd;

namespace {

// The first outputs of std::mt19937 seeded with 5489, as the C++ standard
// fixes them: 3499211612, 581869302, 3890346734.
constexpr uint32_t kSeed = 5489u;

struct IntCase {
    int a, b;
    int expected;  // lo + (3499211612 mod (hi - lo + 1))
};

TEST(RandomDraws, IntegerDrawMapsTheFirstTwisterOutputWithReversedBoundsAllowed) {
    const IntCase cases[] = {
        {0, 9, 2},                       // 3499211612 mod 10 = 2
        {9, 0, 2},                       // reversed: same range
        {-5, 5, 1},                      // -5 + (3499211612 mod 11 = 6)
        {5, -5, 1},
        {-100, -1, -88},                 // -100 + 12
        {7, 7, 7},                       // a single value still consumes one draw
        {INT_MIN, INT_MAX, 1351727964},  // span 2^32: INT_MIN + x, no overflow
        {INT_MAX, INT_MIN, 1351727964},
    };
    for (const IntCase& c : cases) {
        Random r(kSeed);
        EXPECT_EQ(r.randInt(c.a, c.b), c.expected) << "randInt(" << c.a << ", " << c.b << ")";
        // A twin with the same seed discards one draw, over a different range. If the next draws
        // of both agree, the call above used up exactly one output, whatever its span, even for 7
        // to 7 where no randomness is needed.
        Random check(kSeed);
        check.randInt(0, 1);
        EXPECT_EQ(r.randInt(0, 1000000000), check.randInt(0, 1000000000))
            << "one 32-bit draw per call for (" << c.a << ", " << c.b << ")";
    }
}

TEST(RandomDraws, SecondAndThirdDrawsFollowTheSequence) {
    Random r(kSeed);
    r.randInt(0, 1);
    EXPECT_EQ(r.randInt(0, 999), 302);   // 581869302 mod 1000
    EXPECT_EQ(r.randInt(1, 6), 1 + 2);   // 3890346734 mod 6 = 2
}

struct RealCase {
    float x, y;
    // The fraction is 3499211612 / 2^32 = 0.81472..., so 0.5 to 100.25 gives 0.5 + 99.75 *
    // 0.81472... = 81.76868.... The comparison is exact, so rounding intermediate steps to float
    // as well could miss the expected value by a last bit.
    float expected;  // lo + (hi - lo) * 3499211612 / 2^32, rounded once to float
};

TEST(RandomDraws, RealDrawMapsTheFirstTwisterOutputWithReversedBoundsAllowed) {
    const RealCase cases[] = {
        {1.0f, 2.0f, 1.8147237300872803f},     // 1.8147236919...
        {2.0f, 1.0f, 1.8147237300872803f},
        {-1.0f, 1.0f, 0.6294474005699158f},    // 0.6294473838...
        {1.0f, -1.0f, 0.6294474005699158f},
        {0.5f, 100.25f, 81.76869201660156f},   // 81.7686882673...
        {5.0f, 5.0f, 5.0f},
    };
    for (const RealCase& c : cases) {
        Random r(kSeed);
        const float v = r.randReal(c.x, c.y);
        EXPECT_EQ(v, c.expected) << "randReal(" << c.x << ", " << c.y << ")";
        EXPECT_GE(v, std::min(c.x, c.y));
        // The upper bound is inclusive: equal bounds return it, and rounding to float can also
        // lift a fraction just below 1 up to it.
        EXPECT_LE(v, std::max(c.x, c.y));
    }
}

TEST(RandomDraws, ReseedingRepeatsTheSequence) {
    Random r(123u);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(r.randInt(0, 99));
    r.seed(123u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(r.randInt(0, 99), first[static_cast<size_t>(i)]) << i;
}

// NaN compares false with everything, so ordering the bounds by comparison alone would give a
// result that depends on argument order. The expected outcome is the usable bound, 3, and exactly
// one error line.
TEST(RandomDraws, NanBoundIsLoggedAndGivesTheOtherBound) {
    engine::Log::setCapture(true);
    engine::Log::clear();
    Random r(kSeed);
    EXPECT_EQ(r.randReal(NAN, 3.0f), 3.0f);
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 1u);
    engine::Log::clear();
    engine::Log::setCapture(false);
}

// Scripting: failures go to a hook that collects them so each case can
// assert what was reported.
class RandomScript : public ::testing::Test {
protected:
    void SetUp() override {
        // Both generators append to the same list, so a test with several phases or cases has to
        // clear it before counting again.
        random.setFailureHook([this](const std::string& m) { failures.push_back(m); });
        random.setRecording(true);
        rand48.setFailureHook([this](const std::string& m) { failures.push_back(m); });
        rand48.setRecording(true);
    }
    // These seeds fix what the tests expect once no script is active: 2 from a first randInt(0,
    // 9), and 366850414 from the first next().
    Random random{kSeed};
    Rand48 rand48{0};
    std::vector<std::string> failures;
};

TEST_F(RandomScript, ScriptedValuesAreReturnedInOrderAndRecordedWithBounds) {
    // One queue of doubles serves integer and real draws alike, consumed in call order, so the
    // script has to list its values in the order the code under test draws them.
    random.script({3, 0.25, 10});
    EXPECT_EQ(random.randInt(5, 1), 3);
    EXPECT_EQ(random.randReal(1.0f, 0.0f), 0.25f);
    EXPECT_EQ(random.randInt(10, 10), 10);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(random.scriptRemaining(), 0u);

    const auto& d = random.draws();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].kind, DrawKind::Int);
    // The call passed 5 and 1; the record holds the bounds sorted, not as given.
    EXPECT_EQ(d[0].low, 1);
    EXPECT_EQ(d[0].high, 5);
    EXPECT_EQ(d[0].result, 3);
    EXPECT_TRUE(d[0].scripted);
    EXPECT_EQ(d[1].kind, DrawKind::Real);
    EXPECT_EQ(d[1].low, 0);
    EXPECT_EQ(d[1].high, 1);
    EXPECT_EQ(d[1].result, 0.25);
    EXPECT_EQ(d[2].low, 10);
}

TEST_F(RandomScript, BoundaryValuesWithFloatBoundsAreAccepted) {
    // 0.1 as a double is not 0.1f; a script value must match the float bound.
    random.script({0.1, 0.7});
    // 0.1f is about 0.1000000015, so the double 0.1 lies just below it, and 0.7f is about
    // 0.699999988, so 0.7 lies just above. Compared as doubles, both would be reported as out of
    // range.
    EXPECT_EQ(random.randReal(0.1f, 0.7f), 0.1f);
    EXPECT_EQ(random.randReal(0.7f, 0.1f), 0.7f);
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
}

struct BadScriptCase {
    const char* what;
    bool real;
    // Floats serve both kinds of draw; the integer cases cast them back, which is exact for bounds
    // this small.
    float a, b;
    double value;
    double clamped;
    const char* bounds;  // as the report must name them
};

TEST_F(RandomScript, ValueOutsideTheRequestedBoundsIsReportedAndClamped) {
    const BadScriptCase cases[] = {
        {"int above", false, 1, 5, 7, 5, "[1, 5]"},
        {"int below, reversed bounds", false, 5, 1, 0, 1, "[1, 5]"},
        {"fraction for an int draw", false, 0, 10, 2.5, 2, "[0, 10]"},
        {"real above", true, 0, 1, 1.5, 1, "[0, 1]"},
        {"real below", true, 2, 3, -1, 2, "[2, 3]"},
    };
    for (const BadScriptCase& c : cases) {
        failures.clear();
        random.script({c.value});
        // The clamped value is what the caller receives: 7 in [1, 5] becomes 5, and 2.5 for an
        // integer draw becomes 2 although it lies within the bounds.
        const double got = c.real ? random.randReal(c.a, c.b)
                                  : random.randInt(static_cast<int>(c.a), static_cast<int>(c.b));
        EXPECT_EQ(got, c.clamped) << c.what;
        ASSERT_EQ(failures.size(), 1u) << c.what;
        EXPECT_NE(failures[0].find(c.bounds), std::string::npos) << c.what << ": " << failures[0];
    }
}

TEST_F(RandomScript, EmptyQueueFailsOrFallsBackAsAsked) {
    // A separate generator supplies the first seeded result, 3499211612 mod 10 = 2, without
    // advancing the fixture's own.
    Random seeded(kSeed);
    const int expected = seeded.randInt(0, 9);

    random.script({}, ScriptEnd::Fail);
    EXPECT_EQ(random.randInt(0, 9), expected);  // still a usable value after the report
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("empty"), std::string::npos);

    failures.clear();
    // A fresh generator is needed because the draw after the empty script has already taken the
    // first output of the fixture's one.
    Random fallback(kSeed);
    fallback.setFailureHook([this](const std::string& m) { failures.push_back(m); });
    fallback.script({4}, ScriptEnd::FallBack);
    EXPECT_EQ(fallback.randInt(0, 9), 4);
    // The scripted draw did not consume the seeded source.
    EXPECT_EQ(fallback.randInt(0, 9), expected);
    EXPECT_TRUE(failures.empty());
}

TEST_F(RandomScript, StoppingTheScriptReturnsToTheSeededSource) {
    random.script({1, 1, 1});
    random.randInt(0, 9);
    // Two scripted ones are still queued here; stopping must discard them, or the next draw would
    // return 1 instead of 2.
    random.stopScript();
    EXPECT_EQ(random.randInt(0, 9), 2);  // the first twister output, untouched by the script
    EXPECT_TRUE(failures.empty());
}

TEST_F(RandomScript, RecordingCanBeTurnedOffAndCleared) {
    random.randInt(0, 1);
    random.setRecording(false);
    random.randInt(0, 1);
    // Switching recording off stops new entries but keeps the one already made.
    EXPECT_EQ(random.draws().size(), 1u);
    random.clearDraws();
    EXPECT_TRUE(random.draws().empty());
}

TEST_F(RandomScript, ResetRestoresTheDefaultSeedAndDropsScriptAndRecords) {
    random.seed(77u);
    random.script({1});
    random.randInt(0, 1);
    random.reset();
    EXPECT_FALSE(random.isScripted());
    EXPECT_FALSE(random.isRecording());
    EXPECT_TRUE(random.draws().empty());
    EXPECT_EQ(random.randInt(0, 9), 2);  // default seed 5489 again
}

// The 48-bit generator, checked against the recurrence worked by hand:
//   seed 0: state0 = 0 << 16 | 0x330E = 13070
//   state1 = 25214903917 * 13070 + 11 = 329558794195201
//            mod 2^48 (281474976710656) = 48083817484545 = 0x2BBB62DC5101
//   draw1  = 48083817484545 >> 17 = 366850414
// and further values from the same arithmetic in exact integers:
struct Rand48Case {
    int64_t seed;
    // State after one step, before the shift by 17 that yields the first draw.
    uint64_t state1;
    int32_t draws[3];
};

TEST_F(RandomScript, Rand48FollowsTheRecurrenceFromItsSeed) {
    const Rand48Case cases[] = {
        {0, 0x2BBB62DC5101ull, {366850414, 1610402240, 206956554}},
        {12345, 0x39AF21215101ull, {483889296, 1973930609, 444188209}},
        // Only the low 32 bits of the seed count.
        {-1, 0x4CCE7C6F5101ull, {644300343, 97305740, 768640432}},
        {0x100000007ll, 0x4435AFD75101ull, {572184555, 1464659504, 570136708}},
        {7, 0x4435AFD75101ull, {572184555, 1464659504, 570136708}},
    };
    for (const Rand48Case& c : cases) {
        Rand48 g(c.seed);
        // Masking comes before the shift, so seed 0x100000007 starts at 0x7330E, just as seed 7
        // does, and -1 starts at 0xFFFFFFFF330E.
        EXPECT_EQ(g.state(), ((static_cast<uint64_t>(c.seed) & 0xFFFFFFFFull) << 16) | 0x330E);
        EXPECT_EQ(g.next(), c.draws[0]) << "seed " << c.seed;
        EXPECT_EQ(g.state(), c.state1) << "seed " << c.seed;
        EXPECT_EQ(g.next(), c.draws[1]) << "seed " << c.seed;
        EXPECT_EQ(g.next(), c.draws[2]) << "seed " << c.seed;
    }
}

TEST_F(RandomScript, Rand48StaysWithin31BitsOverManyDraws) {
    // A missing 48-bit mask would push values above 2^31 - 1 within a few draws.
    for (int i = 0; i < 10000; ++i) {
        const int32_t v = rand48.next();
        ASSERT_GE(v, 0);
        ASSERT_LT(rand48.state(), 1ull << 48);
    }
}

TEST_F(RandomScript, Rand48ScriptReturnsValuesAndReportsOutOfRangeOnes) {
    const uint64_t before = rand48.state();
    // The last two values sit one step outside the valid range at either end: -1 is clamped to 0,
    // and 0x80000000 to 0x7FFFFFFF, with one report each.
    rand48.script({5, 0x7FFFFFFF, -1, 0x80000000ll});
    EXPECT_EQ(rand48.next(), 5);
    EXPECT_EQ(rand48.next(), 0x7FFFFFFF);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(rand48.next(), 0);
    EXPECT_EQ(rand48.next(), 0x7FFFFFFF);
    EXPECT_EQ(failures.size(), 2u);
    EXPECT_EQ(rand48.state(), before);  // scripted draws leave the state alone

    failures.clear();
    EXPECT_EQ(rand48.next(), 366850414);  // empty queue: reported, then the seeded source
    EXPECT_EQ(failures.size(), 1u);
    // Four scripted draws plus the seeded one that followed the empty queue.
    ASSERT_EQ(rand48.draws().size(), 5u);
    EXPECT_TRUE(rand48.draws()[0].scripted);
    EXPECT_FALSE(rand48.draws()[4].scripted);
}

TEST(RandomShared, ScriptFaultsWithoutAHookAreLoggedAsErrors) {
    engine::Log::setCapture(true);
    engine::Log::clear();
    Random& r = Random::shared();
    // The shared instance carries its state from test to test, so it is reset before use and again
    // afterwards, leaving no script behind for later users.
    r.reset();
    r.setFailureHook(nullptr);
    r.script({42});
    EXPECT_EQ(r.randInt(0, 9), 9);
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(engine::Log::contains("[0, 9]"));
    r.reset();
    engine::Log::clear();
    engine::Log::setCapture(false);
}

}  // namespace
