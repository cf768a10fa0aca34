// One end of day on a mid-game campaign: day 120, every castle built up,
// pending attacks, transports and the player's heroes in their castles.
// Goal: at most 0.5 ms per end of day.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/DataManager.h"
#include "core/SaveFile.h"
#include "core/UserData.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/FileAccess.h"

namespace {

namespace fs = std::filesystem;

std::string assetsDir() { return AMV_ASSETS_DIR; }

// Changes the campaign in place. Ownership has to come first, because the garrison step further
// down only fills castles that already belong to the player.
void buildUp(UserData& ud) {
    // The player holds its first castles again, with heroes in them.
    for (int no : {1, 2, 5, 6, 7}) ud.castles[static_cast<size_t>(no - 1)]->nation = ud.myNation;
    // Each pair is a hero number and the castle number it is put in, so castle 1 receives heroes
    // 21 and 22.
    const int heroes[][2] = {{21, 1}, {22, 1}, {30, 2}, {18, 5}, {37, 6}, {26, 7}};
    for (const auto& h : heroes) {
        HeroInfo* hero = ud.getHeroInfo(h[0]);
        hero->nation = ud.myNation;
        hero->castleNo = h[1];
    }

    const int layers[7] = {BuildingEther, BuildingMarket, BuildingDefense, 1101, 1201, 1301, 1401};
    for (CastleObj* c : ud.castles) {
        for (int s = 0; s < 7; ++s) {
            c->buildLayers[s] = layers[s];
            // Levels spread over 10 to 24 by castle and layer: castle 1 gets 11 in layer 0, while
            // castle 14 gets 10 in layer 1, as 15 % 15 is 0.
            c->buildLevels[s] = 10 + (c->castleNo + s) % 15;
            c->buildDays[s] = s == 1 ? 2 : 0;
        }
        // Below 30, so that every rival and monster castle still builds.
        c->buildLayers[7] = BuildingDefense;
        c->buildLevels[7] = 20;
        c->buildDays[7] = 0;
        c->ether = 20000 + 1000 * c->castleNo;
        c->durability = c->getMaxDurability() / 2;
        // A garrison that the 120 played days left in place is kept; only an empty one gets six
        // new units, numbered 1 to 6.
        if (c->nation == ud.myNation && c->garrison.empty())
            for (int t = 0; t < 6; ++t) c->garrison.push_back(new UnitTempObj(1 + t, 100, t, 0));
    }

    ud.transports.push_back(new TransportData{1, 0, 1, 3000, {21}});
    ud.transports.push_back(new TransportData{1, 4, 5, 1500, {}});
    ud.transports.push_back(new TransportData{2, 5, 6, 800, {}});
    // Hero 21 rides in the first transport, so the castle number set for it above is replaced by
    // the travelling mark.
    ud.getHeroInfo(21)->castleNo = HeroInfo::kTravelling;
    ud.addEngageEvent(engageInfo{6, 8});   // castle 7, from castle 9
    ud.addEngageEvent(engageInfo{12, 13});  // castle 13, from castle 14
}

struct MidGame {
    UserData* campaign = nullptr;
    SaveFile::SlotImage image;
};

// The campaign is built on the first call and shared by later ones. It is never freed, so the
// returned reference stays valid until the process ends.
MidGame& midGame() {
    static MidGame* game = [] {
        engine::Log::setPrintLevel(engine::LogLevel::Warning);
        fs::path dir = fs::temp_directory_path() / "amv-bench-endofday";
        fs::create_directories(dir);
        engine::FileAccess& files = engine::FileAccess::shared();
        files.setAssetRoots({assetsDir()});
        files.setWritablePath(dir.string() + "/");

        DataManager* dm = DataManager::getInstance();
        dm->myNation = 1;
        dm->currentSlot = 1;
        auto* g = new MidGame();
        g->campaign = UserData::getNewInit();
        // A fixed seed makes the days leading up to the measurement draw from the same random
        // sequence in each run. The loop ends only because nextDayProcessEvent moves gameDay
        // forward.
        engine::Random::shared().seed(120);
        while (g->campaign->gameDay < 120) g->campaign->nextDayProcessEvent();
        buildUp(*g->campaign);
        SaveBytes bytes = SaveFile::buildSlotStream(*g->campaign);
        // The snapshot goes through the save format and back, giving an image that can be applied
        // again and again. Without it the benchmark could not return to its starting day, so a
        // failed parse ends the program.
        if (!SaveFile::parseSlotStream(bytes.data(), bytes.size(), 1, g->image)) std::abort();
        return g;
    }();
    return *game;
}

void BM_NextDayMidGame(benchmark::State& state) {
    MidGame& game = midGame();
    UserData& ud = *game.campaign;
    for (auto _ : state) {
        // Restoring stays outside the measured time. Without it the iterations would play day
        // after day on a changing campaign; with the image and seed 7 each one starts from the
        // same state and the same random sequence.
        state.PauseTiming();
        SaveFile::applySlotImage(ud, game.image);
        ud.castleAlarmTexts.clear();
        engine::Random::shared().seed(7);
        state.ResumeTiming();

        ud.nextDayProcessEvent();
        benchmark::DoNotOptimize(ud.warFunds);
    }
    // Each iteration starts from the image, so this day does not grow with the number of
    // iterations.
    state.counters["day"] = ud.gameDay;
}
BENCHMARK(BM_NextDayMidGame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
