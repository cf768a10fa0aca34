/*
 * Writes the slot summaries to one encrypted index and restores them at load, treating the slot
 * files as the better source. On load the index is parsed into a scratch array and copied into
 * slotDataList, then each used slot is compared with its own file. Without an acceptable index,
 * the list is rebuilt from the slot files instead. Every change ends in writeSlotIndex, which
 * parses its own stream before encrypting it, so builder and parser must agree on field order and
 * ranges.
 */
#include <algorithm>
#include <climits>
#include <ctime>

#include "core/DataManager.h"
#include "core/FileOperation.h"
#include "core/SaveFile.h"
#include "engine/base/Log.h"

// The slot index: the twelve slot summaries as one plain stream.

namespace SaveFile {

namespace {
// Highest nation number the parser accepts; 0 passes only for a slot that is not in use.
constexpr int kMaxNation = 3;
}  // namespace

// Each slot takes the same number of values whether used or not, because the parser reads by
// position. A list shorter than kSlotCount, or a null entry, is written as an unused slot.
SaveBytes buildIndexStream(const std::vector<SlotData*>& slots) {
    SaveWriter w;
    for (int i = 0; i < kSlotCount; ++i) {
        const SlotData* s = static_cast<size_t>(i) < slots.size() ? slots[static_cast<size_t>(i)] : nullptr;
        if (!s || !s->used) {
            // The number is kept even for an unused slot: the parser requires i + 1 here and would
            // refuse a zero.
            w.put(s ? s->slotNumber : i + 1);
            // These zeros stand for the used flag and every field after it, so kIndexValuesPerSlot
            // has to match the eleven values written for a used slot.
            for (int k = 0; k < kIndexValuesPerSlot - 1; ++k) w.put(0);
            continue;
        }
        w.put(s->slotNumber);
        w.put(1);
        w.put(s->saveYear);
        w.put(s->saveMonth);
        w.put(s->saveDay);
        w.put(s->nation);
        w.put(s->ruledWorldCount);
        w.put(s->gameDay);
        w.put(s->warFunds);
        w.put(s->orbs);
        w.put(s->clearCount);
    }
    w.put(saveEndMarker);
    return w.bytes();
}

// Reads the fields in the order buildIndexStream puts them and stops at the first bad one, with
// `what` naming it for the log. The end marker and the cipher's zero padding after the last slot
// are not looked at.
bool parseIndexStream(const unsigned char* data, size_t size, std::array<SlotData, kSlotCount>& out) {
    SaveReader r(data, size);
    std::array<SlotData, kSlotCount> slots{};
    const char* what = nullptr;
    for (int i = 0; i < kSlotCount && !what; ++i) {
        SlotData& s = slots[static_cast<size_t>(i)];
        int used = 0;
        // Both bounds are i + 1, so the third entry must carry number 3; a reordered or duplicated
        // slot refuses the whole index.
        if (!r.getInRange(s.slotNumber, i + 1, i + 1)) what = "slot number";
        else if (!r.get(used)) what = "used flag";
        else if (!r.get(s.saveYear) || !r.get(s.saveMonth) || !r.get(s.saveDay)) what = "save date";
        // A used slot names the player's nation, which indexes the rules' tables.
        else if (!r.getInRange(s.nation, used == 1 ? 1 : 0, kMaxNation)) what = "nation";
        else if (!r.getInRange(s.ruledWorldCount, 0, kCastleCount)) what = "ruled castles";
        else if (!r.getInRange(s.gameDay, 0, INT_MAX)) what = "game day";
        else if (!r.get(s.warFunds) || !r.get(s.orbs)) what = "money";
        else if (!r.getInRange(s.clearCount, 0, kMaxClearCount)) what = "clear count";
        s.used = used == 1;  // any other value reads as unused
    }
    if (what) {
        engine::logError("Data manager slot data rejected: %s out of range or missing at value %zu", what,
                         r.valuesRead());
        return false;
    }
    // Copied only after every slot has passed, so a refused stream leaves the caller's array
    // untouched.
    out = slots;
    return true;
}

}  // namespace SaveFile

