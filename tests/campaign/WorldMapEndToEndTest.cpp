/*
 * Plays long stretches of the campaign through the real loading scene: a day with a transport, an
 * enemy night, an invasion and a restart, and then a battle fought on the real battle screen.
 * Before each loading scene is created, sceneId names the screen that must follow it. Scenes are
 * destroyed on the way, so the tests poll map() or battle() for the new one and fetch their
 * pointers again. Castle indexes count from 0, while a hero's castleNo and the connection table
 * count from 1.
 */
#include "campaign/WorldMapFixture.h"
#include "battle/BattleScene.h"
#include "shell/LoadingScene.h"

namespace {

using namespace worldmap_test;
using testing_support::findMenuItemByFrame;
using testing_support::findMenuItemsByFrame;

constexpr int kSource = 1;  // own; its neighbours 0, 4 and 5 are own too
constexpr int kTarget = 5;

// The real loading scene between the map and what follows; a stand-in battle.
class WorldMapEndToEndTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        ScreenTable::add(SceneChange::Screen::Loading, &LoadingScene::createScene);
        ScreenTable::add(SceneChange::Screen::WorldMap, &WorldMapScene::createScene);
        standIn(SceneChange::Screen::Battle);
    }

    // Through the loading scene until the map has run its start event.
    WorldMapScene* enterThroughLoading() {
        // Set before the loading scene exists, which finds out from it what to load.
        DataManager::getInstance()->sceneId = SceneWorldMap;
        engine::Random::shared().script({1.0}, engine::ScriptEnd::FallBack);  // no plane
        // The director may have no scene yet, and then there is none to replace.
        if (director()->getRunningScene())
            director()->replaceScene(LoadingScene::createScene());
        else
            director()->runWithScene(LoadingScene::createScene());
        // The expectation does not stop the test. If no map appears, null is returned, and the
        // caller has to check for it.
        EXPECT_TRUE(stepUntil([] { return map() != nullptr; }, 900));
        finishTransition();
        return map();
    }

    // Closes the start notices one by one and waits for the last to slide away.
    void dismissNotices(WorldMapScene* m) {
        // The limit of 8 keeps a popup that refuses to close from looping for ever.
        for (int i = 0; i < 8 && m->currentPopup; ++i) tapIn(settledPopup(), text(10041));
        stepSeconds(1);
    }

    // Sends half the ether of the source castle and the given hero to the target. It expects an
    // idle map and the hero in the first icon slot. Its assertions leave this helper, not the
    // calling test.
    void sendHalfAndTheHero(WorldMapScene* m, int heroId) {
        testing_support::tap(castleButton(kSource));
        stepFrames(2);
        testing_support::tap(findMenuItemByFrame("btn_move_n.png"));
        stepSeconds(0.8f);
        testing_support::tap(castleButton(kTarget));
        stepSeconds(0.6f);
        ASSERT_EQ(m->mapActionMode, WorldMapScene::ModeTransportPopup);
        const engine::Size size = m->actionPopup->getContentSize();
        // The popup is centred on (480, 320), so its lower left corner is half its size away. With
        // a size of 400 by 300 that would be (280, 170).
        const engine::Vec2 corner = engine::Vec2(480, 320) - engine::Vec2(size.width / 2, size.height / 2);
        // Pulls the slider to the point where 1000 of the 2000 ether are chosen.
        testing_support::drag({corner + engine::Vec2(55, 314), corner + engine::Vec2(315, 314)});
        // The start is measured from the popup's corner, but the end is a fixed point on the
        // screen.
        testing_support::drag({corner + WorldMapScene::heroIconSlots[0], engine::Vec2(720, 300)});
        ASSERT_EQ(m->travellingHeroIcons.size(), 1u);
        ASSERT_EQ(m->travellingHeroIcons.at(0)->getTag(), heroId);
        // The castle menu has a button with the same frame, so the last match is taken for the
        // popup's.
        testing_support::tap(findMenuItemsByFrame("btn_move_n.png").back());
        stepFrames(2);
    }
};

