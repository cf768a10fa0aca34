#include <algorithm>
#include <fstream>
#include <iterator>

#include "army/HeroCardListLayer.h"
#include "army/PubScene.h"
#include "campaign/ManagementFixture.h"
#include "campaign/MapTaps.h"
#include "campaign/WorldMapLayer.h"
#include "campaign/WorldMapScene.h"
#include "core/FileOperation.h"
#include "core/HeroCard.h"
#include "shell/LoadingScene.h"

namespace campaign_test {
namespace {

using testing_support::tap;
using testing_support::tapAt;

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A journey by taps from the world map through the castle screen and its pub,
// back to the map and into the next day, then a new start of the process that
// reads back what was left. The map, the loading scene, the castle screen and
// the pub are the real screens.
class CastleAndPubJourneyTest : public ManagementTest {
protected:
    void SetUp() override {
        ManagementTest::SetUp();
        ScreenTable::add(SceneChange::Screen::Loading, &LoadingScene::createScene);
        ScreenTable::add(SceneChange::Screen::WorldMap, &WorldMapScene::createScene);
        ScreenTable::add(SceneChange::Screen::Pub, &PubScene::createScene);
        ScreenTable::add(SceneChange::Screen::Castle, &ManagementScene::createScene);
        engine::KeyValueStore::shared().setBool("tutorial_worldMap", true);
        auto& sizes = engine::SizeManifest::shared();
        sizes.registerSize("castleMenuBG.png", {236, 330});
    }

    static WorldMapScene* map() {
        auto all = testing_support::findAll<WorldMapScene>();
        return all.empty() ? nullptr : all.front();
    }
    // The map a leave or the loading scene opens; the plane drawn away first.
    static void noPlane() { engine::Random::shared().script({1.0}, engine::ScriptEnd::FallBack); }
    WorldMapScene* awaitMap() {
        EXPECT_TRUE(stepUntil([] { return map() != nullptr; }, 900));
        finishTransition();
        engine::Random::shared().stopScript();
        return map();
    }
    // Taps the OK button of the map's popup once it has slid in.
    void tapMapOk(WorldMapScene* m) {
        stepUntil([&] { return m->currentPopup && m->currentPopup->ready; }, 120);
        ASSERT_NE(m->currentPopup, nullptr);
        engine::Node* ok = nullptr;
        m->currentPopup->visit([&](engine::Node* n) {
            auto* l = dynamic_cast<engine::Label*>(n);
            if (!ok && l && l->getString() == text(10041)) ok = n;
        });
        ASSERT_NE(ok, nullptr);
        tap(ok);
        stepFrames(1);
    }
    // Closes the map's start notices one by one.
    void closeMapNotices(WorldMapScene* m) {
        stepSeconds(3.0f);  // past a new day's banner
        for (int i = 0; i < 8 && m->currentPopup; ++i) {
            tapMapOk(m);
            stepSeconds(0.6f);
        }
        stepSeconds(1);
    }
    static engine::Node* castleButton(int index) { return map_taps::castleButton(index); }

