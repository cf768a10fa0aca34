/*
 * Credits a purchase to a slot file without building a campaign from it. The stream is loaded and
 * parsed, its two money values are overwritten in place, and the result is parsed again before it
 * is encrypted and written. The slot's summary in DataManager changes only after that write
 * succeeds, so the list does not show money the file lacks.
 */
#include <cstdint>

#include "core/DataManager.h"
#include "core/FileOperation.h"
#include "core/SaturatingMath.h"
#include "core/SaveFile.h"
#include "core/SaveStream.h"
#include "core/UserData.h"
#include "engine/base/Log.h"

namespace {

// A slot file opens with the nation, the War Funds and the Orbs.
constexpr size_t kWarFundsValue = 1;
constexpr size_t kOrbsValue = 2;

// Reads the 32-bit little-endian value at a position counted in values, not bytes: index 2 covers
// bytes 8 to 11. There is no bounds check, so the stream must already have passed parseSlotStream.
int valueAt(const SaveBytes& plain, size_t index) {
    const unsigned char* p = plain.data() + 4 * index;
    uint32_t u = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
    return static_cast<int32_t>(u);
}

// Writes the low byte first, the same order valueAt reads. Going through uint32_t keeps the bit
// pattern of negative values.
void setValueAt(SaveBytes& plain, size_t index, int value) {
    uint32_t u = static_cast<uint32_t>(value);
    unsigned char* p = plain.data() + 4 * index;
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

}  // namespace

bool UserData::creditSavedSlot(int slot, int funds, int orbsBought) {
    DataManager* dm = DataManager::getInstance();
    SlotData* summary = dm->getSlotData(slot);
    if (!summary || !summary->used) {
        engine::logError("[UserData::creditSavedSlot] slot %d is not in use", slot);
        return false;
    }
    std::string path = FileOperation::getFilePath(slot);
    // The file the next load of the slot takes (or its previous generation),
    // patched in place rather than rebuilt: building a campaign here would
    // touch the data manager's nation and the unit tables of the one in memory.
    SaveBytes plain;
    SaveFile::SlotImage image;
    SaveStream::LoadResult loaded =
        path.empty() ? SaveStream::LoadResult{}
                     : SaveStream::loadGenerations(path, "purchase credit", "purchase credit slot file",
                                                   [&](const SaveBytes& stream) {
                                                       // A generation is accepted only if it parses for
                                                       // this slot. The bytes are copied after that test,
                                                       // so plain holds nothing from a rejected generation.
                                                       if (!SaveFile::parseSlotStream(stream.data(), stream.size(),
                                                                                      slot, image))
                                                           return false;
                                                       plain = stream;
                                                       return true;
                                                   });
    if (loaded.from == SaveStream::Generation::None) {
        engine::logError("[UserData::creditSavedSlot] slot %d has no readable file", slot);
        return false;
    }
    int newFunds = SaturatingMath::add(valueAt(plain, kWarFundsValue), funds);
    int newOrbs = SaturatingMath::add(valueAt(plain, kOrbsValue), orbsBought);
    setValueAt(plain, kWarFundsValue, newFunds);
    setValueAt(plain, kOrbsValue, newOrbs);
    // Parsing the patched bytes again proves that the stream is still valid and that the two
    // positions really are the fields the parser reads as War Funds and Orbs.
    if (!SaveFile::parseSlotStream(plain.data(), plain.size(), slot, image) || image.warFunds != newFunds ||
        image.orbs != newOrbs) {
        engine::logError("[UserData::creditSavedSlot] slot %d credit rejected", slot);
        return false;
    }
    SaveBytes out = SaveStream::encrypt(plain.data(), plain.size());
    if (out.empty() || !SaveStream::writeAtomic(path, out.data(), out.size())) {
        engine::logError("[UserData::creditSavedSlot] slot %d not saved", slot);
        return false;
    }
    summary->warFunds = newFunds;
    summary->orbs = newOrbs;
    // The slot file already holds the credit here, so a failed index write is logged but still
    // counts as success.
    if (!dm->writeSlotIndex()) engine::logError("[UserData::creditSavedSlot] slot index not saved");
    return true;
}
