#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "support/Harness.h"

namespace endofday_test {

using Bounds = std::pair<double, double>;

inline std::string textsRoot(const std::string& name) {
    return std::string(AMV_FIXTURES_DIR) + "/endofday/" + name;
}

// The game's data, with a small text table in front of it (tests/fixtures/
// endofday): castle n is named "Cn", hero n "Hn", and the transport pieces are
// "from %s|", "ether %d +%d|" and "heroes: ". Every draw of the engine's
// generator is recorded; a scripted draw that does not fit fails the test.
class EndOfDayTest : public testing_support::EngineTest {
protected:
    void SetUp() override { bootWithTexts("texts"); }

    void TearDown() override {
        engine::Random& r = engine::Random::shared();
        r.reset();
        r.setFailureHook(nullptr);
        testing_support::EngineTest::TearDown();
    }

    void bootWithTexts(const std::string& name) {
        testing_support::BootOptions o;
        o.assetRoots = std::vector<std::string>{textsRoot(name), AMV_ASSETS_DIR};
        boot(o);
        engine::Random& r = engine::Random::shared();
        r.reset();
        r.setFailureHook([](const std::string& message) { ADD_FAILURE() << message; });
        r.setRecording(true);
    }

    // A new campaign for the nation; it is the process's campaign, so that the
    // castles' maximum durability sees the player's heroes.
    UserData& newCampaign(int nation = 1) {
        DataManager* dm = DataManager::getInstance();
        dm->myNation = nation;
        dm->currentSlot = 1;
        return *UserData::getNewInit();
    }

    static CastleObj& castle(UserData& ud, int castleNo) { return *ud.castles.at(static_cast<size_t>(castleNo - 1)); }

    static void setOwner(UserData& ud, std::initializer_list<int> castleNos, int nation) {
        for (int no : castleNos) castle(ud, no).nation = nation;
    }

    static void placeHero(UserData& ud, int heroId, int castleNo, int owner) {
        HeroInfo* hero = ud.getHeroInfo(heroId);
        ASSERT_NE(hero, nullptr);
        hero->nation = owner;
        hero->castleNo = castleNo;
    }

    // The next draws take these values, and nothing beyond them may be drawn.
    static void script(std::vector<double> values) {
        engine::Random::shared().script(std::move(values));
        engine::Random::shared().clearDraws();
    }
    // The next draws take these values, then the seeded source takes over.
    static void scriptThenSeeded(std::vector<double> values, uint32_t seed) {
        engine::Random::shared().seed(seed);
        engine::Random::shared().script(std::move(values), engine::ScriptEnd::FallBack);
        engine::Random::shared().clearDraws();
    }
    static size_t scriptLeft() { return engine::Random::shared().scriptRemaining(); }

    static std::vector<Bounds> drawBounds() {
        std::vector<Bounds> out;
        for (const auto& d : engine::Random::shared().draws()) out.emplace_back(d.low, d.high);
        return out;
    }

    static size_t linesWith(const std::string& fragment) {
        size_t n = 0;
        for (const auto& line : engine::Log::lines())
            if (line.text.find(fragment) != std::string::npos) ++n;
        return n;
    }
};

// Bounds as the game passes them: single precision.
inline Bounds real(float lo, float hi) { return {static_cast<double>(lo), static_cast<double>(hi)}; }
inline Bounds whole(int lo, int hi) { return {lo, hi}; }

}  // namespace endofday_test