    // The button k of a popup's box.
    static engine::MenuItem* popupButton(PopupLayer* pop, size_t k) {
        for (engine::Node* child : pop->box->getChildren())
            if (auto* menu = dynamic_cast<engine::Menu*>(child))
                if (k < menu->getChildren().size()) return dynamic_cast<engine::MenuItem*>(menu->getChildren()[k]);
        return nullptr;
    }
    engine::MenuItem* editButton(const std::string& frame) const {
        auto* menu = dynamic_cast<engine::Menu*>(scene->editMenu->getChildren().front());
        for (engine::Node* child : menu->getChildren()) {
            auto* item = static_cast<engine::MenuItemSprite*>(child);
            if (static_cast<engine::Sprite*>(item->getNormalImage())->getSpriteFrameName() == frame) return item;
        }
        return nullptr;
    }
    void tapAndWait(const engine::Node* node, float seconds = 0.7f) {
        ASSERT_NE(node, nullptr);
        tap(node);
        stepSeconds(seconds);
    }
    void tapSlotAndWait(int slot) {
        tapAndWait(slotItem(slot), 0.3f);
    }
    void tapTile(MapTile* tile) {
        tapAt(board->convertToWorldSpace(tile->centre + board->boardOffset));
        stepSeconds(0.7f);
    }
    // From the kind list or a class list: the item of a kind, tapped.
    void chooseFromList(int index) {
        ASSERT_NE(scene->buildListLayer, nullptr);
        stepSeconds(0.6f);
        tapAndWait(scene->buildListLayer->items.at(static_cast<size_t>(index)));
    }
    void chooseDefender(int classId) {
        ASSERT_NE(scene->buildListLayer, nullptr);
        stepSeconds(0.6f);
        for (Unit* u : scene->buildListLayer->unitItems)
            if (u->classId == classId) {
                tapAndWait(u);
                return;
            }
        FAIL() << "no defender " << classId;
    }
    void payWith(bool orbs) {
        ASSERT_EQ(scene->popupMode, ManagementScene::PopupBuild);
        tapAndWait((orbs ? scene->orbsPriceLabel : scene->fundsPriceLabel)->getParent());
    }
};

TEST_F(CastleAndPubJourneyTest, DevelopVisitThePubAndFindEverythingAfterARestart) {
    castle->durability = castle->getMaxDurability() - 250;
    HeroInfo* hero = user->getHeroInfo(10);  // needs 100 stand points; questions 62, 65, 67
    hero->castleNo = kCastleNo;
    hero->standPoint = 90;
    user->warFunds = 40000;
    user->orbs = 400;
    user->activePoint = 200;

    // From the map, entered through the loading scene: the castle, then develop.
    data->sceneId = SceneWorldMap;
    data->selectedCastleIndex = data->defenderCastleIndex = 0;  // the taps choose the castle
    director()->runWithScene(LoadingScene::createScene());
    noPlane();
    WorldMapScene* m = awaitMap();
    ASSERT_NE(m, nullptr);
    closeMapNotices(m);
    tapAndWait(castleButton(kCastleIndex), 0.1f);
    ASSERT_EQ(m->mapActionMode, WorldMapScene::ModeCastleMenu);
    ASSERT_EQ(data->selectedCastleIndex, kCastleIndex);
    tapAndWait(testing_support::findMenuItemByFrame("btn_develop_n.png"), 0.1f);
    finishTransition();
    ASSERT_EQ(testing_support::findAll<ManagementScene>().size(), 1u);
    scene = testing_support::findAll<ManagementScene>().front();
    board = scene->castleBoard;
    EXPECT_EQ(data->defenderCastleIndex, kCastleIndex);
    stepSeconds(0.6f);

    // Repair.
    tapAndWait(board->repairButton, 0.1f);
    tapAndWait(popupButton(scene->repairPopup, 1));
    EXPECT_EQ(castle->durability, castle->getMaxDurability());
    EXPECT_EQ(user->warFunds, 40000 - 1000);

    // An ether building with Orbs, then half the Orbs into ether.
    tapSlotAndWait(0);
    ASSERT_EQ(scene->popupMode, ManagementScene::PopupBuildList);
    chooseFromList(5);
    ASSERT_EQ(scene->popupMode, ManagementScene::PopupBuild);
    payWith(true);
    EXPECT_EQ(castle->buildLayers[0], BuildingEther);
    EXPECT_EQ(castle->buildLevels[0], 1);
    EXPECT_EQ(user->orbs, 400 - 32);
    tapSlotAndWait(0);
    tapAndWait(editButton("btn_exchange_n.png"));
    ASSERT_EQ(scene->popupMode, ManagementScene::PopupExchange);
    engine::Vec2 knob = scene->exchangePopup->convertToWorldSpace(scene->sliderKnob->getPosition());
    testing_support::drag({knob, knob + engine::Vec2(130, 0), knob + engine::Vec2(260, 0)});
    EXPECT_EQ(scene->exchangeOrbs, 368 / 2);
    int etherBefore = castle->ether;
    int gained = scene->exchangeEther;
    for (engine::Node* child : scene->exchangePopup->getChildren())
        if (auto* menu = dynamic_cast<engine::Menu*>(child)) tapAndWait(menu->getChildren()[1]);
    EXPECT_EQ(user->orbs, 368 - 184);
    EXPECT_EQ(castle->ether, etherBefore + gained);

    // A defence building with Orbs opens its tower slot; a defender, the rest in one go, one removed.
    tapSlotAndWait(1);
    chooseFromList(4);
    payWith(true);
    ASSERT_EQ(board->towerCount, 1);
    MapTile* tower = board->getTileAtXY(23, 0);
    tapTile(tower);
    chooseDefender(2);
    ASSERT_NE(tower->placedUnit, nullptr);
    tapAndWait(scene->batchPlaceButton);
    chooseDefender(3);
    tapAndWait(popupButton(scene->batchPlacePopup, 1));
    EXPECT_EQ(defenderPlaces(false).size(), 0u);
    size_t defenders = defenderPlaces(true).size();
    EXPECT_EQ(defenders, 26u);  // 24 castle tiles and the two tiles of tower slot 1
    tapTile(tower);
    ASSERT_TRUE(board->trashMode);
    tapAndWait(tower->trashButton);
    EXPECT_EQ(tower->placedUnit, nullptr);
    tapTile(tower);  // closes the trash mode only
    EXPECT_EQ(scene->popupMode, ManagementScene::PopupNone);

    // A market with War Funds (3 days), the ether building upgraded with War Funds, the market demolished.
    tapSlotAndWait(2);
    chooseFromList(6);
    payWith(false);
    EXPECT_EQ(castle->buildDays[2], 3);
    tapSlotAndWait(0);
    tapAndWait(editButton("btn_upgrade_n.png"));
    payWith(false);
    EXPECT_EQ(castle->buildDays[0], -1);
    tapSlotAndWait(2);
    tapAndWait(editButton("btn_remove_n.png"));
    tapAndWait(popupButton(scene->removeConfirmPopup, 1));
    EXPECT_EQ(castle->buildLayers[2], 0);

    // A pub with Orbs, and in.
    tapSlotAndWait(3);
    chooseFromList(7);
    payWith(true);
    ASSERT_EQ(castle->buildLayers[3], BuildingPub);
    tapSlotAndWait(3);
    tapAndWait(editButton("btn_enter_n.png"), 0.1f);
    finishTransition();
    std::string index = fileBytes(FileOperation::getFilePath(FileOperation::kIndexFile));
    auto pubs = testing_support::findAll<PubScene>();
    ASSERT_EQ(pubs.size(), 1u);
    PubScene* pub = pubs.front();
    EXPECT_EQ(castle->garrison.size(), defenders - 1);

    // The hero: picked, a talk that teaches a condition, a beer, the test passed.
    HeroCard* card = pub->heroList->cardOf(10);
    ASSERT_NE(card, nullptr);
    tapAt(card->convertToWorldSpace(engine::Vec2::ZERO));
    stepSeconds(1.0f);
    tapAt({10, 300});  // the greeting, acknowledged
    engine::Random::shared().script({0, 5});  // passes; index 5 is 10204
    tapAndWait(pub->talkButton);
    engine::Random::shared().stopScript();
    ASSERT_NE(pub->pubPopup, nullptr);
    tapAndWait(popupButton(pub->pubPopup, 0));
    EXPECT_NE(std::find(user->battleMacros.begin(), user->battleMacros.end(), 10204), user->battleMacros.end());
    engine::Random::shared().script({10});  // a gain of 10
    tapAndWait(pub->beerButton);
    engine::Random::shared().stopScript();
    EXPECT_EQ(hero->standPoint, 100);
    tapAndWait(pub->askButton);
    engine::Random::shared().script({7, 9});
    tapAndWait(popupButton(pub->pubPopup, 1));
    int answers[5] = {data->heroQuestionMap.at(7).correctAnswer, 1, 1, 4, 1};
    for (int q = 0; q < 5; ++q) {
        if (q == 1) {
            answers[1] = data->heroQuestionMap.at(9).correctAnswer;
            engine::Random::shared().stopScript();
        }
        tapAndWait(pub->answerButtons[answers[q] - 1]);
    }
    ASSERT_NE(pub->pubPopup, nullptr);
    tapAndWait(popupButton(pub->pubPopup, 0));
    EXPECT_EQ(hero->nation, data->myNation);

    // Back to the castle, which the pub did not touch in the slot list; and on to the map.
    stepSeconds(0.6f);
    tapAndWait(pub->exitMenu->getChildren().front(), 0.1f);
    EXPECT_EQ(fileBytes(FileOperation::getFilePath(FileOperation::kIndexFile)), index);
    finishTransition();
    ASSERT_EQ(testing_support::findAll<ManagementScene>().size(), 1u);
    scene = testing_support::findAll<ManagementScene>().front();
    board = scene->castleBoard;
    EXPECT_EQ(board->units.size(), defenders - 1);
    EXPECT_EQ(scene->heroIcons.size(), 1u);  // the recruit stays here
    noPlane();
    testing_support::pressBack();
    m = awaitMap();
    ASSERT_NE(m, nullptr);
    closeMapNotices(m);

    // The day ends by the map's button and its confirmation (the upgrade is
    // done); the map saves and opens again through the loading scene.
    const int day = user->gameDay;
    tapAndWait(testing_support::findMenuItemByFrame("btn_next_n.png"), 0.1f);
    tapMapOk(m);
    m = nullptr;
    ASSERT_TRUE(stepUntil([] { return map() == nullptr && !testing_support::findAll<LoadingScene>().empty(); }, 900));
    noPlane();
    m = awaitMap();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(user->gameDay, day + 1);
    closeMapNotices(m);
    struct Left {
        int warFunds, orbs, ap, ether, durability, standPoint;
    } left{user->warFunds, user->orbs, user->activePoint, castle->ether, castle->durability, hero->standPoint};
    director()->getEventDispatcher()->removeAllEventListeners();
    director()->replaceScene(engine::Scene::create());
    stepFrames(2);

    restartGameProcess();
    UserData* again = UserData::getInstance();
    CastleObj* c = again->castles[kCastleIndex];
    EXPECT_EQ(c->buildLayers[0], BuildingEther);
    EXPECT_EQ(c->buildLevels[0], 2);
    EXPECT_EQ(c->buildDays[0], 0);
    EXPECT_EQ(c->buildLayers[1], BuildingDefense);
    EXPECT_EQ(c->buildLayers[2], 0);
    EXPECT_EQ(c->buildLayers[3], BuildingPub);
    EXPECT_EQ(c->garrison.size(), defenders - 1);
    EXPECT_EQ(again->getTotalTowerLevelInCastle(kCastleIndex), 1);
    EXPECT_EQ(again->warFunds, left.warFunds);
    EXPECT_EQ(again->orbs, left.orbs);
    EXPECT_EQ(again->activePoint, left.ap);
    EXPECT_EQ(c->ether, left.ether);
    EXPECT_EQ(c->durability, left.durability);
    EXPECT_EQ(again->getHeroInfo(10)->nation, DataManager::getInstance()->myNation);
    EXPECT_EQ(again->getHeroInfo(10)->standPoint, left.standPoint);
    EXPECT_NE(std::find(again->battleMacros.begin(), again->battleMacros.end(), 10204), again->battleMacros.end());
}

}  // namespace
}  // namespace campaign_test
