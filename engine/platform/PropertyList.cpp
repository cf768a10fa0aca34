/*
 * Turns XML property lists into trees of PlistValue, and geometry strings into vectors, sizes and
 * rectangles. A file read passes through parseRead to PropertyList::parse, where pugixml builds
 * the XML tree and Converter walks it recursively through value, dict and array. The first error
 * is kept with its line number and logged by parse, which then returns a default value instead of
 * a partial tree. The accessors of PlistValue convert on demand and give the caller's fallback
 * when the kind or the range does not fit.
 */
#include "engine/platform/PropertyList.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <pugixml.hpp>

#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "engine/platform/FileAccess.h"

namespace engine {

namespace {

// The whole text as one number; a leading '+' is allowed.
template <class T>
bool readNumber(std::string_view text, T& value) {
    // from_chars accepts a leading minus but no plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping early is a failure: for "12px" from_chars stores 12 and stops at the p. value may
    // therefore have changed although the result is false, and callers must not use it then.
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

// The pointer leads into this dictionary and is valid only while that is neither changed nor
// destroyed. A value of another kind gives null, just like a missing key.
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
            // Trims a view, so the stored string keeps its blanks. " 3.5 " gives 3.5, while "3.5
            // m" gives the fallback.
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
        // Checked before the cast, so 3000000000 gives the fallback instead of a wrapped value.
        if (intValue < std::numeric_limits<int>::min() || intValue > std::numeric_limits<int>::max()) return fallback;
        return static_cast<int>(intValue);
    }
    // NaN marks "no number" here, since no usable result can equal it. The range test has to
    // precede the cast, which is undefined outside the range of int. The cast cuts toward zero:
    // 2.9 gives 2 and -2.9 gives -2.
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
            // The match is exact, so "True" or a "1" with a blank beside it gives the fallback.
            if (stringValue == "true" || stringValue == "1") return true;
            if (stringValue == "false" || stringValue == "0") return false;
            return fallback;
        default: return fallback;
    }
}

namespace {

// Deep enough for any real plist, shallow enough that the conversion's
// recursion cannot exhaust the stack on hostile input (the XML parser itself
// does not recurse).
constexpr int kMaxDepth = 200;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool isBlankText(std::string_view text) { return trim(text).empty(); }

// Turns the XML tree into plist values. Entities are decoded here, not by the
// XML parser, so that an unknown or bare one is an error as the format wants.
class Converter {
public:
    // The view has to outlive the converter and hold the same bytes that pugixml gets, because
    // lineAt counts line breaks in it up to the parser's offsets.
    explicit Converter(std::string_view source) : source_(source) {}

    bool root(const pugi::xml_document& doc, PlistValue& out) {
        pugi::xml_node root;
        for (pugi::xml_node n : doc.children()) {
            if (isText(n)) {
                if (!isBlankText(n.value())) return fail(n, "text outside the root element");
            } else if (n.type() == pugi::node_element) {
                if (root) return fail(n, "content after the root element");
                root = n;
            }
        }
        if (!root) return fail(doc, "no root element");
        // A document without the plist wrapper is accepted too; its root element is then the value
        // itself.
        if (std::string_view(root.name()) != "plist") return value(root, out, 1);
        pugi::xml_node inner;
        for (pugi::xml_node n : root.children()) {
            if (isText(n)) {
                if (!isBlankText(n.value())) return fail(n, "text inside <plist>");
            } else if (n.type() == pugi::node_element) {
                if (inner) return fail(n, "a second value in <plist>");
                inner = n;
            }
        }
        if (!inner) return fail(root, "empty <plist>");
        return value(inner, out, 1);
    }

    const std::string& error() const { return error_; }
    int errorLine() const { return errorLine_; }
    void setParseError(const char* what, ptrdiff_t offset) {
        error_ = what;
        errorLine_ = lineAt(offset);
    }

private:
    static bool isText(pugi::xml_node n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; }

    int lineAt(ptrdiff_t offset) const {
        int line = 1;
        for (ptrdiff_t i = 0; i < offset && i < static_cast<ptrdiff_t>(source_.size()); ++i)
            if (source_[static_cast<size_t>(i)] == '\n') ++line;
        return line;
    }

    bool fail(pugi::xml_node at, std::string message) {
        // Keeps the first error, the one closest to the cause. parse tests error_ and not the
        // return value of root, so each failure has to pass through here or it would count as
        // success.
        if (error_.empty()) {
            error_ = std::move(message);
            errorLine_ = lineAt(at.offset_debug());
        }
        return false;
    }

