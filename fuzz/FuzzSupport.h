#pragma once

// What every fuzz target shares: a temporary data folder for the run (the
// game writes its index, saves and settings there, never into the user's),
// quiet logging, and a loud failure.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/FileAccess.h"

namespace fuzz {

inline std::string& ownedFolder() {
    static std::string folder;
    return folder;
}

inline void removeOwnedFolder() {
    if (ownedFolder().empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(ownedFolder(), ec);
}

[[noreturn]] inline void fail(const char* target, const char* what) {
    std::fprintf(stderr, "%s fuzz: %s\n", target, what);
    std::abort();
}

// The data folder of this run, with a trailing "/": AMV_FUZZ_DATA_DIR when
// set (scripts/fuzz), else a temporary one removed at exit.
inline const std::string& dataFolder() {
    static const std::string folder = [] {
        std::string f;
        if (const char* given = std::getenv("AMV_FUZZ_DATA_DIR")) {
            f = given;
        } else {
            char pattern[] = "/tmp/amv-fuzz-XXXXXX";
            if (!mkdtemp(pattern)) fail("setup", "no temporary data folder");
            f = ownedFolder() = pattern;
            std::atexit(removeOwnedFolder);
        }
        std::filesystem::create_directories(f);
        return f.back() == '/' ? f : f + "/";
    }();
    return folder;
}

// Log lines kept in memory (and cleared after each input), the project's
// assets, and the data folder as the writable folder.
inline void bootQuietly() {
    engine::Log::setCapture(true);
    auto& files = engine::FileAccess::shared();
    files.setAssetRoots({AMV_ASSETS_DIR});
    files.setWritablePath(dataFolder());
}

// The slot a plain stream claims in its header (value 9), so a slot reader's
// check of the slot number does not hide everything behind it; 1 when the
// stream is too short or names no slot.
inline int claimedSlot(const uint8_t* data, size_t size) {
    if (size < 36) return 1;
    int32_t v = 0;
    std::memcpy(&v, data + 32, 4);  // little-endian host
    return v >= 1 && v <= 12 ? v : 1;
}

inline void writeBytes(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz
