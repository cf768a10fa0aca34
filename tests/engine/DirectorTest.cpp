/*
 * Steps the director frame by frame and checks when scenes are swapped, kept alive and destroyed,
 * and what pausing, stopping and ending do to a frame. Traced scenes write their creation and
 * destruction into a shared event list, so lifetimes can be compared as one ordered sequence. A
 * scene change is only requested by replaceScene and is carried out by a later frame, so the tests
 * count frames exactly. The view test at the end stands apart and checks the letterbox arithmetic.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/2d/GLView.h"
#include "engine/2d/Scene.h"
#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"
#include "support/Harness.h"

using namespace engine;

namespace {

// Points at the running fixture's list and is null between tests, so a scene destroyed outside a
// test writes nothing.
std::vector<std::string>* gEvents = nullptr;

class TracedScene : public Scene {
public:
    static TracedScene* create(const std::string& name) {
        // The new scene holds one reference, which autorelease hands to the pool. It lives on
        // after the pool drains only if something else, such as the director, has retained it.
        auto* s = new TracedScene();
        s->_label = name;
        s->init();
        if (gEvents) gEvents->push_back("init " + name);
        s->autorelease();
        return s;
    }
    ~TracedScene() override {
        if (gEvents) gEvents->push_back("destroy " + _label);
    }
    // Counts frames in which the scene was updated; it stays at 0 until the test calls
    // scheduleUpdate.
    void update(float) override { ++updates; }
    int updates = 0;

private:
    std::string _label;
};

class DirectorTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gEvents = &events;
    }
    void TearDown() override {
        // The base teardown runs while gEvents is still set, so a scene destroyed there writes
        // into a list that still exists.
        EngineTest::TearDown();
        gEvents = nullptr;
    }
    std::vector<std::string> events;
};

TEST_F(DirectorTest, FadeKeepsOldSceneAliveAndUpdatingUntilItEnds) {
    auto* a = TracedScene::create("a");
    director()->runWithScene(a);
    a->scheduleUpdate();
    stepFrames(1);
    auto* b = TracedScene::create("b");
    director()->replaceScene(TransitionFade::create(0.5f, b));
    EXPECT_EQ(director()->getRunningScene(), a);  // takes effect next frame
    stepFrames(1);
    EXPECT_TRUE(director()->isTransitionRunning());
    EXPECT_TRUE(b->isRunning());
    int before = a->updates;
    stepFrames(28);  // 29 frames into the 0.5 s fade
    EXPECT_GT(a->updates, before);
    EXPECT_EQ(std::count(events.begin(), events.end(), "destroy a"), 0);
    // The fade spans 30 frames: one that started it, 28 after that, and this one, which ends it,
    // destroys a and makes b the running scene.
    stepFrames(1);
    EXPECT_FALSE(director()->isTransitionRunning());
    EXPECT_EQ(director()->getRunningScene(), b);
    std::vector<std::string> expected{"init a", "init b", "destroy a"};
    EXPECT_EQ(events, expected);
    ASSERT_FALSE(director()->getSceneSwitches().empty());
    EXPECT_EQ(director()->getSceneSwitches().back().kind, "fade");
    EXPECT_FLOAT_EQ(director()->getSceneSwitches().back().duration, 0.5f);
}

TEST_F(DirectorTest, ReplacementRulesWhilePendingOrTransitioning) {
    director()->runWithScene(TracedScene::create("a"));
    director()->replaceScene(TracedScene::create("b"));
    director()->replaceScene(TracedScene::create("c"));  // supersedes b
    stepFrames(1);
    // The superseded scene b is destroyed without having run, as nothing holds it after the frame.
    EXPECT_TRUE(std::count(events.begin(), events.end(), "destroy b") == 1);
    EXPECT_TRUE(Log::contains("superseded"));

    auto* d = TracedScene::create("d");
    director()->replaceScene(TransitionFade::create(0.5f, d));
    stepFrames(1);  // the fade starts and counts this frame
    expectErrorLog("a transition is running");
    auto* e = TracedScene::create("e");
    director()->replaceScene(e);  // waits for the fade
    // With the frame that started it this makes 30, so the fade has just ended and d is running; e
    // takes over one frame later.
    stepFrames(29);
    EXPECT_EQ(director()->getRunningScene(), d);
    stepFrames(1);
    EXPECT_EQ(director()->getRunningScene(), e);
    EXPECT_EQ(std::count(events.begin(), events.end(), "destroy d"), 1);
}

TEST_F(DirectorTest, OnlyTheLastRequestMadeDuringATransitionRunsAfterIt) {
    director()->runWithScene(TracedScene::create("a"));
    auto* b = TracedScene::create("b");
    director()->replaceScene(TransitionFade::create(0.5f, b));
    stepFrames(1);
    expectErrorLog("a transition is running");
    director()->replaceScene(TracedScene::create("c"));
    auto* d = TracedScene::create("d");
    director()->replaceScene(d);  // supersedes c
    EXPECT_TRUE(Log::contains("superseded"));
    stepFrames(29);
    EXPECT_EQ(director()->getRunningScene(), b);
    stepFrames(1);
    EXPECT_EQ(director()->getRunningScene(), d);
    EXPECT_FALSE(director()->hasPendingScene());
    // c never entered and is gone; nothing is left waiting.
    std::vector<std::string> expected{"init a", "init b", "init c", "init d", "destroy c", "destroy a", "destroy b"};
    EXPECT_EQ(events, expected);
}

TEST_F(DirectorTest, StoppedAnimationSkipsWholeFramesAndTasksWait) {
    director()->runWithScene(Scene::create());
    int ran = 0;
    director()->stopAnimation();
    TaskQueue::post([&] { ++ran; });
    // Read after stopAnimation, so the ten steps below must leave the index unchanged as well as
    // the posted task waiting.
    long frame = director()->getFrameIndex();
    stepFrames(10);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(director()->getFrameIndex(), frame);
    director()->startAnimation();
    // Pause differs from stopAnimation: frames still run and drain the task queue.
    director()->pause();
    stepFrames(1);  // tasks still run while paused
    EXPECT_EQ(ran, 1);
    director()->resume();
}

TEST_F(DirectorTest, EndReleasesTheRunningScene) {
    director()->runWithScene(TracedScene::create("a"));
    director()->end();
    // end only asks for the shutdown; the scene is released by the next frame.
    stepFrames(1);
    EXPECT_TRUE(director()->hasEnded());
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(std::count(events.begin(), events.end(), "destroy a"), 1);
}

TEST(GLViewTest, ShowAllScalesAndLetterboxes) {
    GLView::setDefaultFrameSize(Size(1280, 720));
    RefPtr<GLView> view(GLView::create("Ambervault 2"));
    // Drops the pool's reference, so the RefPtr is the only owner of the view.
    AutoreleasePool::drain();
    view->setDesignResolutionSize(1136, 640, ResolutionPolicy::SHOW_ALL);
    // min(1280/1136, 720/640): the height limits, bars left and right.
    EXPECT_FLOAT_EQ(view->getScale(), 1.125f);
    EXPECT_EQ(view->getVisibleSize(), Size(1136, 640));
    Rect vp = view->getViewport();
    // 1136 * 1.125 = 1278, which leaves 2 of the 1280 pixels, one for each side bar; 640 * 1.125 =
    // 720 fills the height.
    EXPECT_FLOAT_EQ(vp.size.width, 1278.0f);
    EXPECT_FLOAT_EQ(vp.origin.x, 1.0f);
    EXPECT_FLOAT_EQ(vp.origin.y, 0.0f);
    // Top-left pixel of the viewport is the design area's upper-left corner.
    Vec2 p = view->convertFramePixelToPoint(vp.origin.x, vp.origin.y);
    EXPECT_NEAR(p.x, 0.0f, 1e-3);
    // Pixels count down from the top and points count up from the bottom, so the top row maps to y
    // = 640.
    EXPECT_NEAR(p.y, 640.0f, 1e-3);
    // The default frame size is static and would carry over to views made by later tests.
    GLView::setDefaultFrameSize(Size(960, 640));
}

}  // namespace
