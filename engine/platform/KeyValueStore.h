#pragma once

#include <map>
#include <string>

namespace engine {

// Small persistent settings store (volumes, once-only flags, dates), kept as
// a JSON file whose values carry their type.
//
// The file lives in the file access's writable folder. Every set rewrites it
// through a temporary file and a rename, so a crash keeps either the old or
// the new contents, never a half-written file. The store follows the writable
// folder: when the folder changes, the next access reads the file there.
class KeyValueStore {
public:
    enum class Type { Bool, Int, Float };

    struct Entry {
        Type type = Type::Bool;
        bool boolValue = false;
        int intValue = 0;
        float floatValue = 0.0f;
    };

    static KeyValueStore& shared();

    // A key read as another type than it was last written gives the default.
    bool getBool(const std::string& key, bool defaultValue = false);
    int getInt(const std::string& key, int defaultValue = 0);
    float getFloat(const std::string& key, float defaultValue = 0.0f);

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);

    // Every set is already on disk.
    void flush() {}

    // (Re)reads the store file of the current writable folder. A missing file
    // starts empty. A damaged one (also any file above 1 MiB) starts empty,
    // with a warning, and is renamed to "<file name>.bad". Returns false only for a damaged or unreadable file.
    bool load();

    // Tests: forgets the memory state; the next access (or load) reads the file.
    void reset();

    void setFileName(const std::string& name);
    const std::string& getFileName() const { return fileName_; }
    // Full path of the store file in the current writable folder.
    std::string filePath() const;

    bool hasKey(const std::string& key);
    std::map<std::string, Entry> entries();

    static constexpr const char* kDefaultFileName = "keyvalue_store.json";

private:
    void ensureLoaded();
    void set(const std::string& key, const Entry& entry);
    bool persist();
    const Entry* lookup(const std::string& key, Type wanted);

    std::string fileName_ = kDefaultFileName;
    std::map<std::string, Entry> entries_;
    bool loaded_ = false;
    std::string loadedFolder_;
};

}  // namespace engine
