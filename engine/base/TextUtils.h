#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// The argument kinds a data text may ask for.
enum class ArgKind { Int, Real, String };

// One argument of a checked format. Deliberately no long/unsigned/size_t
// constructors: the texts only know int, so a wider value must be narrowed
// visibly at the call site.
class FormatArg {
public:
    FormatArg(int value) : value_(value) {}
    FormatArg(double value) : value_(value) {}
    FormatArg(const char* value) : value_(std::string(value ? value : "(null)")) {}
    FormatArg(std::string value) : value_(std::move(value)) {}
    FormatArg(std::string_view value) : value_(std::string(value)) {}

    ArgKind kind() const { return static_cast<ArgKind>(value_.index()); }
    int asInt() const { return std::get<int>(value_); }
    double asReal() const { return std::get<double>(value_); }
    const std::string& asString() const { return std::get<std::string>(value_); }

private:
    std::variant<int, double, std::string> value_;  // order matches ArgKind
};

// The conversions found in a text, or why it cannot be formatted safely.
struct ConversionScan {
    bool valid = true;
    std::vector<ArgKind> kinds;
    std::string problem;  // set when !valid
};

namespace TextUtils {

// printf into a string of any length; UTF-8 passes through.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args);

// Reads a text's % directives. Accepted: %d %i %u %x %X (int), %f %F %e %g
// (real), %s (string), with flags, width and precision, and the literal %%.
// Anything else (length modifiers, '*', positional '$', %n, other letters, a
// dangling '%') makes the text invalid.
ConversionScan scanConversions(std::string_view text);

// Formats a text that comes from data. When the text's conversions do not match
// `expected` in number and order, the text comes back unchanged and a warning
// names it. Arguments that do not match `expected` are the caller's fault: the
// text comes back unchanged with an error line.
std::string formatChecked(const std::string& text, const std::vector<ArgKind>& expected,
                          const std::vector<FormatArg>& args);
// Same, with the expected kinds taken from the arguments.
std::string formatChecked(const std::string& text, const std::vector<FormatArg>& args);

const char* argKindName(ArgKind kind);

// UTF-8 <-> UTF-16. Each ill-formed UTF-8 sequence (maximal subpart) and each
// lone surrogate becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);
// Length of a UTF-8 text in UTF-16 units.
size_t utf16Length(std::string_view utf8);
// Appends one code point (at most U+10FFFF) as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace TextUtils

}  // namespace engine
