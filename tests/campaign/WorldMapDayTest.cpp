/*
 * Checks what a world map shows by itself when it opens, from the chain of notices and the daily
 * bonus to the review prompt and the first tutorial, and which text the next-day popup picks. The
 * user data and the pending flags have to be set before openMap, since the map acts on them while
 * it starts. The tests then close the popups one at a time, waiting for each to settle before
 * tapping it.
 */
#include "campaign/WorldMapFixture.h"
#include "core/RankTable.h"
#include "shell/TutorialLayer.h"

namespace {

using namespace worldmap_test;
using testing_support::findMenuItemByFrame;

class WorldMapDayTest : public WorldMapTest {};

// Soldiers and archers above level 5 in the home castle open the thief.
void readyTheThief(UserData& user) {
    // Level 6 is the lowest that counts as above 5.
    CastleObj* home = user.castles[0];
    home->buildLayers[6] = 1101;
    home->buildLevels[6] = 6;
    home->buildLayers[7] = 1201;
    home->buildLevels[7] = 6;
    // Flags are stored under the unit number less one, so unit 4 is at index 3. Zero means not
    // opened yet, which leaves the notice due.
    user.unitOpenFlags[4 - 1] = 0;
}

TEST_F(WorldMapDayTest, NoticeChainRunsNewClassesRankUpWipedOutNationsThenTheBonus) {
    readyTheThief(*user);
    // Exactly the points of the next grade, enough for one rank-up.
    user->rankPoints = RankTable::getCurrentRankPoint(user->rankGrade + 1);
    handOver(2, 1);
    handOver(3, 1);
    DataManager::getInstance()->dailyBonusPending = true;
    const int orbs = user->orbs;
    WorldMapScene* m = openMap();
    ASSERT_NE(m, nullptr);

    std::string first = popupText();
    // A search limited to position 0 is a test for the beginning, so the text may go on after the
    // fixed part.
    EXPECT_EQ(first.rfind(text(10747), 0), 0u) << first;
    tapIn(m->currentPopup, text(10041));
    PopupLayer* rank = settledPopup();
    ASSERT_NE(rank, nullptr);
    tapIn(rank, text(10041));
    // Two wiped-out nations, one popup each, in their order.
    for (int n = 0; n < 2; ++n) {
        PopupLayer* wiped = settledPopup();
        ASSERT_NE(wiped, nullptr) << n;
        // A nation leaves the list before its popup is read: one is left during the first popup,
        // none during the second.
        EXPECT_EQ(user->destroyedNations.size(), static_cast<size_t>(1 - n));
        tapIn(wiped, text(10041));
    }
    // The bonus ends the chain: a timed notice, 100 Orbs, saved.
    EXPECT_EQ(m->currentPopup, nullptr);
    EXPECT_EQ(user->orbs, orbs + 100);
    EXPECT_FALSE(DataManager::getInstance()->dailyBonusPending);
    EXPECT_EQ(DataManager::getInstance()->getSlotData(1)->orbs, orbs + 100);
    EXPECT_EQ(recordingHost().countOf("stepAchievement"), 2u);
    EXPECT_EQ(made.size(), 0u);
}

TEST_F(WorldMapDayTest, ThePlayersOwnWipedOutNationLeadsToTheTitleAndTheBackKeyActsAsItsButton) {
    handOver(1, 2);
    WorldMapScene* m = openMap();
    ASSERT_NE(settledPopup(), nullptr);
    // The back key alone answers the popup; no button is tapped.
    testing_support::pressBack();
    stepFrames(2);
    finishTransition();
    ASSERT_EQ(made, std::vector<SceneChange::Screen>{SceneChange::Screen::Title});
    EXPECT_EQ(DataManager::getInstance()->sceneId, SceneTitle);
    (void)m;
}

TEST_F(WorldMapDayTest, ReviewPromptFromDayTwentyOnceAndNeverBesideTheBonus) {
    user->gameDay = 20;
    DataManager::getInstance()->dailyBonusPending = true;
    openMap();
    EXPECT_EQ(map()->currentPopup, nullptr);  // the bonus, no prompt
    // The prompt has not been marked as given, so it stays due for the next map.
    EXPECT_FALSE(engine::KeyValueStore::shared().getBool("amv2_reveiwCheck"));

    // The first map used up the bonus, so nothing holds the prompt back now.
    openMap();
    EXPECT_EQ(popupText(), text(10297));
    tapIn(map()->currentPopup, text(10299));
    EXPECT_EQ(engine::Platform::openedURLs().size(), 1u);
    openMap();
    EXPECT_EQ(map()->currentPopup, nullptr);
}

TEST_F(WorldMapDayTest, FirstMapOfADeviceShowsTheBannerAndNoNotices) {
    // This flag being false makes the map count as the device's first; the map sets it once it has
    // run its start.
    engine::KeyValueStore::shared().setBool("tutorial_worldMap", false);
    DataManager::getInstance()->newDayPending = true;
    DataManager::getInstance()->dailyBonusPending = true;
    const int orbs = user->orbs;
    WorldMapScene* m = openMap(false, 1.2f);
    EXPECT_NE(testing_support::findLabelWithText("Days 1"), nullptr);
    EXPECT_EQ(m->sceneLocked, 1);
    stepSeconds(4);
    EXPECT_EQ(m->sceneLocked, 0);
    EXPECT_TRUE(engine::KeyValueStore::shared().getBool("tutorial_worldMap"));
    ASSERT_NE(m->tutorialLayer, nullptr);
    EXPECT_TRUE(m->tutorialLayer->shown);
    EXPECT_EQ(m->currentPopup, nullptr);
    // The bonus is put off, not lost: no Orbs are paid and the flag stays set.
    EXPECT_EQ(user->orbs, orbs);
    EXPECT_TRUE(DataManager::getInstance()->dailyBonusPending);
}

TEST_F(WorldMapDayTest, NextDayTextsByAttacksAndPoints) {
    struct Case {
        bool attack;
        int points;
        int textId;
    };
    // The limit lies between 9 and 10 points. An attack on the player outranks it, so 100 points
    // still give the attack text.
    const Case cases[] = {{false, 9, 10684}, {false, 10, 10683}, {true, 100, 10682}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textId);
        user->engageEvents.clear();
        if (c.attack) user->addEngageEvent({0, 2});
        user->activePoint = c.points;
        openMap();
        testing_support::tap(findMenuItemByFrame("btn_next_n.png"));
        EXPECT_EQ(popupText(), text(c.textId));
    }
}

}  // namespace
