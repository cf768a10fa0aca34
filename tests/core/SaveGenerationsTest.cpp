/*
 * Saves small campaigns, restarts the game and checks which day, funds and log lines come back.
 * savePair() writes a slot file and then the index, tests damage or delete one or both
 * generations, and openSlot() restarts before loading, so results come from disk rather than
 * memory. The last test installs a CuttingFileSystem: one run records the calls of a save pair,
 * then a new run for each recorded call repeats the same saves and cuts there. The log is cleared
 * before a restart where lines from an earlier start would spoil the count.
 */
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "SaveFixture.h"
#include "core/DataManager.h"
#include "core/FileOperation.h"
#include "core/SaveFileSystem.h"
#include "core/SaveStream.h"
#include "core/UserData.h"

// Save generations, the slot index rebuilt from the slot files, stale
// summaries, and a save pair cut at every file-system call.

namespace core_test {
namespace {

namespace fs = std::filesystem;

class SaveGenerationsTest : public CoreTest {
protected:
    DataManager* dm() { return DataManager::getInstance(); }
    // Number 0 is the slot index; the tests use 1 to 12 for the campaign slots.
    std::string path(int n) { return FileOperation::getFilePath(n); }

    // The save pair as the game does it: the slot file, then the index.
    void savePair(int slot, int nation, int day, int funds) {
        // getNewInit() takes no arguments, so slot and nation are set in DataManager before it is
        // called.
        dm()->currentSlot = slot;
        dm()->myNation = nation;
        dm()->getSlotData(slot)->used = true;
        // A loaded campaign is reused only if it belongs to this slot, so a second save continues
        // it. Any other slot starts a new one: saving slots 2, 5 and 9 in turn makes three
        // separate campaigns.
        UserData* u = UserData::hasInstance() && UserData::getInstance()->slotNumber == slot
                          ? UserData::getInstance()
                          : UserData::getNewInit();
        u->gameDay = day;
        u->warFunds = funds;
        // Derived from the funds, so slots saved with 3000, 5500 and 9000 also differ in orbs:
        // 300, 550 and 900.
        u->orbs = funds / 10;
        u->saveGame();
        dm()->saveSlotData(u->getRuledWorldCount(), u->gameDay, u->warFunds, u->orbs, u->clearCount);
    }

    // A new start of the process, then the slot opened as the slot list does.
    UserData* openSlot(int slot) {
        // The restart comes first so that the slot is loaded from disk. Callers use the returned
        // pointer, not one taken before the restart.
        restartOn({2017, 7, 14});
        dm()->currentSlot = slot;
        dm()->changeMyNation();
        return UserData::getInstance();
    }

    // Overwrites just the named file; its .prev neighbour stays intact unless it is damaged
    // separately. The fallback test looks for these same bytes in the .bad file.
    void damage(const std::string& file) { writeFile(file, Bytes(5952, 0x5a)); }

