/*
 * Gives the castle management tests a known starting state and short ways to reach the screen's
 * slots, tiles and texts. SetUp empties castle 5 and fills the player's purses; a test then
 * adjusts the data, calls open(), and works through the scene and board pointers which open()
 * fills in. Slot, tile and text helpers read the live scene or data at each call, so they follow
 * rebuilt menus, but those that use the board need a successful open() first.
 */
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "battle/BattleBoard.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "campaign/BuildListLayer.h"
#include "campaign/ManagementScene.h"
#include "core/CastleObj.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Texture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/TextUtils.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/KeyValueStore.h"
#include "shell/PopupLayer.h"
#include "shell/SceneChange.h"
#include "shell/ScreenTable.h"
#include "support/Harness.h"
#include "support/Input.h"
#include "support/NodeFinder.h"

namespace campaign_test {

// The project's texts; castle 5 is the player's, opened from the map. The
// world map and the pub are plain stand-ins.
class ManagementTest : public testing_support::EngineTest {
protected:
    static constexpr int kCastleIndex = 5;  // specialty 2010: no building bonus
    static constexpr int kCastleNo = kCastleIndex + 1;

    void SetUp() override {
        testing_support::EngineTest::SetUp();
        data = DataManager::getInstance();
        user = UserData::getInstance();
        data->selectedCastleIndex = kCastleIndex;
        data->defenderCastleIndex = kCastleIndex;
        data->sceneId = SceneManagement;
        castle = user->castles[kCastleIndex];
        castle->nation = user->myNation;
        castle->clearGarrison();
        for (int s = 0; s < CastleObj::kSlots; ++s) castle->buildLayers[s] = castle->buildLevels[s] = castle->buildDays[s] = 0;
        // Heroes in the castle can change rates and building times, so all are made neutral and
        // sent travelling; a test that wants such an effect brings its hero back by setting
        // castleNo, and nation where needed.
        for (HeroInfo* h : user->heroInfos) {
            h->nation = NationNeutral;
            h->castleNo = HeroInfo::kTravelling;
        }
        for (int c = 0; c < UserData::kClassCount; ++c) {
            user->unitOpenFlags[c] = 1;
            user->unitLevels[c] = 1;
        }
        user->warFunds = 50000;
        user->orbs = 500;
        user->activePoint = 80;
        // Set once the slots are empty, so the castle opens undamaged and the repair button stays
        // hidden unless a test lowers the durability.
        castle->durability = castle->getMaxDurability();
        // Marks the tutorial as already seen, or it would open over the screen about a second into
        // a test.
        engine::KeyValueStore::shared().setBool("tutorial_management", true);
        // Window and button sizes near the art's, so that buttons do not overlap.
        auto& sizes = engine::SizeManifest::shared();
        sizes.registerSize("optionBG.png", {640, 420});
        for (const char* stem : {"btn_useOrbs", "btn_useFunds", "btn_ok", "btn_cancel"})
            for (const char* end : {"_n.png", "_s.png"}) sizes.registerSize(std::string(stem) + end, {180, 64});
        for (const char* end : {"_n.png", "_s.png"}) sizes.registerSize(std::string("btn_close") + end, {56, 56});
        for (auto screen : {SceneChange::Screen::WorldMap, SceneChange::Screen::Pub}) {
            // The lambda runs later, when the screen is asked for, so it copies the loop variable
            // instead of referring to it.
            ScreenTable::add(screen, [screen] {
                engine::Scene* scene = engine::Scene::create();
                scene->setName(screen == SceneChange::Screen::Pub ? "pub stand-in" : "map stand-in");
                return scene;
            });
        }
    }

    void TearDown() override {
        director()->getEventDispatcher()->removeAllEventListeners();
        ScreenTable::clear();
        testing_support::EngineTest::TearDown();
    }

    // Writes the castle's record only and redraws nothing, so call it before open(). Level 0 with
    // days 2 is a new building under construction, level 3 with days -1 an upgrade in progress,
    // and days 0 a finished building.
    void setSlot(int slot, int layer, int level, int days) {
        castle->buildLayers[slot] = layer;
        castle->buildLevels[slot] = level;
        castle->buildDays[slot] = days;
    }

    // Runs one frame so that the new scene is in place before it is searched for. Without a
    // ManagementScene both pointers become null and null is returned.
    ManagementScene* open() {
        director()->runWithScene(ManagementScene::createScene());
        stepFrames(1);
        auto all = testing_support::findAll<ManagementScene>();
        scene = all.empty() ? nullptr : all.front();
        board = scene ? scene->castleBoard : nullptr;
        return scene;
    }

    engine::Menu* slotMenu(int slot) const {
        return dynamic_cast<engine::Menu*>(board->getChildByTag(BattleBoard::kFirstSlotTag + slot));
    }
    engine::MenuItem* slotItem(int slot) const {
        engine::Menu* menu = slotMenu(slot);
        return menu && !menu->getChildren().empty() ? dynamic_cast<engine::MenuItem*>(menu->getChildren().front())
                                                    : nullptr;
    }
    // A tap on a slot as its menu would deliver it.
    void tapSlot(int slot) {
        // The assertion ends only this helper; the calling test carries on after a failed tap.
        engine::MenuItem* item = slotItem(slot);
        ASSERT_NE(item, nullptr);
        item->activate();
    }

    // A place is a castle tile, or a tower row tile whose slot is open; closed tower tiles are
    // left out whichever value taken has.
    std::vector<MapTile*> defenderPlaces(bool taken) const {
        std::vector<MapTile*> out;
        for (MapTile* t : board->tiles) {
            bool place = t->tileKind == TileCastle || (t->tileKind == TileTowerRow && t->towerSlot);
            if (place && (t->placedUnit != nullptr) == taken) out.push_back(t);
        }
        return out;
    }

    std::string text(int id) const { return data->getLocalStringData(id); }
    bool showsText(const std::string& t) const { return testing_support::findLabelWithText(t) != nullptr; }

    DataManager* data = nullptr;
    UserData* user = nullptr;
    CastleObj* castle = nullptr;
    ManagementScene* scene = nullptr;
    BattleBoard* board = nullptr;
};

}  // namespace campaign_test
