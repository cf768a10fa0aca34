// Feeds arbitrary bytes to the file access as the expansion archive, then
// reads entries from it as the game does.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::bootQuietly();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& files = engine::FileAccess::shared();
    const std::string path = fuzz::dataFolder() + "main.obb";
    fuzz::writeBytes(path, data, size);
    files.closeArchive();
    files.setArchivePath(path);
    if (files.openArchive()) {
        std::vector<unsigned char> out;
        for (const char* entry : {"data/unit_param.json", "sound/se_click1.wav", "a", "../escape"}) {
            files.read(entry, out);
            files.exists(entry);
            files.fullPath(entry);
        }
    }
    files.closeArchive();
    files.clearMissingFiles();
    engine::Log::clear();
    return 0;
}
