#include <algorithm>
#include <fstream>
#include <iterator>

#include "army/HeroCardListLayer.h"
#include "army/PubScene.h"
#include "campaign/ManagementFixture.h"
#include "core/FileOperation.h"
#include "core/HeroCard.h"

namespace campaign_test {
namespace {

using testing_support::tap;
using testing_support::tapAt;

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A journey through the castle screen and its pub by taps, then a new start of
// the process that reads back what was left.
class CastleAndPubJourneyTest : public ManagementTest {
protected:
    void SetUp() override {
        ManagementTest::SetUp();
        ScreenTable::add(SceneChange::Screen::Pub, &PubScene::createScene);
        ScreenTable::add(SceneChange::Screen::Castle, &ManagementScene::createScene);
    }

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
    ASSERT_NE(open(), nullptr);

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
    testing_support::pressBack();
    finishTransition();
    EXPECT_NE(testing_support::findByName("map stand-in"), nullptr);

    // The day ends (the upgrade is done) and the map saves.
    user->nextDayProcessEvent();
    user->saveGame();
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
