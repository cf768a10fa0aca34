/*
 * Follows a visit to the pub from the strip of free heroes through talk, beer and the recruiting
 * test to leaving, mostly by calling the scene's button callbacks and reading its state. talkState
 * is the thread: TalkChoosing at the strip, TalkTalking with a hero brought forward, TalkTesting
 * during the questions. Actions share a busy guard, so tests call settle before an action that is
 * meant to take effect. Chance is controlled by scripting the shared random source, with values
 * listed in the order the scene draws them.
 */
#include <algorithm>
#include <set>

#include "army/PubFixture.h"
#include "core/FileOperation.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "host/RecordingHost.h"
#include "shell/AchievementIds.h"
#include "shell/PopupLayer.h"
#include "shell/PurchaseLayer.h"

namespace army_test {
namespace {

using testing_support::findAll;
using testing_support::findLabelWithText;

// --- the strip ------------------------------------------------------------------

TEST_F(PubTest, StripHoldsTheFreeHeroesOfThisCastleInHeroOrder) {
    // The ids are given out of order to show that the strip sorts them. Heroes 9 and 20 each miss
    // one condition, the first by nation and the second by castle.
    putInPub({12, 3, 7});
    user->getHeroInfo(9)->castleNo = kCastleNo;  // the player's own hero
    user->getHeroInfo(9)->nation = user->myNation;
    user->getHeroInfo(20)->castleNo = kCastleNo + 1;  // another castle's pub
    user->getHeroInfo(3)->beerCount = 2;
    PubScene* pub = openPub();
    ASSERT_NE(pub, nullptr);
    EXPECT_EQ(pub->heroList->heroIds, (std::vector<int>{3, 7, 12}));
    ASSERT_EQ(pub->heroList->cards.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        HeroCard* card = pub->heroList->cards[i];
        // Cards start at x 320 and stand 310 apart: 320, 630 and 940.
        EXPECT_FLOAT_EQ(card->getPositionX(), 320.0f + 310.0f * i);
        EXPECT_FLOAT_EQ(card->getPositionY(), 320.0f);
        ASSERT_NE(card->msgLabel, nullptr);
        // Any line from the hero's own gossip list will do, so the test does not depend on which
        // one was chosen.
        const auto& gossip = data->heroDialogMap.at(card->heroId).gossip;
        EXPECT_NE(std::find(gossip.begin(), gossip.end(), card->msgLabel->getString()), gossip.end());
    }
    EXPECT_EQ(pub->heroList->cards[0]->beerCount, 2);
    EXPECT_EQ(findLabelWithText(text(10373)), nullptr);
    EXPECT_EQ(engine::AudioEngine::musicState().track, "sound/BGM_Bar_loop.mp3");
}

TEST_F(PubTest, AnEmptyPubSaysSoAndOnlyLeavingRemains) {
    PubScene* pub = openPub();
    ASSERT_NE(pub, nullptr);
    EXPECT_EQ(pub->heroList->heroCount, 0);
    EXPECT_NE(findLabelWithText(text(10373)), nullptr);
    // Taps the spot where the first card would stand; with an empty strip nobody is picked and the
    // state stays the same.
    testing_support::tapAt({480, 320});
    stepFrames(2);
    EXPECT_EQ(pub->talkState, PubScene::TalkChoosing);
    testing_support::pressBack();
    finishTransition();
    EXPECT_NE(testing_support::findByName("castle stand-in"), nullptr);
}

TEST_F(PubTest, AShortStripComesToRestAtItsLeftEnd) {
    putInPub({3});
    PubScene* pub = openPub();
    // The drag pulls the strip 120 to the right, past its left end; three seconds are enough for
    // it to glide back to x 0.
    testing_support::drag({{400, 300}, {440, 300}, {480, 300}, {520, 300}});
    stepSeconds(3.0f);
    EXPECT_EQ(pub->heroList->glideState, 0);
    EXPECT_NEAR(pub->heroList->getPositionX(), 0.0f, 0.5f);
    EXPECT_EQ(pub->talkState, PubScene::TalkChoosing);  // a drag picks nobody
}

// --- picking ------------------------------------------------------------------------

TEST_F(PubTest, ATouchWhileALineIsTypedCompletesItAndPicksNoCard) {
    putInPub({3, 7});
    PubScene* pub = openPub();
    pick(pub, 3);
    ASSERT_EQ(pub->talkState, PubScene::TalkTalking);
    ASSERT_NE(pub->currentHero, nullptr);
    // The line has 43 units and five are typed every three frames, so after three frames
    // typingState is still 1, typing; 2 means the whole line is shown.
    pub->dialogStartString("A line long enough to be typed for a while.");
    stepFrames(3);
    ASSERT_EQ(pub->typingState, 1);
    // Back to the strip while the line types: the next touch only finishes it.
    pub->cancelCallback(nullptr);
    pub->dialogStartString("Another rather long line for the typewriter.");
    stepFrames(40);
    HeroCard* card = pub->heroList->cardOf(7);
    testing_support::tapAt(card->convertToWorldSpace(engine::Vec2::ZERO));
    stepFrames(1);
    EXPECT_EQ(pub->typingState, 2);
    EXPECT_EQ(pub->dialogLabel->getString(), "Another rather long line for the typewriter.");
    EXPECT_EQ(pub->talkState, PubScene::TalkChoosing);
    EXPECT_EQ(pub->currentHero, nullptr);
}

TEST_F(PubTest, PickCancelAndPickAgainQuickly) {
    putInPub({3});
    PubScene* pub = openPub();
    pick(pub, 3);
    HeroCard* first = pub->currentHero;
    ASSERT_NE(first, nullptr);
    pub->cancelCallback(nullptr);
    EXPECT_EQ(pub->currentHero, nullptr);
    // Five frames are too few for the cancel to play out, so the second pick begins while the
    // first is still being cleared away. That clearing must not detach the new card.
    stepFrames(5);
    // Sets by hand what a tap on the strip would need, because the strip does not accept one yet.
    pub->heroList->locked = false;  // the strip is still sliding back in
    pub->talkState = PubScene::TalkTalking;
    pub->addCurrentHero(3, 0);
    stepSeconds(1.0f);
    ASSERT_NE(pub->currentHero, nullptr);
    EXPECT_NE(pub->currentHero->getParent(), nullptr);
    EXPECT_EQ(findAll<HeroCard>().size(), 2u);  // the strip card and the one brought forward
}

// --- the typewriter and the guard ----------------------------------------------------------

TEST_F(PubTest, LinesTypeOneUtf16UnitPerHundredthOfASecond) {
    putInPub({3});
    PubScene* pub = openPub();
    const std::string line = "\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xf0\x9f\x8d\xba";  // three kana and a beer mug
    pub->dialogStartString(line);
    // The text is 13 bytes long in UTF-8, but three kana of one unit each and a pair of two units
    // make five.
    EXPECT_EQ(pub->targetText.size(), 5u);  // the mug is a surrogate pair
    std::vector<size_t> shown;
    std::vector<std::string> labels;
    for (int frame = 0; frame < 4; ++frame) {
        stepFrames(1);
        shown.push_back(pub->shownText.size());
        labels.push_back(pub->dialogLabel->getString());
    }
    // Five firings every three frames, one unit each.
    EXPECT_EQ(shown[2], 5u);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_GE(shown[i], i == 0 ? 1u : shown[i - 1]);
        // A frame lasts 1.67 ticks, so it brings one or two units; which frame brings which is
        // left open here.
        EXPECT_LE(shown[i] - (i == 0 ? 0u : shown[i - 1]), 2u);
        // A frame that ends on four units shows only the first half of the pair, which has no
        // UTF-8 form of its own and appears as the replacement character U+FFFD. The next unit
        // completes the mug.
        if (shown[i] == 4u) {
            EXPECT_EQ(labels[i], "\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xef\xbf\xbd");  // half a pair
        }
    }
    EXPECT_EQ(labels[2], line);
    EXPECT_EQ(pub->typingState, 2);
    // The sound goes with units and not with characters, so the mug counts twice.
    EXPECT_EQ(effectsPlayed("sound/type1.wav"), 5u);
}

TEST_F(PubTest, ActionsAreGuardedForSixtyOneTicks) {
    putInPub({3});
    PubScene* pub = openPub();
    pick(pub, 3);
    settle();
    // With no discount a talk costs 4 action points. The second call below falls within the guard
    // and must cost nothing.
    int ap = user->activePoint;
    pub->talkCallback(nullptr);
    int spent = ap - user->activePoint;
    EXPECT_EQ(spent, 4);
    pub->talkCallback(nullptr);  // within the guard
    EXPECT_EQ(user->activePoint, ap - 4);
    int frames = 0;
    // The limit of 100 frames keeps the test from hanging if the guard is never released.
    while (pub->actionBusy && frames < 100) {
        stepFrames(1);
        ++frames;
    }
    // 61 ticks of 0.01 s at five ticks every three frames.
    EXPECT_GE(frames, 36);
    EXPECT_LE(frames, 38);
}

// --- talk ---------------------------------------------------------------------------------------

TEST_F(PubTest, TalkPriceFollowsAnApSaleHeroAndGainsStandPoints) {
    putInPub({3});
    // The saver has to be stationed before the pub opens, since the button titles are checked
    // straight after opening.
    HeroInfo* saver = user->getHeroInfo(1);  // castle ability 2025: action points -30 %
    saver->nation = user->myNation;
    saver->castleNo = kCastleNo;
    PubScene* pub = openPub();
    auto title = [](engine::MenuItem* item) {
        return static_cast<engine::Label*>(item->getChildByTag(PubScene::kTitleTag))->getString();
    };
    // Prices lose their fraction after the discount: 4 less 30 % is 2.8 and becomes 2, and 12 less
    // 30 % is 8.4 and becomes 8.
    EXPECT_EQ(title(pub->talkButton), engine::TextUtils::formatChecked(text(10370), {engine::ArgKind::Int}, {-2}));
    EXPECT_EQ(title(pub->askButton), engine::TextUtils::formatChecked(text(10371), {engine::ArgKind::Int}, {-8}));
    pick(pub, 3);
    settle();
    // The first draw is held against the hero's stand points, and 0 is below 2500, so nothing is
    // taught and no index is drawn. ScriptEnd::Fail makes a fourth draw an error.
    random().script({2500, 4, 5}, engine::ScriptEnd::Fail);  // no code; dialog line 4; gain 5
    pub->talkCallback(nullptr);
    EXPECT_EQ(user->activePoint, 78);
    EXPECT_EQ(user->getHeroInfo(3)->standPoint, 5);
    EXPECT_EQ(pub->targetText, engine::TextUtils::utf8ToUtf16(data->heroDialogMap.at(3).dialog[4]));
    random().stopScript();
    stepSeconds(0.3f);
    EXPECT_NE(findLabelWithText(engine::TextUtils::formatChecked(text(10375), {engine::ArgKind::Int}, {5})), nullptr);
}

TEST_F(PubTest, TalkWithoutActionPointsChangesNothing) {
    putInPub({3});
    PubScene* pub = openPub();
    pick(pub, 3);
    settle();
    // One point short of the price of 4.
    user->activePoint = 3;
    size_t draws = random().draws().size();
    pub->talkCallback(nullptr);
    EXPECT_EQ(user->activePoint, 3);
    EXPECT_EQ(user->getHeroInfo(3)->standPoint, 0);
    // No new draw means the talk is refused before chance comes into it.
    EXPECT_EQ(random().draws().size(), draws);
    stepSeconds(0.3f);
    EXPECT_NE(findLabelWithText(text(10376)), nullptr);
}

TEST_F(PubTest, LearningConditionsByDraws) {
    putInPub({3});
    PubScene* pub = openPub();
    // Index of a code among the 96 learnable conditions: 10106 is 0, 10201 is 2.
    struct Case {
        // The first draw passes when points are at least as high as it. The second draw then picks
        // the condition by index. A result of 0 means nothing was learnt.
        int points;
        double threshold;
        double index;
        int learnt;
    } cases[] = {
        {2500, 2500, 0, 10106},  // at the ceiling every draw passes
        {2499, 2500, 0, 0},      // below the draw: nothing
        {100, 50, 2, 10201},
        {100, 50, 2, 0},         // already owned now
        {3000, 0, 95, 10702},
    };
    for (const Case& c : cases) {
        random().script({c.threshold, c.index});
        // A case that fails the first draw needs no index, so the threshold is scripted alone.
        if (c.points < c.threshold) random().script({c.threshold});
        EXPECT_EQ(pub->getNewBattleMacro(c.points), c.learnt) << c.points << " " << c.index;
        random().stopScript();
    }
    // Learnt conditions are kept sorted and without duplicates, even though 10201 was drawn twice.
    EXPECT_TRUE(std::is_sorted(user->battleMacros.begin(), user->battleMacros.end()));
    EXPECT_EQ(std::count(user->battleMacros.begin(), user->battleMacros.end(), 10201), 1);
    // The index is drawn up to and including 95, the last of the 96 conditions.
    EXPECT_EQ(random().draws().back().high, 95.0);
}

TEST_F(PubTest, ATalkThatTeachesShowsTheConditionNameAndGainsNothing) {
    putInPub({3});
    PubScene* pub = openPub();
    pick(pub, 3);
    settle();
    // 2600 is well above the scripted first draw of 100, so the talk teaches. The unchanged value
    // afterwards shows that teaching takes the place of the usual gain.
    user->getHeroInfo(3)->standPoint = 2600;
    random().script({100, 3});  // passes; index 3 is 10202
    pub->talkCallback(nullptr);
    random().stopScript();
    EXPECT_EQ(user->getHeroInfo(3)->standPoint, 2600);
    ASSERT_NE(pub->pubPopup, nullptr);
    EXPECT_EQ(pub->pubPopup->mainLabel->getString(),
              engine::TextUtils::formatChecked(text(10374), {engine::ArgKind::String}, {text(10054)}));
    EXPECT_EQ(pub->targetText, engine::TextUtils::utf8ToUtf16(data->heroDialogMap.at(3).giveToMacro));
    // The key leaves a popup about the current hero to its button.
    testing_support::pressBack();
    EXPECT_EQ(pub->talkState, PubScene::TalkTalking);
    EXPECT_NE(pub->pubPopup, nullptr);
}

// --- beer ----------------------------------------------------------------------------------------

TEST_F(PubTest, BeerPricesLimitsAndTheNextDay) {
    putInPub({7});  // beer limit 3
    user->warFunds = 900;
    PubScene* pub = openPub();
    pick(pub, 7);
    // 900 pays for exactly three beers at 300 each, so the money and the hero's limit run out
    // together.
    for (int beer = 1; beer <= 3; ++beer) {
        settle();
        pub->drinkCallback(nullptr);
        EXPECT_EQ(user->warFunds, 900 - 300 * beer);
        EXPECT_EQ(user->getHeroInfo(7)->beerCount, beer);
    }
    EXPECT_EQ(user->warFunds, 0);
    int points = user->getHeroInfo(7)->standPoint;
    // The gain per beer is random; 24 to 60 for three beers is 8 to 20 for each.
    EXPECT_GE(points, 24);
    EXPECT_LE(points, 60);
    EXPECT_EQ(effectsPlayed("sound/se_beer2.wav"), 3u);
    // The second sound comes later than the first, so it is counted only after a wait.
    stepSeconds(1.1f);
    EXPECT_EQ(effectsPlayed("sound/se_beer.wav"), 3u);

    // One short of the price. The hero is also at his limit by now, yet the notice about funds
    // appears, so the price is checked before the limit.
    user->warFunds = 299;
    settle();
    pub->drinkCallback(nullptr);
    EXPECT_EQ(user->warFunds, 299);
    stepSeconds(0.3f);
    EXPECT_NE(findLabelWithText(text(10377)), nullptr);

    // Now the money is there and only the limit stands in the way: no charge, no points, and the
    // hero declines.
    user->warFunds = 1000;
    settle();
    pub->drinkCallback(nullptr);  // the fourth of a limit of three
    EXPECT_EQ(user->warFunds, 1000);
    EXPECT_EQ(pub->targetText, engine::TextUtils::utf8ToUtf16(data->heroDialogMap.at(7).NoThanks));
    EXPECT_EQ(user->getHeroInfo(7)->standPoint, points);

    // Sent back and picked again: he starts from the count the pub opened with.
    pub->cancelCallback(nullptr);
    stepSeconds(1.0f);
    tapDialog();  // acknowledges the last line
    stepFrames(1);
    pick(pub, 7);
    EXPECT_EQ(pub->currentHero->beerCount, 0);

    // The count kept in the hero's info reached three above; the change of day sets it back to 0.
    user->heroNextDayEvent();
    EXPECT_EQ(user->getHeroInfo(7)->beerCount, 0);
}

// --- asking and the test -----------------------------------------------------------------------------

TEST_F(PubTest, TheTestIsOfferedFromStandPointsPlusTheRankBonus) {
    putInPub({10});  // needs 100 stand points
    // 60 points and no bonus stay below the 100 needed, so he refuses. Grade 1 adds 40 and brings
    // the sum to exactly 100, which is enough.
    user->getHeroInfo(10)->standPoint = 60;
    user->rankPoints = 0;  // grade 0, bonus 0
    PubScene* pub = openPub();
    pick(pub, 10);
    settle();
    pub->scoutCallback(nullptr);
    EXPECT_EQ(pub->pubPopup, nullptr);
    EXPECT_EQ(pub->targetText, engine::TextUtils::utf8ToUtf16(data->heroDialogMap.at(10).refusal));
    stepSeconds(0.3f);
    EXPECT_NE(findLabelWithText(text(10378)), nullptr);

    user->rankGrade = 1;  // bonus 40
    settle();
    pub->scoutCallback(nullptr);
    ASSERT_NE(pub->pubPopup, nullptr);
    EXPECT_EQ(pub->pubPopup->mainLabel->getString(), text(10379));
    EXPECT_EQ(pub->targetText, engine::TextUtils::utf8ToUtf16(data->heroDialogMap.at(10).readyToTest));
}

// Adds the steps of the recruiting test to the pub fixture. Answers are numbered from 1 to 4,
// while the button list counts from 0.
class PubTestRun : public PubTest {
protected:
    // Starts the test with hero 10 (questions 62, 65, 67; answers 1, 4, 1).
    PubScene* startTest(double firstQuestion) {
        // Hero 21 is there so that the strip still holds someone once hero 10 has left it. With
        // 200 stand points hero 10 is well past the 100 he asks for.
        putInPub({10, 21});
        user->getHeroInfo(10)->standPoint = 200;
        PubScene* pub = openPub();
        pick(pub, 10);
        settle();
        pub->scoutCallback(nullptr);
        // Starting the test draws the first general question, so that draw is scripted just before
        // the popup's start button is called.
        random().script({firstQuestion});
        pub->pop_scoutStartCallback(nullptr);
        random().stopScript();
        return pub;
    }

