/*
 * Follows a battle from the world map to its hand-over, both as an invasion picked in the castle
 * menu and as the defence of an attacked castle, and checks which stored attacks survive the
 * opening of a map. The castles, nation, side and next scene are left in the data manager, and
 * that is where the tests read them. The loading screen is the one asked for, while sceneId names
 * the battle behind it.
 */
#include "campaign/WorldMapFixture.h"

namespace {

using namespace worldmap_test;
using testing_support::findMenuItemByFrame;
using testing_support::findMenuItemsByFrame;

// Castle 0 is the player's; its neighbour 2 is neutral.
constexpr int kHome = 0;
constexpr int kRivalNeighbour = 2;

class WorldMapBattleTest : public WorldMapTest {
protected:
    // Needs a state in which the home castle may invade, so the caller adds a formation unit
    // first. The waits let each menu and popup settle. A failed assertion leaves this helper but
    // not the test that called it.
    void chooseInvasionTarget(WorldMapScene* m) {
        testing_support::tap(castleButton(kHome));
        stepFrames(2);
        ASSERT_TRUE(m->invasionButton->isEnabled());
        testing_support::tap(m->invasionButton);
        stepSeconds(0.8f);
        ASSERT_EQ(m->mapActionMode, WorldMapScene::ModeInvasionTarget);
        testing_support::tap(castleButton(kRivalNeighbour));
        stepSeconds(0.6f);
        ASSERT_EQ(m->mapActionMode, WorldMapScene::ModeInvasionPopup);
    }
};

TEST_F(WorldMapBattleTest, InvasionCostsEightyPointsAndHandsTheBattleOver) {
    struct Case {
        int points;
        bool goes;
    };
    // The two sides of the price: 79 points are refused, 80 are spent to exactly 0. Both rounds
    // share one user, so points and recorded screens are set anew each time.
    for (const Case c : {Case{79, false}, Case{80, true}}) {
        SCOPED_TRACE(c.points);
        made.clear();
        addFormationUnit();
        user->castles[kRivalNeighbour]->nation = 2;
        user->activePoint = c.points;
        WorldMapScene* m = openMap();
        chooseInvasionTarget(m);
        // The enemy is already known when the popup opens, before the player confirms.
        EXPECT_EQ(DataManager::getInstance()->enemyNation, 2);
        // The menu's button and the popup's share a frame name; the last one found is the popup's.
        testing_support::tap(findMenuItemsByFrame("btn_invasion_n.png").back());
        stepFrames(2);
        finishTransition();
        DataManager* dm = DataManager::getInstance();
        if (!c.goes) {
            // A refusal costs nothing, returns the map to idle and shows a message.
            EXPECT_EQ(user->activePoint, 79);
            EXPECT_EQ(m->mapActionMode, WorldMapScene::ModeIdle);
            EXPECT_TRUE(made.empty());
            EXPECT_NE(testing_support::findLabelWithText(text(10336)), nullptr);
            continue;
        }
        EXPECT_EQ(user->activePoint, 0);
        ASSERT_EQ(made, std::vector<SceneChange::Screen>{SceneChange::Screen::Loading});
        EXPECT_EQ(dm->sceneId, SceneBattle);
        EXPECT_EQ(dm->attackerCastleIndex, kHome);
        EXPECT_EQ(dm->defenderCastleIndex, kRivalNeighbour);
        EXPECT_EQ(dm->battleSide, 0);
        EXPECT_EQ(effectsPlayed("sound/voice_Engage.wav"), 1u);
    }
}

TEST_F(WorldMapBattleTest, DefenceIsFreeRemovesTheAttackAndFightsTheAttackersNation) {
    user->castles[kRivalNeighbour]->nation = 3;
    // The target comes first and the attacker second, so castle 2 attacks castle 0 here.
    user->addEngageEvent({kHome, kRivalNeighbour});
    // Far below the 80 an invasion costs, and still 5 after the defence.
    user->activePoint = 5;
    WorldMapScene* m = openMap();
    EXPECT_EQ(m->attacksOnPlayer, 1);
    ASSERT_TRUE(m->mapLayer->hasEngageMarker(kHome));
    testing_support::tap(castleButton(kHome));
    stepSeconds(0.6f);
    // A defence opens its popup without entering the invasion modes.
    EXPECT_EQ(m->mapActionMode, WorldMapScene::ModeIdle);
    ASSERT_NE(m->actionPopup, nullptr);
    EXPECT_EQ(DataManager::getInstance()->enemyNation, 3);
    testing_support::tap(findMenuItemsByFrame("btn_invasion_n.png").back());
    stepFrames(2);
    finishTransition();
    DataManager* dm = DataManager::getInstance();
    EXPECT_EQ(user->activePoint, 5);
    EXPECT_TRUE(user->engageEvents.empty());
    EXPECT_EQ(dm->attackerCastleIndex, kRivalNeighbour);
    EXPECT_EQ(dm->defenderCastleIndex, kHome);
    EXPECT_EQ(dm->battleSide, 1);
    EXPECT_EQ(dm->sceneId, SceneBattle);
    EXPECT_EQ(made, std::vector<SceneChange::Screen>{SceneChange::Screen::Loading});
}

TEST_F(WorldMapBattleTest, TheMapDropsThePlayersOwnAttacksAndShowsTheRivals) {
    user->castles[kRivalNeighbour]->nation = 2;
    user->castles[4]->nation = 2;
    user->addEngageEvent({kRivalNeighbour, kHome});  // the player's own attack on 2
    user->addEngageEvent({1, 4});                     // castle 4 attacks the player's 1
    WorldMapScene* m = openMap();
    // Two attacks went in; opening the map removed the one whose attacker is the player's castle.
    ASSERT_EQ(user->engageEvents.size(), 1u);
    EXPECT_EQ(user->engageEvents[0].targetIndex, 1);
    EXPECT_TRUE(m->mapLayer->hasEngageMarker(1));
    EXPECT_FALSE(m->mapLayer->hasEngageMarker(kRivalNeighbour));
    // The bubble over an attack on the player.
    EXPECT_NE(testing_support::findLabelWithText(text(10694)), nullptr);
}

}  // namespace
