#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BattleCampaign.h"
#include "battle/BattleBoard.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "core/UnitTempObj.h"
#include "core/UserData.h"
#include "engine/2d/Scene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "support/Harness.h"

namespace board_test {

// The game's own data and a new campaign; a running scene holds the board, as
// the battle screen does. Scripted draws that do not fit fail the test.
class BoardTest : public testing_support::EngineTest, protected battle_campaign::BattleCampaign {
protected:
    void SetUp() override {
        testing_support::BootOptions options;
        options.assetRoots = std::vector<std::string>{AMV_ASSETS_DIR};
        boot(options);
        engine::Random::shared().setFailureHook([](const std::string& m) { ADD_FAILURE() << m; });
        engine::Rand48::shared().setFailureHook([](const std::string& m) { ADD_FAILURE() << m; });
        engine::AudioEngine::setRecording(true);
        scene = engine::Scene::create();
        director()->runWithScene(scene);
        stepFrames(1);
    }

    void TearDown() override {
        if (board && board->getParent()) board->removeFromParent();
        board = nullptr;
        engine::Random::shared().reset();
        engine::Random::shared().setFailureHook(nullptr);
        engine::Rand48::shared().reset();
        engine::Rand48::shared().setFailureHook(nullptr);
        testing_support::EngineTest::TearDown();
    }

    // Builds the board into the running scene; null when the set-up refused.
    BattleBoard* makeBoard() {
        board = BattleBoard::create();
        if (board) scene->addChild(board);
        return board;
    }

    // The player defends a castle without garrison or buildings: no draws, no
    // defenders, an empty field.
    BattleBoard* quietBoard(int defender = 2, float speed = 1.0f) {
        newCampaign();
        castle(defender).clearGarrison();
        for (int s = 0; s < CastleObj::kSlots; ++s) castle(defender).buildLayers[s] = 0;
        handOver(SidePlayerDefends, 1, defender, 0, speed);
        return makeBoard();
    }

    static UnitTempObj record(int classId, int x, int y) { return UnitTempObj(classId, 0, x, y); }

    // Places one unit with the formation rule and hands it back.
    Unit* place(int classId, int x, int y, bool attackSide, int team) {
        UnitTempObj rec = record(classId, x, y);
        const size_t before = board->units.size();
        board->setUnitFormation({&rec}, attackSide, team);
        return board->units.size() > before ? board->units.at(board->units.size() - 1) : nullptr;
    }

    // A fighting unit put down at a point of the plain field, idle.
    Unit* putAt(int classId, int team, const engine::Vec2& at) {
        Unit* u = place(classId, 0, 0, team == TeamPlayer, team);
        if (!u) return nullptr;
        u->stopAllActions();
        u->setPosition(at);
        if (MapTile* t = board->movingInsideTileCheck(at)) u->tile = t;
        return u;
    }

    // A turret of a side on the board's unit list at a point, as the meister sets one.
    engine::RefPtr<Unit> putTurret(int team, const engine::Vec2& at) {
        engine::RefPtr<Unit> turret(Unit::create(ClassTurret, team, 900, at, 1, false));
        if (!turret) return turret;
        board->addChild(turret.get());
        board->units.pushBack(turret.get());
        turret->onBoard = true;
        turret->tile = board->movingInsideTileCheck(at);
        board->unitsChanged();
        return turret;
    }

    // A tile's centre on the board.
    engine::Vec2 centreOf(int column, int row) const {
        return board->getTileAtXY(column, row)->centre + board->boardOffset;
    }

    size_t effectsPlayed(const std::string& file) const {
        size_t n = 0;
        for (const auto& r : engine::AudioEngine::requests())
            if (r.call == engine::AudioCall::PlayEffect && r.file == file) ++n;
        return n;
    }

    engine::Scene* scene = nullptr;
    BattleBoard* board = nullptr;
};

}  // namespace board_test
