/*
 * Plays the campaign's world map with simulated taps and drags, then checks the scene's mode, the
 * campaign data behind it and the texts on screen. Tests change heroes, ether or points in the
 * user data before the taps that depend on them, and step frames or seconds after a tap before
 * checking its result. A transport goes from the castle menu to picking a target and then to a
 * popup, and ends idle again. Castle buttons and list entries count from 0, castleNo and castle
 * names from 1.
 */
#include "campaign/WorldMapFixture.h"
#include "core/HeroTable.h"

namespace {

using namespace worldmap_test;
using testing_support::findMenuItemByFrame;
using testing_support::findMenuItemsByFrame;

TEST_F(WorldMapTest, NewCampaignShowsEveryCastleInItsOwnersFrame) {
    WorldMapScene* m = openMap();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(DataManager::getInstance()->getWorldMapScene(), static_cast<LiveWorldMap*>(m));
    int byOwner[4] = {};
    // The place in this array is the nation number, so a castle of nation 1 must show the
    // btn_castleR frame and one of nation 0 the btn_castleN frame.
    const char* frames[4] = {"btn_castleN_n.png", "btn_castleR_n.png", "btn_castleB_n.png", "btn_castleG_n.png"};
    for (int n = 0; n < 4; ++n) byOwner[n] = static_cast<int>(findMenuItemsByFrame(frames[n]).size());
    int expected[4] = {};
    for (const CastleObj* c : user->castles) ++expected[c->nation];
    for (int n = 0; n < 4; ++n) EXPECT_EQ(byOwner[n], expected[n]) << frames[n];
    // The comparisons above would also pass with fewer castles; this sum fixes the number of
    // castle buttons at 41.
    EXPECT_EQ(byOwner[0] + byOwner[1] + byOwner[2] + byOwner[3], 41);
    // Castle 0 sits at its table place on 960 x 640.
    engine::Node* menu = castleButton(0)->getParent();
    EXPECT_EQ(menu->getPosition(), engine::Vec2(511, 413));
    EXPECT_EQ(m->sceneLocked, 0);
}

}  // namespace

