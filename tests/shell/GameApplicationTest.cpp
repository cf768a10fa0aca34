/*
 * Starts the application through nativeAppStart and run, then checks what the start leaves behind:
 * the design size chosen for the frame, the view, the director's settings, the first scene and the
 * seeded random generator. Further tests send the application to the background and back, and try
 * its language and URL calls. The fixtures boot the engine with a set frame size and a fixed
 * clock, which makes the design size and the seed predictable.
 */
#include <string>

#include <ostream>

#include <gtest/gtest.h>

#include "engine/2d/Director.h"
#include "engine/2d/GLView.h"
#include "engine/2d/Scene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "shell/GameApplication.h"
#include "support/Harness.h"

namespace {

constexpr int64_t kClock = 1'600'000'000;

testing_support::BootOptions bootAt(engine::Size frame) {
    testing_support::BootOptions o;
    o.frameSize = frame;
    o.clock = testing_support::FixedClock{kClock, {2020, 9, 13}};
    return o;
}

struct ResolutionCase {
    const char* name;
    engine::Size frame;
    engine::Size design;
};
// GoogleTest finds this function by argument lookup and prints the case name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const ResolutionCase& c, std::ostream* os) { *os << c.name; }

class DesignResolutionTest : public testing_support::EngineTest,
                             public ::testing::WithParamInterface<ResolutionCase> {
protected:
    void SetUp() override { boot(bootAt(GetParam().frame)); }
};

TEST_P(DesignResolutionTest, StartPicksTheDesignSizeForTheFrame) {
    const ResolutionCase& c = GetParam();
    EXPECT_EQ(GameApplication::chooseDesignResolution(c.frame), c.design);

    GameApplication* app = nativeAppStart();
    ASSERT_TRUE(app->run());
    engine::GLView* view = director()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getFrameSize(), c.frame);
    EXPECT_EQ(view->getDesignResolutionSize(), c.design);
    // Show-all: the whole design area fits the frame.
    float scale = std::min(c.frame.width / c.design.width, c.frame.height / c.design.height);
    // For 1280x720 on 1136x640 the ratios are about 1.127 and 1.125, so the scale is 1.125 and the
    // height is filled. For 640x640 on 960x640 it is about 0.667, set by the width.
    EXPECT_FLOAT_EQ(view->getScale(), scale);
    EXPECT_EQ(director()->getVisibleSize(), c.design);
}

// Some frames are near misses: 1366x768 has the height of 1024x768, and 2732x2048 has almost its
// shape, yet both get 1136x640. GoogleTest accepts only letters, digits and underscores in these
// names and needs them unique, hence 1Point5.
INSTANTIATE_TEST_SUITE_P(
    Frames, DesignResolutionTest,
    ::testing::Values(ResolutionCase{"Wide1280x720", {1280, 720}, {1136, 640}},
                      ResolutionCase{"Tablet1024x768", {1024, 768}, {1024, 768}},
                      ResolutionCase{"Retina2048x1536", {2048, 1536}, {1024, 768}},
                      ResolutionCase{"Exactly1Point5", {960, 640}, {960, 640}},
                      ResolutionCase{"Low800x480", {800, 480}, {1136, 640}},
                      ResolutionCase{"Height800NotAMultipleOf768", {1280, 800}, {1136, 640}},
                      ResolutionCase{"Square640", {640, 640}, {960, 640}},
                      ResolutionCase{"Wide768High", {1366, 768}, {1136, 640}},
                      ResolutionCase{"Tall2048NotAMultiple", {2732, 2048}, {1136, 640}}),
    [](const auto& info) { return std::string(info.param.name); });

class GameApplicationTest : public testing_support::EngineTest {
protected:
    void SetUp() override { boot(bootAt({960, 640})); }
};

// The second call hands back the same application but still writes its log line, so two lines are
// counted for one object.
TEST_F(GameApplicationTest, NativeStartLogsUnderMainAndMakesOneApplication) {
    GameApplication* app = nativeAppStart();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(nativeAppStart(), app);
    EXPECT_EQ(engine::Application::getInstance(), app);
    size_t tagged = 0;
    for (const auto& line : engine::Log::lines())
        if (line.tag == "main") {
            ++tagged;
            EXPECT_EQ(line.level, engine::LogLevel::Debug);
        }
    EXPECT_EQ(tagged, 2u);  // one line per call of the entry
}