// The arguments update the current slot only if it is already in use, with today's date as the
// save date. The index is written in either case, and the result tells only whether that write
// succeeded.
bool DataManager::saveSlotData(int ruledWorldCount, int gameDay, int warFunds, int orbs, int clearCount) {
    SlotData* current = getSlotData(currentSlot);
    if (current && current->used) {
        current->nation = myNation;
        current->saveYear = todayYear;
        current->saveMonth = todayMonth;
        current->saveDay = todayDay;
        current->ruledWorldCount = ruledWorldCount;
        current->gameDay = gameDay;
        current->warFunds = warFunds;
        current->orbs = orbs;
        current->clearCount = clearCount;
    }
    return writeSlotIndex();
}

bool DataManager::writeSlotIndex() {
    std::string path = FileOperation::getFilePath(FileOperation::kIndexFile);
    engine::log("dataListFile, path = %s", path.c_str());
    SaveBytes plain = SaveFile::buildIndexStream(slotDataList);
    // Never write an index the next start would refuse: keep the old one.
    std::array<SlotData, SaveFile::kSlotCount> check;
    // A trial parse whose output is discarded. A bad summary, such as a used slot with nation 0,
    // stops here before the file on disk is touched.
    if (!SaveFile::parseIndexStream(plain.data(), plain.size(), check)) {
        engine::logError("can not create file %s", path.c_str());
        return false;
    }
    SaveBytes cipher = SaveStream::encrypt(plain.data(), plain.size());
    if (cipher.empty()) {
        engine::logError("can not create file %s", path.c_str());
        return false;
    }
    return SaveStream::writeAtomic(path, cipher.data(), cipher.size());
}

// Returns true only when an index file was taken. After false the list is still filled, from the
// slot files, so callers can use it either way.
bool DataManager::loadSlotData() {
    engine::log("Data manager slot data load start");
    std::string path = FileOperation::getFilePath(FileOperation::kIndexFile);
    engine::log("write, path = %s", path.c_str());
    std::array<SlotData, SaveFile::kSlotCount> slots;
    SaveStream::LoadResult loaded = SaveStream::loadGenerations(
        path, "Data manager slot data", "Data manager local slot data",
        [&](const SaveBytes& plain) { return SaveFile::parseIndexStream(plain.data(), plain.size(), slots); });
    while (slotDataList.size() < static_cast<size_t>(SaveFile::kSlotCount)) slotDataList.push_back(new SlotData());
    // The list has been topped up to kSlotCount entries by now, which both the rebuild and the
    // copy below rely on when they index it.
    if (loaded.from == SaveStream::Generation::None) {
        // Missing or refused: the slot files still know their campaigns.
        rebuildSlotIndex(loaded.refused);
        return false;
    }
    // Assigns into the existing objects rather than replacing them, so pointers to the entries
    // stay valid.
    for (int i = 0; i < SaveFile::kSlotCount; ++i) *slotDataList[static_cast<size_t>(i)] = slots[static_cast<size_t>(i)];
    engine::log("Data manager slot data load end");
    refreshSlotSummaries();
    return true;
}

