#pragma once

#include <tuple>
#include <vector>

#include "core/CastleObj.h"
#include "core/DataManager.h"
#include "core/UnitFormObj.h"
#include "core/UnitTempObj.h"
#include "core/UserData.h"

namespace battle_campaign {

// A new campaign and the hand-over values the world map writes before a
// battle: what every battle fixture starts from, whatever it boots.
struct BattleCampaign {
    static UserData& newCampaign(int nation = 1) {
        DataManager* dm = DataManager::getInstance();
        dm->myNation = nation;
        dm->currentSlot = 1;
        return *UserData::getNewInit();
    }

    static CastleObj& castle(int castleIndex) {
        return *UserData::getInstance()->castles.at(static_cast<size_t>(castleIndex));
    }

    static void handOver(int side, int attacker, int defender, int enemyNation, float speed = 1.0f,
                         int scene = SceneBattle) {
        DataManager* dm = DataManager::getInstance();
        dm->sceneId = scene;
        dm->battleSide = side;
        dm->attackerCastleIndex = attacker;
        dm->defenderCastleIndex = defender;
        dm->enemyNation = enemyNation;
        dm->battleSpeedFactor = speed;
    }

    // Formation i of the campaign gets these units (class, column, row).
    static void setFormation(int i, const std::vector<std::tuple<int, int, int>>& units) {
        UnitFormObj* f = UserData::getInstance()->formations.at(static_cast<size_t>(i));
        f->clearUnits();
        for (auto [c, x, y] : units) f->formUnits.push_back(new UnitTempObj(c, 0, x, y));
    }
    // The same as the formation screen places them: each unit starts with its
    // one row, attack the nearest enemy.
    static void placeFormation(int i, const std::vector<std::tuple<int, int, int>>& units) {
        static constexpr int kConditions[6] = {10102};
        static constexpr int kProcesses[6] = {20101};
        UnitFormObj* f = UserData::getInstance()->formations.at(static_cast<size_t>(i));
        f->clearUnits();
        for (auto [c, x, y] : units) f->formUnits.push_back(new UnitTempObj(c, 0, x, y, kConditions, kProcesses));
    }
    static void clearFormations() {
        for (UnitFormObj* f : UserData::getInstance()->formations) f->clearUnits();
    }
};

}  // namespace battle_campaign