    bool value(pugi::xml_node el, PlistValue& out, int depth) {
        // The outermost value has depth 1 and each dict or array adds 1, so 200 levels pass and
        // the 201st is refused.
        if (depth > kMaxDepth) return fail(el, "nesting too deep");
        const std::string_view name = el.name();
        if (name == "dict") return dict(el, out, depth);
        if (name == "array") return array(el, out, depth);
        if (name == "string" || name == "date") {
            // The text is kept as written, outer blanks included, and a date is not interpreted.
            out.kind = PlistValue::Kind::String;
            return text(el, out.stringValue);
        }
        if (name == "data") {
            // Kept as its base64 text; nothing the engine reads needs the bytes.
            std::string raw;
            if (!text(el, raw)) return false;
            out.kind = PlistValue::Kind::String;
            for (char c : raw)
                if (!isBlank(c)) out.stringValue += c;
            return true;
        }
        if (name == "integer") return number(el, out, PlistValue::Kind::Integer, &PlistValue::intValue);
        if (name == "real") return number(el, out, PlistValue::Kind::Real, &PlistValue::realValue);
        if (name == "true" || name == "false") {
            std::string raw;
            if (!text(el, raw)) return false;
            if (!isBlankText(raw)) return fail(el, "<" + std::string(name) + "> must be empty");
            out.kind = PlistValue::Kind::Bool;
            out.boolValue = name == "true";
            return true;
        }
        if (name == "key") return fail(el, "<key> outside a <dict>");
        return fail(el, "unsupported element <" + std::string(name) + ">");
    }

    // <integer> and <real>: the element's text, blanks around it allowed.
    template <class T>
    bool number(pugi::xml_node el, PlistValue& out, PlistValue::Kind kind, T PlistValue::*field) {
        // T follows from the member that field points to, so one body serves both kinds. With an
        // integer type, 1.5 fails because reading stops at the point, and a number too large for
        // the type fails as out of range.
        std::string raw;
        if (!text(el, raw)) return false;
        T value{};
        if (!readNumber(trim(raw), value)) return fail(el, "bad <" + std::string(el.name()) + "> \"" + raw + "\"");
        out.kind = kind;
        out.*field = value;
        return true;
    }

    // The next element among the children, skipping blank text; text that is
    // not blank is an error.
    bool nextElement(pugi::xml_node& at, const char* container, pugi::xml_node& found) {
        // at moves past the element found, so repeated calls walk through the children. Reaching
        // the end is no error: the result is true with an empty found. False means that fail has
        // been called.
        for (; at; at = at.next_sibling()) {
            if (isText(at)) {
                if (!isBlankText(at.value())) return fail(at, std::string("text inside <") + container + ">");
            } else if (at.type() == pugi::node_element) {
                found = at;
                at = at.next_sibling();
                return true;
            }
        }
        found = pugi::xml_node();
        return true;
    }

    bool dict(pugi::xml_node el, PlistValue& out, int depth) {
        out.kind = PlistValue::Kind::Dict;
        // Maps each key to its position in dictValue, which saves a linear search per key and
        // keeps the order of first appearance. For a=1, b=2, a=3 the result is a=3, b=2.
        std::unordered_map<std::string, size_t> index;
        pugi::xml_node at = el.first_child();
        for (;;) {
            pugi::xml_node keyNode;
            if (!nextElement(at, "dict", keyNode)) return false;
            if (!keyNode) return true;
            if (std::string_view(keyNode.name()) != "key")
                return fail(keyNode, "<" + std::string(keyNode.name()) + "> where a <key> belongs");
            std::string key;
            if (!text(keyNode, key)) return false;
            pugi::xml_node valueNode;
            if (!nextElement(at, "dict", valueNode)) return false;
            if (!valueNode) return fail(keyNode, "<key>" + key + "</key> without a value");
            PlistValue v;
            if (!value(valueNode, v, depth + 1)) return false;
            // emplace copies key, which leaves it intact for the move below. The size before
            // push_back is the position the new entry will get.
            auto [slot, fresh] = index.emplace(key, out.dictValue.size());
            if (fresh) {
                out.dictValue.push_back({std::move(key), std::move(v)});
            } else {
                // The later one wins, as in the usual readers.
                out.dictValue[slot->second].value = std::move(v);
            }
        }
    }

    bool array(pugi::xml_node el, PlistValue& out, int depth) {
        out.kind = PlistValue::Kind::Array;
        pugi::xml_node at = el.first_child();
        for (;;) {
            pugi::xml_node item;
            if (!nextElement(at, "array", item)) return false;
            if (!item) return true;
            PlistValue v;
            if (!value(item, v, depth + 1)) return false;
            out.arrayValue.push_back(std::move(v));
        }
    }

    // Character data of an element: text with entities decoded, CDATA as it is.
    bool text(pugi::xml_node el, std::string& out) {
        out.clear();
        // The pieces are joined in document order, so text interrupted by a CDATA section becomes
        // one string.
        for (pugi::xml_node n : el.children()) {
            if (n.type() == pugi::node_cdata) {
                out += n.value();
            } else if (n.type() == pugi::node_pcdata) {
                if (!decode(n, n.value(), out)) return false;
            } else if (n.type() == pugi::node_element) {
                return fail(n, "element inside <" + std::string(el.name()) + ">");
            }
        }
        return true;
    }

