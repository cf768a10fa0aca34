/*
 * Checks the prologue's timetable of six lines and an enter sign, and what taps and keys do to it.
 * The timing tests share appearances, which steps the scene frame by frame and notes when each
 * item is first found; its callback lets a test tap at a chosen moment. Other tests step straight
 * to a time and look at the scene.
 */
#include "FrontEndFixture.h"

namespace frontend_test {
namespace {

using testing_support::findLabelWithText;

class PrologueTest : public FrontEndTest {
protected:
    // Game time at which each of the six lines and the enter sign first appear.
    std::vector<double> appearances(double until, const std::function<void(double)>& atTime = nullptr) {
        // Entries 0 to 5 are the lines and entry 6 is the sign. -1 means not seen, which is also
        // what remains if the time runs out or the scene is left first.
        std::vector<double> seen(7, -1);
        const long first = director()->getFrameIndex();
        for (;;) {
            const double t = double(director()->getFrameIndex() - first) / 60.0;
            if (t > until || runningScreen() != "PrologueScene") break;
            for (int k = 0; k < 6; ++k)
                if (seen[size_t(k)] < 0 && findLabelWithText(text(10364 + k))) seen[size_t(k)] = t;
            if (seen[6] < 0 && enterSign()) seen[6] = t;
            // Runs after the search and before the step, so a tap made here can show in the
            // results from the next frame on.
            if (atTime) atTime(t);
            testing_support::stepOneFrame();
        }
        return seen;
    }
    engine::Node* enterSign() {
        // The sign has no text, so it is recognised by the name of its sprite frame.
        for (auto* s : testing_support::findAll<engine::Sprite>())
            if (s->getSpriteFrame() && s->getSpriteFrame()->getName() == "enterWorld.png") return s;
        return nullptr;
    }
};

TEST_F(PrologueTest, LinesFollowTheTimetableWithoutATap) {
    start(PrologueScene::createScene());
    EXPECT_EQ(recordingHost().callsTo("googleAnalyticSendScreen").at(0).call.args[0].asString(), "Prologue Scene");
    std::vector<double> seen = appearances(23);
    // The lines come 3 s apart, and the sign follows 4 s after the last one.
    const double expected[7] = {3, 6, 9, 12, 15, 18, 22};
    for (int k = 0; k < 7; ++k) EXPECT_NEAR(seen[size_t(k)], expected[k], 2.5 / 60) << k;
    auto* line = static_cast<engine::Label*>(findLabelWithText(text(10366)));
    EXPECT_EQ(line->getFontSize(), 22);
    // Text 10366 is the third line, index 2, so it sits at 640 - (80 * 2 + 36) = 444.
    EXPECT_EQ(line->getPosition(), engine::Vec2(480, 640 - (80 * 2 + 36)));
    EXPECT_EQ(line->getOpacity(), 255);
}

TEST_F(PrologueTest, ATapDuringTheBackgroundShowsEveryLineAndTheSignAtOnceWhenItEnds) {
    start(PrologueScene::createScene());
    std::vector<double> seen = appearances(4, [](double t) {
        // The window of half a frame either side of 1 s matches one frame, so there is a single
        // tap.
        if (std::abs(t - 1.0) < 0.5 / 60) testing_support::tapAt({480, 320});
    });
    for (double t : seen) EXPECT_NEAR(t, 3, 1.5 / 60);
    EXPECT_EQ(runningScreen(), "PrologueScene") << "the tap only skipped";
}

TEST_F(PrologueTest, ATapMidwaySkipsTheRestWhenTheWaitingLineIsDue) {
    start(PrologueScene::createScene());
    std::vector<double> seen = appearances(16, [](double t) {
        if (std::abs(t - 13.0) < 0.5 / 60) testing_support::tapAt({480, 320});
    });
    EXPECT_NEAR(seen[3], 12, 2.5 / 60);
    // At 13 s the fourth line is up and the fifth is due at 15 s. The tap does not bring that
    // forward; the sixth line and the sign join it then, instead of coming at 18 and 22 s.
    for (int k = 4; k < 7; ++k) EXPECT_NEAR(seen[size_t(k)], 15, 2.5 / 60) << k;
}

TEST_F(PrologueTest, ATapOnceTheFifthLineHasStartedLeavesForTheWorldMap) {
    start(PrologueScene::createScene());
    // Falls between the fifth line at 15 s and the sixth at 18 s, as the next two checks confirm.
    stepSeconds(15.2f);
    ASSERT_NE(findLabelWithText(text(10368)), nullptr);
    ASSERT_EQ(findLabelWithText(text(10369)), nullptr);
    testing_support::tapAt({480, 320});
    testing_support::tapAt({480, 320});
    // Checked before any frame is stepped, so the scene id and the music must change within the
    // tap itself.
    EXPECT_EQ(data()->sceneId, SceneWorldMap);
    EXPECT_EQ(engine::AudioEngine::musicState().track, "sound/BGM_worldMap.mp3");
    ASSERT_TRUE(finishTransition());
    EXPECT_EQ(runningScreen(), "LoadingStandIn");
    EXPECT_EQ(director()->getSceneSwitches().size(), 2u) << "run, then one fade";
}

TEST_F(PrologueTest, TheKeysOnlyLog) {
    start(PrologueScene::createScene());
    // At 20 s all six lines are up and the sign is still to come.
    stepSeconds(20);
    testing_support::pressBack();
    testing_support::pressHome();
    EXPECT_TRUE(engine::Log::contains("You pressed back button"));
    EXPECT_TRUE(engine::Log::contains("You pressed home button"));
    stepFrames(2);
    EXPECT_EQ(runningScreen(), "PrologueScene");
}

TEST_F(PrologueTest, JapaneseLinesAreSetSmaller) {
    testing_support::BootOptions o;
    o.language = engine::DeviceLanguage::Japanese;
    // SetUp has already booted in the default language. Booting again applies the new one, and the
    // bridge callbacks are installed anew after it.
    boot(o);
    NativeBridgeCallbacks::install();
    start(PrologueScene::createScene());
    stepSeconds(3.1f);
    auto* line = static_cast<engine::Label*>(findLabelWithText(text(10364)));
    ASSERT_NE(line, nullptr);
    // The default language uses size 22 for these lines.
    EXPECT_EQ(line->getFontSize(), 20);
}

}  // namespace
}  // namespace frontend_test
