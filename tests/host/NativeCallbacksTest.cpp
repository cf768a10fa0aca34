/*
 * Checks the path from a host::deliver... call to the installed callback. Delivering only posts a
 * task, and the callback runs on whichever thread later drains engine::TaskQueue. The tests cover
 * argument copying, posting order, several threads posting at once, a callback that is missing or
 * replaced, and a different poster. Installed callbacks, poster, queue and log are shared by the
 * whole process, so the fixture sets them up before each test and resets them afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"
#include "host/NativeCallbacks.h"
#include "host/RecordingHost.h"

namespace {

// The installed callbacks write into this object's events and threads, so a test sees what ran, in
// which order and on which thread.
class NativeCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setCapture(true);
        engine::Log::clear();
        engine::TaskQueue::clear();
        host::NativeCallbacks cb;
        cb.refreshProgress = [this](int p) { note("refreshProgress " + std::to_string(p)); };
        cb.endDownload = [this] { note("endDownload"); };
        cb.googlePlaySignedResult = [this] { note("googlePlaySignedResult"); };
        cb.googlePlayCloudSaveComplete = [this] { note("googlePlayCloudSaveComplete"); };
        // Null and empty data are noted differently: an absent buffer gives "null", an empty one
        // gives its size, 0.
        cb.googleCloudDataLoad = [this](std::optional<std::vector<uint8_t>> bytes, int index) {
            note("googleCloudDataLoad " + (bytes ? std::to_string(bytes->size()) : std::string("null")) + " " +
                 std::to_string(index));
        };
        cb.resultKlemvoEvent = [this](int code) { note("resultKlemvoEvent " + std::to_string(code)); };
        cb.unityAdsReward = [this](int ok) { note("unityAdsReward " + std::to_string(ok)); };
        cb.processEndIAB = [this] { note("processEndIAB"); };
        cb.responseIAB = [this](std::optional<std::string> record) {
            note("responseIAB " + (record ? "\"" + *record + "\"" : std::string("null")));
        };
        host::setNativeCallbacks(cb);
    }
    // The lambdas capture this fixture, so they are removed before it is destroyed. The queue is
    // emptied too, because a test may end with a task still pending.
    void TearDown() override {
        host::clearNativeCallbacks();
        host::setPoster({});
        engine::TaskQueue::clear();
        engine::Log::clear();
        engine::Log::setCapture(false);
    }

    // The two vectors grow together and have no lock. That holds only while callbacks run on the
    // draining thread, which the threaded tests check through the recorded ids.
    void note(const std::string& event) {
        events.push_back(event);
        threads.push_back(std::this_thread::get_id());
    }

    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
};

TEST_F(NativeCallbacksTest, EveryCallbackRunsInTheDrainInPostingOrderWithCopiedArguments) {
    std::vector<uint8_t> bytes(101, 0x5a);
    std::string record = "purchase:{\"productId\":\"x\"}";
    host::deliverRefreshProgress(50);
    host::deliverEndDownload();
    host::deliverGooglePlaySignedResult();
    host::deliverGooglePlayCloudSaveComplete();
    host::deliverGoogleCloudDataLoad(bytes, 4);
    host::deliverGoogleCloudDataLoad(std::vector<uint8_t>{}, 5);
    host::deliverGoogleCloudDataLoad(std::nullopt, 6);
    host::deliverResultKlemvoEvent(6);
    host::deliverUnityAdsReward(0);
    host::deliverResponseIAB(record);
    host::deliverResponseIAB(std::string());
    host::deliverResponseIAB(std::nullopt);
    host::deliverProcessEndIAB();
    // The caller's buffers may go away at once.
    bytes.assign(3, 0);
    record.clear();
    EXPECT_TRUE(events.empty());

    engine::TaskQueue::drain();
    const std::vector<std::string> expected = {
        "refreshProgress 50",
        "endDownload",
        "googlePlaySignedResult",
        "googlePlayCloudSaveComplete",
        "googleCloudDataLoad 101 4",
        "googleCloudDataLoad 0 5",
        "googleCloudDataLoad null 6",
        "resultKlemvoEvent 6",
        "unityAdsReward 0",
        "responseIAB \"purchase:{\"productId\":\"x\"}\"",
        "responseIAB \"\"",
        "responseIAB null",
        "processEndIAB",
    };
    EXPECT_EQ(events, expected);
}

TEST_F(NativeCallbacksTest, CallbacksPostedFromAnotherThreadRunOnlyInTheMainLoopDrain) {
    std::atomic<bool> posted{false};
    // The assertion on posted right after this call relies on the helper returning only once the
    // lambda has finished on its thread.
    host::RecordingHost::deliverFromAnotherThread([&] {
        for (int p = 0; p <= 100; p += 10) host::deliverRefreshProgress(p);
        host::deliverEndDownload();
        posted = true;
    });
    ASSERT_TRUE(posted);
    EXPECT_TRUE(events.empty());
    engine::TaskQueue::drain();
    // Progress 0 to 100 in steps of 10 makes 11 events, and endDownload is the twelfth.
    ASSERT_EQ(events.size(), 12u);
    EXPECT_EQ(events.front(), "refreshProgress 0");
    EXPECT_EQ(events.back(), "endDownload");
    for (std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(NativeCallbacksTest, ManyThreadsPostingAtOnceLoseNothingAndKeepEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::atomic<int> finished{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([t, &finished] {
            // The code carries both thread and position: post 37 of thread 2 is 2037. kEach must
            // stay at or below 1000, or the codes of neighbouring threads would overlap.
            for (int i = 0; i < kEach; ++i) host::deliverResultKlemvoEvent(t * 1000 + i);
            ++finished;
        });
    // Drains run while the posters are still busy.
    while (finished < kThreads) {
        engine::TaskQueue::drain();
        std::this_thread::yield();
    }
    for (auto& p : posters) p.join();
    // A poster can add tasks after the loop's last drain and before it counts itself finished, so
    // one more drain after the joins collects the remainder.
    engine::TaskQueue::drain();
    ASSERT_EQ(events.size(), size_t(kThreads * kEach));
    // next[t] is the position expected from thread t. Events of different threads may interleave
    // freely, but within one thread the positions must run 0, 1, 2 without a gap.
    std::vector<int> next(kThreads, 0);
    for (const std::string& e : events) {
        int code = std::stoi(e.substr(e.find(' ') + 1));
        int t = code / 1000;
        EXPECT_EQ(code % 1000, next[t]++) << "thread " << t << " out of order";
    }
    for (std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(NativeCallbacksTest, AMissingCallbackIsLoggedAndTheRestStillRun) {
    host::NativeCallbacks partial;
    partial.endDownload = [this] { note("endDownload"); };
    // Installing replaces the whole set: unityAdsReward from SetUp must not survive, or it would
    // appear in events.
    host::setNativeCallbacks(partial);
    host::deliverUnityAdsReward(1);
    host::deliverEndDownload();
    engine::TaskQueue::drain();
    EXPECT_EQ(events, std::vector<std::string>{"endDownload"});
    EXPECT_TRUE(engine::Log::contains("unityAdsReward"));
    // The missing callback leaves its name in the log, but not at error level.
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 0u);
}

TEST_F(NativeCallbacksTest, TheCallbacksInstalledWhenTheTaskRunsAreTheOnesCalled) {
    // Posted while the fixture's callbacks are still installed, yet it must reach the replacement,
    // since the lookup happens when the task runs.
    host::deliverEndDownload();
    std::vector<std::string> later;
    host::NativeCallbacks replaced;
    replaced.endDownload = [&] {
        later.push_back("replaced endDownload");
        // A callback may replace the callbacks while it runs.
        host::clearNativeCallbacks();
    };
    host::setNativeCallbacks(replaced);
    host::deliverEndDownload();
    // The first task calls the replacement, which clears the callbacks. The second then finds
    // none, so later holds one entry rather than two.
    engine::TaskQueue::drain();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(later, std::vector<std::string>{"replaced endDownload"});
}

TEST_F(NativeCallbacksTest, AnotherPosterReceivesTheTasks) {
    std::vector<std::function<void()>> held;
    host::setPoster([&](std::function<void()> task) { held.push_back(std::move(task)); });
    host::deliverResultKlemvoEvent(2);
    EXPECT_EQ(engine::TaskQueue::pending(), 0u);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(events.empty());
    held[0]();
    EXPECT_EQ(events, std::vector<std::string>{"resultKlemvoEvent 2"});

    // An empty poster brings the task queue back. It also drops the lambda that refers to the
    // local held before that vector goes out of scope.
    host::setPoster({});
    host::deliverResultKlemvoEvent(3);
    EXPECT_EQ(engine::TaskQueue::pending(), 1u);
}

}  // namespace
