// Feeds arbitrary bytes to the five data-table readers, as a file each reads
// through the file access. Whatever a reader keeps must lie in its ranges.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/DataLimits.h"
#include "core/JsonTables.h"

namespace {

// Ends the process through fuzz::fail, so the checks below need no return after it.
void fail(const char* what) { fuzz::fail("json tables", what); }

// Both ends belong to the range.
bool inRange(int v, DataLimits::Range r) { return v >= r.lo && v <= r.hi; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::bootQuietly();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::dataFolder() + "table.json";
    // The file is truncated on each write, so no bytes of a longer earlier input remain behind
    // this one.
    fuzz::writeBytes(path, data, size);
    // One reader per input, picked by the length, so every reader sees every shape.
    switch (size % 5) {
        // A 10-byte input lands here, since 10 % 5 = 0. Besides the ranges, each map key must
        // equal the classid stored in its entry.
        case 0: {
            std::map<int, UnitParam> t;
            JsonTables::readUnitParams(path, t);
            for (const auto& [id, p] : t)
                if (id != p.classid || !inRange(p.hp, DataLimits::kHp) || !inRange(p.speed, DataLimits::kSpeed) ||
                    !inRange(p.ratio, DataLimits::kRatio) || !inRange(p.def, DataLimits::kDefence))
                    fail("a unit parameter outside its range");
            break;
        }
        // Dialogs have no range to check, so this case only shows whether the reader gets through
        // the input; the local strings below are treated alike.
        case 1: {
            std::map<int, HeroDialog> t;
            JsonTables::readHeroDialogs(path, t);
            break;
        }
        case 2: {
            std::map<int, HeroQuestion> t;
            JsonTables::readHeroQuestions(path, t);
            for (const auto& [id, q] : t)
                if (!inRange(q.correctAnswer, DataLimits::kCorrectAnswer)) fail("an answer outside 1..4");
            break;
        }
        case 3: {
            std::vector<StageInfo> t;
            JsonTables::readStageInfos(path, t);
            // Neighbours are compared from the second stage on, as the first has none before it.
            // Equal indexes pass, so 1, 3, 3 is accepted and 3, 1 fails.
            for (size_t i = 0; i < t.size(); ++i) {
                if (i > 0 && t[i - 1].index > t[i].index) fail("stages not sorted");
                if (!inRange(t[i].genLevel, DataLimits::kGenLevel)) fail("a level step outside its range");
                for (const PosInfo& p : t[i].formDataList)
                    if (!inRange(p.x, DataLimits::kFormationTile) || !inRange(p.y, DataLimits::kFormationTile) ||
                        !inRange(p.classID, DataLimits::kFormationClass))
                        fail("a formation unit outside its range");
            }
            break;
        }
        // Takes the one remainder left, 4, as with a 9-byte input.
        default: {
            std::map<int, LocalString> t;
            JsonTables::readLocalStrings(path, t);
            break;
        }
    }
    // Captured log lines stay in memory, so without this they would pile up over a long run.
    engine::Log::clear();
    return 0;
}
