/*
 * Checks the two logo screens of the launch and the exit screen: their timers, fades, sounds and
 * lack of input handling. Each test starts from a scene's own createScene and steps frames, and
 * the later screens of the launch are reached through the screen table that the fixture fills.
 */
#include "FrontEndFixture.h"

namespace frontend_test {
namespace {

using testing_support::findAll;

class LogoScenesTest : public FrontEndTest {};

// The launch leg after the download: maker logo 2.0 s, cross-fade 0.5 s,
// series logo 1.0 s, fade 0.5 s, title; the title music starts with the
// series logo, while the cross-fade runs.
TEST_F(LogoScenesTest, MakerLogoThenSeriesLogoThenTitleOnTheirTimers) {
    start(VelloranScene::createScene());
    EXPECT_TRUE(engine::Log::contains("[VelloranScene::init]"));
    EXPECT_EQ(countEffect("sound/se_velloran.wav"), 1);
    const long startFrame = director()->getFrameIndex();

    // The limit of 200 frames is about 3.3 s, well past the 2 s timer, so a timer that never fires
    // fails here instead of hanging.
    ASSERT_TRUE(stepUntil([this] { return director()->isTransitionRunning(); }, 200));
    EXPECT_NEAR(double(director()->getFrameIndex() - startFrame) / 60.0, 2.0, 2.5 / 60);
    const auto& first = director()->getSceneSwitches().back();
    EXPECT_EQ(first.kind, "crossfade");
    EXPECT_FLOAT_EQ(first.duration, 0.5f);
    EXPECT_EQ(engine::AudioEngine::musicState().track, "sound/BGM_title.mp3") << "started during the cross-fade";
    EXPECT_TRUE(engine::AudioEngine::musicState().loop);

    ASSERT_TRUE(finishTransition());
    EXPECT_EQ(runningScreen(), "SarnwickScene");
    // The cross-fade overlaps the series logo's own second, so the title is due at 2.0 + 1.0 + 0.5
    // = 3.5 s after the start, not at 4.0 s.
    ASSERT_TRUE(stepUntil([this] { return runningScreen() == "TitleScene"; }, 200));
    const auto& second = director()->getSceneSwitches().back();
    EXPECT_EQ(second.kind, "fade");
    EXPECT_FLOAT_EQ(second.duration, 0.5f);
    EXPECT_EQ(data()->sceneId, SceneTitle);
    // The series logo enters when the cross-fade starts.
    EXPECT_NEAR(double(director()->getFrameIndex() - startFrame) / 60.0, 3.5, 2.5 / 60);
    EXPECT_EQ(engine::AudioEngine::musicState().track, "sound/BGM_title.mp3") << "still the same track";
}

TEST_F(LogoScenesTest, TheLogoScreensRegisterNoListenersSoKeysDoNothing) {
    bool first = true;
    for (auto make : {&VelloranScene::createScene, &SarnwickScene::createScene, &EndProcessScene::createScene}) {
        engine::Scene* scene = make();
        // The director needs a first scene to run before one can be replaced.
        if (first)
            director()->runWithScene(scene);
        else
            director()->replaceScene(scene);
        first = false;
        stepFrames(2);
        EXPECT_EQ(director()->getEventDispatcher()->getListenerCount(), 0u);
        testing_support::pressBack();
        testing_support::pressHome();
        EXPECT_FALSE(engine::Log::contains("You pressed back button"));
        EXPECT_FALSE(engine::Log::contains("You pressed home button"));
    }
}

TEST_F(LogoScenesTest, TheExitSceneFadesTheLogoAndEndsWithStatusZeroAfter1Point8Seconds) {
    start(EndProcessScene::createScene());
    auto sprites = findAll<engine::Sprite>();
    ASSERT_EQ(sprites.size(), 1u);
    // The director's end releases the scene; the test keeps the logo.
    engine::RefPtr<engine::Sprite> logo(sprites.front());
    // The fade-in starts from transparent, so after the one frame that start steps the logo is
    // still barely visible.
    EXPECT_LT(logo->getOpacity(), 20) << "one frame into the fade-in";
    stepSeconds(0.4f);
    EXPECT_EQ(logo->getOpacity(), 255);
    // Brings the time to just over 1.7 s, short of the end. The 30 frames allowed below are half a
    // second more.
    stepSeconds(1.3f);
    EXPECT_FALSE(director()->hasEnded());
    EXPECT_TRUE(engine::Platform::exitStatuses().empty());
    ASSERT_TRUE(stepUntil([this] { return director()->hasEnded(); }, 30));
    EXPECT_EQ(logo->getOpacity(), 0);
    // Comparing the whole list also proves that the exit was requested once.
    EXPECT_EQ(engine::Platform::exitStatuses(), std::vector<int>{0});
}

}  // namespace
}  // namespace frontend_test
