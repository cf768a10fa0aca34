/*
 * Checks the epilogue and the credits after it: when a tap counts, which host calls and music
 * start, how many nations count as united and how the text rolls. The scene tests start one scene
 * and step the director, reading time as frames divided by 60. unitedNationCount and
 * getStepMessage are static and are called directly with values, without a running scene.
 */
#include "FrontEndFixture.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "shell/AchievementIds.h"

namespace frontend_test {
namespace {

class EpilogueTest : public FrontEndTest {};

TEST_F(EpilogueTest, TapsBefore14SecondsDoNothingThenOneTapOpensTheCredits) {
    saveCampaign(2, 3, 41);
    data()->currentSlot = 2;
    data()->myNation = 3;
    start(EpilogueScene::createScene());
    EXPECT_TRUE(recordingHost().screenKeptOn());
    EXPECT_EQ(engine::AudioEngine::musicState().track, "sound/BGM_title.mp3");
    EXPECT_TRUE(engine::AudioEngine::musicState().loop);
    EXPECT_EQ(recordingHost().countOf("googleAnalyticSendScreen"), 0u);
    ASSERT_EQ(recordingHost().callsTo("unlockAchievement").size(), 1u);
    EXPECT_EQ(recordingHost().callsTo("unlockAchievement")[0].call.args[0].asString(), AchievementIds::kUnification);
    ASSERT_EQ(recordingHost().callsTo("stepAchievement").size(), 1u);
    EXPECT_EQ(recordingHost().callsTo("stepAchievement")[0].call.args[1].asInt(), 1);
    // Passes if the frame is cached or if the log names it, so it proves which image the scene
    // asked for, not that it was loaded.
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("nation_y_01.png") ||
                engine::Log::contains("nation_y_01.png")) << "nation 3's flag sheet";

