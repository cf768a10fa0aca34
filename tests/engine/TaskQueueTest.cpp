/*
 * Checks a process-wide queue that takes tasks from any thread and runs them on the thread that
 * drains it. A drain runs the batch that was waiting when it began, in posting order, and leaves
 * tasks posted meanwhile for the next drain. Faults, such as a throwing task, a nested drain or an
 * empty task, are logged as errors and do not stop the rest.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"

using engine::TaskQueue;

namespace {

class TaskQueueTest : public ::testing::Test {
protected:
    // The queue and the log are static, so anything an earlier test left behind would show up in
    // the counts here.
    void SetUp() override {
        TaskQueue::clear();
        engine::Log::setCapture(true);
        engine::Log::clear();
    }
    void TearDown() override {
        // Tasks that are still queued hold references to locals of the finished test, so they have
        // to be dropped and not run.
        TaskQueue::clear();
        engine::Log::clear();
        engine::Log::setCapture(false);
    }
};

TEST_F(TaskQueueTest, RunsFirstInFirstOutAndDefersTasksPostedDuringTheDrain) {
    std::vector<std::string> ran;
    TaskQueue::post([&] {
        ran.push_back("a");
        // Posted while the batch {a, b} is running, so c is left out of it and counts as the one
        // pending task after the first drain.
        TaskQueue::post([&] { ran.push_back("c"); });
    });
    TaskQueue::post([&] { ran.push_back("b"); });
    EXPECT_TRUE(ran.empty()) << "posting must not run anything";
    EXPECT_EQ(TaskQueue::pending(), 2u);

    TaskQueue::drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(TaskQueue::pending(), 1u);

    TaskQueue::drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(TaskQueue::pending(), 0u);
}

TEST_F(TaskQueueTest, TaskPostedFromAnotherThreadRunsOnlyInTheDrainOnTheDrainingThread) {
    std::atomic<bool> ran{false};
    std::thread::id ranOn;
    std::thread poster([&] {
        TaskQueue::post([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
    });
    // After the join the post has surely happened, so the checks below need no waiting. The task
    // itself runs later on this thread, which is why ranOn can be a plain variable.
    poster.join();
    EXPECT_FALSE(ran);
    EXPECT_EQ(TaskQueue::pending(), 1u);

    TaskQueue::drain();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(TaskQueueTest, ConcurrentPostersLoseNothingAndKeepEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<int>> seen(kThreads);
    // Holds the posters back until all four exist, so that they really compete for the queue.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i)
                TaskQueue::post([&seen, t, i] { seen[static_cast<size_t>(t)].push_back(i); });
        });
    }
    go = true;
    // Drain while the posters are still going; whatever is late waits for the next drain.
    while (TaskQueue::pending() == 0) std::this_thread::yield();
    TaskQueue::drain();
    for (auto& th : threads) th.join();
    // With the posters joined, one more drain takes whatever the first one missed. Together they
    // must account for 4 x 2000 tasks.
    TaskQueue::drain();

    for (int t = 0; t < kThreads; ++t) {
        const auto& s = seen[static_cast<size_t>(t)];
        ASSERT_EQ(s.size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(s[static_cast<size_t>(i)], i) << "thread " << t;
    }
}

// The exception is caught per task: its text goes to the log as one error and the task behind it
// still runs.
TEST_F(TaskQueueTest, ThrowingTaskIsLoggedAndTheRestOfTheBatchStillRuns) {
    int after = 0;
    TaskQueue::post([] { throw std::runtime_error("host callback failed"); });
    TaskQueue::post([&] { ++after; });
    TaskQueue::drain();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(engine::Log::contains("host callback failed"));
}

TEST_F(TaskQueueTest, DrainFromInsideATaskDoesNotRunLaterTasksEarly) {
    std::vector<int> ran;
    TaskQueue::post([&] {
        ran.push_back(1);
        TaskQueue::post([&] { ran.push_back(3); });
        // The nested call is refused with an error. If it ran the queue, 3 would come before 2;
        // instead the outer batch goes on with 2, and 3 waits for the next drain.
        TaskQueue::drain();
    });
    TaskQueue::post([&] { ran.push_back(2); });
    TaskQueue::drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 1u);
    TaskQueue::drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(TaskQueueTest, ClearDropsQueuedTasksAndEmptyTasksAreRefused) {
    bool ran = false;
    TaskQueue::post([&] { ran = true; });
    // An empty function is refused when it is posted, not when it would run, so it does not count
    // as pending.
    TaskQueue::post(std::function<void()>());
    EXPECT_EQ(TaskQueue::pending(), 1u);
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 1u);
    TaskQueue::clear();
    TaskQueue::drain();
    EXPECT_FALSE(ran);
}

}  // namespace
