/*
 * Opens a real battle screen with the player defending and leaves it through the option window, to
 * check that this counts as a retreat and where the game goes next. defence() sets up the campaign
 * and hands the fight over, untilRunning() brings it to the state in which the window may open,
 * and confirmLeave() presses the leave button and then the popup's OK. The results are read from
 * the scene and from DataManager.
 */
#include <gtest/gtest.h>

#include "BattleScreenFixture.h"
#include "engine/platform/KeyValueStore.h"
#include "shell/OptionLayer.h"
#include "shell/TutorialLayer.h"

namespace {

using battle_screen_test::BattleScreenTest;

// The option window carried by a running battle: it opens only while the
// fight runs, and its leave confirmations end the fight as a retreat.
class BattleOptionWindowTest : public BattleScreenTest {
protected:
    BattleScene* defence() {
        UserData& u = newCampaign();
        u.gameDay = 5;
        castle(2).nation = u.myNation;
        castle(2).clearGarrison();
        castle(2).ether = 3000;
        castle(1).ether = 100000;
        clearFormations();
        setFormation(0, {{1, 1, 1}});
        engine::KeyValueStore::shared().setBool("tutorial_battle", true);
        handOver(SidePlayerDefends, 1, 2, 0);
        return openScreen();
    }
    // Needs the option window open. The callback only raises a popup; the fight ends when its OK
    // item is activated.
    void confirmLeave(BattleScene* s, bool toTitle) {
        if (toTitle)
            s->optionLayer->toTitleCallback(nullptr);
        else
            s->optionLayer->toWorldMapCallback(nullptr);
        ASSERT_NE(s->optionLayer->confirmPopup, nullptr);
        const std::string ok = DataManager::getInstance()->getLocalStringData(10041);
        // The button is found by its localized text, and the label's parent is the menu item to
        // press.
        engine::Node* label = testing_support::findLabelWithText(ok);
        ASSERT_NE(label, nullptr);
        auto* item = dynamic_cast<engine::MenuItem*>(label->getParent());
        ASSERT_NE(item, nullptr);
        item->activate();
    }
};

TEST_F(BattleOptionWindowTest, ConfirmingToTitleEndsTheFightAsARetreatWithTheTitleNext) {
    BattleScene* s = defence();
    ASSERT_NE(s, nullptr);
    // Neither window may open while the fight is still being prepared, so both calls must do
    // nothing.
    s->optionLayer->showOptionPopCallback(nullptr);
    s->tutorialLayer->showPopCallback(nullptr);
    EXPECT_FALSE(s->optionLayer->shown) << "not before the fight runs";
    EXPECT_FALSE(s->tutorialLayer->shown);
    untilRunning();

    s->optionLayer->showOptionPopCallback(nullptr);
    stepSeconds(0.6f);
    ASSERT_TRUE(s->optionLayer->shown);
    EXPECT_EQ(s->openPanelId, PanelOption);
    // Leaving from a paused game must resume the director first, or the result board would stand
    // still.
    s->optionLayer->pauseCallback(nullptr);
    ASSERT_TRUE(director()->isPaused());
    confirmLeave(s, true);
    EXPECT_FALSE(director()->isPaused()) << "resumed before leaving";
    EXPECT_FALSE(s->optionLayer->shown);
    DataManager* dm = DataManager::getInstance();
    // A retreat: a defeat that pays nothing (the end consumes the retreat flag).
    EXPECT_EQ(s->battleResult, 2);
    EXPECT_EQ(s->rewardWarFunds, 0);
    EXPECT_EQ(s->rewardRankPoints, 0);
    EXPECT_NE(s->battleState, BattleRunning);
    // The chosen scene is only noted for later; the current scene stays the battle until the
    // result board has been shown.
    EXPECT_EQ(dm->sceneAfterBattle, SceneTitle);
    EXPECT_EQ(dm->sceneId, SceneBattle) << "the result board leads on, not the window";

    // After the end the window still closes but does not open again.
    s->optionLayer->hiddenOptionPop(nullptr);
    s->optionLayer->showOptionPopCallback(nullptr);
    EXPECT_FALSE(s->optionLayer->shown);
}

TEST_F(BattleOptionWindowTest, ConfirmingToTheWorldMapIsARetreatToTheMap) {
    BattleScene* s = defence();
    ASSERT_NE(s, nullptr);
    untilRunning();
    s->optionLayer->showOptionPopCallback(nullptr);
    stepSeconds(0.6f);
    confirmLeave(s, false);
    EXPECT_EQ(s->battleResult, 2);
    EXPECT_EQ(s->rewardWarFunds, 0);
    EXPECT_EQ(DataManager::getInstance()->sceneAfterBattle, SceneWorldMap);
}

}  // namespace