    bool decode(pugi::xml_node at, std::string_view raw, std::string& out) {
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            size_t end = raw.find(';', i);
            // The semicolon may be at most 12 characters on, which limits a name to 11. A stray
            // ampersand thus cannot swallow a long stretch of text up to some later semicolon.
            if (end == std::string_view::npos || end - i > 12) return fail(at, "bad entity reference");
            std::string_view name = raw.substr(i + 1, end - i - 1);
            if (name == "lt") out += '<';
            else if (name == "gt") out += '>';
            else if (name == "amp") out += '&';
            else if (name == "quot") out += '"';
            else if (name == "apos") out += '\'';
            else if (name.size() > 1 && name[0] == '#') {
                bool hex = name[1] == 'x' || name[1] == 'X';
                // Skips "#x" or "#": the names #x41 and #65 leave 41 in base 16 and 65 in base 10,
                // both the letter A.
                std::string_view digits = name.substr(hex ? 2 : 1);
                uint32_t cp = 0;
                auto result = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
                // XML allows no character zero, no surrogates and nothing above 0x10FFFF, so these
                // are refused before appendUtf8 encodes the number.
                if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size() ||
                    cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                    return fail(at, "bad character reference &" + std::string(name) + ";");
                TextUtils::appendUtf8(out, static_cast<char32_t>(cp));
            } else {
                return fail(at, "unknown entity &" + std::string(name) + ";");
            }
            // Goes on after the semicolon. Decoded output is not scanned again, so an escaped
            // ampersand followed by "lt;" stays text and does not turn into a less-than sign.
            i = end;
        }
        return true;
    }

    std::string_view source_;
    std::string error_;
    int errorLine_ = 0;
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
        // The end is found first: a comma, a closing brace or a blank. For "{1 2,3}" the number is
        // 1, and pair then fails on the 2 where it wants a comma.
        size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '}' && !isBlank(text_[pos_])) ++pos_;
        double value = 0.0;
        if (!readNumber(text_.substr(start, pos_ - start), value)) return false;
        // from_chars also reads inf and nan, which are refused here, as are values the cast to
        // float could not hold.
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return false;
        out = static_cast<float>(value);
        return true;
    }

    // The chain reads from left to right and stops at the first part that fails, so a may be set
    // although the result is false.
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
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // Has to come before the converter takes the view, so that its source and the parser's offsets
    // start at the same byte.
    if (xml.substr(0, kBom.size()) == kBom) xml.remove_prefix(kBom.size());
    Converter converter(xml);
    PlistValue result;
    pugi::xml_document doc;
    // A fragment, so that text around the root is seen (and refused) rather
    // than dropped; entities are left for the converter.
    const unsigned options = pugi::parse_cdata | pugi::parse_eol | pugi::parse_ws_pcdata_single | pugi::parse_fragment;
    // load_buffer works on its own copy, so xml stays intact for counting lines. With
    // parse_ws_pcdata_single, blank text is kept only as an element's sole child: a string of one
    // space survives, while indents between elements are dropped.
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), options, pugi::encoding_utf8);
    if (!parsed) converter.setParseError(parsed.description(), parsed.offset);
    else converter.root(doc, result);
    if (!converter.error().empty()) {
        logError("PropertyList: %s: line %d: %s", sourceName.c_str(), converter.errorLine(), converter.error().c_str());
        return {};
    }
    return result;
}

namespace {
PlistValue parseRead(bool read, const std::vector<unsigned char>& data, const std::string& path) {
    // A failed read gives the same default value as a file that does not parse; nothing is logged
    // at this point.
    if (!read) return {};
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    return PropertyList::parse(text, path);
}
}  // namespace

PlistValue PropertyList::readFile(const std::string& path) {
    std::vector<unsigned char> data;
    // data is passed by reference, so parseRead sees the bytes filled in by read, whatever the
    // order in which the arguments are evaluated.
    return parseRead(FileAccess::shared().read(path, data), data, path);
}

PlistValue PropertyList::readFileKeepingMisses(const std::string& path, unsigned long long* keptStamp) {
    std::vector<unsigned char> data;
    return parseRead(FileAccess::shared().readKeepingMisses(path, data, keptStamp), data, path);
}

std::optional<Vec2> parseVec2(std::string_view text) {
    GeometryReader reader(text);
    float x = 0, y = 0;
    // finished refuses trailing text: "{3, -4.5}" gives 3 and -4.5, but "{1,2}x" gives nullopt.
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
    // The outer braces and the middle comma are read here, the two inner groups by pair.
    // "{{1,2},{64,32}}" gives x 1, y 2, w 64 and h 32.
    if (!reader.expect('{') || !reader.pair(x, y) || !reader.expect(',') || !reader.pair(w, h) ||
        !reader.expect('}') || !reader.finished())
        return std::nullopt;
    return Rect(x, y, w, h);
}

}  // namespace engine
