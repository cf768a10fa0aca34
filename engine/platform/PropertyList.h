#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

struct PlistEntry;

// One node of a parsed XML property list. Dictionaries keep the file's order.
struct PlistValue {
    enum class Kind { Invalid, Dict, Array, String, Integer, Real, Bool };

    Kind kind = Kind::Invalid;
    std::string stringValue;
    int64_t intValue = 0;
    double realValue = 0.0;
    bool boolValue = false;
    std::vector<PlistValue> arrayValue;
    std::vector<PlistEntry> dictValue;

    bool isValid() const { return kind != Kind::Invalid; }
    bool isDict() const { return kind == Kind::Dict; }
    bool isArray() const { return kind == Kind::Array; }
    bool isString() const { return kind == Kind::String; }

    // Dictionary look-up; null when this is not a dictionary or lacks the key.
    const PlistValue* find(std::string_view key) const;

    // Lenient readers for atlas fields, which tools write as integers, reals
    // or strings. Anything else gives the fallback.
    std::string asString(const std::string& fallback = {}) const;
    double asNumber(double fallback = 0.0) const;
    int asInt(int fallback = 0) const;
    bool asBool(bool fallback = false) const;
};

struct PlistEntry {
    std::string key;
    PlistValue value;
};

class PropertyList {
public:
    // Parses an XML property list (a <plist> root, or a bare value root).
    // Malformed input logs an error naming the source and line and gives an
    // invalid value; it never throws.
    static PlistValue parse(std::string_view xml, const std::string& sourceName = "<memory>");
    // Reads the file through the file access; a missing file gives an invalid
    // value (the file access logs it).
    static PlistValue readFile(const std::string& path);
    // The same through FileAccess::readKeepingMisses, for files asked for
    // again and again (keptStamp as there).
    static PlistValue readFileKeepingMisses(const std::string& path, unsigned long long* keptStamp = nullptr);
};

// Atlas geometry strings: "{x,y}", "{w,h}" and "{{x,y},{w,h}}". Blanks are
// allowed around the numbers. Anything else (or a non-finite number) gives
// nothing.
std::optional<Vec2> parseVec2(std::string_view text);
std::optional<Size> parseSize(std::string_view text);
std::optional<Rect> parseRect(std::string_view text);

}  // namespace engine
