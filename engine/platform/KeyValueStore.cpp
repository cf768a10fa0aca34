#include "engine/platform/KeyValueStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileAccess.h"

namespace engine {
namespace {

// File layout, one record a line:
//   ambervault-kv 1
//   <b|i|f> <escaped key> <value>
//   end <number of records>
// The end line catches a file cut short. Keys keep 0x21..0x7E except the
// backslash; every other byte is written as \xHH, so any key fits on a line.
constexpr const char* kHeader = "ambervault-kv 1";

const char* typeName(KeyValueStore::Type type) {
    switch (type) {
        case KeyValueStore::Type::Bool: return "bool";
        case KeyValueStore::Type::Int: return "int";
        case KeyValueStore::Type::Float: return "float";
    }
    return "?";
}

std::string escapeKey(const std::string& key) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : key) {
        if (c > 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool unescapeKey(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 3 >= text.size() || text[i + 1] != 'x') return false;
        int hi = hexValue(text[i + 2]);
        int lo = hexValue(text[i + 3]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 3;
    }
    return !out.empty();
}

std::string formatValue(const KeyValueStore::Entry& entry) {
    switch (entry.type) {
        case KeyValueStore::Type::Bool: return entry.boolValue ? "1" : "0";
        case KeyValueStore::Type::Int: return std::to_string(entry.intValue);
        case KeyValueStore::Type::Float: {
            char buffer[64];
            // Shortest form that reads back to the same float.
            auto result = std::to_chars(buffer, buffer + sizeof buffer, entry.floatValue);
            return std::string(buffer, result.ptr);
        }
    }
    return {};
}

template <typename T>
bool parseWhole(std::string_view text, T& value) {
    if (text.empty()) return false;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Parses one entry line; false means the file is damaged.
bool parseEntry(std::string_view line, std::string& key, KeyValueStore::Entry& entry) {
    if (line.size() < 5 || line[1] != ' ') return false;
    size_t space = line.find(' ', 2);
    if (space == std::string_view::npos || line.find(' ', space + 1) != std::string_view::npos) return false;
    if (!unescapeKey(line.substr(2, space - 2), key)) return false;
    std::string_view value = line.substr(space + 1);
    switch (line[0]) {
        case 'b':
            entry.type = KeyValueStore::Type::Bool;
            if (value != "0" && value != "1") return false;
            entry.boolValue = value == "1";
            return true;
        case 'i':
            entry.type = KeyValueStore::Type::Int;
            return parseWhole(value, entry.intValue);
        case 'f':
            entry.type = KeyValueStore::Type::Float;
            return parseWhole(value, entry.floatValue);
        default:
            return false;
    }
}

// Returns "" when the text is a valid store, else the reason it is not.
std::string parseStore(const std::string& text, std::map<std::string, KeyValueStore::Entry>& out) {
    if (text.empty()) return "empty file";
    if (text.back() != '\n') return "last line cut short";
    std::vector<std::string_view> lines;
    std::string_view rest(text);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    if (lines.front() != kHeader) return "unknown header";
    if (lines.size() < 2) return "no end line";
    std::string_view last = lines.back();
    size_t count = 0;
    if (last.substr(0, 4) != "end " || !parseWhole(last.substr(4), count)) return "no end line";
    if (count != lines.size() - 2) return "record count does not match";
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        std::string key;
        KeyValueStore::Entry entry;
        if (!parseEntry(lines[i], key, entry)) return "bad record on line " + std::to_string(i + 1);
        if (!out.emplace(key, entry).second) return "duplicate key on line " + std::to_string(i + 1);
    }
    return {};
}

bool readWholeFile(const std::string& path, std::string& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[16 * 1024];
    size_t n = 0;
    out.clear();
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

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

void KeyValueStore::ensureLoaded() {
    if (!loaded_ || loadedFolder_ != FileAccess::shared().getWritablePath()) load();
}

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
    entries_[key] = entry;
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
    loaded_ = false;
}

void KeyValueStore::reset() {
    entries_.clear();
    loaded_ = false;
    loadedFolder_.clear();
}

bool KeyValueStore::load() {
    entries_.clear();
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
    else
        problem = parseStore(text, entries_);
    if (problem.empty()) return true;

    entries_.clear();
    std::string aside = path + ".bad";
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
    std::string text = kHeader;
    text += '\n';
    for (const auto& [key, entry] : entries_) {
        text += entry.type == Type::Bool ? 'b' : entry.type == Type::Int ? 'i' : 'f';
        text += ' ';
        text += escapeKey(key);
        text += ' ';
        text += formatValue(entry);
        text += '\n';
    }
    text += "end " + std::to_string(entries_.size()) + "\n";

    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        logError("KeyValueStore: cannot write %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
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
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace engine
