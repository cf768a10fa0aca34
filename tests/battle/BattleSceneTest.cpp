/*
 * These tests open the battle screen from a prepared hand-over and drive it with taps, drags, keys
 * and stepped time, then read the scene's state. Most start from the same quiet defence, wait
 * until the fight is running and only then act, because input such as the back key has no effect
 * before that. Time moves only when a test steps it, so the waits between an action and its check
 * cover panel movement, cooldowns and the count-up. Some tests set the ether, clock or result
 * directly to reach a state without playing up to it.
 */
#include <gtest/gtest.h>

#include "BattleScreenFixture.h"
#include "engine/2d/Label.h"
#include "engine/2d/MenuItem.h"
#include "engine/platform/KeyValueStore.h"
#include "shell/OptionLayer.h"
#include "shell/PopupLayer.h"
#include "shell/TutorialLayer.h"

namespace {

using battle_screen_test::BattleScreenTest;
using testing_support::pressBack;
using testing_support::tap;
using testing_support::tapAt;
using testing_support::pressHome;

class BattleSceneTest : public BattleScreenTest {
protected:
    // The player defends castle 2 against castle 1 on a quiet day, with one
    // formation and a hero at home. The help window was seen before.
    BattleScene* quietDefence(float speed = 1.0f) {
        // The campaign must exist before the castles, formation and hero are changed, and the
        // hand-over comes last, just before the screen is opened from it.
        UserData& u = newCampaign();
        u.gameDay = 5;
        castle(2).nation = u.myNation;
        castle(2).clearGarrison();
        castle(2).ether = 3000;
        castle(1).ether = 100000;  // the enemy can always deploy: no early victory
        clearFormations();
        setFormation(0, {{1, 1, 1}});
        // Heroes are placed by castle number, which is the index plus one: 3 here is castle(2).
        heroInCastle(0, 3);
        engine::KeyValueStore::shared().setBool("tutorial_battle", true);
        handOver(SidePlayerDefends, 1, 2, 0, speed);
        return openScreen();
    }
    std::string text(int id) const { return DataManager::getInstance()->getLocalStringData(id); }
    void tapLabel(int id) {
        engine::Node* label = testing_support::findLabelWithText(text(id));
        // A missing label fails here and leaves the helper before a null node is tapped.
        ASSERT_NE(label, nullptr) << "no label " << id;
        tap(label);
        stepFrames(1);
    }
};

TEST_F(BattleSceneTest, HandOverOutOfRangeGivesNoScreen) {
    newCampaign();
    handOver(SidePlayerDefends, 1, 41, 0);
    // The expected errors are announced before the create call that logs them.
    expectErrorLog("hand-over out of range");
    expectErrorLog("Battle");
    EXPECT_EQ(ScreenTable::create(SceneChange::Screen::Battle), nullptr);
    // Castles 1 and 2 open a screen in the next test, so here it is the side value 2 that is
    // refused.
    handOver(2, 1, 2, 0);
    EXPECT_EQ(ScreenTable::create(SceneChange::Screen::Battle), nullptr);
}

TEST_F(BattleSceneTest, StartsAfterTheNoticeAndShowsTheHelpOnce) {
    UserData& u = newCampaign();
    u.gameDay = 5;
    clearFormations();
    engine::KeyValueStore::shared().setBool("tutorial_battle", false);
    handOver(SidePlayerDefends, 1, 2, 0);
    BattleScene* s = openScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(recordingHost().countOf("disableScreenLock"), 1u);
    ASSERT_EQ(recordingHost().countOf("googleAnalyticSendScreen"), 1u);
    EXPECT_EQ(recordingHost().callsTo("googleAnalyticSendScreen")[0].call.args.at(0).asString(), "Battle Scene");
    EXPECT_EQ(s->timeLabel->getString(), "10:00");
    // The two steps bracket the start: still setting up at 2.7 s, running by 2.9 s.
    stepSeconds(2.7f);
    EXPECT_EQ(s->battleState, BattleSetUp);
    stepSeconds(0.2f);
    EXPECT_EQ(s->battleState, BattleRunning);
    // The flag is stored as soon as the fight starts, before the window is checked, and it keeps
    // the help from opening in later battles.
    EXPECT_TRUE(engine::KeyValueStore::shared().getBool("tutorial_battle", false));
    stepSeconds(0.6f);
    EXPECT_TRUE(s->tutorialLayer->shown);
    EXPECT_EQ(s->heroesAvailable, false) << "no hero at home";
}

TEST_F(BattleSceneTest, BackKeyChainWhileRunning) {
    BattleScene* s = quietDefence();
    ASSERT_NE(s, nullptr);
    untilRunning();
    // Nothing open: the leave question, then it goes again.
    pressBack();
    stepFrames(1);
    ASSERT_NE(s->confirmPopup, nullptr);
    // A second press closes the question and does not count as consent to leave.
    pressBack();
    stepFrames(1);
    EXPECT_EQ(s->confirmPopup, nullptr);
    // The heroes panel closes first.
    tap(s->heroesButton);
    stepSeconds(0.6f);
    ASSERT_EQ(s->openPanelId, PanelHeroList);
    pressBack();
    // The panel needs time to slide away; the help and option windows below are gone without a
    // step.
    stepSeconds(0.6f);
    EXPECT_EQ(s->openPanelId, PanelNone);
    EXPECT_TRUE(s->heroEntryList->listHidden);
    // The help window.
    s->tutorialLayer->showTutorialPop(true);
    pressBack();
    EXPECT_FALSE(s->tutorialLayer->shown);
    // The option window: put away, the locks cleared.
    s->optionLayer->showOptionPopCallback(nullptr);
    stepSeconds(0.6f);
    ASSERT_EQ(s->openPanelId, PanelOption);
    EXPECT_TRUE(s->inputLocked);
    pressBack();
    EXPECT_EQ(s->openPanelId, PanelNone);
    EXPECT_FALSE(s->inputLocked);
    EXPECT_FALSE(s->battleBoard->inputLocked);
    EXPECT_FALSE(s->optionLayer->shown);
    // Paused: the key resumes first.
    tap(s->pauseToggle);
    ASSERT_TRUE(director()->isPaused());
    pressBack();
    EXPECT_FALSE(director()->isPaused());
    // One press does one thing: it resumes the fight and does not also ask about leaving.
    EXPECT_EQ(s->confirmPopup, nullptr);
    pressHome();
    EXPECT_TRUE(engine::Log::contains("You pressed home button"));
    EXPECT_EQ(s->confirmPopup, nullptr);
}

TEST_F(BattleSceneTest, BackKeyDoesNothingBeforeTheStartOrAfterTheEnd) {
    BattleScene* s = quietDefence();
    ASSERT_NE(s, nullptr);
    pressBack();
    EXPECT_EQ(s->confirmPopup, nullptr);
    untilRunning();
    // gameEndState works from the result already stored, so it is set first.
    s->battleResult = ResultDefeat;
    s->gameEndState();
    ASSERT_EQ(s->battleState, BattleCounting);
    pressBack();
    EXPECT_EQ(s->confirmPopup, nullptr);
    untilResultShown();
    pressBack();
    EXPECT_EQ(s->confirmPopup, nullptr);
    EXPECT_TRUE(engine::Log::contains("You pressed back button"));
}

// The meteor called before the end lands after it: it strikes no one.
TEST_F(BattleSceneTest, AHeroSpellUnderWayStrikesNoMoreAfterTheEnd) {
    BattleScene* s = quietDefence();
    ASSERT_NE(s, nullptr);
    untilRunning();
    ASSERT_TRUE(stepUntil([s] { return s->battleBoard->aliveCount[1] > 0; }, 600));
    // Remember the hit points of the enemies alive now, to compare after the meteor's landing time
    // has passed.
    std::vector<std::pair<Unit*, int>> enemies;
    for (Unit* u : s->battleBoard->units)
        if (u->team == TeamEnemy && u->alive) enemies.emplace_back(u, u->hp);
    s->battleBoard->heroBattleAbilityProcess(1001);
    // Targets are already chosen, which proves the spell was under way when the fight ended.
    ASSERT_FALSE(s->battleBoard->heroUnit->skillTargets.empty());
    s->battleResult = ResultVictory;
    s->gameEndState();
    stepSeconds(3.0f);
    for (auto [u, hp] : enemies) EXPECT_EQ(u->hp, hp);
}

TEST_F(BattleSceneTest, TouchesGoToTheStripBelowTwoHundredUnlessHidden) {
    BattleScene* s = quietDefence();
    ASSERT_NE(s, nullptr);
    untilRunning();
    using testing_support::touch;
    touch(engine::TouchPhase::Began, 0, {500, 150});
    // Owner 1 is the card strip and 2 is the board; y 150 lies under the limit of 200 and y 400
    // above it.
    EXPECT_EQ(s->touchOwner, 1);
    touch(engine::TouchPhase::Ended, 0, {500, 150});
    touch(engine::TouchPhase::Began, 0, {500, 400});
    EXPECT_EQ(s->touchOwner, 2);
    touch(engine::TouchPhase::Ended, 0, {500, 400});
    tap(s->stripToggle);
    stepSeconds(0.2f);
    EXPECT_TRUE(s->entryLayer->stripHidden);
    // The same point as the first touch now reaches the board, because the strip is hidden.
    touch(engine::TouchPhase::Began, 0, {500, 150});
    EXPECT_EQ(s->touchOwner, 2);
    touch(engine::TouchPhase::Ended, 0, {500, 150});
}

TEST_F(BattleSceneTest, ADiagonalDragOfTwentyIsStillATapOnACard) {
    BattleScene* s = quietDefence();
    ASSERT_NE(s, nullptr);
    untilRunning();
    ASSERT_TRUE(stepUntil([s] { return s->entryLayer->playerCards[0].ready; }, 6000));
    const size_t before = s->battleBoard->units.size();
    const int ether = s->playerEther;
    using testing_support::touch;
    touch(engine::TouchPhase::Began, 0, {150, 60});
    stepFrames(1);
    // The finger moves by (20, -20), and the two parts cancel out: 20 - 20 = 0, so no drag is
    // registered.
    touch(engine::TouchPhase::Moved, 0, {170, 40});
    stepFrames(1);
    EXPECT_FALSE(s->touchMoved) << "|dx + dy| is 0";
    touch(engine::TouchPhase::Ended, 0, {170, 40});
    EXPECT_GT(s->battleBoard->units.size(), before);
    EXPECT_EQ(s->playerEther, ether - s->entryLayer->playerCards[0].cost);
}

TEST_F(BattleSceneTest, PinchZoomIsClamped) {
    BattleScene* s = quietDefence();
    ASSERT_NE(s, nullptr);
    untilRunning();
    using testing_support::touches;
    touches(engine::TouchPhase::Began, {{0, {300, 400}}, {1, {600, 400}}});
    // The fingers spread from 300 to 378 apart, and the scale stops at the upper limit.
    for (int i = 0; i < 40; ++i) touches(engine::TouchPhase::Moved, {{0, {300.0f - i, 400}}, {1, {600.0f + i, 400}}});
    EXPECT_FLOAT_EQ(s->battleBoard->getScale(), 1.2f);
    // Closing from 380 to 262 apart brings the scale down to the lower limit.
    for (int i = 0; i < 60; ++i) touches(engine::TouchPhase::Moved, {{0, {260.0f + i, 400}}, {1, {640.0f - i, 400}}});
    EXPECT_FLOAT_EQ(s->battleBoard->getScale(), 0.6f);
    touches(engine::TouchPhase::Ended, {{0, {300, 400}}, {1, {600, 400}}});
}

TEST_F(BattleSceneTest, HeroPanelPaysFiresAndCoolsDown) {
    BattleScene* s = quietDefence();
    ASSERT_NE(s, nullptr);
    untilRunning();
    tap(s->heroesButton);
    stepSeconds(0.6f);
    ASSERT_EQ(s->openPanelId, PanelHeroList);
    HeroCard* card = s->heroEntryList->cards.at(0);
    const int cost = HeroCard::getAbilityInfo(card->activeSkillIndex).etherCost;
    // Exactly the price is enough, and paying it leaves 0.
    s->playerEther = cost;
    tapAt(card->getWorldCenter());
    stepFrames(1);
    EXPECT_EQ(s->playerEther, 0);
    EXPECT_EQ(s->heroCooldown, BattleScene::kHeroCooldownTicks);
    EXPECT_FALSE(s->heroReady);
    stepSeconds(0.6f);
    // The castle had one hero, so using the card empties the list.
    EXPECT_FALSE(s->heroesAvailable) << "the last card disables the button";
    EXPECT_FALSE(s->heroesButton->isEnabled());
    // 300 strip ticks of 0.1 s at either speed.
    stepSeconds(29.0f);
    EXPECT_FALSE(s->heroReady);
    stepSeconds(1.5f);
    EXPECT_TRUE(s->heroReady);
}

TEST_F(BattleSceneTest, TooLittleEtherForAHeroGivesTheNotice) {
    BattleScene* s = quietDefence();
    ASSERT_NE(s, nullptr);
    untilRunning();
    tap(s->heroesButton);
    stepSeconds(0.6f);
    HeroCard* card = s->heroEntryList->cards.at(0);
    // One ether short is the closest failing case. The panel closes, but the card stays and no
    // cooldown begins.
    s->playerEther = HeroCard::getAbilityInfo(card->activeSkillIndex).etherCost - 1;
    tapAt(card->getWorldCenter());
    stepFrames(1);
    EXPECT_NE(testing_support::findLabelWithText(text(10038)), nullptr);
    EXPECT_EQ(s->openPanelId, PanelNone);
    EXPECT_EQ(s->heroEntryList->cardCount, 1);
    EXPECT_TRUE(s->heroReady);
}

TEST_F(BattleSceneTest, BackKeyRetreatLosesTheDefendedCastle) {
    BattleScene* s = quietDefence();
    ASSERT_NE(s, nullptr);
    untilRunning();
    UserData* u = UserData::getInstance();
    // Kept to show that a retreat leaves the war funds unchanged.
    const int funds = u->warFunds;
    pressBack();
    stepSeconds(0.5f);
    tapLabel(10041);
    EXPECT_EQ(s->battleState, BattleCounting);
    EXPECT_EQ(s->battleResult, ResultDefeat);
    EXPECT_EQ(s->rewardRankPoints, 0);
    EXPECT_EQ(s->rewardWarFunds, 0);
    // The retreat request is already cleared once the fight has ended, so it cannot carry over
    // into another battle.
    EXPECT_FALSE(DataManager::getInstance()->battleRetreat);
    untilResultShown();
    // The lost castle passes to the attacking castle's nation, and the hero who was there is gone.
    EXPECT_EQ(castle(2).nation, castle(1).nation);
    EXPECT_TRUE(u->getHeroListInCastle(3).empty());
    EXPECT_EQ(u->warFunds, funds);
    tapAt({480, 320});
    ASSERT_TRUE(stepUntil([this] { return onWorldMap(); }, 1200));
    // Leaving the battle gives back the screen lock that opening it had disabled.
    EXPECT_EQ(recordingHost().countOf("enableScreenLock"), 1u);
}

TEST_F(BattleSceneTest, AFightThatEndsUnderTheLeaveQuestionWritesBackOnce) {
    BattleScene* s = quietDefence();
    ASSERT_NE(s, nullptr);
    untilRunning();
    pressBack();
    stepSeconds(0.5f);
    ASSERT_NE(s->confirmPopup, nullptr);
    engine::Node* confirm = testing_support::findLabelWithText(text(10041));
    ASSERT_NE(confirm, nullptr);
    // Keep the button's position now, because the popup is gone by the time the tap is made.
    const engine::Vec2 where = confirm->getWorldCenter();
    s->battleBoard->battleClock = 0;  // the clock runs out: a won defence
    stepFrames(1);
    ASSERT_EQ(s->battleState, BattleCounting);
    EXPECT_EQ(s->battleResult, ResultVictory);
    EXPECT_EQ(s->confirmPopup, nullptr);
    // Tapping where the button stood must not turn the victory into a retreat.
    tapAt(where);
    stepFrames(1);
    EXPECT_EQ(s->battleResult, ResultVictory);
    EXPECT_FALSE(DataManager::getInstance()->battleRetreat);
    untilResultShown();
    EXPECT_EQ(castle(2).nation, UserData::getInstance()->myNation);
    // A single score submission shows that the result was written back once.
    EXPECT_EQ(recordingHost().countOf("submitScore"), 1u);
}

}  // namespace
