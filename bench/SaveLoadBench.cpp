// Saving and loading a well-filled slot against the floor set by the disk: a
// plain write, fsync and rename of the same encrypted bytes. Goal: save + load
// within 2x of that floor.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "core/DataManager.h"
#include "core/FileOperation.h"
#include "core/SaveStream.h"
#include "core/UserData.h"
#include "engine/base/Log.h"
#include "engine/platform/FileAccess.h"

namespace {

namespace fs = std::filesystem;

// A temporary data folder with the project's data tables, for one benchmark.
class BenchGame {
public:
    // Must exist before richCampaign() is called, since it sets the asset and save folders, the
    // slot and the nation. Slot 3 is also the number both benchmarks pass to getFilePath.
    BenchGame() {
        char pattern[] = "/tmp/amv-bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        folder_ = pattern;
        engine::Log::setCapture(false);
        engine::Log::setPrintLevel(engine::LogLevel::Error);
        auto& files = engine::FileAccess::shared();
        files.setAssetRoots({(fs::path(__FILE__).parent_path().parent_path() / "assets").string()});
        files.setWritablePath(folder_);
        DataManager* dm = DataManager::getInstance();
        dm->currentSlot = 3;
        dm->myNation = 1;
    }
    // Both singletons are released so that the next benchmark in the same program builds its own,
    // and only then is the folder deleted. The error code overload keeps the destructor from
    // throwing.
    ~BenchGame() {
        UserData::releaseInstance();
        DataManager::destroyInstanceForTests();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

// Fills all six macro slots with consecutive codes that wrap around: conditions stay in 10201 to
// 10230 and processes in 20101 to 20104. Seed 28 gives conditions 10229, 10230, 10201 and so on.
void fillMacros(UnitTempObj* u, int seed) {
    for (int i = 0; i < 6; ++i) {
        u->macroConditions[i] = 10201 + (seed + i) % 30;
        u->macroProcesses[i] = 20101 + (seed + i) % 4;
    }
}

// Every board full, every castle of the player defended, transports and
// attacks under way: a late-game slot.
UserData* richCampaign() {
    // The campaign belongs to UserData; callers do not delete the returned pointer, and the
    // BenchGame destructor releases it.
    UserData* u = UserData::getNewInit();
    u->gameDay = 180;
    u->rankGrade = 12;
    for (int b = 0; b < UserData::kFormationCount; ++b)
        for (int t = 0; t < 9; ++t) {
            auto* unit = new UnitTempObj(1 + (b + t) % 25, 500, t % 3, t / 3);
            // The seed counts units across the boards, so neighbouring units carry different
            // macros: board 2, position 3 gets seed 21.
            fillMacros(unit, b * 9 + t);
            u->formations[static_cast<size_t>(b)]->formUnits.push_back(unit);
        }
    for (int i = 0; i < 20; ++i) {
        CastleObj* c = u->castles[static_cast<size_t>(i)];
        c->nation = 1;
        for (int s = 0; s < 8; ++s) {
            // The first four layers get 1101 to 1104 and the other four 2001.
            c->buildLayers[s] = s < 4 ? 1101 + s : 2001;
            // With i up to 19 and s up to 7, levels run from 1 to 27.
            c->buildLevels[s] = 1 + (i + s) % 30;
        }
        c->towerLevel = 24;
        for (int k = 0; k < 48; ++k) {
            // The 48 units form two lines of 24, each counting down from 23 to 0: k = 0 stands at
            // 23, 0 and k = 24 at 23, 11. Unit numbers cycle through 2 to 21.
            auto* unit = new UnitTempObj(2 + k % 20, 400, 23 - k % 24, k < 24 ? 0 : 11);
            fillMacros(unit, k);
            c->garrison.push_back(unit);
        }
    }
    for (int i = 0; i < 10; ++i) u->transports.push_back(new TransportData{2, i, i + 1, 1000, {i + 1}});
    // Indexes count from zero, so castles 21 to 40 are under attack from castles 20 down to 16,
    // which the loop above gave to nation 1.
    for (int i = 0; i < 20; ++i) u->engageEvents.push_back({20 + i, 19 - i % 5});
    for (int code = 10201; code <= 10230; ++code) u->battleMacros.push_back(code);
    return u;
}

void BM_SaveAndLoadRichSlot(benchmark::State& state) {
    BenchGame game;
    UserData* u = richCampaign();
    for (auto _ : state) {
        // The load runs only after a successful save. SkipWithError does not leave the loop by
        // itself, hence the break.
        if (!u->saveGame() || !u->loadGame()) {
            state.SkipWithError("save or load failed");
            break;
        }
    }
    // The file size is counted once per iteration, although an iteration both writes and reads it.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(FileOperation::getFilePath(3))));
}
BENCHMARK(BM_SaveAndLoadRichSlot)->Unit(benchmark::kMicrosecond);

// One untimed save produces the slot file, whose raw bytes are then read back. The timed loop
// therefore writes real save content but does no serialising or encrypting.
void BM_PlainWriteFsyncRenameSameBytes(benchmark::State& state) {
    BenchGame game;
    UserData* u = richCampaign();
    if (!u->saveGame()) {
        state.SkipWithError("save failed");
        return;
    }
    SaveBytes bytes;
    SaveStream::readWhole(FileOperation::getFilePath(3), bytes);
    std::string path = game.folder() + "/plain.sav";
    std::string temp = path + ".tmp";
    for (auto _ : state) {
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The chain stops at the first failing step, and a short write counts as a failure. The
        // descriptor is closed either way before the rename puts the temporary file in place of
        // the earlier one.
        bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                  ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
            state.SkipWithError("plain write failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PlainWriteFsyncRenameSameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