namespace {

using namespace worldmap_test;
using testing_support::findMenuItemByFrame;

// Own castles of nation 1 in a new campaign: 0, 1, 4, 5, 6.
constexpr int kHome = 0;

TEST_F(WorldMapTest, OwnCastleOpensItsMenuAndATapOutsideClosesIt) {
    WorldMapScene* m = openMap();
    ASSERT_NE(m, nullptr);
    testing_support::tap(castleButton(kHome));
    stepFrames(2);
    EXPECT_EQ(m->mapActionMode, WorldMapScene::ModeCastleMenu);
    EXPECT_EQ(m->selectedCastle, kHome);
    EXPECT_EQ(DataManager::getInstance()->selectedCastleIndex, kHome);
    // No unit on any board: invasion is greyed out, though rivals are near.
    EXPECT_FALSE(m->invasionButton->isEnabled());
    EXPECT_EQ(m->invasionButton->getColor(), engine::Color3B(100, 100, 100));
    // A rival's castle opens nothing.
    testing_support::tapAt({300, 250});
    stepFrames(2);
    EXPECT_EQ(m->mapActionMode, WorldMapScene::ModeIdle);
    // Closing the menu must drop the selection as well as the mode. None is -1, because 0 is a
    // real castle index.
    EXPECT_EQ(m->selectedCastle, -1);
    testing_support::tap(castleButton(2));
    stepFrames(2);
    EXPECT_EQ(m->mapActionMode, WorldMapScene::ModeIdle);
}

TEST_F(WorldMapTest, TransportSendsHalfTheEtherAndAHeroToANeighbour) {
    // A hero of the player's staying in the home castle.
    HeroInfo* hero = user->heroInfos.front();
    hero->nation = 1;
    // castleNo counts from 1, so the hero in the castle at index 0 gets 1.
    hero->castleNo = kHome + 1;
    user->castles[kHome]->ether = 1000;
    WorldMapScene* m = openMap();
    testing_support::tap(castleButton(kHome));
    stepFrames(2);
    testing_support::tap(findMenuItemByFrame("btn_move_n.png"));
    stepSeconds(0.8f);
    ASSERT_EQ(m->mapActionMode, WorldMapScene::ModeTransportTarget);
    testing_support::tap(castleButton(1));
    stepSeconds(0.6f);
    ASSERT_EQ(m->mapActionMode, WorldMapScene::ModeTransportPopup);
    EXPECT_EQ(m->transportDays, 1);
    ASSERT_EQ(m->stayingHeroIcons.size(), 1u);

    // Popup positions are relative to its lower left corner, found by taking half its size from
    // the centre of the 960 x 640 screen. A popup of 800 x 500, say, would have its corner at (80,
    // 70).
    const engine::Vec2 corner = engine::Vec2(480, 320) - engine::Vec2(m->actionPopup->getContentSize().width / 2,
                                                                      m->actionPopup->getContentSize().height / 2);
    // The knob to x 315: half the ether.
    testing_support::drag({corner + engine::Vec2(55, 314), corner + engine::Vec2(200, 314), corner + engine::Vec2(315, 314)});
    // The knob moved 260 units, from x 55 to 315, which picks 500 of the 1000 ether.
    EXPECT_EQ(m->transportEther, 500);
    // The hero into the right half.
    testing_support::drag({corner + WorldMapScene::heroIconSlots[0], engine::Vec2(700, 300), engine::Vec2(720, 300)});
    stepFrames(2);
    EXPECT_EQ(m->stayingHeroIcons.size(), 0u);
    ASSERT_EQ(m->travellingHeroIcons.size(), 1u);
    // The right half uses the same slot grid moved 308 to the right, so the first traveller goes
    // to slot 0 there, whatever the drop point was.
    EXPECT_EQ(m->travellingHeroIcons.at(0)->getPosition(), WorldMapScene::heroIconSlots[0] + engine::Vec2(308, 0));

    const size_t before = user->transports.size();
    testing_support::tap(testing_support::findMenuItemsByFrame("btn_move_n.png").back());  // the popup's
    stepFrames(2);
    ASSERT_EQ(user->transports.size(), before + 1);
    const TransportData* t = user->transports.back();
    EXPECT_EQ(t->fromIndex, kHome);
    EXPECT_EQ(t->toIndex, 1);
    EXPECT_EQ(t->ether, 500);
    EXPECT_EQ(t->heroIds, std::vector<int>{hero->heroId});
    // The hero leaves the castle as soon as the transport is made: castleNo now holds the
    // travelling mark instead of a castle number.
    EXPECT_EQ(hero->castleNo, HeroInfo::kTravelling);
    EXPECT_EQ(user->castles[kHome]->ether, 500);
    EXPECT_EQ(m->mapActionMode, WorldMapScene::ModeIdle);
    // The toast names what left, in English's argument order.
    DataManager* dm = DataManager::getInstance();
    // Text 10693 takes ether, hero name, start, target and days. Names come by castle number, so
    // indexes 0 and 1 become 1 and 2, and the hero's name is text 10174 plus the hero id.
    std::string toast = engine::TextUtils::format(dm->getLocalStringData(10693).c_str(), 500,
                                                  dm->getLocalStringData(10174 + hero->heroId).c_str(),
                                                  WorldMapScene::getCastleName(1).c_str(),
                                                  WorldMapScene::getCastleName(2).c_str(), 1);
    EXPECT_NE(testing_support::findLabelWithText(toast), nullptr) << toast;
}

TEST_F(WorldMapTest, NextDayAsksAndEndsTheDayOnceThroughTheLoadingScene) {
    openMap();
    user->activePoint = 9;
    const int day = user->gameDay;
    testing_support::tap(findMenuItemByFrame("btn_next_n.png"));
    PopupLayer* ask = settledPopup();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->mainLabel->getString(), DataManager::getInstance()->getLocalStringData(10684));
    engine::Node* ok = testing_support::findLabelWithText(DataManager::getInstance()->getLocalStringData(10041));
    ASSERT_NE(ok, nullptr);
    testing_support::tap(ok);
    // The second tap comes before another frame has run. It must not end the day again: gameDay
    // grows by one and a single Loading screen is made.
    testing_support::tap(ok);
    stepFrames(2);
    finishTransition();
    EXPECT_EQ(user->gameDay, day + 1);
    EXPECT_TRUE(DataManager::getInstance()->newDayPending);
    EXPECT_EQ(DataManager::getInstance()->sceneId, SceneWorldMap);
    EXPECT_EQ(std::count(made.begin(), made.end(), SceneChange::Screen::Loading), 1);
}

TEST_F(WorldMapTest, ARouteWithoutItsScreenIsRefusedWithAWarning) {
    // Emptied before the map opens, so the Formation button leads to a route with no screen behind
    // it.
    ScreenTable::clear();
    WorldMapScene* m = openMap();
    testing_support::tap(findMenuItemByFrame("btn_formation_n.png"));
    stepFrames(2);
    EXPECT_EQ(map(), m);
    EXPECT_EQ(linesContaining("the Formation screen is not built yet"), 1u);
    EXPECT_TRUE(static_cast<engine::MenuItem*>(findMenuItemByFrame("btn_formation_n.png"))->isEnabled());
}

}  // namespace