TEST_F(WorldMapEndToEndTest, ACampaignDayByTaps) {
    // The fixture's pieces the later screens would make: a formation unit and a hero.
    addFormationUnit();
    HeroInfo* hero = user->heroInfos.front();
    hero->nation = 1;
    // Castle numbers count from 1, so index 1 becomes number 2.
    hero->castleNo = kSource + 1;
    user->castles[kSource]->ether = 2000;
    // Strong rival castles beside empty own ones: an attack comes tonight.
    for (int rival : {2, 7, 8, 9}) {
        user->castles[static_cast<size_t>(rival)]->nation = 2;
        user->castles[static_cast<size_t>(rival)]->ether = 1'000'000;
    }
    for (int own : {0, 4, 6}) {
        user->castles[static_cast<size_t>(own)]->ether = 0;
        user->castles[static_cast<size_t>(own)]->truceDays = 0;
    }
    // Rivals declare war from day 6 on.
    user->gameDay = 6;
    user->saveGame();

    WorldMapScene* m = enterThroughLoading();
    ASSERT_NE(m, nullptr);
    // The player's five castles are those at indexes 0, 1, 4, 5 and 6; none of them was handed to
    // nation 2 above.
    EXPECT_EQ(findMenuItemsByFrame("btn_castleR_n.png").size(), 5u);
    EXPECT_EQ(findMenuItemsByFrame("btn_castleB_n.png").size(),
              static_cast<size_t>(std::count_if(user->castles.begin(), user->castles.end(),
                                                [](const CastleObj* c) { return c->nation == 2; })));
    dismissNotices(m);

    sendHalfAndTheHero(m, hero->heroId);
    ASSERT_EQ(user->transports.size(), 1u);
    // The ether leaves the castle on dispatch, not on arrival: 2000 splits into 1000 at home and
    // 1000 on the road.
    EXPECT_EQ(user->castles[kSource]->ether, 1000);
    EXPECT_EQ(user->transports[0]->ether, 1000);

    // The day ends.
    stepSeconds(3.5f);  // the toast has gone
    testing_support::tap(findMenuItemByFrame("btn_next_n.png"));
    tapIn(settledPopup(), text(10041));
    // The old map is destroyed by the change of day, so its pointer is dropped here.
    m = nullptr;
    // Asking for any map could be met by the old one at once. A locked map is awaited because a
    // new one starts locked.
    ASSERT_TRUE(stepUntil([] { return map() != nullptr && map()->sceneLocked; }, 900));
    finishTransition();
    m = map();
    EXPECT_EQ(user->gameDay, 7);
    stepSeconds(1.2f);
    EXPECT_NE(testing_support::findLabelWithText("Days 7"), nullptr);
    stepSeconds(3);
    EXPECT_EQ(m->sceneLocked, 0);

    // Tonight's attacks on the player: a red line and a marker each.
    int onPlayer = 0;
    for (const engageInfo& e : user->engageEvents) {
        // Rivals may also attack each other; those attacks do not count here.
        if (user->castles[static_cast<size_t>(e.targetIndex)]->nation != user->myNation) continue;
        ++onPlayer;
        EXPECT_TRUE(m->mapLayer->hasEngageMarker(e.targetIndex)) << e.targetIndex;
    }
    // Guards the checks above, which would pass with no attack at all.
    ASSERT_GT(onPlayer, 0);
    EXPECT_EQ(m->attacksOnPlayer, onPlayer);
    // The transport arrived: its alarm icon until the castle is opened.
    EXPECT_TRUE(user->transports.empty());
    EXPECT_TRUE(m->mapLayer->hasAlarmIcon(kTarget));
    EXPECT_EQ(hero->castleNo, kTarget + 1);
    dismissNotices(m);
    // A copy, so the label can be compared whatever opening the castle does to the stored text.
    const std::string report = user->castleAlarmTexts[kTarget];
    EXPECT_FALSE(report.empty());
    testing_support::tap(castleButton(kTarget));
    stepFrames(2);
    EXPECT_FALSE(m->mapLayer->hasAlarmIcon(kTarget));
    EXPECT_NE(testing_support::findLabelWithText(report), nullptr);
    // Closes the castle menu, so the next tap on a castle starts from an idle map.
    testing_support::pressBack();
    stepFrames(1);

    // A rival neighbour of a castle not under attack is invaded.
    int from = -1, to = -1;
    // Looks for the first castle of the player with a rival or neutral neighbour. Castles with an
    // attack marker are passed over, because a tap on them opens the defence popup. The break
    // leaves the inner loop and the filled from ends the outer one.
    for (int i = 0; i < 41 && from < 0; ++i) {
        if (user->castles[static_cast<size_t>(i)]->nation != 1 || m->mapLayer->hasEngageMarker(i)) continue;
        // The table takes and gives numbers from 1, hence i + 1 going in and no - 1 coming out.
        for (int no : WorldMapScene::getCastleConnectInfo(i + 1))
            if (user->castles[static_cast<size_t>(no - 1)]->nation != 1 && !m->mapLayer->hasEngageMarker(no - 1)) {
                from = i;
                to = no - 1;
                break;
            }
    }
    ASSERT_GE(from, 0);
    // Filled up so that the 80 points for the invasion are there whatever the day has cost.
    user->activePoint = m->todayMaxActivePoint;
    const int points = user->activePoint;
    testing_support::tap(castleButton(from));
    stepFrames(2);
    testing_support::tap(m->invasionButton);
    stepSeconds(0.8f);
    testing_support::tap(castleButton(to));
    stepSeconds(0.6f);
    testing_support::tap(findMenuItemsByFrame("btn_invasion_n.png").back());
    stepFrames(2);
    DataManager* dm = DataManager::getInstance();
    EXPECT_EQ(user->activePoint, points - 80);
    EXPECT_EQ(dm->sceneId, SceneBattle);
    EXPECT_EQ(dm->attackerCastleIndex, from);
    EXPECT_EQ(dm->defenderCastleIndex, to);
    EXPECT_EQ(dm->battleSide, 0);
    EXPECT_EQ(dm->enemyNation, user->castles[static_cast<size_t>(to)]->nation);
    // The loading scene has to run to its end before the battle is asked for, and that may happen
    // once only.
    ASSERT_TRUE(stepUntil([&] { return std::count(made.begin(), made.end(), SceneChange::Screen::Battle) == 1; }, 900));

    // A day later the process starts again: the slot as saved, and the bonus.
    const int savedOrbs = user->orbs - 0;
    restartGameProcess();
    // The clock moves after the restart but before the first getInstance, so the new data manager
    // starts on the later day and finds a bonus due.
    engine::Platform::setFixedTime(1'500'086'400, 2017, 7, 15);
    DataManager* again = DataManager::getInstance();
    again->currentSlot = 1;
    again->myNation = 1;
    // The fixture's pointer belonged to the ended process and has to be fetched again.
    user = UserData::getInstance();
    EXPECT_EQ(user->gameDay, 7);
    EXPECT_TRUE(again->dailyBonusPending);
    made.clear();
    m = enterThroughLoading();
    ASSERT_NE(m, nullptr);
    dismissNotices(m);
    // Dismissing the notices lets the bonus of 100 through, and the slot data below shows that it
    // was saved too.
    EXPECT_EQ(user->orbs, savedOrbs + 100);
    EXPECT_EQ(again->getSlotData(1)->orbs, savedOrbs + 100);
}

}  // namespace

