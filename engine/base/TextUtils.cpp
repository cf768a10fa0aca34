/*
 * Formats text printf-style, checks format strings that come from data before using them, and
 * converts between UTF-8 and UTF-16. `formatChecked` parses a text into directives, compares their
 * kinds with the arguments, and then has `formatOne` print one directive at a time through
 * `format` and `vformat`. A text that fails a check is logged and returned as it was, so a bad one
 * does not reach printf. The converters replace malformed input with U+FFFD and carry on. The
 * functions keep no state between calls.
 */
#include "engine/base/TextUtils.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Wider fields than this in a data text are a typo, and printf's own limits
// (INT_MAX widths) would turn them into failures or huge allocations.
constexpr long kMaxFieldDigitsValue = 1024;

// '0' counts as a flag here, so in "%05d" it is taken before the width is read, leaving a width of
// 5.
bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// `parse` rejects these because `formatOne` passes plain int, unsigned, double and `const char*`
// arguments; a modifier would make printf read another type.
bool isLengthModifier(char c) {
    return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't';
}

// One directive of a text: [begin, end) covers the whole "%...c".
struct Directive {
    // Offsets into the parsed text, so a Directive is useful only next to the same text.
    size_t begin = 0;
    size_t end = 0;
    // Marks "%%", which prints a percent sign and takes no argument; `kind` means nothing then.
    bool literalPercent = false;
    ArgKind kind = ArgKind::Int;
    char conversion = 0;
};

struct ParseResult {
    bool valid = true;
    std::string problem;
    std::vector<Directive> directives;
};

// Walks the text once and stops at the first problem. The directives found before it stay in the
// result, so callers must look at `valid` first.
ParseResult parse(std::string_view text) {
    ParseResult out;
    // Quotes the offending piece [begin, end) in the message, so that a log line points to the
    // place in the text.
    auto fail = [&](size_t begin, size_t end, const char* why) {
        out.valid = false;
        std::string piece(text.substr(begin, end - begin));
        out.problem = std::string(why) + " in \"" + piece + "\"";
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            ++i;
            continue;
        }
        const size_t begin = i++;
        if (i < text.size() && text[i] == '%') {
            out.directives.push_back({begin, i + 1, true, ArgKind::Int, '%'});
            ++i;
            continue;
        }
        bool hash = false;
        bool zero = false;
        while (i < text.size() && isFlag(text[i])) {
            hash = hash || text[i] == '#';
            zero = zero || text[i] == '0';
            ++i;
        }
        long width = 0;
        while (i < text.size() && isDigit(text[i])) {
            // Capped at one above the limit, so a long run of digits cannot overflow yet still
            // fails the width test below: "99999" goes 9, 99, 999, 1025, 1025.
            width = std::min(width * 10 + (text[i] - '0'), kMaxFieldDigitsValue + 1);
            ++i;
        }
        // Arguments are matched by their order in the text, which "%1$s" would break.
        if (i < text.size() && text[i] == '$') {
            fail(begin, i + 1, "positional argument");
            return out;
        }
        // A '*' would take an extra int argument that the list of kinds does not show.
        if (i < text.size() && text[i] == '*') {
            fail(begin, i + 1, "'*' width");
            return out;
        }
        long precision = 0;
        if (i < text.size() && text[i] == '.') {
            ++i;
            if (i < text.size() && text[i] == '*') {
                fail(begin, i + 1, "'*' precision");
                return out;
            }
            // No digits after the dot means precision 0, as in C, so "%.f" passes.
            while (i < text.size() && isDigit(text[i])) {
                precision = std::min(precision * 10 + (text[i] - '0'), kMaxFieldDigitsValue + 1);
                ++i;
            }
        }
        if (width > kMaxFieldDigitsValue || precision > kMaxFieldDigitsValue) {
            fail(begin, std::min(i + 1, text.size()), "field too wide");
            return out;
        }
        // The text ended inside a directive, as in "50%" or "%5".
        if (i >= text.size()) {
            fail(begin, text.size(), "unfinished conversion");
            return out;
        }
        const char c = text[i];
        if (isLengthModifier(c)) {
            // Two characters from here, so that the message for "%ld" shows the conversion letter
            // too.
            fail(begin, std::min(i + 2, text.size()), "length modifier");
            return out;
        }
        // %n writes through a pointer argument instead of printing, so it gets a message of its
        // own.
        if (c == 'n') {
            fail(begin, i + 1, "%n conversion");
            return out;
        }
        Directive d{begin, i + 1, false, ArgKind::Int, c};
        switch (c) {
            case 'd': case 'i': case 'u':
                d.kind = ArgKind::Int;
                // '#' means nothing for these and is undefined behaviour in C.
                if (hash) {
                    fail(begin, i + 1, "'#' flag");
                    return out;
                }
                break;
            case 'x': case 'X':
                // '#' is allowed here, where it adds the 0x prefix to nonzero values.
                d.kind = ArgKind::Int;
                break;
            case 'f': case 'F': case 'e': case 'g':
                d.kind = ArgKind::Real;
                break;
            case 's':
                d.kind = ArgKind::String;
                // C leaves both flags undefined for %s.
                if (hash || zero) {
                    fail(begin, i + 1, hash ? "'#' flag" : "'0' flag");
                    return out;
                }
                break;
            default:
                // Covers the rest, among them 'c', 'p', 'E' and 'G'.
                fail(begin, i + 1, "unsupported conversion");
                return out;
        }
        out.directives.push_back(d);
        ++i;
    }
    return out;
}