namespace {

// The summary a slot file gives; its save date is the file's time.
SlotData summaryOf(const SaveFile::SlotImage& image, long long modifiedAt) {
    SlotData s;
    s.slotNumber = image.slotNumber;
    s.used = true;
    s.nation = image.myNation;
    s.warFunds = image.warFunds;
    s.orbs = image.orbs;
    s.gameDay = image.gameDay;
    s.clearCount = image.clearCount;
    // The slot file has no ready count to copy, so castles held by the player's nation are
    // counted; none gives 0, the game-over value.
    s.ruledWorldCount = static_cast<int>(std::count_if(image.castles.begin(), image.castles.end(),
                                                       [&](const auto& c) { return c.nation == image.myNation; }));
    time_t t = static_cast<time_t>(modifiedAt);
    struct tm local {};
    // Without a known file time the date stays 0/0/0. tm_year counts from 1900 and tm_mon from 0,
    // hence the offsets.
    if (modifiedAt > 0 && localtime_r(&t, &local)) {
        s.saveYear = local.tm_year + 1900;
        s.saveMonth = local.tm_mon + 1;
        s.saveDay = local.tm_mday;
    }
    return s;
}

// Dates are left out on purpose: one side has the day of saving, the other the file's time, and a
// difference there does not mean another campaign.
bool sameCampaign(const SlotData& a, const SlotData& b) {
    return a.nation == b.nation && a.ruledWorldCount == b.ruledWorldCount && a.gameDay == b.gameDay &&
           a.warFunds == b.warFunds && a.orbs == b.orbs && a.clearCount == b.clearCount;
}

// Slot n's campaign as the next load would take it, quietly when there is none.
bool readSlotSummary(int slot, SlotData& out) {
    SaveFile::SlotImage image;
    SaveStream::LoadResult loaded = SaveFile::readSlotFile(slot, image, true);
    if (loaded.from == SaveStream::Generation::None) return false;
    out = summaryOf(image, loaded.modifiedAt);
    return true;
}

}  // namespace

// Needs slotDataList already filled. Each entry is reset first, so a slot with no loadable file
// ends up unused with its number n.
void DataManager::rebuildSlotIndex(bool indexRefused) {
    int used = 0;
    for (int n = 1; n <= SaveFile::kSlotCount; ++n) {
        SlotData& s = *slotDataList[static_cast<size_t>(n - 1)];
        s = SlotData();
        s.slotNumber = n;
        if (readSlotSummary(n, s)) ++used;
    }
    // A first start, with no index and no slot files, passes without a warning, but the empty
    // index is still written.
    if (used > 0 || indexRefused)
        engine::logWarning("Data manager slot index %s: rebuilt from the slot files, %d used",
                           indexRefused ? "refused" : "missing", used);
    writeSlotIndex();
}

void DataManager::refreshSlotSummaries() {
    bool changed = false;
    for (int n = 1; n <= SaveFile::kSlotCount; ++n) {
        SlotData fromFile;
        // refreshSlotSummary stands left of the || so that it runs for every used slot; the other
        // way round, the first change would stop later slots from being refreshed.
        if (getSlotData(n)->used && readSlotSummary(n, fromFile)) changed = refreshSlotSummary(n, fromFile) || changed;
    }
    if (changed) writeSlotIndex();
}

// Returns true only if the entry was changed; the caller does the writing, so several stale slots
// cost one write.
bool DataManager::refreshSlotSummary(int slot, const SlotData& fromFile) {
    SlotData* s = getSlotData(slot);
    if (!s || sameCampaign(*s, fromFile)) return false;
    engine::logWarning("Data manager slot %d: the summary (day %d, %d War Funds) disagrees with the slot file "
                       "(day %d, %d War Funds); refreshed from the file",
                       slot, s->gameDay, s->warFunds, fromFile.gameDay, fromFile.warFunds);
    *s = fromFile;
    // The parser accepts only the number that fits the position, so it is set from the slot rather
    // than taken from the file.
    s->slotNumber = slot;
    return true;
}

// Acts only on a slot the list shows as used; otherwise returns false and writes nothing.
bool DataManager::markSlotReplaced(int slot, const SlotData& freshCampaign) {
    SlotData* s = getSlotData(slot);
    if (!s || !s->used) return false;
    engine::logWarning("Data manager slot %d: no save file of it could be loaded; a new campaign (day %d) "
                       "replaces it in the slot list",
                       slot, freshCampaign.gameDay);
    *s = freshCampaign;
    s->slotNumber = slot;
    s->saveYear = todayYear;
    s->saveMonth = todayMonth;
    s->saveDay = todayDay;
    return writeSlotIndex();
}
