// Feeds arbitrary bytes to the key-value store as its file. A file it
// accepts must be written back and read again to the same entries; one it
// refuses must be moved aside and leave the store empty.

#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "engine/platform/KeyValueStore.h"

namespace {

bool same(const engine::KeyValueStore::Entry& a, const engine::KeyValueStore::Entry& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case engine::KeyValueStore::Type::Bool: return a.boolValue == b.boolValue;
        case engine::KeyValueStore::Type::Int: return a.intValue == b.intValue;
        case engine::KeyValueStore::Type::Float:
            return a.floatValue == b.floatValue || (a.floatValue != a.floatValue && b.floatValue != b.floatValue);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::bootQuietly();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& store = engine::KeyValueStore::shared();
    const std::string path = store.filePath();
    fuzz::writeBytes(path, data, size);
    store.reset();
    if (!store.load()) {
        if (!store.entries().empty()) fuzz::fail("kv store", "a refused file left entries");
        if (std::filesystem::exists(path)) fuzz::fail("kv store", "a refused file was not moved aside");
    } else {
        auto before = store.entries();
        store.setInt("fuzz_marker", 1);  // rewrites the file
        store.reset();
        if (!store.load()) fuzz::fail("kv store", "a rewritten file does not load");
        auto after = store.entries();
        after.erase("fuzz_marker");
        before.erase("fuzz_marker");
        if (after.size() != before.size()) fuzz::fail("kv store", "entries lost in a rewrite");
        for (const auto& [key, entry] : before) {
            auto it = after.find(key);
            if (it == after.end() || !same(entry, it->second)) fuzz::fail("kv store", "an entry changed in a rewrite");
        }
    }
    engine::Log::clear();
    return 0;
}
