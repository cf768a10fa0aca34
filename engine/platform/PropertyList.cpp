#include "engine/platform/PropertyList.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "engine/platform/FileAccess.h"

namespace engine {

namespace {

// The whole text as one number; a leading '+' is allowed.
template <class T>
bool readNumber(std::string_view text, T& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

const PlistValue* PlistValue::find(std::string_view key) const {
    if (kind != Kind::Dict) return nullptr;
    for (const PlistEntry& entry : dictValue)
        if (entry.key == key) return &entry.value;
    return nullptr;
}

std::string PlistValue::asString(const std::string& fallback) const {
    return kind == Kind::String ? stringValue : fallback;
}

double PlistValue::asNumber(double fallback) const {
    switch (kind) {
        case Kind::Integer: return static_cast<double>(intValue);
        case Kind::Real: return realValue;
        case Kind::String: {
            std::string_view text(stringValue);
            while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
            double value = 0.0;
            return readNumber(text, value) ? value : fallback;
        }
        default: return fallback;
    }
}

int PlistValue::asInt(int fallback) const {
    if (kind == Kind::Integer) {
        if (intValue < std::numeric_limits<int>::min() || intValue > std::numeric_limits<int>::max()) return fallback;
        return static_cast<int>(intValue);
    }
    double value = asNumber(std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(value) || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(value);
}

bool PlistValue::asBool(bool fallback) const {
    switch (kind) {
        case Kind::Bool: return boolValue;
        case Kind::Integer: return intValue != 0;
        case Kind::String:
            if (stringValue == "true" || stringValue == "1") return true;
            if (stringValue == "false" || stringValue == "0") return false;
            return fallback;
        default: return fallback;
    }
}

namespace {

// Deep enough for any real plist, shallow enough that recursion cannot
// exhaust the stack on hostile input.
constexpr int kMaxDepth = 200;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

struct Tag {
    std::string_view name;
    bool selfClosing = false;
};

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    PlistValue parseDocument() {
        static constexpr std::string_view kBom = "\xEF\xBB\xBF";
        if (text_.substr(0, kBom.size()) == kBom) pos_ = kBom.size();
        PlistValue result;
        if (!parseRoot(result)) return {};
        return result;
    }

    const std::string& error() const { return error_; }
    int errorLine() const {
        int line = 1;
        for (size_t i = 0; i < errorPos_ && i < text_.size(); ++i)
            if (text_[i] == '\n') ++line;
        return line;
    }

private:
    bool parseRoot(PlistValue& result) {
        if (!skipMisc()) return false;
        if (atEnd()) return fail("no root element");
        Tag root;
        if (!readStartTag(root)) return false;
        if (root.name == "plist") {
            if (!root.selfClosing && !skipMisc()) return false;
            if (root.selfClosing || lookingAt("</")) return fail("empty <plist>");
            Tag inner;
            if (!readStartTag(inner) || !parseValue(inner, result, 1)) return false;
            if (!skipMisc() || !readEndTag("plist")) return false;
        } else if (!parseValue(root, result, 1)) {
            return false;
        }
        if (!skipMisc()) return false;
        if (!atEnd()) return fail("content after the root element");
        return true;
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    bool lookingAt(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }

    bool fail(std::string message) {
        if (error_.empty()) {
            error_ = std::move(message);
            errorPos_ = pos_;
        }
        return false;
    }

    void skipBlanks() {
        while (!atEnd() && isBlank(text_[pos_])) ++pos_;
    }

    bool skipPast(std::string_view terminator, const char* what) {
        size_t end = text_.find(terminator, pos_);
        if (end == std::string_view::npos) return fail(std::string("unterminated ") + what);
        pos_ = end + terminator.size();
        return true;
    }

    // Blanks, comments, processing instructions and a document type.
    bool skipMisc() {
        for (;;) {
            skipBlanks();
            if (lookingAt("<!--")) {
                pos_ += 4;
                if (!skipPast("-->", "comment")) return false;
            } else if (lookingAt("<?")) {
                if (!skipPast("?>", "processing instruction")) return false;
            } else if (lookingAt("<!DOCTYPE")) {
                if (!skipDoctype()) return false;
            } else {
                return true;
            }
        }
    }

    bool skipDoctype() {
        int bracket = 0;
        char quote = 0;
        for (++pos_; !atEnd(); ++pos_) {
            char c = text_[pos_];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++bracket;
            } else if (c == ']') {
                --bracket;
            } else if (c == '>' && bracket <= 0) {
                ++pos_;
                return true;
            }
        }
        return fail("unterminated <!DOCTYPE>");
    }

    static bool isNameChar(char c) { return !isBlank(c) && c != '/' && c != '>' && c != '<' && c != '='; }

    bool readStartTag(Tag& tag) {
        if (!lookingAt("<") || lookingAt("</")) return fail("expected an element");
        size_t start = ++pos_;
        while (!atEnd() && isNameChar(text_[pos_])) ++pos_;
        if (pos_ == start) return fail("element without a name");
        tag.name = text_.substr(start, pos_ - start);
        // Attributes (plist version and the like) are not needed.
        char quote = 0;
        for (; !atEnd(); ++pos_) {
            char c = text_[pos_];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '<') {
                return fail("'<' inside the tag <" + std::string(tag.name) + ">");
            } else if (c == '>') {
                tag.selfClosing = text_[pos_ - 1] == '/';
                ++pos_;
                return true;
            }
        }
        return fail("unterminated tag <" + std::string(tag.name) + ">");
    }

    bool readEndTag(std::string_view name) {
        if (!lookingAt("</")) return fail("expected </" + std::string(name) + ">");
        size_t start = pos_ + 2;
        size_t end = start;
        while (end < text_.size() && isNameChar(text_[end])) ++end;
        std::string_view found = text_.substr(start, end - start);
        if (found != name) return fail("</" + std::string(found) + "> closes <" + std::string(name) + ">");
        pos_ = end;
        skipBlanks();
        if (!lookingAt(">")) return fail("malformed end tag </" + std::string(name) + ">");
        ++pos_;
        return true;
    }

    // Character data up to the end tag, with entities and CDATA decoded.
    bool readText(const Tag& tag, std::string& out) {
        out.clear();
        if (tag.selfClosing) return true;
        while (!atEnd()) {
            char c = text_[pos_];
            if (c == '<') {
                if (lookingAt("<![CDATA[")) {
                    size_t start = pos_ + 9;
                    size_t end = text_.find("]]>", start);
                    if (end == std::string_view::npos) return fail("unterminated CDATA section");
                    out.append(text_.substr(start, end - start));
                    pos_ = end + 3;
                } else if (lookingAt("<!--")) {
                    pos_ += 4;
                    if (!skipPast("-->", "comment")) return false;
                } else if (lookingAt("</")) {
                    return readEndTag(tag.name);
                } else {
                    return fail("element inside <" + std::string(tag.name) + ">");
                }
            } else if (c == '&') {
                if (!readEntity(out)) return false;
            } else {
                out += c;
                ++pos_;
            }
        }
        return fail("unterminated <" + std::string(tag.name) + ">");
    }

    bool readEntity(std::string& out) {
        size_t end = text_.find(';', pos_);
        if (end == std::string_view::npos || end - pos_ > 12) return fail("bad entity reference");
        std::string_view name = text_.substr(pos_ + 1, end - pos_ - 1);
        if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "amp") out += '&';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string_view digits = name.substr(hex ? 2 : 1);
            uint32_t cp = 0;
            auto result = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size() ||
                cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return fail("bad character reference &" + std::string(name) + ";");
            TextUtils::appendUtf8(out, static_cast<char32_t>(cp));
        } else {
            return fail("unknown entity &" + std::string(name) + ";");
        }
        pos_ = end + 1;
        return true;
    }

