/*
 * Keeps typed settings in a map in memory and writes the whole map to one JSON file after each
 * change. Reads and sets first pass through ensureLoaded, which calls load when nothing was read
 * yet or the writable folder has changed. load fills the map through parseStore and persist writes
 * it through formatStore, so these two have to agree on the format. A file that fails a check is
 * refused as a whole and renamed, and the store starts empty.
 */
#include "engine/platform/KeyValueStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <filesystem>
#include <system_error>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "engine/platform/FileAccess.h"

namespace engine {
namespace {

// The store file is one JSON object:
//   {"ambervault-kv": 1, "values": {"<key>": {"bool": true}, "<key>": {"int": 3}, "<key>": {"float": 0.7}}}
// Each value names its type, so an int and a float of equal value stay apart.
// A float that is not finite is written as the text "nan", "inf" or "-inf".
constexpr const char* kFormatKey = "ambervault-kv";
// parseStore accepts this number only. Raising it without a reader for the old number makes
// existing files count as damaged, so load would start empty and move them aside.
constexpr int kFormatVersion = 1;
// Far above anything the game stores; a larger file is damaged, and is not
// even read (one of 62 MB once made the start take seconds).
constexpr uintmax_t kMaxFileBytes = uintmax_t{1} << 20;

// These words are the type names in the file as well as in log messages. readEntry spells them out
// again, so a renamed or added type has to change in both places.
const char* typeName(KeyValueStore::Type type) {
    switch (type) {
        case KeyValueStore::Type::Bool: return "bool";
        case KeyValueStore::Type::Int: return "int";
        case KeyValueStore::Type::Float: return "float";
    }
    return "?";
}

// Takes any JSON number, because formatStore writes a float of 3 as plain 3, which the parser sees
// as an integer. out is untouched when the result is false.
bool readFloat(const rapidjson::Value& v, float& out) {
    if (v.IsNumber()) {
        double d = v.GetDouble();
        // Compared while still a double: 1e39 is a finite double but beyond the largest float,
        // about 3.4e38, and the cast is undefined out of range.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return false;
        out = static_cast<float>(d);
        return true;
    }
    if (!v.IsString()) return false;
    std::string_view text(v.GetString(), v.GetStringLength());
    if (text == "nan") out = std::numeric_limits<float>::quiet_NaN();
    else if (text == "inf") out = std::numeric_limits<float>::infinity();
    else if (text == "-inf") out = -std::numeric_limits<float>::infinity();
    else return false;
    return true;
}

// One value object: exactly one member, named by its type.
bool readEntry(const rapidjson::Value& v, KeyValueStore::Entry& entry) {
    // The count also guards the dereference of MemberBegin below, which an empty object would make
    // invalid.
    if (!v.IsObject() || v.MemberCount() != 1) return false;
    const auto& member = *v.MemberBegin();
    std::string_view type(member.name.GetString(), member.name.GetStringLength());
    const rapidjson::Value& value = member.value;
    if (type == "bool") {
        entry.type = KeyValueStore::Type::Bool;
        if (!value.IsBool()) return false;
        entry.boolValue = value.GetBool();
        return true;
    }
    if (type == "int") {
        entry.type = KeyValueStore::Type::Int;
        // IsInt holds only for a number written without a fraction that fits 32 bits, so 3.0 and
        // 2147483648 are refused rather than cut.
        if (!value.IsInt()) return false;
        entry.intValue = value.GetInt();
        return true;
    }
    if (type == "float") {
        entry.type = KeyValueStore::Type::Float;
        return readFloat(value, entry.floatValue);
    }
    return false;
}

// Returns "" when the text is a valid store, else the reason it is not.
std::string parseStore(std::string& text, std::map<std::string, KeyValueStore::Entry>& out) {
    // out has to be empty on entry, or its old keys would be reported as duplicates. On failure it
    // may hold the entries read before the bad one; load clears it again.
    if (text.empty()) return "empty file";
    rapidjson::Document doc;
    if (std::string problem = JsonText::parseInPlace(text, doc); !problem.empty()) return problem;
    if (!doc.IsObject()) return "not a store";
    auto format = doc.FindMember(kFormatKey);
    if (format == doc.MemberEnd() || !format->value.IsInt() || format->value.GetInt() != kFormatVersion)
        return "unknown format";
    auto values = doc.FindMember("values");
    if (values == doc.MemberEnd() || !values->value.IsObject()) return "no values";
    for (const auto& member : values->value.GetObject()) {
        std::string key(member.name.GetString(), member.name.GetStringLength());
        if (key.empty()) return "an empty key";
        KeyValueStore::Entry entry;
        if (!readEntry(member.value, entry)) return "bad value for \"" + key + "\"";
        // emplace does not overwrite, so a repeated key shows up here and the file is refused
        // instead of one of the values being picked.
        if (!out.emplace(key, entry).second) return "duplicate key \"" + key + "\"";
    }
    return {};
}

std::string formatStore(const std::map<std::string, KeyValueStore::Entry>& entries) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key(kFormatKey);
    w.Int(kFormatVersion);
    w.Key("values");
    w.StartObject();
    for (const auto& [key, entry] : entries) {
        w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()), true);
        w.StartObject();
        w.Key(typeName(entry.type));
        switch (entry.type) {
            case KeyValueStore::Type::Bool: w.Bool(entry.boolValue); break;
            case KeyValueStore::Type::Int: w.Int(entry.intValue); break;
            case KeyValueStore::Type::Float: {
                float f = entry.floatValue;
                if (std::isnan(f)) {
                    w.String("nan");
                } else if (std::isinf(f)) {
                    w.String(f > 0 ? "inf" : "-inf");
                } else {
                    // Shortest form that reads back to the same float.
                    char number[64];
                    // Written as a double, 0.7f would come out as 0.699999988079071; to_chars on
                    // the float itself gives 0.7. It adds no terminating zero, hence the explicit
                    // length below.
                    auto result = std::to_chars(number, number + sizeof number, f);
                    w.RawValue(number, static_cast<size_t>(result.ptr - number), rapidjson::kNumberType);
                }
                break;
            }
        }
        w.EndObject();
    }
    w.EndObject();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool readWholeFile(const std::string& path, std::string& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[16 * 1024];
    size_t n = 0;
    out.clear();
    // Never more than one byte past the limit: a huge file is damaged anyway.
    while (out.size() <= kMaxFileBytes && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error, so ferror has to tell them
    // apart before the stream is closed.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

// write may accept only a part, for example 4096 of 10000 bytes; done then moves on and the next
// round sends the other 5904. A call interrupted before writing anything is repeated.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

KeyValueStore& KeyValueStore::shared() {
    static KeyValueStore instance;
    return instance;
}

// The folder is asked for on each access. A switch drops the entries in memory, including values
// that were kept there only because no folder was available before.
void KeyValueStore::ensureLoaded() {
    if (!loaded_ || loadedFolder_ != FileAccess::shared().getWritablePath()) load();
}

// The pointer leads into entries_ and is valid only until load or reset clears the map, so the
// getters copy the value out at once. A type mismatch leaves the stored entry as it is.
const KeyValueStore::Entry* KeyValueStore::lookup(const std::string& key, Type wanted) {
    ensureLoaded();
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    if (it->second.type != wanted) {
        logWarning("KeyValueStore: \"%s\" holds a %s, read as %s; default used", key.c_str(),
                   typeName(it->second.type), typeName(wanted));
        return nullptr;
    }
    return &it->second;
}

bool KeyValueStore::getBool(const std::string& key, bool defaultValue) {
    const Entry* entry = lookup(key, Type::Bool);
    return entry ? entry->boolValue : defaultValue;
}

int KeyValueStore::getInt(const std::string& key, int defaultValue) {
    const Entry* entry = lookup(key, Type::Int);
    return entry ? entry->intValue : defaultValue;
}

float KeyValueStore::getFloat(const std::string& key, float defaultValue) {
    const Entry* entry = lookup(key, Type::Float);
    return entry ? entry->floatValue : defaultValue;
}

void KeyValueStore::setBool(const std::string& key, bool value) {
    Entry entry;
    entry.type = Type::Bool;
    entry.boolValue = value;
    set(key, entry);
}

void KeyValueStore::setInt(const std::string& key, int value) {
    Entry entry;
    entry.type = Type::Int;
    entry.intValue = value;
    set(key, entry);
}

void KeyValueStore::setFloat(const std::string& key, float value) {
    Entry entry;
    entry.type = Type::Float;
    entry.floatValue = value;
    set(key, entry);
}

void KeyValueStore::set(const std::string& key, const Entry& entry) {
    if (key.empty()) {
        logError("KeyValueStore: empty key ignored");
        return;
    }
    // Loading first matters: writing before the file was read would replace
    // every stored key with this one.
    ensureLoaded();
    // Replaces the type along with the value: after setInt on a key that held a float, getFloat
    // gives its default.
    entries_[key] = entry;
    // A failed write is logged by persist but not reported to the caller. The value stays in
    // memory, and the next set tries again with the whole map.
    persist();
}

bool KeyValueStore::hasKey(const std::string& key) {
    ensureLoaded();
    return entries_.count(key) != 0;
}

std::map<std::string, KeyValueStore::Entry> KeyValueStore::entries() {
    ensureLoaded();
    return entries_;
}

// Joined without a separator, so the writable path has to end in one. An empty result means there
// is no folder.
std::string KeyValueStore::filePath() const {
    std::string folder = FileAccess::shared().getWritablePath();
    if (folder.empty()) return {};
    return folder + fileName_;
}

void KeyValueStore::setFileName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        logError("KeyValueStore: bad store file name \"%s\" ignored", name.c_str());
        return;
    }
    fileName_ = name;
    // Makes the next access load the other file, which drops the entries in memory; the old file
    // is left as it is.
    loaded_ = false;
}