    // Waits out the guard first, as an answer given while it is on would not count.
    void answer(PubScene* pub, int tag) {
        settle();
        pub->answerCallback(pub->answerButtons[tag - 1]);
    }

    int generalAnswer(int id) const { return data->heroQuestionMap.at(id).correctAnswer; }
};

TEST_F(PubTestRun, QuestionsComeFromTheDrawsAndTheHerosOwnList) {
    PubScene* pub = startTest(7);
    EXPECT_EQ(pub->talkState, PubScene::TalkTesting);
    // The 12 action points are taken when the test starts, whatever its result.
    EXPECT_EQ(user->activePoint, 80 - 12);
    EXPECT_EQ(pub->questionId, 7);
    EXPECT_EQ(pub->targetText, engine::TextUtils::utf8ToUtf16(data->heroQuestionMap.at(7).question));
    auto* title = static_cast<engine::Label*>(pub->answerButtons[1]->getChildByTag(PubScene::kTitleTag));
    EXPECT_EQ(title->getString(), "2. " + data->heroQuestionMap.at(7).answers[1]);

    // The second general question is drawn again until it differs from the first.
    settle();
    // Question 7 was already asked, so both sevens are rejected and 9 is taken.
    random().script({7, 7, 9});
    pub->answerCallback(pub->answerButtons[generalAnswer(7) - 1]);
    random().stopScript();
    EXPECT_EQ(pub->questionId, 9);
    EXPECT_EQ(pub->askedQuestions, (std::vector<int>{7, 9}));
    EXPECT_EQ(pub->correctCount, 1);
    // Questions 3..5 are the hero's, judged by his own answers.
    answer(pub, generalAnswer(9) % 4 + 1);
    EXPECT_EQ(pub->questionId, 62);
    EXPECT_EQ(pub->correctCount, 1);
    answer(pub, 1);
    EXPECT_EQ(pub->questionId, 65);
    answer(pub, 4);
    EXPECT_EQ(pub->questionId, 67);
    // One general question and the hero's first two were answered correctly; question 67 is only
    // being asked at this point.
    EXPECT_EQ(pub->correctCount, 3);
}

TEST_F(PubTestRun, FiveAnswersDecideBySumOfRightOnes) {
    struct Case {
        std::vector<bool> right;
        bool joins;
    } cases[] = {
        {{true, false, true, false, true}, true},
        {{true, true, false, false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joins);
        PubScene* pub = startTest(7);
        // The second general question is drawn while the first answer is handled, so 11 is
        // scripted before the loop and the script ends after the first round.
        random().script({11});
        int general[2] = {7, 11};
        int heroAnswers[3] = {1, 4, 1};
        for (int q = 0; q < 5; ++q) {
            int correct = q < 2 ? generalAnswer(general[q]) : heroAnswers[q - 2];
            answer(pub, c.right[q] ? correct : correct % 4 + 1);
            if (q == 0) random().stopScript();
        }
        ASSERT_NE(pub->pubPopup, nullptr);
        HeroInfo* hero = user->getHeroInfo(10);
        int standPoint = hero->standPoint;
        if (c.joins) {
            EXPECT_EQ(pub->pubPopup->mainLabel->getString(),
                      engine::TextUtils::formatChecked(text(10382), {engine::ArgKind::String}, {text(10184)}));
            // The hero changes nation when the success popup is closed. The case that joins runs
            // first, so the hero count and the achievement calls can be compared with exactly one.
            pub->pop_endScoutSuccessCallback(nullptr);
            EXPECT_EQ(hero->nation, data->myNation);
            EXPECT_EQ(user->myHeroCount, 1);
            auto unlocks = recordingHost().callsTo("unlockAchievement");
            ASSERT_EQ(unlocks.size(), 1u);
            EXPECT_EQ(unlocks[0].call.args[0].asString(), AchievementIds::kFirstRecruit);
            auto steps = recordingHost().callsTo("stepAchievement");
            ASSERT_EQ(steps.size(), 1u);
            EXPECT_EQ(steps[0].call.args[1].asInt(), 1);
        } else {
            EXPECT_EQ(pub->pubPopup->mainLabel->getString(), text(10383));
            pub->pop_endScoutFailCallback(nullptr);
            EXPECT_EQ(hero->nation, NationNeutral);
            EXPECT_EQ(hero->standPoint, standPoint);
        }
        EXPECT_EQ(pub->pubPopup, nullptr);
        EXPECT_EQ(pub->talkState, PubScene::TalkChoosing);
        // Hero 10 leaves the strip whether he joined or not, and hero 21 moves up to the first
        // place at x 320.
        EXPECT_EQ(pub->heroList->heroIds, std::vector<int>{21});
        EXPECT_FLOAT_EQ(pub->heroList->cards[0]->getPositionX(), 320.0f);
        // Prepares the next case: the old pub's listeners go, hero 10 is neutral and in the pub
        // again, and the action points spent on the test are restored.
        director()->getEventDispatcher()->removeAllEventListeners();
        user->getHeroInfo(10)->nation = NationNeutral;
        user->getHeroInfo(10)->castleNo = kCastleNo;
        user->activePoint = 80;
    }
}

TEST_F(PubTestRun, CancelAbandonsTheTestThenSendsTheHeroBack) {
    PubScene* pub = startTest(7);
    // The first press gives up the test but keeps the hero forward, with 80 - 12 = 68 points left;
    // the second sends him back to the strip. Each press plays the cancel sound.
    testing_support::pressBack();
    EXPECT_EQ(pub->talkState, PubScene::TalkTalking);
    EXPECT_EQ(user->activePoint, 68);  // not returned
    testing_support::pressBack();
    EXPECT_EQ(pub->talkState, PubScene::TalkChoosing);
    EXPECT_EQ(pub->currentHero, nullptr);
    EXPECT_EQ(effectsPlayed("sound/se_cancel.wav"), 2u);
}

// --- leaving ---------------------------------------------------------------------------------------------

TEST_F(PubTest, LeavingSavesTheSlotFileOnlyAndOpensTheCastleScreen) {
    putInPub({3});
    user->saveGame();
    // Writes the index file first, so that its bytes can be compared after leaving and show that
    // the pub did not touch it.
    data->saveSlotData(user->getRuledWorldCount(), user->gameDay, user->warFunds, user->orbs, user->clearCount);
    std::string index = fileBytes(FileOperation::getFilePath(FileOperation::kIndexFile));
    PubScene* pub = openPub();
    pick(pub, 3);
    settle();
    pub->drinkCallback(nullptr);
    // What a beer adds is random, so the value is noted here to be compared after the reload.
    int standPoint = user->getHeroInfo(3)->standPoint;
    pub->cancelCallback(nullptr);
    settle();
    testing_support::pressBack();
    testing_support::pressBack();  // a second press before the change takes effect does nothing more
    EXPECT_EQ(data->sceneId, SceneManagement);
    finishTransition();
    EXPECT_NE(testing_support::findByName("castle stand-in"), nullptr);
    EXPECT_EQ(fileBytes(FileOperation::getFilePath(FileOperation::kIndexFile)), index);

    // Everything below is read from the saved slot file through a new UserData; the fixture's user
    // pointer belongs to the time before the restart.
    restartGameProcess();
    UserData* reloaded = UserData::getInstance();
    EXPECT_EQ(reloaded->warFunds, 10000 - 300);
    EXPECT_EQ(reloaded->getHeroInfo(3)->standPoint, standPoint);
    EXPECT_GE(standPoint, 8);
}

}  // namespace
}  // namespace army_test

