#include <algorithm>
#include <map>
#include <utility>

#include <gtest/gtest.h>

#include "BattleScreenFixture.h"
#include "army/FormationScene.h"
#include "army/FormationTaps.h"
#include "army/FormationBoard.h"
#include "battle/MapTile.h"
#include "campaign/WorldMapLayer.h"
#include "campaign/WorldMapScene.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/platform/KeyValueStore.h"

namespace {

using battle_screen_test::BattleScreenTest;
using engine::Vec2;
using testing_support::tap;
using testing_support::tapAt;
namespace taps = formation_taps;

// What a unit brings from the formation screen onto the battle board.
struct Arranged {
    int classId = 0;
    std::vector<int> conditions, processes;
    bool operator==(const Arranged&) const = default;
};
using Arrangement = std::map<std::pair<int, int>, Arranged>;  // by (tileX, tileY)

Arranged arrangedOf(int classId, const int* conditions, const int* processes) {
    return {classId, std::vector<int>(conditions, conditions + 6), std::vector<int>(processes, processes + 6)};
}

// Boards arranged by hand on the formation screen and saved, then a battle as
// the world map hands it over: the strip and the wave on the board follow the
// boards as the player left them.
class FormationDeployTest : public BattleScreenTest {};

TEST_F(FormationDeployTest, BoardsArrangedOnTheFormationScreenDeployAsArranged) {
    UserData& u = newCampaign();
    u.gameDay = 5;
    u.rankPoints = 2000;
    u.rankGrade = 7;  // six boards
    int slotsUsed = 0;
    for (auto [classId, level] : {std::pair{1, 9}, {2, 6}, {5, 4}})
        ASSERT_TRUE(taps::setClassLevel(&u, classId, level, slotsUsed)) << classId;
    clearFormations();
    setFormation(0, {{1, 1, 1}});
    setFormation(8, {{2, 2, 2}});
    if (SlotData* slot = DataManager::getInstance()->getSlotData(1)) slot->used = true;
    engine::KeyValueStore::shared().setBool("tutorial_formation", true);
    engine::KeyValueStore::shared().setBool("tutorial_battle", true);
    ScreenTable::add(SceneChange::Screen::Formation, &FormationScene::createScene);

    // The formation screen by the world map's button (after the map's first
    // second); one step left from board 1 is board 6.
    ScreenTable::add(SceneChange::Screen::WorldMap, &WorldMapScene::createScene);
    engine::KeyValueStore::shared().setBool("tutorial_worldMap", true);
    engine::Random::shared().script({1.0}, engine::ScriptEnd::FallBack);  // no plane
    director()->runWithScene(ScreenTable::create(SceneChange::Screen::WorldMap));
    stepFrames(1);
    finishTransition();
    stepSeconds(1.1f);
    ASSERT_EQ(testing_support::findAll<WorldMapScene>().size(), 1u);
    tap(testing_support::findMenuItemByFrame("btn_formation_n.png"));
    stepFrames(2);
    finishTransition();
    ASSERT_EQ(testing_support::findAll<FormationScene>().size(), 1u);
    FormationScene* f = testing_support::findAll<FormationScene>().front();
    tap(testing_support::findByName("leftArrow"));
    stepSeconds(0.3f);
    ASSERT_EQ(f->currentBoardIndex, 6);
    taps::bentDrag(taps::cardPoint(f, 1), taps::dropPointFor(f, 0, 0));
    taps::bentDrag(taps::cardPoint(f, 2), taps::dropPointFor(f, 1, 1));
    taps::bentDrag(taps::cardPoint(f, 5), taps::dropPointFor(f, 2, 0));
    tapAt(taps::tileCentre(f, 0, 0));  // the soldier takes the best macro
    stepSeconds(0.3f);
    ASSERT_NE(f->shownUnit, nullptr);
    tap(testing_support::findByName("bestButton"));
    Arrangement arranged;
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {2, 0}}) {
        Unit* unit = f->getContainsUnitAtTile(f->getCurrentTileAtXY(x, y));
        ASSERT_NE(unit, nullptr) << x << ", " << y;
        arranged[{x, y}] = arrangedOf(unit->classId, unit->macroConditions, unit->macroProcesses);
    }
    const Arranged soldier = arranged[{0, 0}], archer = arranged[{1, 1}];
    ASSERT_NE(soldier.conditions, archer.conditions) << "the best macro differs from the default";
    const std::string boardSixEther = f->currentBoard->etherLabel->getString();
    testing_support::pressBack();
    stepSeconds(0.3f);
    tap(testing_support::findByName("worldButton"));
    finishTransition();
    ASSERT_EQ(testing_support::findAll<WorldMapScene>().size(), 1u);

    // A new process reads the slot (the map, which holds the old campaign,
    // goes first). Castle 2 of nation 3 attacks the player's castle 0; the
    // map's defence popup hands the battle over.
    director()->replaceScene(standIn(kWorldMapStandIn));
    stepFrames(2);
    ASSERT_TRUE(onWorldMap());
    restartGameProcess();
    DataManager::getInstance()->currentSlot = 1;
    UserData* saved = UserData::getInstance();
    ASSERT_EQ(saved->formations[5]->formUnits.size(), 3u);
    castle(0).clearGarrison();
    castle(0).ether = 30000;
    castle(2).nation = 3;
    castle(2).ether = 100000;  // the enemy keeps deploying: no early victory
    ASSERT_TRUE(saved->addEngageEvent({0, 2}));
    engine::Random::shared().script({1.0}, engine::ScriptEnd::FallBack);
    director()->replaceScene(ScreenTable::create(SceneChange::Screen::WorldMap));
    stepFrames(1);
    finishTransition();
    stepSeconds(1.1f);
    engine::Node* home = nullptr;
    for (engine::Node* n : testing_support::findNodes([](engine::Node* n) {
             return n->getTag() == WorldMapLayer::kCastleTagBase && dynamic_cast<engine::MenuItem*>(n);
         }))
        home = n;
    ASSERT_NE(home, nullptr);
    tap(home);
    stepSeconds(0.6f);
    ASSERT_FALSE(testing_support::findMenuItemsByFrame("btn_invasion_n.png").empty());
    tap(testing_support::findMenuItemsByFrame("btn_invasion_n.png").back());
    stepFrames(2);
    ASSERT_TRUE(stepUntil([] { return screen() != nullptr; }, 1200));
    finishTransition();
    BattleScene* s = screen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(DataManager::getInstance()->battleSide, SidePlayerDefends);
    EXPECT_EQ(DataManager::getInstance()->defenderCastleIndex, 0);
    untilRunning();

    // One card per non-empty board, in order, each with its board's ether sum.
    BattleEntryLayer* strip = s->entryLayer;
    std::vector<int> boards;
    for (engine::Sprite* card : strip->cardSprites) boards.push_back(card->getTag());
    ASSERT_EQ(boards, (std::vector<int>{0, 5, 8}));
    auto costOf = [strip](size_t card) {
        auto* label = dynamic_cast<engine::Label*>(strip->cardSprites[card]->getChildByTag(3));
        return label ? label->getString() : std::string("no cost label");
    };
    EXPECT_EQ(costOf(1), boardSixEther);
    EXPECT_EQ(costOf(0), std::to_string(saved->getUsingEtherValue(1, saved->myNation)));
    EXPECT_EQ(costOf(2), std::to_string(saved->getUsingEtherValue(2, saved->myNation)));

    // Board 6's card (the second picture; the records follow the boards),
    // tapped once charged: those classes, in that arrangement, with those
    // macros, on the side the defender enters from.
    ASSERT_TRUE(stepUntil([strip] { return strip->playerCards[5].ready; }, 6000))
        << s->battleState << " ether " << s->playerEther << " cost " << strip->playerCards[5].cost << " charge "
        << strip->playerCards[5].charge << "/" << strip->playerCards[5].chargeTarget;
    const int ether = s->playerEther;
    std::vector<Unit*> before(s->battleBoard->units.begin(), s->battleBoard->units.end());
    const int shift = s->battleBoard->waveShift[1] ? 1 : 0;
    engine::Sprite* card = strip->cardSprites[1];
    tapAt(Vec2(card->getPositionX() + strip->getPositionX(), 60.0f + strip->getPositionY()));
    Arrangement deployed;
    for (Unit* unit : s->battleBoard->units) {
        if (std::find(before.begin(), before.end(), unit) != before.end()) continue;
        EXPECT_EQ(unit->team, TeamPlayer);
        ASSERT_NE(unit->tile, nullptr);
        deployed[{unit->tile->column - 21, unit->tile->row - 4 - shift}] =
            arrangedOf(unit->classId, unit->macroConditions, unit->macroProcesses);
    }
    EXPECT_EQ(deployed, arranged);
    EXPECT_EQ(s->playerEther, ether - strip->playerCards[5].cost);
    EXPECT_EQ(std::to_string(strip->playerCards[5].cost), boardSixEther);
}

}  // namespace