    bool parseValue(const Tag& tag, PlistValue& out, int depth) {
        if (depth > kMaxDepth) return fail("nesting too deep");
        const std::string_view name = tag.name;
        if (name == "dict") return parseDict(tag, out, depth);
        if (name == "array") return parseArray(tag, out, depth);
        if (name == "string" || name == "date") {
            out.kind = PlistValue::Kind::String;
            return readText(tag, out.stringValue);
        }
        if (name == "data") {
            // Kept as its base64 text; nothing the engine reads needs the bytes.
            std::string text;
            if (!readText(tag, text)) return false;
            out.kind = PlistValue::Kind::String;
            for (char c : text)
                if (!isBlank(c)) out.stringValue += c;
            return true;
        }
        if (name == "integer") return parseNumber(tag, out, PlistValue::Kind::Integer, &PlistValue::intValue);
        if (name == "real") return parseNumber(tag, out, PlistValue::Kind::Real, &PlistValue::realValue);
        if (name == "true" || name == "false") {
            std::string text;
            if (!readText(tag, text)) return false;
            if (!trim(text).empty()) return fail("<" + std::string(name) + "> must be empty");
            out.kind = PlistValue::Kind::Bool;
            out.boolValue = name == "true";
            return true;
        }
        if (name == "key") return fail("<key> outside a <dict>");
        return fail("unsupported element <" + std::string(name) + ">");
    }

    // <integer> and <real>: the element's text, blanks around it allowed.
    template <class T>
    bool parseNumber(const Tag& tag, PlistValue& out, PlistValue::Kind kind, T PlistValue::*field) {
        std::string text;
        size_t at = pos_;
        if (!readText(tag, text)) return false;
        T value{};
        if (!readNumber(trim(text), value)) {
            pos_ = at;
            return fail("bad <" + std::string(tag.name) + "> \"" + text + "\"");
        }
        out.kind = kind;
        out.*field = value;
        return true;
    }

    bool parseDict(const Tag& tag, PlistValue& out, int depth) {
        out.kind = PlistValue::Kind::Dict;
        if (tag.selfClosing) return true;
        std::unordered_map<std::string, size_t> index;
        for (;;) {
            if (!skipMisc()) return false;
            if (atEnd()) return fail("unterminated <dict>");
            if (lookingAt("</")) return readEndTag("dict");
            if (!lookingAt("<")) return fail("text inside <dict>");
            Tag keyTag;
            if (!readStartTag(keyTag)) return false;
            if (keyTag.name != "key") return fail("<" + std::string(keyTag.name) + "> where a <key> belongs");
            std::string key;
            if (!readText(keyTag, key)) return false;
            if (!skipMisc()) return false;
            if (atEnd() || lookingAt("</")) return fail("<key>" + key + "</key> without a value");
            if (!lookingAt("<")) return fail("text inside <dict>");
            Tag valueTag;
            if (!readStartTag(valueTag)) return false;
            PlistValue value;
            if (!parseValue(valueTag, value, depth + 1)) return false;
            auto [slot, fresh] = index.emplace(key, out.dictValue.size());
            if (fresh) {
                out.dictValue.push_back({std::move(key), std::move(value)});
            } else {
                // The later one wins, as in the usual readers.
                out.dictValue[slot->second].value = std::move(value);
            }
        }
    }

    bool parseArray(const Tag& tag, PlistValue& out, int depth) {
        out.kind = PlistValue::Kind::Array;
        if (tag.selfClosing) return true;
        for (;;) {
            if (!skipMisc()) return false;
            if (atEnd()) return fail("unterminated <array>");
            if (lookingAt("</")) return readEndTag("array");
            if (!lookingAt("<")) return fail("text inside <array>");
            Tag valueTag;
            if (!readStartTag(valueTag)) return false;
            PlistValue value;
            if (!parseValue(valueTag, value, depth + 1)) return false;
            out.arrayValue.push_back(std::move(value));
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    std::string error_;
    size_t errorPos_ = 0;
};

// Geometry strings: a tiny cursor over "{a,b}" and "{{a,b},{c,d}}".
class GeometryReader {
public:
    explicit GeometryReader(std::string_view text) : text_(text) {}

    bool expect(char c) {
        skipBlanks();
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    bool number(float& out) {
        skipBlanks();
        size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '}' && !isBlank(text_[pos_])) ++pos_;
        double value = 0.0;
        if (!readNumber(text_.substr(start, pos_ - start), value)) return false;
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return false;
        out = static_cast<float>(value);
        return true;
    }

    bool pair(float& a, float& b) { return expect('{') && number(a) && expect(',') && number(b) && expect('}'); }

    bool finished() {
        skipBlanks();
        return pos_ == text_.size();
    }

private:
    void skipBlanks() {
        while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace

PlistValue PropertyList::parse(std::string_view xml, const std::string& sourceName) {
    Parser parser(xml);
    PlistValue result = parser.parseDocument();
    if (!parser.error().empty()) {
        logError("PropertyList: %s: line %d: %s", sourceName.c_str(), parser.errorLine(), parser.error().c_str());
        return {};
    }
    return result;
}

PlistValue PropertyList::readFile(const std::string& path) {
    std::vector<unsigned char> data;
    if (!FileAccess::shared().read(path, data)) return {};
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    return parse(text, path);
}

std::optional<Vec2> parseVec2(std::string_view text) {
    GeometryReader reader(text);
    float x = 0, y = 0;
    if (!reader.pair(x, y) || !reader.finished()) return std::nullopt;
    return Vec2(x, y);
}

std::optional<Size> parseSize(std::string_view text) {
    GeometryReader reader(text);
    float w = 0, h = 0;
    if (!reader.pair(w, h) || !reader.finished()) return std::nullopt;
    return Size(w, h);
}

std::optional<Rect> parseRect(std::string_view text) {
    GeometryReader reader(text);
    float x = 0, y = 0, w = 0, h = 0;
    if (!reader.expect('{') || !reader.pair(x, y) || !reader.expect(',') || !reader.pair(w, h) ||
        !reader.expect('}') || !reader.finished())
        return std::nullopt;
    return Rect(x, y, w, h);
}

}  // namespace engine