// Gives "(int, string)", or "()" for none, for the log messages.
std::string kindList(const std::vector<ArgKind>& kinds) {
    std::string s = "(";
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (i) s += ", ";
        s += TextUtils::argKindName(kinds[i]);
    }
    return s + ")";
}

// `directive` must hold exactly one conversion, and `arg` must be of its kind; `formatChecked` has
// established both before calling.
std::string formatOne(const std::string& directive, char conversion, const FormatArg& arg) {
    switch (conversion) {
        case 'u': case 'x': case 'X':
            // These conversions expect an unsigned argument, so -1 prints under %u as the largest
            // unsigned value.
            return TextUtils::format(directive.c_str(), static_cast<unsigned>(arg.asInt()));
        case 'd': case 'i':
            return TextUtils::format(directive.c_str(), arg.asInt());
        case 's':
            // The string behind `c_str()` has to last until `format` returns; a temporary would,
            // since it lives to the end of the full expression.
            return TextUtils::format(directive.c_str(), arg.asString().c_str());
        default:
            return TextUtils::format(directive.c_str(), arg.asReal());
    }
}

// The Unicode replacement character, written in place of input that cannot be decoded.
constexpr char16_t kReplacement = 0xFFFD;

}  // namespace

namespace TextUtils {

std::string vformat(const char* fmt, va_list args) {
    if (!fmt) return {};
    // One pass for the short texts a battle formats by the thousand; a second
    // only for a longer one.
    char buffer[256];
    va_list copy;
    // `vsnprintf` uses up the list it is given, so the first pass works on a copy and leaves
    // `args` for the second.
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, copy);
    va_end(copy);
    // Zero is an empty result and a negative value a formatting error; both give an empty string.
    if (n <= 0) return {};
    // `n` leaves out the terminator, so 255 characters still fit the buffer and 256 go to the
    // second pass.
    if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n), '\0');
    // The size includes the terminator, which lands on the string's own closing null.
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    return out;
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = vformat(fmt, args);
    va_end(args);
    return out;
}

ConversionScan scanConversions(std::string_view text) {
    ParseResult parsed = parse(text);
    ConversionScan scan;
    scan.valid = parsed.valid;
    scan.problem = parsed.problem;
    // For an invalid text `kinds` stays empty, so the kinds before the fault are not mistaken for
    // the whole list.
    if (parsed.valid)
        for (const Directive& d : parsed.directives)
            if (!d.literalPercent) scan.kinds.push_back(d.kind);
    return scan;
}

