/*
 * Checks which single step a back press takes in each state of the world map, how the castle menu
 * upgrades several buildings at once, and when the map ignores taps. The back key cases form a
 * table: each row brings a map into a state, the loop presses once, and the row checks what is
 * left. The list named made records the screens asked for, so an empty list means that the map was
 * not left. The later tests mix taps with direct callback calls to reach states a finger may not.
 */
#include <functional>

#include "campaign/WorldMapFixture.h"
#include "core/BuildLines.h"
#include "shell/OptionLayer.h"
#include "shell/PurchaseLayer.h"
#include "shell/TutorialLayer.h"

namespace {

using namespace worldmap_test;
using testing_support::findMenuItemByFrame;

// The table's lambdas call these members on a WorldMapBackKeyTest reference. The class that TEST_F
// derives may not use protected members through a reference to its base, hence the public using
// declarations.
class WorldMapBackKeyTest : public WorldMapTest {
public:
    using WorldMapTest::popupText;
    using WorldMapTest::stepFrames;
    using WorldMapTest::stepSeconds;
    using WorldMapTest::text;
};

// One press, one step: the innermost state that applies.
TEST_F(WorldMapBackKeyTest, OneStepPerPressInnermostFirst) {
    // The two functions run around the press: enter builds the state on an idle map, check looks
    // at it one frame after the press.
    struct Case {
        const char* state;
        std::function<void(WorldMapBackKeyTest&, WorldMapScene*)> enter;
        std::function<void(WorldMapBackKeyTest&, WorldMapScene*)> check;
    };
    // The first two rows use the same popup at different ages. One frame after the tap the press
    // leaves it open; a second later the press closes it.
    const Case cases[] = {
        {"popup still sliding in",
         [](WorldMapBackKeyTest&, WorldMapScene* m) { testing_support::tap(findMenuItemByFrame("btn_next_n.png")); (void)m; },
         [](WorldMapBackKeyTest&, WorldMapScene* m) { EXPECT_NE(m->currentPopup, nullptr); }},
        {"popup shown",
         [](WorldMapBackKeyTest& t, WorldMapScene*) {
             testing_support::tap(findMenuItemByFrame("btn_next_n.png"));
             t.stepSeconds(1);
         },
         [](WorldMapBackKeyTest&, WorldMapScene* m) { EXPECT_EQ(m->currentPopup, nullptr); }},
        {"batch upgrade popup",
         [](WorldMapBackKeyTest&, WorldMapScene* m) { m->batchUpgradePopup->showPopAction("?", true); },
         [](WorldMapBackKeyTest&, WorldMapScene* m) {
             // This popup is held apart from currentPopup, so both are checked: it has closed, and
             // the same press has not raised the exit popup.
             EXPECT_FALSE(m->batchUpgradePopup->shown);
             EXPECT_EQ(m->currentPopup, nullptr);
         }},
        {"paused",
         [](WorldMapBackKeyTest&, WorldMapScene* m) { m->optionLayer->pauseCallback(nullptr); },
         [](WorldMapBackKeyTest&, WorldMapScene* m) {
             EXPECT_EQ(m->optionLayer->paused, 0);
             EXPECT_EQ(m->currentPopup, nullptr);
         }},
        {"help shown",
         [](WorldMapBackKeyTest&, WorldMapScene* m) { m->tutorialLayer->showTutorialPop(true); },
         [](WorldMapBackKeyTest&, WorldMapScene* m) { EXPECT_FALSE(m->tutorialLayer->shown); }},
        {"store open",
         [](WorldMapBackKeyTest&, WorldMapScene* m) {
             testing_support::tap(findMenuItemByFrame("btn_buyOrbs_n.png"));
             // Confirms that the store is open, as otherwise the press would be tested on an idle
             // map.
             EXPECT_EQ(m->openPanelId, PanelOrbs);
         },
         [](WorldMapBackKeyTest&, WorldMapScene* m) {
             EXPECT_EQ(m->openPanelId, PanelNone);
             EXPECT_FALSE(m->isPanelLocked());
             EXPECT_EQ(m->currentPopup, nullptr);
         }},
        {"castle menu",
         [](WorldMapBackKeyTest&, WorldMapScene*) { testing_support::tap(WorldMapTest::castleButton(0)); },
         [](WorldMapBackKeyTest&, WorldMapScene* m) {
             // Closing the menu must also drop the selection, where -1 means no castle, and
             // release the map's input.
             EXPECT_EQ(m->mapActionMode, WorldMapScene::ModeIdle);
             EXPECT_EQ(m->selectedCastle, -1);
             EXPECT_EQ(m->mapLayer->inputLocked, 0);
         }},
        {"transport target",
         [](WorldMapBackKeyTest& t, WorldMapScene*) {
             testing_support::tap(WorldMapTest::castleButton(0));
             t.stepFrames(1);
             testing_support::tap(findMenuItemByFrame("btn_move_n.png"));
         },
         [](WorldMapBackKeyTest&, WorldMapScene* m) {
             // One press leads from choosing a target straight to idle, without a stop at the
             // castle menu it was started from.
             EXPECT_EQ(m->mapActionMode, WorldMapScene::ModeIdle);
             EXPECT_TRUE(m->mapLayer->targetMarks.empty());
         }},
        {"idle",
         [](WorldMapBackKeyTest&, WorldMapScene*) {},
         [](WorldMapBackKeyTest& t, WorldMapScene* m) {
             // With nothing left to close, the press asks about leaving. This row has to stay
             // last, because the code after the loop answers its popup.
             ASSERT_NE(m->currentPopup, nullptr);
             EXPECT_EQ(t.popupText(), t.text(10357));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // A new map for each row keeps an open window of one case out of the next.
        WorldMapScene* m = openMap();
        c.enter(*this, m);
        stepFrames(1);
        testing_support::pressBack();
        stepFrames(1);
        c.check(*this, m);
        // The same map must still be running, so the press has closed something on it and not
        // changed the screen.
        EXPECT_EQ(map(), m);
        EXPECT_TRUE(made.empty());
    }
    // The exit popup's OK leaves for the title without saving.
    tapIn(map()->currentPopup, text(10041));
    stepFrames(1);
    finishTransition();
    EXPECT_EQ(made, std::vector<SceneChange::Screen>{SceneChange::Screen::Title});
}

TEST_F(WorldMapBackKeyTest, BatchUpgradeOnTheMenuStartsEveryIdleBuildingAndPays) {
    CastleObj* home = user->castles[0];
    // Both arrays are indexed by building slot, and a layer of 0 is an empty slot. Slots 2, 4 and
    // 5 can start; the pub and the soldiers at level 30 cannot.
    const int layers[8] = {BuildingPub, 1101, 2001, 0, 4001, 3001, 0, 0};
    const int levels[8] = {1, 30, 5, 0, 2, 29, 0, 0};
    for (int s = 0; s < 8; ++s) {
        home->buildLayers[s] = layers[s];
        home->buildLevels[s] = levels[s];
        home->buildDays[s] = 0;
    }
    user->warFunds = 100000;
    user->activePoint = 100;
    for (int& open : user->unitOpenFlags) open = 1;  // no new-class notice over the map
    WorldMapScene* m = openMap();
    testing_support::tap(castleButton(0));
    stepFrames(2);
    ASSERT_TRUE(m->allUpgradeButton->isVisible());
    // Each price is a base plus 64 per current level: 920 for slot 2, 1328 for slot 4 and 2456 for
    // slot 5, together 4704. The 30 points are 10 for each of the three.
    const int funds = (600 + 64 * 5) + (1200 + 64 * 2) + (600 + 64 * 29);
    EXPECT_EQ(m->batchUpgradeFunds, funds);
    EXPECT_EQ(m->batchUpgradeAP, 30);
    // Icons for the six buildings, the level-30 soldiers with their level.
    EXPECT_NE(testing_support::findLabelWithText("30"), nullptr);

    testing_support::tap(m->allUpgradeButton);
    stepSeconds(0.6f);
    ASSERT_TRUE(m->batchUpgradePopup->shown);
    tapIn(m->batchUpgradePopup, text(10041));
    EXPECT_EQ(user->warFunds, 100000 - funds);
    // The rest is counted from the map's maximum for the day, not from the 100 set above.
    EXPECT_EQ(user->activePoint, m->todayMaxActivePoint - 30);
    // A started upgrade shows as -1; the slots that were passed over keep their 0.
    const int days[8] = {0, 0, -1, 0, -1, -1, 0, 0};
    for (int s = 0; s < 8; ++s) EXPECT_EQ(home->buildDays[s], days[s]) << s;
    EXPECT_EQ(m->mapActionMode, WorldMapScene::ModeIdle);
    // One sound for the whole batch, although three upgrades start.
    EXPECT_EQ(effectsPlayed("sound/building_00.mp3"), 1u);
}

TEST_F(WorldMapBackKeyTest, AllUpgradeHiddenWhenThePurseIsShort) {
    CastleObj* home = user->castles[0];
    home->buildLayers[0] = 2001;
    home->buildLevels[0] = 5;
    // The upgrade costs 920, so the purse of 919 is one short. The 80 points are plenty, which
    // leaves the funds as the reason for hiding the button.
    user->warFunds = 600 + 64 * 5 - 1;
    user->activePoint = 80;
    WorldMapScene* m = openMap();
    testing_support::tap(castleButton(0));
    stepFrames(2);
    // Without this check a menu that never opened would also pass as a hidden button.
    ASSERT_EQ(m->mapActionMode, WorldMapScene::ModeCastleMenu);
    EXPECT_EQ(m->batchUpgradeFunds, 600 + 64 * 5);
    EXPECT_FALSE(m->allUpgradeButton->isVisible());
}

}  // namespace

namespace {

using namespace worldmap_test;

TEST_F(WorldMapTest, AnOpenPanelClosesTheMenusAndHoldsTheMapStill) {
    WorldMapScene* m = openMap();
    testing_support::tap(castleButton(0));
    stepFrames(2);
    ASSERT_EQ(m->mapActionMode, WorldMapScene::ModeCastleMenu);
    testing_support::tap(testing_support::findMenuItemByFrame("btn_buyFunds_n.png"));
    stepFrames(2);
    EXPECT_EQ(m->openPanelId, PanelWarFunds);
    EXPECT_TRUE(m->isPanelLocked());
    EXPECT_EQ(m->mapActionMode, WorldMapScene::ModeIdle);
    // The map layer's own lock is off, so it is the open panel that stops the drag and the menu
    // below.
    EXPECT_EQ(m->mapLayer->inputLocked, 0);
    const engine::Vec2 before = m->mapLayer->getPosition();
    testing_support::drag({{300, 200}, {350, 220}, {400, 240}});
    // Called directly, past any tap handling, to show that the menu itself refuses to open under a
    // panel.
    m->showCastleMenu(0);
    EXPECT_EQ(m->mapActionMode, WorldMapScene::ModeIdle);
    EXPECT_EQ(m->mapLayer->getPosition(), before);
}

}  // namespace

namespace {

using namespace worldmap_test;
using testing_support::findMenuItemByFrame;

TEST_F(WorldMapTest, InTheFirstSecondTapsStartNothing) {
    // Stops 0.3 seconds after the opening, while the scene is still locked.
    WorldMapScene* m = openMap(false, 0.3f);
    ASSERT_EQ(m->sceneLocked, 1);
    for (const char* frame : {"btn_next_n.png", "btn_formation_n.png"}) {
        testing_support::tap(findMenuItemByFrame(frame));
        stepFrames(1);
    }
    testing_support::tap(castleButton(0));
    stepFrames(1);
    EXPECT_EQ(m->currentPopup, nullptr);
    EXPECT_EQ(m->mapActionMode, WorldMapScene::ModeIdle);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(map(), m);
    // A second press of the formation button while the screen fades out.
    stepSeconds(1);
    engine::Node* formation = findMenuItemByFrame("btn_formation_n.png");
    // The callbacks are called directly, so the presses arrive even if the fade would swallow
    // taps. Of the three calls the first alone may ask for a screen.
    m->formationCallback(formation);
    m->formationCallback(formation);
    m->nextCallback(nullptr);
    finishTransition();
    EXPECT_EQ(made, std::vector<SceneChange::Screen>{SceneChange::Screen::Formation});
    EXPECT_EQ(DataManager::getInstance()->sceneId, SceneFormation);
}

}  // namespace
