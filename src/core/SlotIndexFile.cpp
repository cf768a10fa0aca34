#include <climits>

#include "core/DataManager.h"
#include "core/FileOperation.h"
#include "core/SaveFile.h"
#include "engine/base/Log.h"

// The slot index: the twelve slot summaries as one plain stream.

namespace SaveFile {

namespace {
constexpr int kMaxNation = 3;
}  // namespace

SaveBytes buildIndexStream(const std::vector<SlotData*>& slots) {
    SaveWriter w;
    for (int i = 0; i < kSlotCount; ++i) {
        const SlotData* s = static_cast<size_t>(i) < slots.size() ? slots[static_cast<size_t>(i)] : nullptr;
        if (!s || !s->used) {
            w.put(s ? s->slotNumber : i + 1);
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

bool parseIndexStream(const unsigned char* data, size_t size, std::array<SlotData, kSlotCount>& out) {
    SaveReader r(data, size);
    std::array<SlotData, kSlotCount> slots{};
    const char* what = nullptr;
    for (int i = 0; i < kSlotCount && !what; ++i) {
        SlotData& s = slots[static_cast<size_t>(i)];
        int used = 0;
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
    out = slots;
    return true;
}

}  // namespace SaveFile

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

bool DataManager::loadSlotData() {
    engine::log("Data manager slot data load start");
    std::string path = FileOperation::getFilePath(FileOperation::kIndexFile);
    engine::log("write, path = %s", path.c_str());
    // The caller writes a fresh index when this fails; an unusable one is kept aside.
    SaveBytes plain;
    if (!SaveStream::readForLoad(path, "Data manager slot data", "Data manager local slot data", plain)) return false;
    std::array<SlotData, SaveFile::kSlotCount> slots;
    if (!SaveFile::parseIndexStream(plain.data(), plain.size(), slots)) {
        SaveStream::moveAside(path);
        return false;
    }
    while (slotDataList.size() < static_cast<size_t>(SaveFile::kSlotCount)) slotDataList.push_back(new SlotData());
    for (int i = 0; i < SaveFile::kSlotCount; ++i) *slotDataList[static_cast<size_t>(i)] = slots[static_cast<size_t>(i)];
    engine::log("Data manager slot data load end");
    return true;
}