std::string formatChecked(const std::string& text, const std::vector<ArgKind>& expected,
                          const std::vector<FormatArg>& args) {
    std::vector<ArgKind> given;
    given.reserve(args.size());
    for (const FormatArg& a : args) given.push_back(a.kind());
    // A mismatch here lies with the caller and not with the text, hence an error where the later
    // checks log warnings.
    if (given != expected) {
        logError("formatChecked: arguments %s do not match the expected %s for \"%s\"",
                 kindList(given).c_str(), kindList(expected).c_str(), text.c_str());
        return text;
    }
    const ParseResult parsed = parse(text);
    if (!parsed.valid) {
        logWarning("formatChecked: text \"%s\" left unformatted: %s", text.c_str(), parsed.problem.c_str());
        // The text goes back untouched, so a "%%" in it stays doubled.
        return text;
    }
    std::vector<ArgKind> found;
    for (const Directive& d : parsed.directives)
        if (!d.literalPercent) found.push_back(d.kind);
    // Order counts as well as number: a text with "%d" before "%s" does not match (string, int).
    if (found != expected) {
        logWarning("formatChecked: text \"%s\" left unformatted: it has %s, the caller passes %s",
                   text.c_str(), kindList(found).c_str(), kindList(expected).c_str());
        return text;
    }
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    size_t argIndex = 0;
    // Copies the plain stretch before each directive, then its output. "Lv %d: 50%%" with 7 is
    // built from "Lv ", "7", ": 50" and "%". `argIndex` cannot run past `args`, because the kinds
    // found, expected and given are equal by now.
    for (const Directive& d : parsed.directives) {
        out.append(text, pos, d.begin - pos);
        if (d.literalPercent)
            out += '%';
        else
            out += formatOne(text.substr(d.begin, d.end - d.begin), d.conversion, args[argIndex++]);
        pos = d.end;
    }
    // Adds what follows the last directive, or the whole text when there was none.
    out.append(text, pos, std::string::npos);
    return out;
}

std::string formatChecked(const std::string& text, const std::vector<FormatArg>& args) {
    std::vector<ArgKind> kinds;
    kinds.reserve(args.size());
    for (const FormatArg& a : args) kinds.push_back(a.kind());
    // The expected kinds are taken from the arguments themselves, so the caller check passes and
    // just the text can fail.
    return formatChecked(text, kinds, args);
}

const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::Int: return "int";
        case ArgKind::Real: return "real";
        case ArgKind::String: return "string";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: no sequence gives more units than it has bytes.
    out.reserve(utf8.size());
    const size_t n = utf8.size();
    size_t i = 0;
    auto byte = [&](size_t k) { return static_cast<unsigned char>(utf8[k]); };
    while (i < n) {
        const unsigned char b0 = byte(i);
        if (b0 < 0x80) {
            out += static_cast<char16_t>(b0);
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        // Allowed range of the second byte: this excludes overlong forms,
        // encoded surrogates and values above U+10FFFF.
        unsigned char lo2 = 0x80, hi2 = 0xBF;
        // Lead bytes C0, C1 and F5 to FF, and stray continuation bytes, match no branch and give
        // one replacement each.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            cp = b0 & 0x0F;
            if (b0 == 0xE0) lo2 = 0xA0;
            if (b0 == 0xED) hi2 = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            cp = b0 & 0x07;
            if (b0 == 0xF0) lo2 = 0x90;
            if (b0 == 0xF4) hi2 = 0x8F;
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        size_t k = 1;
        bool ok = true;
        for (; k < static_cast<size_t>(length); ++k) {
            if (i + k >= n) {
                ok = false;
                break;
            }
            const unsigned char b = byte(i + k);
            const unsigned char lo = k == 1 ? lo2 : 0x80;
            const unsigned char hi = k == 1 ? hi2 : 0xBF;
            if (b < lo || b > hi) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (b & 0x3F);
        }
        if (!ok) {
            // One replacement for the valid prefix; the offending byte starts afresh.
            out += kReplacement;
            // `k` counts the bytes accepted so far and is at least 1, so the loop moves on. E2 82
            // 41 gives one replacement, then 'A'.
            i += k;
            continue;
        }
        if (cp >= 0x10000) {
            // Splits the value into a surrogate pair of ten bits each: U+1F600 leaves 0xF600,
            // which gives D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += static_cast<size_t>(length);
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // Room for the worst case: a single unit takes up to three bytes, and a pair takes four for
    // its two units.
    out.reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
                // Reverses the split in `utf8ToUtf16`: D83D DE00 gives 0x1F600.
                const char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                    (static_cast<char32_t>(utf16[i + 1]) - 0xDC00);
                appendUtf8(out, cp);
                ++i;
            } else {
                // A high surrogate without its partner is replaced alone; the unit after it is
                // then handled in its own right.
                appendUtf8(out, kReplacement);
            }
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

// Counts UTF-16 units and not characters, so U+1F600 counts as 2; malformed bytes count as their
// replacements. It converts the whole text to do so.
size_t utf16Length(std::string_view utf8) { return utf8ToUtf16(utf8).size(); }

// Picks the shortest form for the value and does not check it: surrogates and values above
// U+10FFFF are for the caller to keep out. U+00E9 gives C3 A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace TextUtils

}  // namespace engine
