/*
 * Drives the scheduler with fixed steps of 1/60 s and counts callbacks, or notes the frame in
 * which they ran. Timers belong to a node in the running scene, and time passes only when a test
 * steps frames. Expected counts therefore follow from frames / 60 divided by the interval, with
 * any leftover time carried into later frames.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/2d/Scene.h"
#include "engine/base/Scheduler.h"
#include "support/Harness.h"

using namespace engine;

namespace {

class SchedulerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        director()->runWithScene(scene);
        node = Node::create();
        scene->addChild(node);
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
};

struct CatchUpCase {
    float interval;
    int frames;
    int expectedFirings;
};

TEST_F(SchedulerTest, IntervalTimersCatchUpAndKeepTheirOwnPhase) {
    const CatchUpCase cases[] = {
        {0.01f, 60, 100},  // 1 or 2 firings per 1/60 s frame
        {0.1f, 60, 10},
        {0.2f, 60, 5},
        {0.5f, 60, 2},
        {0.5f, 29, 0},
        {0.5f, 30, 1},
    };
    for (const auto& c : cases) {
        int fired = 0;
        node->schedule([&](float) { ++fired; }, "t", c.interval);
        stepFrames(c.frames);
        EXPECT_EQ(fired, c.expectedFirings) << "interval " << c.interval << " after " << c.frames;
        // Removing the timer lets the next case reuse the key without inheriting accumulated time.
        node->unschedule("t");
    }
}

TEST_F(SchedulerTest, HundredthSecondTimerFiresInFramePattern) {
    std::vector<long> firingFrames;
    node->schedule([&](float dt) {
        EXPECT_FLOAT_EQ(dt, 0.01f);
        firingFrames.push_back(director()->getFrameIndex());
    }, "type", 0.01f);
    long start = director()->getFrameIndex();
    stepFrames(40);
    ASSERT_GE(firingFrames.size(), 61u);
    // 5 firings every 3 frames; the 61st lands in the 37th frame.
    EXPECT_EQ(firingFrames[60] - start, 37);
    std::vector<int> perFrame(4, 0);
    // Slots 1 to 3 stand for the first three frames, 0.05 s in total and so five firings; slot 0
    // stays unused.
    for (long f : firingFrames)
        if (f - start <= 3) ++perFrame[f - start];
    EXPECT_EQ(perFrame[1] + perFrame[2] + perFrame[3], 5);
}

TEST_F(SchedulerTest, DoubleSchedulingKeepsOneTimerWithItsAccumulatedTime) {
    int fired = 0;
    node->schedule([&](float) { ++fired; }, "t", 0.5f);
    stepFrames(20);
    // Twenty frames have already built up 1/3 s. Had this call restarted the timer, it would hold
    // only 1/6 s at frame 30 and not fire.
    node->schedule([&](float) { ++fired; }, "t", 0.5f);
    stepFrames(10);  // frame 30 overall
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(director()->getScheduler()->timerCount(node), 1u);
}

TEST_F(SchedulerTest, OneShotRemovedBeforeItsCallbackCanRearmItself) {
    int fired = 0;
    // The function captures itself by reference to rearm, so it must outlive its timers. Shots
    // fall at 0.5, 1.0 and 1.5 s.
    std::function<void(float)> shot = [&](float) {
        ++fired;
        if (fired < 3) node->scheduleOnce(shot, "once", 0.5f);
    };
    node->scheduleOnce(shot, "once", 0.5f);
    stepSeconds(2.0f);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(node->isScheduled("once"));
}

TEST_F(SchedulerTest, UnschedulingDuringCatchUpStopsRemainingFirings) {
    int fired = 0;
    node->schedule([&](float) {
        if (++fired == 1) node->unschedule("fast");
    }, "fast", 0.001f);
    // The first frame alone owes 16 firings at this interval; only one may run.
    stepFrames(5);
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, TimersOfDetachedNodeAreHeldAndResume) {
    int fired = 0;
    // Removal drops the scene's reference, so this one keeps the node alive until it is added
    // back.
    node->retain();
    node->schedule([&](float) { ++fired; }, "t", 0.5f);
    stepFrames(20);
    node->removeFromParentAndCleanup(false);
    stepFrames(60);
    EXPECT_EQ(fired, 0);
    scene->addChild(node);
    node->release();
    stepFrames(10);
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, RepeatCountAndFirstDelay) {
    std::vector<long> frames;
    // A repeat count of 2 means two firings after the first, three in all.
    node->schedule([&](float) { frames.push_back(director()->getFrameIndex()); }, "r", 0.5f, 2, 1.0f);
    long start = director()->getFrameIndex();
    stepSeconds(5.0f);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0] - start, 60);
    EXPECT_EQ(frames[1] - start, 90);
    EXPECT_EQ(frames[2] - start, 120);
}

TEST_F(SchedulerTest, CreationRuleAndPauseFreezeTimers) {
    int updates = 0;
    struct Counter : Node {
        int* n;
        void update(float) override { ++*n; }
    };
    auto* c = new Counter();
    c->n = &updates;
    c->autorelease();
    scene->addChild(c);
    c->scheduleUpdate();
    c->scheduleUpdate();  // kept once
    stepFrames(3);
    EXPECT_EQ(updates, 3);
    director()->pause();
    stepFrames(5);
    EXPECT_EQ(updates, 3);
    director()->resume();
    stepFrames(1);
    EXPECT_EQ(updates, 4);
}

}  // namespace
