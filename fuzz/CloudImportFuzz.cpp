// Feeds arbitrary bytes to the cloud copy's import, as the index and as the
// slot the bytes claim. What the import accepts must load as that file.

#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "core/CloudCopy.h"
#include "core/DataManager.h"
#include "core/FileOperation.h"
#include "core/SaveFile.h"


extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::bootQuietly();
    DataManager::getInstance();
    engine::Log::clear();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int n : {FileOperation::kIndexFile, fuzz::claimedSlot(data, size)}) {
        if (!CloudCopy::importFile(n, data, size)) continue;
        SaveBytes back;
        if (!CloudCopy::exportFile(n, back)) fuzz::fail("cloud import", "an imported file does not export");
        if (back.size() < size || std::memcmp(back.data(), data, size) != 0)
            fuzz::fail("cloud import", "an imported file exports other bytes");
    }
    engine::Log::clear();
    return 0;
}