namespace army_test {
namespace {

TEST_F(PubTest, AStorePanelLocksThePubAndTheBackKeyPutsItAway) {
    putInPub({3});
    PubScene* pub = openPub();
    ASSERT_NE(pub->fundsStore, nullptr);
    pub->fundsStore->showPopCallback(nullptr);
    stepSeconds(0.6f);
    EXPECT_EQ(pub->openPanelId, PanelWarFunds);
    EXPECT_TRUE(pub->isPanelLocked());
    HeroCard* card = pub->heroList->cardOf(3);
    // The card is still in its place, but the tap must not reach it while a store is open.
    testing_support::tapAt(card->convertToWorldSpace(engine::Vec2::ZERO));
    stepFrames(2);
    EXPECT_EQ(pub->talkState, PubScene::TalkChoosing);
    // Opening the other store puts the first away.
    pub->orbsStore->showPopCallback(nullptr);
    // Only one store is open at a time, and openPanelId moves from the funds store to the orbs
    // store.
    EXPECT_EQ(pub->fundsStore->shown, 0);
    EXPECT_EQ(pub->openPanelId, PanelOrbs);
    testing_support::pressBack();
    EXPECT_EQ(pub->openPanelId, PanelNone);
    EXPECT_FALSE(pub->isPanelLocked());
    EXPECT_EQ(pub->orbsStore->shown, 0);
    // The back key is used up by closing the store, so the scene does not change.
    EXPECT_EQ(director()->getRunningScene()->getChildren().front(), pub);  // still in the pub
}

}  // namespace
}  // namespace army_test
