/*
 * Drives the static AudioEngine through its public calls and checks the music state, effect ids,
 * request record and log it leaves behind. No sound file is needed: the fixture installs an
 * existence check that decides by path prefix and a frame counter that reads a plain member. Since
 * the engine and the log are process-wide, SetUp resets them before wiring the hooks, and TearDown
 * unhooks them again. The last test runs without the fixture to see the engine with no existence
 * check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"

using engine::AudioCall;
using engine::AudioEngine;

namespace {

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setCapture(true);
        engine::Log::clear();
        AudioEngine::reset();
        AudioEngine::setRecording(true);
        // A file exists if its path starts with sound/, so "sound/se_click1.wav" is found and
        // "se_click1.wav" is missing.
        AudioEngine::setExistsCheck([](const std::string& f) { return f.rfind("sound/", 0) == 0; });
        // The counter captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        AudioEngine::setFrameCounter([this] { return frame; });
    }
    void TearDown() override {
        AudioEngine::setExistsCheck(nullptr);
        AudioEngine::setFrameCounter(nullptr);
        AudioEngine::reset();
        engine::Log::clear();
        engine::Log::setCapture(false);
    }
    long frame = 0;
};

// One step of a music script: the call to make and the state expected right after it.
struct MusicStep {
    const char* what;
    // A plain function pointer is enough because the step lambdas capture nothing.
    void (*call)();
    const char* track;
    bool playing;
    bool paused;
};

TEST_F(AudioEngineTest, MusicPauseResumeAndReplaceFollowTheTrack) {
    // The steps share one engine and build on each other, so their order matters. After a stop the
    // track name stays while playing and paused are both false, which is why a later resume has
    // nothing to continue.
    const MusicStep steps[] = {
        {"pause with nothing playing", [] { AudioEngine::pauseBackgroundMusic(); }, "", false, false},
        {"resume with nothing paused", [] { AudioEngine::resumeBackgroundMusic(); }, "", false, false},
        {"play title", [] { AudioEngine::playBackgroundMusic("sound/bgm_title.mp3", true); },
         "sound/bgm_title.mp3", true, false},
        {"pause", [] { AudioEngine::pauseBackgroundMusic(); }, "sound/bgm_title.mp3", false, true},
        {"pause twice", [] { AudioEngine::pauseBackgroundMusic(); }, "sound/bgm_title.mp3", false, true},
        {"resume continues the same track", [] { AudioEngine::resumeBackgroundMusic(); },
         "sound/bgm_title.mp3", true, false},
        {"pause again", [] { AudioEngine::pauseBackgroundMusic(); }, "sound/bgm_title.mp3", false, true},
        {"play while paused starts afresh", [] { AudioEngine::playBackgroundMusic("sound/bgm_battle.mp3", false); },
         "sound/bgm_battle.mp3", true, false},
        {"stop", [] { AudioEngine::stopBackgroundMusic(); }, "sound/bgm_battle.mp3", false, false},
        {"resume after stop", [] { AudioEngine::resumeBackgroundMusic(); }, "sound/bgm_battle.mp3", false, false},
        {"a missing track stops the old one", [] {
             // Starts a real track first, so that the failed request has something to stop. The
             // state then names the missing file, with playing false.
             AudioEngine::playBackgroundMusic("sound/bgm_title.mp3", true);
             AudioEngine::playBackgroundMusic("bgm_missing.mp3", true);
         }, "bgm_missing.mp3", false, false},
        {"nothing to resume after a missing track", [] { AudioEngine::resumeBackgroundMusic(); },
         "bgm_missing.mp3", false, false},
    };
    for (const MusicStep& s : steps) {
        s.call();
        const engine::MusicState m = AudioEngine::musicState();
        EXPECT_EQ(m.track, s.track) << s.what;
        EXPECT_EQ(m.playing, s.playing) << s.what;
        EXPECT_EQ(AudioEngine::isBackgroundMusicPlaying(), s.playing) << s.what;
        EXPECT_EQ(m.paused, s.paused) << s.what;
    }
    EXPECT_FALSE(AudioEngine::musicState().found);
    EXPECT_EQ(AudioEngine::missingFiles(), std::vector<std::string>{"bgm_missing.mp3"});
}

TEST_F(AudioEngineTest, MissingEffectGivesIdZeroAWarningAndAMissingRecord) {
    const unsigned a = AudioEngine::playEffect("sound/se_click1.wav");
    const unsigned missing = AudioEngine::playEffect("se_click1.wav");
    // The same missing file is asked for twice: each request logs a warning, giving two, but
    // missingFiles lists the name once.
    AudioEngine::playEffect("se_click1.wav");
    const unsigned b = AudioEngine::playEffect("sound/se_click1.wav");

    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Warning), 2u);
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 0u);
    EXPECT_TRUE(engine::Log::contains("se_click1.wav"));
    EXPECT_EQ(AudioEngine::missingFiles(), std::vector<std::string>{"se_click1.wav"});

    const auto& r = AudioEngine::requests();
    // Failed requests are recorded too, so the four calls give four entries, and the found ones
    // carry the id that playEffect returned.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_TRUE(r[0].found);
    EXPECT_FALSE(r[1].found);
    EXPECT_EQ(r[1].effectId, 0u);
    EXPECT_EQ(r[3].effectId, b);
}

TEST_F(AudioEngineTest, RequestsAreRecordedInOrderWithFrameAndParameters) {
    // The frame is changed by hand between calls, so each entry must have read the counter at the
    // moment of its call and not at the end.
    frame = 3;
    AudioEngine::playBackgroundMusic("sound/bgm_world.mp3", true);
    frame = 10;
    AudioEngine::playEffect("sound/se_arrow.wav", true, 1.5f, -0.25f, 0.5f);
    AudioEngine::setEffectsVolume(0.4f);
    frame = 11;
    AudioEngine::pauseBackgroundMusic();
    AudioEngine::stopAllEffects();

    const auto& r = AudioEngine::requests();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].call, AudioCall::PlayMusic);
    EXPECT_EQ(r[0].frame, 3);
    EXPECT_EQ(r[0].file, "sound/bgm_world.mp3");
    EXPECT_TRUE(r[0].loop);

    EXPECT_EQ(r[1].call, AudioCall::PlayEffect);
    EXPECT_EQ(r[1].frame, 10);
    EXPECT_TRUE(r[1].loop);
    // Exact float comparison is fine here, because the parameters are stored and read back without
    // arithmetic.
    EXPECT_EQ(r[1].pitch, 1.5f);
    EXPECT_EQ(r[1].pan, -0.25f);
    EXPECT_EQ(r[1].gain, 0.5f);

    EXPECT_EQ(r[2].call, AudioCall::SetEffectsVolume);
    EXPECT_EQ(r[2].volume, 0.4f);
    EXPECT_EQ(r[3].call, AudioCall::PauseMusic);
    EXPECT_EQ(r[3].frame, 11);
    EXPECT_EQ(r[4].call, AudioCall::StopAllEffects);
}

TEST_F(AudioEngineTest, VolumesAreClampedAndNanIsIgnored) {
    struct Case { float in; float out; };
    // Values outside 0 to 1 go to the nearer end: -0.5 gives 0 and 1.5 gives 1, while both ends
    // themselves pass unchanged.
    const Case cases[] = {{0.3f, 0.3f}, {-0.5f, 0.0f}, {1.5f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        AudioEngine::setBackgroundMusicVolume(c.in);
        AudioEngine::setEffectsVolume(c.in);
        EXPECT_EQ(AudioEngine::getBackgroundMusicVolume(), c.out) << c.in;
        EXPECT_EQ(AudioEngine::getEffectsVolume(), c.out) << c.in;
    }
    // A value other than the default of 1 is set first, so that keeping the old volume can be told
    // apart from falling back to the default.
    AudioEngine::setBackgroundMusicVolume(0.6f);
    AudioEngine::setBackgroundMusicVolume(NAN);
    EXPECT_EQ(AudioEngine::getBackgroundMusicVolume(), 0.6f);
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 1u);
}

TEST_F(AudioEngineTest, ResetClearsStateButKeepsTheWiring) {
    AudioEngine::playBackgroundMusic("sound/bgm_title.mp3", true);
    AudioEngine::setEffectsVolume(0.2f);
    AudioEngine::playEffect("missing.wav");
    AudioEngine::reset();

    EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
    EXPECT_EQ(AudioEngine::getEffectsVolume(), 1.0f);
    EXPECT_TRUE(AudioEngine::missingFiles().empty());
    EXPECT_TRUE(AudioEngine::requests().empty());
    // reset also turns recording off, so a test that needs the request record must call
    // setRecording after reset, as SetUp does.
    EXPECT_FALSE(AudioEngine::isRecording());
    // The existence check set up by the fixture still decides.
    EXPECT_EQ(AudioEngine::playEffect("missing.wav"), 0u);
    // Ids start again at 1 after a reset, and the failed request just before did not use one up.
    EXPECT_EQ(AudioEngine::playEffect("sound/se_ok.wav"), 1u);
}

TEST(AudioEngineDefaults, WithoutAnExistenceCheckEveryFileIsFound) {
    AudioEngine::reset();
    // The engine is static, so the check is cleared here explicitly instead of relying on which
    // test ran before.
    AudioEngine::setExistsCheck(nullptr);
    EXPECT_NE(AudioEngine::playEffect("anything.wav"), 0u);
    AudioEngine::reset();
}

}  // namespace