void KeyValueStore::reset() {
    entries_.clear();
    loaded_ = false;
    loadedFolder_.clear();
}

bool KeyValueStore::load() {
    entries_.clear();
    // Set before the early returns, so a missing or damaged file is not looked for again on each
    // access.
    loaded_ = true;
    loadedFolder_ = FileAccess::shared().getWritablePath();
    std::string path = filePath();
    if (path.empty()) return true;

    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;

    std::string text;
    std::string problem;
    if (!std::filesystem::is_regular_file(path, ec) || !readWholeFile(path, text))
        problem = "cannot be read";
    else if (text.size() > kMaxFileBytes)
        problem = "larger than 1 MiB";
    else
        problem = parseStore(text, entries_);
    if (problem.empty()) return true;

    entries_.clear();
    std::string aside = path + ".bad";
    // Keeps the damaged contents for inspection and replaces an earlier .bad file, so only the
    // latest one is kept.
    std::filesystem::rename(path, aside, ec);
    if (ec)
        logWarning("KeyValueStore: damaged store file %s (%s); starting empty, could not move it aside: %s",
                   path.c_str(), problem.c_str(), ec.message().c_str());
    else
        logWarning("KeyValueStore: damaged store file %s (%s); starting empty, moved to %s", path.c_str(),
                   problem.c_str(), aside.c_str());
    return false;
}

bool KeyValueStore::persist() {
    std::string path = filePath();
    if (path.empty()) {
        logError("KeyValueStore: no writable folder; the value is kept in memory only");
        return false;
    }
    std::string text = formatStore(entries_);

    // Placed in the same folder as the target, because a rename is atomic only within one file
    // system.
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        logError("KeyValueStore: cannot write %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    // The data has to reach the disk before the rename; otherwise a power cut could leave the
    // final name on a file with missing contents.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    // Saved at once because close and unlink may change errno. Later steps overwrite it only while
    // ok still holds, so the log shows the first failure.
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        logError("KeyValueStore: cannot write %s: %s", path.c_str(), std::strerror(savedErrno));
        ::unlink(temp.c_str());
        return false;
    }
    // Makes the rename itself survive a power cut.
    int dir = ::open(FileAccess::shared().getWritablePath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the new file is already in place, so a failure here does not change the result.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace engine