TEST_F(GameApplicationTest, StartConfiguresTheDirectorAndRunsTheFirstScene) {
    // The attributes and the generator are first put into a known different state, so values left
    // by an earlier start cannot make the checks below pass.
    engine::Application::setGLContextAttrs({});
    engine::Rand48::shared().seed(1);
    GameApplication* app = nativeAppStart();
    ASSERT_TRUE(app->run());

    engine::GLContextAttrs expected{8, 8, 8, 8, 24, 8};
    EXPECT_EQ(engine::Application::getGLContextAttrs(), expected);

    engine::GLView* view = director()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getTitle(), "Ambervault 2");
    EXPECT_FALSE(director()->isDisplayStats());
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60.0);
    // The first scene runs at once, without a transition.
    ASSERT_NE(director()->getRunningScene(), nullptr);
    ASSERT_FALSE(director()->getSceneSwitches().empty());
    EXPECT_EQ(director()->getSceneSwitches().front().kind, "run");
    EXPECT_FALSE(director()->isTransitionRunning());

    // The battle's generator was seeded with the clock's seconds.
    engine::Rand48 reference(kClock);
    // Both generators are drawn in step. The check stands before stepFrames because an extra draw
    // from the shared one would shift its sequence against the reference.
    EXPECT_EQ(engine::Rand48::shared().next(), reference.next());
    EXPECT_EQ(engine::Rand48::shared().next(), reference.next());

    EXPECT_TRUE(engine::Log::contains("[GameApplication::applicationDidFinishLaunching] start"));
    EXPECT_TRUE(engine::Log::contains("[GameApplication::applicationDidFinishLaunching] end"));
    stepFrames(3);
    EXPECT_NE(director()->getRunningScene(), nullptr);
}

TEST_F(GameApplicationTest, StartKeepsAViewTheDirectorAlreadyHas) {
    engine::GLView* view = engine::GLView::create("desktop window");
    // This size differs from the 960x640 the fixture booted with, so a design size of 1024x768
    // shows that the start measured this view.
    view->setFrameSize(1024, 768);
    director()->setOpenGLView(view);
    ASSERT_TRUE(nativeAppStart()->run());
    EXPECT_EQ(director()->getOpenGLView(), view);
    EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(1024, 768));
}

TEST_F(GameApplicationTest, BackgroundStopsFramesAndMusicAndForegroundResumesTheSameTrack) {
    GameApplication* app = nativeAppStart();
    ASSERT_TRUE(app->run());
    engine::AudioEngine::playBackgroundMusic("sound/BGM_worldMap.mp3", true);
    stepFrames(2);
    // The index before the pause. Ten steps in the background must leave it unchanged and one step
    // after the return must give frame + 1, so skipped frames are not made up later.
    long frame = director()->getFrameIndex();

    app->applicationDidEnterBackground();
    EXPECT_FALSE(director()->isAnimationRunning());
    engine::MusicState paused = engine::AudioEngine::musicState();
    EXPECT_TRUE(paused.paused);
    EXPECT_FALSE(paused.playing);
    stepFrames(10);
    EXPECT_EQ(director()->getFrameIndex(), frame);  // frames are skipped while in the background

    app->applicationWillEnterForeground();
    EXPECT_TRUE(director()->isAnimationRunning());
    engine::MusicState resumed = engine::AudioEngine::musicState();
    EXPECT_TRUE(resumed.playing);
    EXPECT_FALSE(resumed.paused);
    // Stopping the music and starting it anew could lose the track or the loop flag. Both must
    // come back as they were given to playBackgroundMusic.
    EXPECT_EQ(resumed.track, "sound/BGM_worldMap.mp3");
    EXPECT_TRUE(resumed.loop);
    stepFrames(1);
    EXPECT_EQ(director()->getFrameIndex(), frame + 1);
}

TEST_F(GameApplicationTest, LanguageAndUrlsGoThroughThePlatform) {
    GameApplication* app = nativeAppStart();
    engine::Platform::setDeviceLanguage(engine::DeviceLanguage::Korean);
    EXPECT_EQ(app->getCurrentLanguage(), engine::DeviceLanguage::Korean);
    EXPECT_TRUE(app->openURL("https://example.com/store"));
    // Opened addresses are kept in a list here, and the ASSERT on its size guards the index used
    // next.
    ASSERT_EQ(engine::Platform::openedURLs().size(), 1u);
    EXPECT_EQ(engine::Platform::openedURLs()[0], "https://example.com/store");
}

}  // namespace
