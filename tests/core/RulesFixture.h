#pragma once

#include <memory>

#include "core/DataManager.h"
#include "core/HeroInfo.h"
#include "core/UserData.h"
#include "support/Harness.h"

namespace rules_test {

// Boots on the small rule-table fixture (tests/fixtures/rules): a handful of
// unit-parameter rows (class 1 ratio 3, 2 ratio 14, 3 ratio 5, 51 ratio 2,
// 52 ratio 14), six stage formations and the texts the tables ask for.
class RulesTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        testing_support::BootOptions options;
        options.assetRoots = std::vector<std::string>{std::string(AMV_FIXTURES_DIR) + "/rules"};
        boot(options);
    }

    // A new campaign for the nation, as the slot list makes one.
    std::unique_ptr<UserData> newCampaign(int nation = 1) {
        DataManager::getInstance()->myNation = nation;
        return std::unique_ptr<UserData>(new UserData());
    }

    static void placeHero(UserData& ud, int heroId, int castleNo, int owner) {
        HeroInfo* hero = ud.getHeroInfo(heroId);
        ASSERT_NE(hero, nullptr);
        hero->nation = owner;
        hero->castleNo = castleNo;
    }

    static void build(UserData& ud, int castleNo, int slot, int layer, int level) {
        CastleObj* castle = ud.castles.at(castleNo - 1);
        castle->buildLayers[slot] = layer;
        castle->buildLevels[slot] = level;
    }
};

}  // namespace rules_test
