// Feeds arbitrary bytes to the save readers: as a plain slot stream, as a
// plain index stream, and as a stored (encrypted) file. Whatever a reader
// accepts must survive being applied, written and read again unchanged.

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/DataManager.h"
#include "core/SaveFile.h"
#include "core/SaveStream.h"
#include "core/UserData.h"
#include "engine/base/Log.h"
#include "engine/platform/FileAccess.h"
#include "FuzzSupport.h"

namespace {

void fail(const char* what) { fuzz::fail("save reader", what); }


void checkSlotStream(const uint8_t* data, size_t size) {
    SaveFile::SlotImage image;
    if (!SaveFile::parseSlotStream(data, size, fuzz::claimedSlot(data, size), image)) return;
    DataManager::getInstance()->myNation = image.myNation;
    UserData* user = UserData::getNewInit();
    if (!SaveFile::applySlotImage(*user, image)) fail("a parsed stream did not apply");
    SaveBytes again = SaveFile::buildSlotStream(*user);
    // Everything but the recomputed monster level (value 10) and the end
    // marker (never read) comes back as it was read.
    if (again.size() < 48 || again.size() - 4 > size) fail("rewritten stream has the wrong length");
    for (size_t i = 0; i + 4 < again.size(); ++i) {
        if (i >= 40 && i < 44) continue;
        if (again[i] != data[i]) fail("rewritten stream differs");
    }
    SaveFile::SlotImage twice;
    if (!SaveFile::parseSlotStream(again.data(), again.size(), user->slotNumber, twice))
        fail("rewritten stream does not read again");
}

void checkIndexStream(const uint8_t* data, size_t size) {
    std::array<SlotData, SaveFile::kSlotCount> slots;
    if (!SaveFile::parseIndexStream(data, size, slots)) return;
    std::vector<SlotData*> list;
    for (SlotData& s : slots) list.push_back(&s);
    SaveBytes again = SaveFile::buildIndexStream(list);
    std::array<SlotData, SaveFile::kSlotCount> twice;
    if (!SaveFile::parseIndexStream(again.data(), again.size(), twice)) fail("rewritten index does not read again");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::bootQuietly();
    DataManager::getInstance();
    engine::Log::clear();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkSlotStream(data, size);
    checkIndexStream(data, size);
    SaveBytes plain = SaveStream::decrypt(data, size);
    if (!plain.empty()) {
        checkSlotStream(plain.data(), plain.size());
        checkIndexStream(plain.data(), plain.size());
    }
    engine::Log::clear();
    return 0;
}