namespace {

using namespace worldmap_test;

// The battle leg: the map's hand-over fights on the real battle screen, and the
// result leads back to a new map.
class WorldMapBattleLegTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        ScreenTable::add(SceneChange::Screen::Loading, &LoadingScene::createScene);
        ScreenTable::add(SceneChange::Screen::WorldMap, &WorldMapScene::createScene);
        ScreenTable::add(SceneChange::Screen::Battle, &BattleScene::createScene);
        // Marks the battle tutorial as seen, so it does not come up in the fight.
        engine::KeyValueStore::shared().setBool("tutorial_battle", true);
    }
    // Gives null while there is no battle scene, so it can be polled during loading.
    static BattleScene* battle() {
        auto all = testing_support::findAll<BattleScene>();
        return all.empty() ? nullptr : all.front();
    }
};

TEST_F(WorldMapBattleLegTest, AnInvasionIsFoughtAndTheMapComesBack) {
    addFormationUnit();
    user->saveGame();
    DataManager::getInstance()->sceneId = SceneWorldMap;
    engine::Random::shared().script({1.0}, engine::ScriptEnd::FallBack);
    director()->runWithScene(LoadingScene::createScene());
    ASSERT_TRUE(stepUntil([] { return map() != nullptr; }, 900));
    finishTransition();
    WorldMapScene* m = map();
    // The loop below ends at once if no popup is up yet, so the map first gets time to show its
    // first notice.
    stepSeconds(1.2f);
    for (int i = 0; i < 8 && m->currentPopup; ++i) tapIn(settledPopup(), text(10041));
    stepSeconds(1);

    testing_support::tap(castleButton(0));
    stepFrames(2);
    testing_support::tap(m->invasionButton);
    stepSeconds(0.8f);
    testing_support::tap(castleButton(2));  // the neutral neighbour
    stepSeconds(0.6f);
    ASSERT_EQ(m->mapActionMode, WorldMapScene::ModeInvasionPopup);
    testing_support::tap(testing_support::findMenuItemsByFrame("btn_invasion_n.png").back());
    ASSERT_TRUE(stepUntil([] { return battle() != nullptr; }, 1200));
    finishTransition();
    BattleScene* b = battle();
    // Either state is right, since the fight may begin while the transition is still finishing.
    EXPECT_EQ(b->battleState == BattleSetUp || b->battleState == BattleRunning, true);
    ASSERT_TRUE(stepUntil([b] { return b->battleState == BattleRunning; }, 600));

    // A retreat: the back key and its confirmation.
    testing_support::pressBack();
    stepSeconds(0.5f);
    engine::Node* confirm = testing_support::findLabelWithText(text(10041));
    ASSERT_NE(confirm, nullptr);
    testing_support::tap(confirm);
    // The result does not come at once after the retreat. The limit is 43200 frames, twelve
    // minutes at 60 a second.
    ASSERT_TRUE(stepUntil([b] { return b->battleState == BattleShown; }, 60 * 60 * 12));
    // A tap on the middle of the screen leaves the result. The battle scene goes away after it, so
    // b must not be used below.
    testing_support::tapAt({480, 320});
    ASSERT_TRUE(stepUntil([] { return map() != nullptr; }, 1800));
    finishTransition();
    // A retreat takes nothing: the castle stays neutral.
    EXPECT_EQ(user->castles[2]->nation, NationNeutral);
    // The data manager has to point to the new map and not to the one destroyed before the battle.
    EXPECT_EQ(DataManager::getInstance()->getWorldMapScene(), static_cast<LiveWorldMap*>(map()));
}

}  // namespace
