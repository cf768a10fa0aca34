#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FormationTaps.h"
#include "army/FormationBoard.h"
#include "army/FormationScene.h"
#include "army/UnitListLayer.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "core/BuildLines.h"
#include "core/DataManager.h"
#include "core/SaveStream.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Sprite.h"
#include "engine/base/TextUtils.h"
#include "engine/2d/Scene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/KeyValueStore.h"
#include "shell/ScreenTable.h"
#include "support/Harness.h"
#include "support/Input.h"
#include "support/NodeFinder.h"

namespace army_test {

// The shipped data and texts, a fresh campaign of nation 1 in slot 1, and a
// stand-in world map behind the screen table.
class FormationTest : public testing_support::EngineTest {
protected:
    static constexpr int kCentreX = 480;

    // Booting comes first because the rest works on engine services and singletons. The fixed
    // clock keeps runs repeatable.
    void SetUp() override {
        testing_support::BootOptions o;
        o.clock = testing_support::FixedClock{1'500'000'000, {2017, 7, 14}};
        boot(o);
        engine::AudioEngine::setRecording(true);
        ScreenTable::clear();
        // The factory captures this, so it must not outlive the test; TearDown() empties the table
        // before the base class shuts down.
        ScreenTable::add(SceneChange::Screen::WorldMap, [this] {
            ++worldMapsMade;
            engine::Scene* s = engine::Scene::create();
            s->setName("worldMapStandIn");
            return s;
        });
        // Nation and slot are set before UserData::getInstance(), so the campaign is fetched with
        // both already chosen.
        DataManager* dm = DataManager::getInstance();
        dm->myNation = 1;
        dm->currentSlot = 1;
        campaign = UserData::getInstance();
        if (SlotData* slot = dm->getSlotData(1)) slot->used = true;  // a campaign in play
        // The help window's first visit is a test of its own.
        engine::KeyValueStore::shared().setBool("tutorial_formation", true);
    }

    void TearDown() override {
        ScreenTable::clear();
        testing_support::EngineTest::TearDown();
    }

    // --- the campaign ------------------------------------------------------------

    // Gives a player class a level through a building of the player's nation.
    void setClassLevel(int classId, int level) {
        // FAIL() returns from this helper only; the calling test goes on after the failure is
        // recorded.
        if (!formation_taps::setClassLevel(campaign, classId, level, classSlotsUsed))
            FAIL() << "no free building slot for class " << classId;
    }

    // The board number counts from 1, so board 9 lands in formations[8]. Both code lists are
    // brought to exactly six entries: {10103, 10101} becomes {10103, 10101, 0, 0, 0, 0}, and
    // entries past the sixth are cut. Tile and codes are not checked here, which lets tests store
    // a unit on a tile that does not exist.
    void store(int board, int classId, int x, int y, std::vector<int> conditions = {10102},
               std::vector<int> processes = {20101}) {
        conditions.resize(6);
        processes.resize(6);
        campaign->formations[static_cast<size_t>(board - 1)]->formUnits.push_back(
            new UnitTempObj(classId, 100, x, y, conditions.data(), processes.data()));
    }

    // --- the screen ----------------------------------------------------------------

    FormationScene* open() {
        director()->runWithScene(FormationScene::createScene());
        stepFrames(1);
        screen = testing_support::findAll<FormationScene>().front();
        return screen;
    }

    engine::Vec2 tileCentre(int x, int y) const { return formation_taps::tileCentre(screen, x, y); }
    engine::Vec2 dropPointFor(int x, int y) const { return formation_taps::dropPointFor(screen, x, y); }

    Unit* unitAt(int x, int y) const { return screen->getContainsUnitAtTile(screen->getCurrentTileAtXY(x, y)); }

    engine::Vec2 cardPoint(int classId) const { return formation_taps::cardPoint(screen, classId); }

    void dragPath(const engine::Vec2& from, const engine::Vec2& to, int steps = 6) {
        formation_taps::dragPath(from, to, steps);
    }

    // Counts the requests for one file over the whole test, so a test interested in a later span
    // has to take the number beforehand and compare.
    size_t soundsPlayed(const std::string& file) const {
        size_t n = 0;
        for (const auto& r : engine::AudioEngine::requests())
            if (r.call == engine::AudioCall::PlayEffect && r.file == file) ++n;
        return n;
    }

    // The pointer must lead to six ints, the size of a unit's macro arrays. The copy keeps its
    // values when the unit changes later.
    std::vector<int> row(const int* codes) const { return std::vector<int>(codes, codes + 6); }

    size_t smokes() const { return testing_support::findNodes([](engine::Node* n) { return n->getName() == "smoke"; }).size(); }

    UserData* campaign = nullptr;
    FormationScene* screen = nullptr;
    int worldMapsMade = 0;
    int classSlotsUsed = 0;
};

}  // namespace army_test
