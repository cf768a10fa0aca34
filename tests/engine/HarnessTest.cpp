/*
 * Checks the support code that other engine tests can build on: the recording host, boot options,
 * frame stepping, touch input and the random draw records. A static call goes to the recording
 * host, which notes it with the current frame. A served call is answered through the native
 * callbacks in the next stepped frame, and an unserved one is listed as a miss.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/2d/GLView.h"
#include "engine/2d/Scene.h"
#include "engine/base/Random.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/FileAccess.h"
#include "host/CallSurface.h"
#include "host/NativeCallbacks.h"
#include "support/Harness.h"
#include "support/Input.h"

using namespace engine;

namespace {

class HarnessTest : public testing_support::EngineTest {
protected:
    void TearDown() override {
        // The callbacks capture locals of the test body by reference, and those are gone by now,
        // so they are dropped before the base class tears down.
        host::clearNativeCallbacks();
        EngineTest::TearDown();
    }
};

TEST_F(HarnessTest, TheRecordingHostRecordsCallsAndItsAnswersArriveInTheNextSteppedFrame) {
    director()->runWithScene(Scene::create());
    std::vector<std::pair<int, long>> heard;  // code, frame
    host::NativeCallbacks callbacks;
    callbacks.resultKlemvoEvent = [&](int code) { heard.emplace_back(code, director()->getFrameIndex()); };
    host::setNativeCallbacks(callbacks);
    stepFrames(2);

    host::callStaticVoidMethod(host::activityClassPath(), "checkKlemvoEvent", "(Ljava/lang/String;)V",
                               {std::string("AMBER")});
    ASSERT_EQ(recordingHost().countOf("checkKlemvoEvent"), 1u);
    // Two frames have been stepped, so the call carries frame 2 and its answer, code 3, is heard
    // in frame 3.
    EXPECT_EQ(recordingHost().calls().back().frame, 2);
    EXPECT_TRUE(heard.empty());  // never inside the call
    stepFrames(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::make_pair(3, 3L));
    stepFrames(3);
    // Further frames must not deliver the answer again.
    EXPECT_EQ(heard.size(), 1u);

    // A method nobody serves is listed as a miss.
    EXPECT_FALSE(host::callStaticBoolMethod(host::activityClassPath(), "isDownload", "()Z"));
    ASSERT_EQ(recordingHost().misses().size(), 1u);
    EXPECT_EQ(recordingHost().misses()[0].call.method, "isDownload");
}

TEST_F(HarnessTest, BootHandsTheArchivePathOverAtSetXAPKPathOnly) {
    testing_support::BootOptions options;
    options.archivePath = "/data/obb/main.1.com.qvx.ambervault2_ad.obb";
    boot(options);
    // Booting with an archive path must not pass it on yet; the static call below does that.
    EXPECT_EQ(FileAccess::shared().getArchivePath(), "");
    host::callStaticVoidMethod(host::activityClassPath(), "setXAPKPath", "()V");
    EXPECT_EQ(FileAccess::shared().getArchivePath(), *options.archivePath);
}

TEST_F(HarnessTest, TimeInputAndRecordHelpers) {
    director()->runWithScene(Scene::create());
    director()->replaceScene(TransitionFade::create(0.5f, Scene::create()));
    EXPECT_TRUE(finishTransition());
    // The 0.5 second fade takes 30 frames, which is 1/60 second per step.
    EXPECT_EQ(director()->getFrameIndex(), 30);

    // A pinch arrives as one event carrying both fingers.
    std::vector<size_t> sizes;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>& t) { sizes.push_back(t.size()); };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    testing_support::touches(TouchPhase::Began, {{0, Vec2(10, 10)}, {1, Vec2(50, 50)}});
    testing_support::touches(TouchPhase::Cancelled, {{0, Vec2(10, 10)}, {1, Vec2(50, 50)}});
    // The braces make a vector with one element of value 2: one event with two touches. The cancel
    // adds nothing because only onTouchesBegan is set.
    EXPECT_EQ(sizes, std::vector<size_t>{2});

    // Both generators keep a record of their draws.
    Rand48::shared().next();
    // The bounds are given in reverse on purpose; the record must show 1 as the low one.
    Random::shared().randInt(6, 1);
    ASSERT_EQ(Rand48::shared().draws().size(), 1u);
    ASSERT_EQ(Random::shared().draws().size(), 1u);
    EXPECT_EQ(Random::shared().draws()[0].low, 1.0);

    GLView* view = GLView::create("Ambervault 2");
    director()->setOpenGLView(view);
    setFrameSize(Size(1280, 720));
    EXPECT_EQ(view->getFrameSize(), Size(1280, 720));
    // The size set through the harness must reach both the current view and the default frame
    // size.
    EXPECT_EQ(GLView::getDefaultFrameSize(), Size(1280, 720));
}

}  // namespace
