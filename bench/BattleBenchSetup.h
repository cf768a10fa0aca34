#pragma once

#include <filesystem>
#include <string>

#include "battle/BattleBoard.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Scene.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/FileAccess.h"

namespace battle_bench {

// The game's own data, a new campaign of nation 1 and the hand-over values of
// a battle against castle 3, with both generators seeded. Castle 3's garrison
// is sent away unless it is to fight.
inline UserData* bootCampaign(const std::string& folder, int side, float speed = 1.0f, bool withGarrison = false) {
    engine::Log::setPrintLevel(engine::LogLevel::Error);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / folder;
    std::filesystem::create_directories(dir);
    engine::FileAccess& files = engine::FileAccess::shared();
    files.setAssetRoots({AMV_ASSETS_DIR});
    files.setWritablePath(dir.string() + "/");
    DataManager* dm = DataManager::getInstance();
    if (dm->unitParamMap.empty()) dm->parseJsonData();
    dm->myNation = 1;
    dm->currentSlot = 1;
    UserData* ud = UserData::getNewInit();
    dm->sceneId = SceneBattle;
    dm->battleSide = side;
    dm->attackerCastleIndex = side == SidePlayerAttacks ? 0 : 2;
    dm->defenderCastleIndex = side == SidePlayerAttacks ? 2 : 0;
    dm->enemyNation = 0;
    dm->battleSpeedFactor = speed;
    if (!withGarrison) ud->castles.at(static_cast<size_t>(dm->defenderCastleIndex))->clearGarrison();
    engine::Random::shared().seed(1);
    engine::Rand48::shared().seed(1);
    return ud;
}

inline engine::Scene* runningScene() {
    auto* scene = engine::Scene::create();
    auto* director = engine::Director::getInstance();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
        director->mainLoop(1.0f / 60.0f);
    } else {
        director->runWithScene(scene);
    }
    return scene;
}

}  // namespace battle_bench