namespace {

using namespace worldmap_test;

TEST_F(WorldMapTest, AFastTravellerMakesItOneDayAndADropOnTheLeftKeepsTheHero) {
    // Takes from the table the first hero with castle skill 2022, which shortens the trip below,
    // and the first without it. Zero means none found yet, as the ids tried start at 1.
    int fast = 0, slow = 0;
    for (int id = 1; id <= 40; ++id) {
        if (HeroTable::castleSkill(id) == 2022 && !fast) fast = id;
        if (HeroTable::castleSkill(id) != 2022 && !slow) slow = id;
    }
    ASSERT_NE(fast, 0);
    for (int id : {slow, fast}) {
        HeroInfo* h = user->getHeroInfo(id);
        h->nation = 1;
        h->castleNo = 2;  // castle index 1
    }
    WorldMapScene* m = openMap();
    testing_support::tap(castleButton(1));
    stepFrames(2);
    testing_support::tap(testing_support::findMenuItemByFrame("btn_move_n.png"));
    stepSeconds(0.8f);
    testing_support::tap(castleButton(6));  // over castle 0: two days
    stepSeconds(0.6f);
    ASSERT_EQ(m->mapActionMode, WorldMapScene::ModeTransportPopup);
    EXPECT_EQ(m->transportDays, 2);
    auto dayText = [&](int days) {
        return engine::TextUtils::formatChecked(text(10688), {engine::ArgKind::Int}, {days});
    };
    EXPECT_EQ(m->dayLabel->getString(), dayText(2));

    const engine::Size size = m->actionPopup->getContentSize();
    const engine::Vec2 corner = engine::Vec2(480, 320) - engine::Vec2(size.width / 2, size.height / 2);
    ASSERT_EQ(m->stayingHeroIcons.size(), 2u);
    // The icon's tag is the hero id. The order of the two icons is not assumed, so the slot to
    // drag from is looked up.
    const size_t fastSlot = m->stayingHeroIcons.at(0)->getTag() == fast ? 0 : 1;
    // Dropped on the left half: stays, and lands back on the grid.
    testing_support::drag({corner + WorldMapScene::heroIconSlots[fastSlot], engine::Vec2(300, 150)});
    stepFrames(2);
    EXPECT_EQ(m->stayingHeroIcons.size(), 2u);
    EXPECT_TRUE(m->travellingHeroIcons.size() == 0);
    for (size_t i = 0; i < m->stayingHeroIcons.size(); ++i)
        EXPECT_EQ(m->stayingHeroIcons.at(i)->getPosition(), WorldMapScene::heroIconSlots[i]);
    // Looked up again, since the drop that was turned back may have changed the order of the
    // icons.
    const size_t again = m->stayingHeroIcons.at(0)->getTag() == fast ? 0 : 1;
    testing_support::drag({corner + WorldMapScene::heroIconSlots[again], engine::Vec2(760, 200)});
    stepFrames(2);
    // With the fast hero on board the two days become one, and the label must follow before
    // anything is sent.
    EXPECT_EQ(m->dayLabel->getString(), dayText(1));

    testing_support::tap(testing_support::findMenuItemsByFrame("btn_move_n.png").back());
    stepFrames(2);
    ASSERT_EQ(user->transports.size(), 1u);
    EXPECT_EQ(user->transports[0]->days, 1);
    // The knob was not touched: a hero alone is enough for a transport, with 0 ether.
    EXPECT_EQ(user->transports[0]->ether, 0);
    EXPECT_EQ(user->getHeroInfo(slow)->castleNo, 2);
    EXPECT_EQ(user->getHeroInfo(fast)->castleNo, HeroInfo::kTravelling);
    // The toast names the transport's own day.
    std::string toast = engine::TextUtils::format(text(10692).c_str(), text(10174 + fast).c_str(),
                                                  WorldMapScene::getCastleName(2).c_str(),
                                                  WorldMapScene::getCastleName(7).c_str(), 1);
    // Without ether the toast uses text 10692, which takes no amount: hero, castles 2 and 7
    // (indexes 1 and 6), and 1 day instead of the route's usual 2.
    EXPECT_NE(testing_support::findLabelWithText(toast), nullptr) << toast;
}

TEST_F(WorldMapTest, ATransportWithNothingToCarryOnlyClosesThePopup) {
    WorldMapScene* m = openMap();
    testing_support::tap(castleButton(1));
    stepFrames(2);
    testing_support::tap(testing_support::findMenuItemByFrame("btn_move_n.png"));
    stepSeconds(0.8f);
    testing_support::tap(castleButton(0));
    stepSeconds(0.6f);
    ASSERT_EQ(m->mapActionMode, WorldMapScene::ModeTransportPopup);
    // No hero was dragged and no ether chosen, so the same button must close the popup without
    // adding an empty transport.
    testing_support::tap(testing_support::findMenuItemsByFrame("btn_move_n.png").back());
    stepFrames(2);
    EXPECT_TRUE(user->transports.empty());
    EXPECT_EQ(m->mapActionMode, WorldMapScene::ModeIdle);
    EXPECT_EQ(m->actionPopup, nullptr);
}

}  // namespace
