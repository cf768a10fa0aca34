/*
 * Checks text formatting and the conversion between UTF-8 and UTF-16. The checked formatter is
 * meant for texts that may not fit the call: it compares the conversions in the text with the
 * kinds of the arguments and hands the text back unformatted if they differ. The scanner tests
 * cover the reading of those conversions on its own. The UTF tests then check that good text
 * survives both directions and that broken input turns into replacement characters instead of
 * being dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"

using engine::ArgKind;
using engine::FormatArg;
namespace TextUtils = engine::TextUtils;

namespace {

constexpr ArgKind I = ArgKind::Int;
constexpr ArgKind R = ArgKind::Real;
constexpr ArgKind S = ArgKind::String;

// Captures the log, since a refused text is told from a formatted one by its warning or error as
// well as by the result.
class TextUtilsLog : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setCapture(true);
        engine::Log::clear();
    }
    void TearDown() override {
        engine::Log::clear();
        engine::Log::setCapture(false);
    }
};

TEST(TextFormat, FormatsAnyLengthAndPassesUtf8Through) {
    const std::string longText(5000, 'x');
    const std::string out = TextUtils::format("%s|%d|%s", longText.c_str(), 42, "용사 勇者");
    EXPECT_EQ(out, longText + "|42|용사 勇者");
    // Around the length that one pass can hold.
    for (size_t length : {1u, 254u, 255u, 256u, 257u, 511u}) {
        // The second format adds one character, so the lengths around 256 are reached both by the
        // string alone and with a conversion after it: 255 plus "7" makes 256.
        const std::string text(length, 'y');
        EXPECT_EQ(TextUtils::format("%s", text.c_str()), text) << length;
        EXPECT_EQ(TextUtils::format("%s%d", text.c_str(), 7), text + "7") << length;
    }
    EXPECT_EQ(TextUtils::format("%s", ""), "");
}

// One row for the checked formatter. In the table of refused texts, expected does not hold a
// result but the reason for the refusal, which is printed when the check fails; the result
// expected there is the text itself.
struct CheckedCase {
    const char* text;
    std::vector<ArgKind> kinds;
    std::vector<FormatArg> args;
    const char* expected;
};

// A literal "%%" takes no argument, so "100%%" goes with empty lists and "%d%% done" with a single
// int. Flags, widths and precisions are passed on, as in "%02d:%02d" with 7 and 5, which gives
// "07:05".
TEST_F(TextUtilsLog, CheckedFormatFormatsMatchingConversions) {
    const std::vector<CheckedCase> cases = {
        {"%d gold", {I}, {5}, "5 gold"},
        {"%02d:%02d", {I, I}, {7, 5}, "07:05"},
        {"%.3f s", {R}, {2.5}, "2.500 s"},
        {"%.2f", {R}, {3.14159}, "3.14"},
        {"%e|%g|%F", {R, R, R}, {1500.0, 0.5, 1.25}, "1.500000e+03|0.5|1.250000"},
        {"%x %X %u %i %+d", {I, I, I, I, I}, {255, 255, 7, -3, 4}, "ff FF 7 -3 +4"},
        {"[%5s|%-5s]", {S, S}, {"ab", std::string("cd")}, "[   ab|cd   ]"},
        {"%s님, %d번째 방문", {S, I}, {"용사", 3}, "용사님, 3번째 방문"},
        {"%s が %d 点", {S, I}, {"勇者", 12}, "勇者 が 12 点"},
        {"100%%", {}, {}, "100%"},
        {"%d%% done", {I}, {50}, "50% done"},
        {"plain text", {}, {}, "plain text"},
        {"", {}, {}, ""},
    };
    for (const CheckedCase& c : cases) {
        EXPECT_EQ(TextUtils::formatChecked(c.text, c.kinds, c.args), c.expected) << c.text;
    }
    // A text that fits is formatted without a word in the log.
    EXPECT_EQ(engine::Log::lines().size(), 0u);
}

// Each refused text comes back unchanged, with one warning that names it.
TEST_F(TextUtilsLog, CheckedFormatReturnsMismatchedOrUnsafeTextsUnchanged) {
    // Refused are wrong counts, wrong kinds, wrong order and any conversion outside a short list,
    // even where printf itself would accept it. Length modifiers, stars and positions are among
    // these, because they change what is read from the argument list in ways the kinds do not
    // describe.
    const std::vector<CheckedCase> cases = {
        {"%d and %d", {I}, {1}, "extra conversion in the text"},
        {"%d", {I, I}, {1, 2}, "conversion missing from the text"},
        {"only words", {I}, {1}, "no conversion at all"},
        {"%s", {I}, {3}, "%s where the caller passes an int"},
        {"%d", {S}, {"x"}, "%d where the caller passes a string"},
        {"%f", {I}, {1}, "%f where the caller passes an int"},
        {"%d %s", {S, I}, {"a", 1}, "right kinds, wrong order"},
        {"%n", {I}, {1}, "%n"},
        {"%d%n", {I, I}, {1, 2}, "%n after a good one"},
        {"%ld", {I}, {1}, "long"},
        {"%lld", {I}, {1}, "long long"},
        {"%hd", {I}, {1}, "short"},
        {"%zu", {I}, {1}, "size_t"},
        {"%Lf", {R}, {1.0}, "long double"},
        {"%*d", {I, I}, {3, 1}, "star width"},
        {"%.*f", {I, R}, {2, 1.0}, "star precision"},
        {"%1$d", {I}, {1}, "positional"},
        {"%2$s %1$d", {I, S}, {1, "a"}, "positional, swapped"},
        {"%c", {I}, {65}, "char"},
        {"%p", {I}, {1}, "pointer"},
        {"%o", {I}, {8}, "octal"},
        {"%E", {R}, {1.0}, "capital E is not on the list"},
        {"50%", {}, {}, "dangling percent"},
        {"50% off", {}, {}, "percent followed by a space and a letter"},
        {"%5%", {}, {}, "width on a literal percent"},
        {"%#d", {I}, {1}, "'#' on an int is undefined"},
        {"%05s", {S}, {"a"}, "'0' on a string is undefined"},
        {"%99999d", {I}, {1}, "absurd width"},
        {"%.99999f", {R}, {1.0}, "absurd precision"},
    };
    for (const CheckedCase& c : cases) {
        // Each row must give exactly one warning of its own, so the log starts empty.
        engine::Log::clear();
        EXPECT_EQ(TextUtils::formatChecked(c.text, c.kinds, c.args), c.text) << c.expected;
        EXPECT_EQ(engine::Log::count(engine::LogLevel::Warning), 1u) << c.text;
        EXPECT_TRUE(engine::Log::contains(std::string("\"") + c.text + "\"")) << c.text;
    }
}

// Here the arguments disagree with the kinds passed beside them, in type or in number, before the
// text matters at all. That is logged as an error and not as a warning, and the text again comes
// back unchanged.
TEST_F(TextUtilsLog, ArgumentsThatContradictTheExpectedKindsAreACallerError) {
    EXPECT_EQ(TextUtils::formatChecked("%d", {I}, {"seven"}), "%d");
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 1u);
    engine::Log::clear();
    EXPECT_EQ(TextUtils::formatChecked("%d %d", {I, I}, {1}), "%d %d");
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 1u);
}

TEST_F(TextUtilsLog, KindsCanBeTakenFromTheArguments) {
    // The kinds are read off the arguments as string, int and real. 0.75 is exact in binary, and
    // its tie at one decimal is rounded to the even digit, which gives 0.8.
    EXPECT_EQ(TextUtils::formatChecked("%s: %d (%.1f)", {"HP", 30, 0.75}), "HP: 30 (0.8)");
    EXPECT_EQ(TextUtils::formatChecked("%s", {12}), "%s");
    // The first call fits and adds nothing, so the one warning comes from the int passed to "%s".
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Warning), 1u);
}

struct ScanCase {
    const char* text;
    bool valid;
    std::vector<ArgKind> kinds;
};

// One bad conversion refuses the whole text, even after a good one as in "%d %n". In "%%%.2f" the
// first two signs are a literal percent and the third starts the real conversion, so that text
// yields int, string, real, int, int.
TEST(TextScan, ListsConversionKindsInOrderOrRefusesTheText) {
    const std::vector<ScanCase> cases = {
        {"no conversions", true, {}},
        {"%% only", true, {}},
        {"%d %s %%%.2f %-3i %X", true, {I, S, R, I, I}},
        {"%+08.3e|% g", true, {R, R}},
        {"%s%s", true, {S, S}},
        {"%ld", false, {}},
        {"%d %n", false, {}},
        {"%*d", false, {}},
        {"%1$s", false, {}},
        {"tail %", false, {}},
    };
    for (const ScanCase& c : cases) {
        const engine::ConversionScan scan = TextUtils::scanConversions(c.text);
        EXPECT_EQ(scan.valid, c.valid) << c.text;
        // For a refused text the kinds are left unchecked; what counts is that a problem is named.
        if (c.valid) {
            EXPECT_EQ(scan.kinds, c.kinds) << c.text;
        } else {
            EXPECT_FALSE(scan.problem.empty()) << c.text;
        }
    }
}

// ---------------------------------------------------------------------------
// UTF-8 <-> UTF-16

struct RoundTripCase {
    const char* utf8;
    std::u16string utf16;
};

TEST(TextUtf, RoundTripsCjkAndEmoji) {
    const std::vector<RoundTripCase> cases = {
        {"", u""},
        {"abc", u"abc"},
        {"é", u"\u00E9"},
        {"한국어", u"\uD55C\uAD6D\uC5B4"},
        {"日本語テキスト", u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8"},
        {"😀", u"\xD83D\xDE00"},
        {"A😀가\U0010FFFF", u"A\xD83D\xDE00\uAC00\xDBFF\xDFFF"},
        {"\uFFFD", u"\uFFFD"},  // a real replacement character passes as itself
    };
    for (const RoundTripCase& c : cases) {
        const std::u16string u16 = TextUtils::utf8ToUtf16(c.utf8);
        EXPECT_EQ(u16, c.utf16) << c.utf8;
        EXPECT_EQ(TextUtils::utf16ToUtf8(u16), c.utf8) << c.utf8;
        // Counts units and not characters: the row with A, an emoji, a Hangul syllable and
        // U+10FFFF has 1 + 2 + 1 + 2 = 6.
        EXPECT_EQ(TextUtils::utf16Length(c.utf8), c.utf16.size()) << c.utf8;
    }
}

TEST(TextUtf, SplitSurrogatePairBecomesReplacementCharacters) {
    const std::u16string whole = TextUtils::utf8ToUtf16("A😀B");
    // The units are A, high half, low half, B. The cuts below rely on these places, so a different
    // length ends the test here.
    ASSERT_EQ(whole.size(), 4u);
    // A typewriter cut after the high half, and the other half on its own.
    EXPECT_EQ(TextUtils::utf16ToUtf8(whole.substr(0, 2)), "A\uFFFD");
    EXPECT_EQ(TextUtils::utf16ToUtf8(whole.substr(2)), "\uFFFDB");
    // Halves swapped, and a high half followed by a plain unit.
    EXPECT_EQ(TextUtils::utf16ToUtf8(u"\xDE00\xD83D"), "\uFFFD\uFFFD");
    EXPECT_EQ(TextUtils::utf16ToUtf8(u"\xD83D" u"x"), "\uFFFDx");
}

struct BadUtf8Case {
    const char* what;
    std::string bytes;
    std::u16string expected;
};

// A sequence that starts well but is cut short counts as one fault, so E2 82 gives one
// replacement. Where the second byte can't follow the lead at all, each byte is a fault of its
// own: E0 80 80 gives three and F4 90 80 80 gives four.
TEST(TextUtf, EachIllFormedUtf8SequenceBecomesOneReplacementCharacter) {
    // Some literals are split because a hex escape takes in every hex digit that follows it:
    // "\x80b" would be read as one escape.
    const std::vector<BadUtf8Case> cases = {
        {"stray byte", "\xFF", u"\uFFFD"},
        {"lone continuation", "a\x80" "b", u"a\uFFFDb"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"truncated euro at the end", "\xE2\x82", u"\uFFFD"},
        {"truncated euro before ASCII", "\xE2\x82" "A", u"\uFFFDA"},
        {"truncated emoji", "x\xF0\x9F\x98", u"x\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lead byte F5", "\xF5\x80", u"\uFFFD\uFFFD"},
        {"good text around a bad byte", "가\xFE나", u"\uAC00\uFFFD\uB098"},
    };
    for (const BadUtf8Case& c : cases) {
        EXPECT_EQ(TextUtils::utf8ToUtf16(c.bytes), c.expected) << c.what;
        // The length has to count the replacements just as the conversion writes them, or callers
        // that cut by length would miss the end.
        EXPECT_EQ(TextUtils::utf16Length(c.bytes), c.expected.size()) << c.what;
    }
}

}  // namespace