    // Written without zero padding so that it compares equal to dateOf(), as in 2017-7-14. tm_year
    // counts from 1900 and tm_mon from 0, hence the offsets. If stat() fails, the zeroed st gives
    // a date around the 1970 epoch, which matches no save.
    static std::string dateOfFile(const std::string& file) {
        struct stat st {};
        ::stat(file.c_str(), &st);
        struct tm local {};
        localtime_r(&st.st_mtime, &local);
        return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
               std::to_string(local.tm_mday);
    }
    static std::string dateOf(const SlotData& s) {
        return std::to_string(s.saveYear) + "-" + std::to_string(s.saveMonth) + "-" + std::to_string(s.saveDay);
    }
};

TEST_F(SaveGenerationsTest, EachSaveKeepsThePreviousFileBesideIt) {
    savePair(3, 2, 10, 1000);
    EXPECT_FALSE(fs::exists(path(3) + ".prev")) << "nothing to keep at the first save";
    // Both files are read before the second save, because that save turns their contents into the
    // .prev files.
    Bytes first = readFile(path(3));
    Bytes firstIndex = readFile(path(0));
    savePair(3, 2, 11, 1100);
    EXPECT_EQ(readFile(path(3) + ".prev"), first);
    EXPECT_EQ(readFile(path(0) + ".prev"), firstIndex);
    EXPECT_NE(readFile(path(3)), first);
}

TEST_F(SaveGenerationsTest, ARefusedSlotFileFallsBackToThePreviousGeneration) {
    expectErrorLog("user data savedata rejected");
    savePair(3, 2, 10, 1000);
    savePair(3, 2, 11, 1100);
    // The main file holds day 11 and .prev holds day 10, so spoiling the main file alone has to
    // bring back day 10 with 1000 funds.
    damage(path(3));

    UserData* u = openSlot(3);
    EXPECT_EQ(u->gameDay, 10);
    EXPECT_EQ(u->warFunds, 1000);
    EXPECT_EQ(u->myNation, 2);
    EXPECT_EQ(linesContaining("was refused; the previous save " + path(3) + ".prev is loaded instead"), 1u);
    EXPECT_EQ(readFile(path(3) + ".bad"), Bytes(5952, 0x5a));
    // The slot list shows what loads, not the refused day 11.
    EXPECT_EQ(dm()->getSlotData(3)->gameDay, 10);
    EXPECT_EQ(dm()->getSlotData(3)->warFunds, 1000);

    // The next save writes the file again; the previous generation stays.
    savePair(3, 2, 12, 1200);
    EXPECT_EQ(openSlot(3)->gameDay, 12);
}

TEST_F(SaveGenerationsTest, BothRefusedGivesAFreshCampaignAndASlotListThatSaysSo) {
    expectErrorLog("user data savedata rejected");
    savePair(5, 3, 40, 9000);
    savePair(5, 3, 41, 9100);
    // Days 41 and 40 are both spoilt, but the index stays intact and still lists day 41 for nation
    // 3. The load has to correct that summary to day 1.
    damage(path(5));
    damage(path(5) + ".prev");

    UserData* u = openSlot(5);
    EXPECT_EQ(u->gameDay, 1);
    EXPECT_EQ(u->myNation, 3) << "the slot's nation";
    EXPECT_EQ(u->warFunds, 5000) << "nation 3's start money";
    EXPECT_TRUE(fs::exists(path(5) + ".bad"));
    EXPECT_TRUE(fs::exists(path(5) + ".prev.bad"));
    EXPECT_EQ(linesContaining("Data manager slot 5: no save file of it could be loaded; a new campaign"), 1u);
    const SlotData* s = dm()->getSlotData(5);
    EXPECT_TRUE(s->used);
    EXPECT_EQ(s->gameDay, 1);
    EXPECT_EQ(s->warFunds, 5000);
    // This is the day openSlot() restarts on, so the summary was dated anew for the fresh
    // campaign.
    EXPECT_EQ(dateOf(*s), "2017-7-14");

    // On the next start the index and the file agree: nothing to refresh.
    engine::Log::clear();
    restartOn({2017, 7, 14});
    EXPECT_EQ(dm()->getSlotData(5)->gameDay, 1);
    EXPECT_EQ(linesContaining("disagrees with the slot file"), 0u);
}

struct IndexLoss {
    const char* name;
    bool damaged;  // damaged (both generations) rather than deleted
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const IndexLoss& c, std::ostream* os) { *os << c.name; }

class IndexRebuildTest : public SaveGenerationsTest, public ::testing::WithParamInterface<IndexLoss> {};

TEST_P(IndexRebuildTest, ListsTheSameSlotsFromTheSlotFiles) {
    const IndexLoss& c = GetParam();
    if (c.damaged) expectErrorLog("Data manager slot data rejected");
    savePair(2, 1, 30, 3000);
    savePair(5, 2, 55, 5500);
    savePair(9, 3, 90, 9000);
    std::vector<SlotData> before;
    // Copies rather than pointers: the comparison needs the values from before the restart, which
    // builds the list again.
    for (int n = 1; n <= 12; ++n) before.push_back(*dm()->getSlotData(n));

    // Both generations have to go, or the index could be read from .prev and no rebuild would be
    // needed.
    if (c.damaged) {
        damage(path(0));
        damage(path(0) + ".prev");
    } else {
        fs::remove(path(0));
        fs::remove(path(0) + ".prev");
    }
    DataManager* again = restartOn({2017, 7, 20});
    // For the deleted case the text is "slot index missing: rebuilt from the slot files, 3 used";
    // the three are slots 2, 5 and 9.
    EXPECT_EQ(linesContaining(std::string("slot index ") + (c.damaged ? "refused" : "missing") +
                              ": rebuilt from the slot files, 3 used"),
              1u);
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        const SlotData& was = before[static_cast<size_t>(n - 1)];
        const SlotData* now = again->getSlotData(n);
        EXPECT_EQ(now->used, was.used);
        EXPECT_EQ(now->nation, was.nation);
        EXPECT_EQ(now->gameDay, was.gameDay);
        EXPECT_EQ(now->warFunds, was.warFunds);
        EXPECT_EQ(now->orbs, was.orbs);
        EXPECT_EQ(now->clearCount, was.clearCount);
        EXPECT_EQ(now->ruledWorldCount, was.ruledWorldCount);
        // Without an index the save date has to come from the slot file's modification time, not
        // from the restart day 2017-7-20. Unused slots have no file to compare with.
        if (was.used) {
            EXPECT_EQ(dateOf(*now), dateOfFile(path(n)));
        }
    }
    EXPECT_FALSE(again->dailyBonusPending) << "no daily check on a start without an index";
    // The rebuilt index is on disk: the next start reads it as it is.
    engine::Log::clear();
    EXPECT_EQ(restartOn({2017, 7, 20})->getSlotData(9)->gameDay, 90);
    EXPECT_EQ(linesContaining("rebuilt"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Index, IndexRebuildTest,
                         ::testing::Values(IndexLoss{"Deleted", false}, IndexLoss{"Damaged", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveGenerationsTest, AFirstStartRebuildsNothingAndWarnsOnlyOfTheMissingIndex) {
    // A brand-new data folder: the first start on this device.
    dm();
    EXPECT_EQ(linesContaining("can not open file " + path(0)), 1u);
    EXPECT_EQ(linesContaining("can not open file"), 1u) << "no word of the previous index or the slot files";
    EXPECT_EQ(linesContaining("rebuilt"), 0u);
    for (int n = 1; n <= 12; ++n) EXPECT_FALSE(dm()->getSlotData(n)->used);
    // The empty index is written during the first start, so the next one finds a file to read.
    EXPECT_TRUE(fs::exists(path(0)));
}

TEST_F(SaveGenerationsTest, AStaleSummaryIsRefreshedFromTheSlotFileAtStart) {
    savePair(4, 1, 20, 2000);
    // Killed between the two writes: the slot file is a day ahead of the index.
    UserData* u = UserData::getInstance();
    u->gameDay = 21;
    u->warFunds = 2500;
    ASSERT_TRUE(u->saveGame());
    // saveGame() alone leaves the summary in memory at day 20 as well; saveSlotData() is what
    // updates it.
    EXPECT_EQ(dm()->getSlotData(4)->gameDay, 20);

    DataManager* again = restartOn({2017, 7, 14});
    EXPECT_EQ(again->getSlotData(4)->gameDay, 21);
    EXPECT_EQ(again->getSlotData(4)->warFunds, 2500);
    EXPECT_EQ(linesContaining("Data manager slot 4: the summary (day 20, 2000 War Funds) disagrees with the slot "
                              "file (day 21, 2500 War Funds); refreshed from the file"),
              1u);
    engine::Log::clear();
    EXPECT_EQ(restartOn({2017, 7, 14})->getSlotData(4)->gameDay, 21) << "and written";
    EXPECT_EQ(linesContaining("disagrees"), 0u);
}

// --- the save pair cut at every file-system call ---------------------------------------

// Passes calls through until the cut; from the cut on nothing reaches the disk,
// as when the process is killed. A cut inside a write lets half of it through.
class CuttingFileSystem : public SaveFileSystem {
public:
    enum class Call { Open, Write, Fsync, Close, Rename, Link, Unlink, Stat };

    // The default -1 turns into the largest size_t when compared with calls_.size(), which never
    // gets there, so nothing is cut and calls() holds the whole run.
    explicit CuttingFileSystem(long cutAt = -1, bool insideWrite = false) : cutAt_(cutAt), inside_(insideWrite) {}
    // A refused close() leaves its descriptor open here, whereas a killed process would lose it.
    // The leftovers are closed directly, past the cut, so that the many cut runs don't use up
    // descriptors.
    ~CuttingFileSystem() override {
        for (int fd : open_) ::close(fd);
    }

    int open(const char* p, int flags, mode_t mode) override {
        if (!pass(Call::Open)) return fail();
        int fd = SaveFileSystem::open(p, flags, mode);
        if (fd >= 0) open_.insert(fd);
        return fd;
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        // With 100 bytes, 50 reach the disk and the caller still gets -1, not a short count it
        // could continue from. A one-byte write has no half, so it goes on to pass() and is cut
        // whole.
        if (calls_.size() == static_cast<size_t>(cutAt_) && inside_ && size > 1) {
            // Recording the call moves calls_.size() past cutAt_, so this branch can't run twice;
            // dead_ stops everything after it.
            calls_.push_back(Call::Write);
            SaveFileSystem::write(fd, data, size / 2);
            dead_ = true;
            return fail();
        }
        return pass(Call::Write) ? SaveFileSystem::write(fd, data, size) : fail();
    }
    int fsync(int fd) override { return pass(Call::Fsync) ? SaveFileSystem::fsync(fd) : fail(); }
    int close(int fd) override {
        if (!pass(Call::Close)) return fail();
        // Erased once the close is let through, so the destructor doesn't close a number that may
        // since belong to another file.
        open_.erase(fd);
        return SaveFileSystem::close(fd);
    }
    int rename(const char* a, const char* b) override { return pass(Call::Rename) ? SaveFileSystem::rename(a, b) : fail(); }
    int link(const char* a, const char* b) override { return pass(Call::Link) ? SaveFileSystem::link(a, b) : fail(); }
    int unlink(const char* p) override { return pass(Call::Unlink) ? SaveFileSystem::unlink(p) : fail(); }
    int stat(const char* p, struct stat* st) override { return pass(Call::Stat) ? SaveFileSystem::stat(p, st) : fail(); }

    const std::vector<Call>& calls() const { return calls_; }
    bool cut() const { return dead_; }

private:
    // Decides whether a call reaches the disk. With cutAt_ 3, calls 0, 1 and 2 pass, and the
    // fourth is refused without being recorded and sets dead_, which refuses all later ones.
    bool pass(Call c) {
        if (dead_) return false;
        if (calls_.size() == static_cast<size_t>(cutAt_)) {
            dead_ = true;
            return false;
        }
        calls_.push_back(c);
        return true;
    }
    // Returning -1 with errno set is how POSIX calls report failure, so the save code sees an
    // ordinary I/O error.
    static int fail() {
        errno = EIO;
        return -1;
    }

    long cutAt_;
    bool inside_;
    bool dead_ = false;
    // Calls let through, in order, plus a write cut halfway. Until the cut, its size is the index
    // of the next call.
    std::vector<Call> calls_;
    std::set<int> open_;
};

struct Cut {
    // Index into the recorded calls, counted from 0.
    long at;
    bool insideWrite;
};

TEST_F(SaveGenerationsTest, ASavePairCutAtAnyCallLeavesTheOldOrTheNewCampaignAndAMatchingList) {
    constexpr int kSlot = 6;
    auto prepare = [&] {
        // Two saves before, so both files have their previous generation.
        savePair(kSlot, 2, 20, 2000);
        savePair(kSlot, 2, 21, 2100);
    };
    prepare();
    CuttingFileSystem counting;
    SaveFileSystem::install(&counting);
    savePair(kSlot, 2, 22, 2200);
    SaveFileSystem::install(nullptr);
    const std::vector<CuttingFileSystem::Call> calls = counting.calls();
    ASSERT_GE(calls.size(), 16u) << "two files, each: open, write, sync, close, keep the previous, rename, folder";
    size_t linkCalls = 0;
    for (auto c : calls) linkCalls += c == CuttingFileSystem::Call::Link ? 1 : 0;
    EXPECT_EQ(linkCalls, 2u) << "the previous generation of each file";

    std::vector<Cut> cuts;
    // Writes are cut twice, once before the first byte and once halfway. Open, Write, Fsync would
    // give the cuts 0, 1, 1 inside the write, and 2.
    for (size_t k = 0; k < calls.size(); ++k) {
        cuts.push_back({long(k), false});
        if (calls[k] == CuttingFileSystem::Call::Write) cuts.push_back({long(k), true});
    }
    int sawOld = 0, sawNew = 0;
    for (const Cut& cut : cuts) {
        SCOPED_TRACE("cut at call " + std::to_string(cut.at) + (cut.insideWrite ? " inside the write" : ""));
        // Each round boots again and repeats the two earlier saves, so that the third makes the
        // same calls as the recorded run and the index hits the intended one.
        boot(options());
        expectErrorLog("can not create file");
        prepare();
        {
            CuttingFileSystem cutting(cut.at, cut.insideWrite);
            SaveFileSystem::install(&cutting);
            savePair(kSlot, 2, 22, 2200);
            // Uninstalled before the object leaves its scope and before the restart, which needs
            // working file access again.
            SaveFileSystem::install(nullptr);
            // Fails if this run made too few calls to reach the cut, since the round would then
            // prove nothing.
            EXPECT_TRUE(cutting.cut());
        }
        engine::Log::clear();
        restartGameProcess();
        // Copied before openSlot(), which restarts once more and could refresh the summary, hiding
        // a list that was wrong at the first start.
        const SlotData listed = *dm()->getSlotData(kSlot);
        UserData* u = openSlot(kSlot);
        ASSERT_TRUE(u->gameDay == 21 || u->gameDay == 22) << "day " << u->gameDay;
        // Each save uses funds of 100 times the day, so day 21 with 2200 would reveal a mix of two
        // saves.
        EXPECT_EQ(u->warFunds, u->gameDay * 100) << "never a mixed campaign";
        (u->gameDay == 21 ? sawOld : sawNew) += 1;
        EXPECT_EQ(listed.gameDay, u->gameDay) << "the list at start agrees with what loads";
        EXPECT_EQ(listed.warFunds, u->warFunds);
        EXPECT_EQ(dm()->getSlotData(kSlot)->gameDay, u->gameDay);
        EXPECT_EQ(linesContaining("a new campaign"), 0u);
        EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 0u) << "nothing refused after a cut";
    }
    // Early cuts must keep day 21 and late ones day 22; seeing both shows that the cuts fall on
    // either side of the point where the new save takes over.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

}  // namespace
}  // namespace core_test