    // The marks are absolute times. Subtracting the time already run keeps the extra frame of each
    // round from adding up, and the last tap still falls short of 14 s.
    for (float t : {1.0f, 9.0f, 13.8f}) {
        stepSeconds(t - float(director()->getTotalTime()));
        testing_support::tapAt({480, 320});
        testing_support::pressBack();
        stepFrames(1);
        EXPECT_FALSE(director()->isTransitionRunning()) << t;
    }
    auto* text10044 = static_cast<engine::Label*>(testing_support::findLabelWithText(text(10044)));
    ASSERT_NE(text10044, nullptr);
    EXPECT_EQ(text10044->getOpacity(), 255);
    // From 13.8 s plus one frame this reaches about 14.1 s, where a tap counts. Both taps arrive
    // before the next frame, as a hasty double tap would.
    stepSeconds(0.3f);
    testing_support::tapAt({480, 320});
    testing_support::tapAt({480, 320});
    stepFrames(1);
    ASSERT_TRUE(director()->isTransitionRunning());
    EXPECT_FLOAT_EQ(director()->getSceneSwitches().back().duration, 1.0f);
    ASSERT_TRUE(finishTransition());
    EXPECT_EQ(runningScreen(), "EndingScene");
}

TEST_F(EpilogueTest, AnInvalidNationGetsNoFlagAndNoCrash) {
    UserData::getInstance();  // the campaign of the battle just won
    // Outside the nations 1 to 3 that the other tests use. The scene has to run on for 15 s and
    // log the missing flag.
    data()->myNation = 7;
    start(EpilogueScene::createScene());
    stepSeconds(15);
    EXPECT_TRUE(engine::Log::contains("no flag for nation 7"));
}

struct NationsRow {
    const char* name;
    int campaign;
    std::vector<std::tuple<int, int, int>> slots;  // nation, clears, ruled
    int expected;
};

TEST_F(EpilogueTest, AllNationsCountsEveryNationThatUnitedTheWorld) {
    // The count is of distinct nations: the campaign's own, plus that of a used slot with at least
    // one clear or with all 41 castles ruled. Campaign 1 beside a slot of nation 3 with 0 clears
    // and 41 ruled gives 2; with 17 ruled it stays 1.
    const std::vector<NationsRow> rows = {
        {"only this campaign", 1, {}, 1},
        {"an earlier clear of the same nation", 2, {{2, 1, 10}}, 1},
        {"clears with all three", 1, {{2, 1, 5}, {3, 4, 40}}, 3},
        {"a won slot not yet restarted", 1, {{3, 0, 41}}, 2},
        {"a lost slot without clears counts nothing", 1, {{2, 0, 0}, {3, 0, 17}}, 1},
        {"an unused slot counts nothing", 1, {{0, 2, 0}}, 1},
    };
    for (const NationsRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<SlotData> store;
        for (auto [nation, clears, ruled] : row.slots) {
            SlotData s;
            s.used = nation != 0;
            s.nation = nation;
            s.clearCount = clears;
            s.ruledWorldCount = ruled;
            store.push_back(s);
        }
        // Pointers are taken after store is complete, because a push_back may move the elements
        // and leave earlier pointers dangling.
        std::vector<SlotData*> slots;
        for (SlotData& s : store) slots.push_back(&s);
        EXPECT_EQ(EpilogueScene::unitedNationCount(row.campaign, slots), row.expected);
    }
}

TEST_F(EpilogueTest, TheCreditsRollOneStepEvery4SecondsAndReturnAt124Seconds) {
    recordingHost().setSignedIn(false);
    // Switched on beforehand, so the check at the end can tell that leaving the credits switches
    // it off.
    FileOperation::keepBackLightOn(true);
    start(EndingScene::createScene());
    EXPECT_EQ(recordingHost().callsTo("googleAnalyticSendScreen").at(0).call.args[0].asString(), "Ending Scene");
    EXPECT_EQ(engine::AudioEngine::musicState().track, "sound/BGM_ending.mp3");
    EXPECT_FALSE(engine::AudioEngine::musicState().loop);
    EndingScene* credits = screen<EndingScene>();
    const float H = 640;
    double returned = -1;
    int mostLabels = 0;
    const long first = director()->getFrameIndex();
    // 130 s is a stop in case no transition comes; returned then stays -1 and the check against
    // 124 fails.
    while (returned < 0 && director()->getFrameIndex() - first < 130 * 60) {
        testing_support::stepOneFrame();
        const double t = double(director()->getFrameIndex() - first) / 60.0;
        // Leaves the loop before credits is used again, since the pointer does not keep the scene
        // alive through the change.
        if (director()->isTransitionRunning()) {
            returned = t;
            break;
        }
        int labels = 0;
        for (engine::Node* child : credits->getChildren()) {
            if (!dynamic_cast<engine::Label*>(child)) continue;
            ++labels;
            EXPECT_LE(child->getPositionY(), H + 200 + 200) << "removed once above H + 200";
        }
        mostLabels = std::max(mostLabels, labels);
        // Half a frame either side of 116.5 s picks out a single frame, number 6990. At 4 s a
        // step, step 29 falls at 116 s.
        if (std::abs(t - 116.5) < 0.5 / 60) {
            engine::Node* last = credits->getChildByTag(27);
            ASSERT_NE(last, nullptr);
            EXPECT_FLOAT_EQ(last->getPositionY(), 204) << "the last text stops";
            EXPECT_EQ(credits->step, 29);
        }
    }
    EXPECT_NEAR(returned, 124, 2.5 / 60);
    // Shows that passed texts are really removed; otherwise the labels would pile up beyond seven
    // during the roll.
    EXPECT_LE(mostLabels, 7);
    EXPECT_EQ(director()->getSceneSwitches().back().kind, "crossfade");
    EXPECT_FLOAT_EQ(director()->getSceneSwitches().back().duration, 0.3f);
    EXPECT_FALSE(engine::AudioEngine::musicState().playing);
    EXPECT_FALSE(recordingHost().screenKeptOn());
    ASSERT_TRUE(finishTransition());
    EXPECT_EQ(runningScreen(), "VelloranScene");
}

TEST_F(EpilogueTest, StepTextsSitWhereTheRollExpectsThem) {
    for (int step : {0, 22, 25, 26, 28, -1, 29}) EXPECT_EQ(EndingScene::getStepMessage(step), "") << step;
    // Checks the texts that are present as well as the gaps: of steps 1 to 27 three are blank, so
    // 24 must have text.
    for (int step = 1; step <= 27; ++step) {
        const bool blank = step == 22 || step == 25 || step == 26;
        EXPECT_EQ(EndingScene::getStepMessage(step).empty(), blank) << step;
    }
}

}  // namespace
}  // namespace frontend_test
