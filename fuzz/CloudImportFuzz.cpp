// Feeds arbitrary bytes to the cloud copy's import, as the index and as the
// slot the bytes claim. What the import accepts must load as that file.

#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "core/CloudCopy.h"
#include "core/DataManager.h"
#include "core/FileOperation.h"
#include "core/SaveFile.h"

namespace {

int claimedSlot(const uint8_t* data, size_t size) {
    if (size < 36) return 1;
    int32_t v = 0;
    std::memcpy(&v, data + 32, 4);  // little-endian host
    return v >= 1 && v <= 12 ? v : 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::bootQuietly();
    DataManager::getInstance();
    engine::Log::clear();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int n : {FileOperation::kIndexFile, claimedSlot(data, size)}) {
        if (!CloudCopy::importFile(n, data, size)) continue;
        SaveBytes back;
        if (!CloudCopy::exportFile(n, back)) fuzz::fail("cloud import", "an imported file does not export");
        if (back.size() < size || std::memcmp(back.data(), data, size) != 0)
            fuzz::fail("cloud import", "an imported file exports other bytes");
    }
    engine::Log::clear();
    return 0;
}
