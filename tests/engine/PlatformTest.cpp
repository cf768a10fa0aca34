/*
 * Tests the process exit and the clock of Platform, both of which can be replaced for tests. The
 * fixture turns the exit intercept on and resets Platform around each test, since that state is
 * global. One test switches the intercept off, inside a death test's child process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Platform.h"

using engine::Platform;

namespace {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setCapture(true);
        engine::Log::clear();
        // Has to be on before a test calls exitProcess, which would otherwise end the whole test
        // run.
        Platform::setExitIntercept(true);
        Platform::reset();
    }
    void TearDown() override {
        Platform::reset();
        engine::Log::clear();
        engine::Log::setCapture(false);
    }
};

TEST_F(PlatformTest, InterceptedExitRecordsTheStatusAndReturns) {
    Platform::exitProcess(0);
    Platform::exitProcess(3);
    EXPECT_EQ(Platform::exitStatuses(), (std::vector<int>{0, 3}));
    // A reset between tests must never switch the intercept off.
    Platform::reset();
    EXPECT_TRUE(Platform::isExitIntercepted());
    EXPECT_TRUE(Platform::exitStatuses().empty());
    Platform::exitProcess(0);
    EXPECT_EQ(Platform::exitStatuses().size(), 1u);
}

TEST_F(PlatformTest, ExitWithoutInterceptEndsTheProcessWithTheStatus) {
    // This style starts the test binary afresh for the child instead of going on from a fork,
    // which matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Platform::setExitIntercept(false);
            Platform::exitProcess(7);
            std::fprintf(stderr, "still running");
        },
        ::testing::ExitedWithCode(7), "");
}

TEST_F(PlatformTest, FixedTimeOverridesTheClockUntilCleared) {
    Platform::setFixedTime(1700000000, 2023, 11, 14);
    EXPECT_EQ(Platform::nowSeconds(), 1700000000);
    EXPECT_EQ(Platform::localDate(), (engine::LocalDate{2023, 11, 14}));

    // The error count of 1 below shows that the refusal is also logged.
    Platform::setFixedTime(5, 2024, 13, 1);  // bad month: refused, old time kept
    EXPECT_EQ(Platform::nowSeconds(), 1700000000);
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 1u);

    Platform::clearFixedTime();
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // The two clocks are read one after the other, so a second may tick over in between.
    EXPECT_LE(std::llabs(Platform::nowSeconds() - now), 2);
    const engine::LocalDate d = Platform::localDate();
    EXPECT_GE(d.year, 2024);
    EXPECT_TRUE(d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31);
}

}  // namespace
