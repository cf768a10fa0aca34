// Checks the shipped text table the way the game reads it: every id the screens
// ask for, three languages per row, and format texts whose conversions match the
// arguments the callers pass.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/JsonTables.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "support/Harness.h"

namespace {

using engine::ArgKind;

// The position here is the column number used everywhere else: 0 is en, 1 is kr, 2 is jp.
// languageProblems indexes 1 and 2 directly, and the brace-initialised rows rely on the same
// order, so reordering this array means changing those too.
constexpr const char* kColumns[3] = {"en", "kr", "jp"};

struct Texts {
    std::string column[3];  // en, kr, jp
};

using Table = std::map<int, Texts>;

// When parsed is false, parseError holds the reason and rows is empty. When it is true,
// rowProblems may still be filled, and rows holds only entries with an integer index and three
// non-blank texts, which lets later checks read any column without testing for emptiness.
struct LoadedTable {
    bool parsed = false;
    std::string parseError;
    std::vector<std::string> rowProblems;
    Table rows;
};

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// Binary mode keeps the bytes exactly as stored, so the byte-order-mark test and the reported
// error offsets refer to the real file. A file that cannot be opened yields an empty string, which
// loadTable then turns into a parse error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads the table as the data manager does, but reports what the game would
// silently mis-read instead of storing it.
LoadedTable loadTable(const std::string& json) {
    LoadedTable table;
    // Checked before parsing so that the failure names its cause instead of appearing as a generic
    // syntax error at the start of the text.
    if (json.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        table.parseError = "starts with a byte-order mark";
        return table;
    }
    rapidjson::Document doc;
    // Encoding validation has to be requested by flag; without it malformed UTF-8 inside a string
    // would be accepted, and codePoints relies on well-formed input.
    doc.Parse<rapidjson::kParseValidateEncodingFlag>(json.c_str(), json.size());
    if (doc.HasParseError()) {
        table.parseError = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " at offset " +
                           std::to_string(doc.GetErrorOffset());
        return table;
    }
    // The type test must come first, because Empty() may only be called on an array. An object
    // root and an empty array are both refused for the whole table, not reported as row problems.
    if (!doc.IsArray() || doc.Empty()) {
        table.parseError = "root is not a non-empty array";
        return table;
    }
    table.parsed = true;
    for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
        const rapidjson::Value& row = doc[i];
        const std::string where = "row " + std::to_string(i);
        if (!row.IsObject()) {
            table.rowProblems.push_back(where + ": not an object");
            continue;
        }
        // HasMember guards the lookup, since operator[] on an absent member is an error in
        // RapidJSON. IsInt also refuses numbers written with a fraction: 10003.0 is parsed as a
        // double and is reported even though its value is whole.
        if (!row.HasMember("index") || !row["index"].IsInt()) {
            table.rowProblems.push_back(where + ": \"index\" missing or not a JSON integer");
            continue;
        }
        const int id = row["index"].GetInt();
        Texts texts;
        bool complete = true;
        for (int k = 0; k < 3; ++k) {
            const char* name = kColumns[k];
            if (!row.HasMember(name) || !row[name].IsString()) {
                table.rowProblems.push_back(std::to_string(id) + ": \"" + name + "\" missing or not a string");
                // The loop goes on after a bad column, so a row lacking both kr and jp gives two
                // problems in one run. The flag only keeps the row out of the table at the end.
                complete = false;
                continue;
            }
            texts.column[k] = row[name].GetString();
            // A text made only of spaces, tabs or line breaks counts as empty, so " " is reported
            // just like "".
            if (texts.column[k].find_first_not_of(" \t\n") == std::string::npos) {
                table.rowProblems.push_back(std::to_string(id) + ": \"" + name + "\" is empty");
                complete = false;
            }
        }
        // Must run before the row is stored, or each row would find itself. Only stored rows count
        // as earlier uses: a repeat of an incomplete row is not reported as a duplicate. A
        // complete repeat is reported and then replaces the earlier texts.
        if (table.rows.count(id) != 0) table.rowProblems.push_back(std::to_string(id) + ": index used twice");
        if (complete) table.rows[id] = texts;
    }
    return table;
}

// Every id a screen asks for.
std::set<int> requiredIds() {
    std::set<int> ids;
    for (int id = 10001; id <= 10756; ++id)
        if (id != 10321 && id != 10324 && id != 10399) ids.insert(id);
    return ids;
}

// Conversions each format text is formatted with: 'd' int, 's' text, 'f' real.
// One string for all three columns, or en / kr / jp where the callers differ.
struct ExpectedArgs {
    const char* column[3];
};

// Built once on first use and returned by reference, so every call sees the same map.
// formatProblems depends on that when it compares an iterator from one call with end() from
// another.
const std::map<int, ExpectedArgs>& formatTexts() {
    static const std::map<int, ExpectedArgs> table = [] {
        std::map<int, ExpectedArgs> t;
        const std::pair<int, const char*> same[] = {
            {10034, "s"}, {10035, "s"}, {10036, "s"}, {10037, "s"}, {10043, "d"}, {10151, "s"},
            {10296, "ssd"}, {10300, "d"}, {10301, "d"}, {10302, "d"}, {10303, "d"}, {10331, "sd"},
            {10332, "d"}, {10333, "dd"}, {10334, "dd"}, {10335, "f"}, {10340, "s"}, {10358, "dd"},
            {10359, "dd"}, {10363, "s"}, {10370, "d"}, {10371, "d"}, {10374, "s"}, {10375, "d"},
            {10382, "s"}, {10386, "dd"}, {10387, "dd"}, {10396, "s"}, {10400, "dd"}, {10401, "dd"},
            {10407, "d"}, {10417, "d"}, {10422, "d"}, {10433, "d"}, {10674, "s"}, {10675, "dd"},
            {10679, "d"}, {10681, "dd"}, {10687, "dd"}, {10688, "d"}, {10689, "d"}, {10692, "sssd"},
            {10736, "dd"}, {10749, "d"},
        };
        // The listed ids expect the same letters in all three columns. An id whose languages take
        // arguments in different orders needs its own assignment below, with one string per
        // column.
        for (const auto& [id, kinds] : same) t[id] = {{kinds, kinds, kinds}};
        // The transport toasts pass their arguments in another order for English.
        t[10691] = {{"dssd", "ssdd", "ssdd"}};
        t[10693] = {{"dsssd", "ssdsd", "ssdsd"}};
        return t;
    }();
    return table;
}

// Keeps the order of the conversions, because order matters as much as count: "%s for %d" becomes
// "sd" and does not match "ds". Kinds other than Int and Real are written as 's'.
std::string kindLetters(const std::vector<ArgKind>& kinds) {
    std::string out;
    for (ArgKind k : kinds) out += k == ArgKind::Int ? 'd' : k == ArgKind::Real ? 'f' : 's';
    return out;
}

// Looks only at rows that are present, so an id listed in formatTexts but absent from the table
// adds no problem here. Each column adds at most one problem, as every failing branch either
// continues or ends the pass.
std::vector<std::string> formatProblems(const Table& rows) {
    std::vector<std::string> problems;
    for (const auto& [id, texts] : rows) {
        const auto expected = formatTexts().find(id);
        for (int k = 0; k < 3; ++k) {
            const std::string& text = texts.column[k];
            const std::string where = std::to_string(id) + " " + kColumns[k] + ": ";
            if (expected == formatTexts().end()) {
                // A stray % in a plain text would be misread the day someone formats it.
                if (text.find('%') != std::string::npos) problems.push_back(where + "percent sign in a plain text");
                continue;
            }
            // The scan must be valid before its kinds are compared; otherwise the scanner's own
            // message is reported. An escaped %% adds no letter, so "%d%%" still compares as "d".
            const engine::ConversionScan scan = engine::TextUtils::scanConversions(text);
            if (!scan.valid) {
                problems.push_back(where + scan.problem);
                continue;
            }
            const std::string found = kindLetters(scan.kinds);
            if (found != expected->second.column[k])
                problems.push_back(where + "conversions \"" + found + "\", callers pass \"" +
                                   expected->second.column[k] + "\"");
        }
    }
    return problems;
}

// Code points of a UTF-8 text (the table was validated as UTF-8 when parsed).
std::vector<char32_t> codePoints(const std::string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte alone gives the sequence length and how many of its low bits belong to the
        // character. For EA B0 80 the length is 3 and the lead contributes 0xA; the two following
        // bytes add six bits each, giving 0x2B0 and then 0xAC00, the first Hangul syllable.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // The size test stops a sequence cut short at the end of the text from reading past it.
        for (int j = 1; j < length && i + j < text.size(); ++j)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
        out.push_back(cp);
        i += length;
    }
    return out;
}

// Covers precomposed syllables only; separate jamo letters do not count as Hangul.
bool isHangul(char32_t cp) { return cp >= 0xAC00 && cp <= 0xD7A3; }
// One range spans both hiragana and katakana, including the katakana middle dot U+30FB. That dot
// in a Korean text is therefore enough to have the column reported.
bool isKana(char32_t cp) { return cp >= 0x3040 && cp <= 0x30FF; }
bool isKanji(char32_t cp) { return cp >= 0x4E00 && cp <= 0x9FFF; }

// The Korean and Japanese columns must really be Korean and Japanese: not a copy
// of the English text, not the other language, not a placeholder.
std::vector<std::string> languageProblems(const Table& rows) {
    std::vector<std::string> problems;
    for (const auto& [id, texts] : rows) {
        const std::string name = std::to_string(id);
        // One matching character is enough to prove a language, so Korean mixed with Latin letters
        // or digits passes, while one character of the other language is enough to fail. A
        // Japanese text of kanji alone is accepted.
        bool krHangul = false, krKana = false, jpJapanese = false, jpHangul = false;
        for (char32_t cp : codePoints(texts.column[1])) {
            krHangul |= isHangul(cp);
            krKana |= isKana(cp);
        }
        for (char32_t cp : codePoints(texts.column[2])) {
            jpJapanese |= isKana(cp) || isKanji(cp);
            jpHangul |= isHangul(cp);
        }
        if (!krHangul || krKana) problems.push_back(name + " kr: not written in Korean");
        if (!jpJapanese || jpHangul) problems.push_back(name + " jp: not written in Japanese");
        // Compared separately from the script test, so English text copied into kr normally gives
        // two problems: no Hangul, and identical to en.
        if (texts.column[1] == texts.column[0]) problems.push_back(name + " kr: copy of the English text");
        if (texts.column[2] == texts.column[0]) problems.push_back(name + " jp: copy of the English text");
        // The markers are matched case-sensitively and anywhere in the text, in the English column
        // as well.
        for (int k = 0; k < 3; ++k)
            for (const char* marker : {"TODO", "TBD", "FIXME", "XXX"})
                if (texts.column[k].find(marker) != std::string::npos)
                    problems.push_back(name + " " + kColumns[k] + ": placeholder " + marker);
    }
    return problems;
}

// The file is read and parsed once, on first use, and shared by all tests that need it; it stays
// constant, so the tests do not depend on their order.
const LoadedTable& shippedTable() {
    static const LoadedTable table = loadTable(readFile(std::string(AMV_ASSETS_DIR) + "/data/localStringData.json"));
    return table;
}

class LocalStringData : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so an unreadable file is
        // reported with its parse error and not as a long list of missing ids.
        ASSERT_TRUE(shippedTable().parsed) << shippedTable().parseError;
    }
    const Table& rows() const { return shippedTable().rows; }
};

TEST_F(LocalStringData, EveryRowHasAnIntegerIndexAndThreeNonEmptyTexts) {
    EXPECT_TRUE(shippedTable().rowProblems.empty()) << join(shippedTable().rowProblems);
}

TEST_F(LocalStringData, HasARowForEveryTextIdTheScreensAskFor) {
    std::vector<std::string> missing;
    // Rows that loadTable refused are absent from the table and are listed here too, so one broken
    // row can fail both this test and the row check. Extra ids in the table are not reported.
    for (int id : requiredIds())
        if (rows().count(id) == 0) missing.push_back(std::to_string(id));
    EXPECT_TRUE(missing.empty()) << "missing ids (shown as blank on screen):\n" << join(missing);
}

TEST_F(LocalStringData, FormatTextsCarryExactlyTheArgumentsTheirCallersPass) {
    // Every format id must be present for this check to mean anything.
    for (const auto& entry : formatTexts()) ASSERT_EQ(rows().count(entry.first), 1u) << entry.first;
    const std::vector<std::string> problems = formatProblems(rows());
    EXPECT_TRUE(problems.empty()) << join(problems);
}

TEST_F(LocalStringData, KoreanAndJapaneseColumnsAreRealTranslations) {
    const std::vector<std::string> problems = languageProblems(rows());
    EXPECT_TRUE(problems.empty()) << join(problems);
}

TEST_F(LocalStringData, PiecesShownBackToBackCarryTheirSeparators) {
    // The game joins these with nothing in between.
    const std::pair<int, const char*> endsWith[] = {
        {10151, "\n"}, {10333, "\n"}, {10334, "\n"}, {10674, "\n"}, {10675, "\n"}};
    for (const auto& [id, tail] : endsWith)
        for (int k = 0; k < 3; ++k) {
            const std::string& text = rows().at(id).column[k];
            // The size test comes first because size() - 1 would wrap around on an empty text and
            // make compare throw.
            EXPECT_TRUE(text.size() >= 1 && text.compare(text.size() - 1, 1, tail) == 0)
                << id << " " << kColumns[k] << " must end with a line break";
        }
    // Searching backwards from position 0 can only match the first character, so the result is 0
    // exactly when the text starts with a line break.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(rows().at(10359).column[k].rfind('\n', 0), 0u) << "10359 " << kColumns[k] << " must start with \\n";
    // Followed directly by names: a trailing space, line break or colon keeps them apart.
    for (int id : {10676, 10747})
        for (int k = 0; k < 3; ++k) {
            // Decoded because the full-width colon U+FF1A takes three bytes in UTF-8 and the last
            // byte alone could not identify it. back() needs a non-empty text, which loadTable
            // guarantees for stored rows.
            const std::vector<char32_t> cps = codePoints(rows().at(id).column[k]);
            const char32_t last = cps.back();
            EXPECT_TRUE(last == U' ' || last == U'\n' || last == U':' || last == U'\uFF1A')
                << id << " " << kColumns[k] << " must end with a separator";
        }
}

TEST_F(LocalStringData, MacroNamesFitTheirOneLineCell) {
    // Cell 198 points wide at size 14: about 14 em. CJK counts 1 em, spaces a
    // quarter, other characters about half.
    std::vector<std::string> tooWide;
    for (int id = 10045; id <= 10150; ++id)
        for (int k = 0; k < 3; ++k) {
            double width = 0;
            // Fourteen CJK characters come to exactly 14.0 and still pass. Twenty-six Latin
            // letters make 13.52 and fit, while twenty-seven make 14.04 and are reported.
            for (char32_t cp : codePoints(rows().at(id).column[k])) width += cp >= 0x2E80 ? 1.0 : cp == U' ' ? 0.25 : 0.52;
            if (width > 14.0) tooWide.push_back(std::to_string(id) + " " + kColumns[k] + ": " + rows().at(id).column[k]);
        }
    EXPECT_TRUE(tooWide.empty()) << join(tooWide);
}

// The game's own reader, through the engine's file access, must see the same
// table without a single complaint.
class LocalStringDataInGame : public testing_support::EngineTest {};

TEST_F(LocalStringDataInGame, GameReaderTakesEveryRowAsShippedWithoutWarnings) {
    // Repeated here because this fixture does not derive from LocalStringData and so lacks its
    // SetUp check.
    ASSERT_TRUE(shippedTable().parsed) << shippedTable().parseError;
    std::map<int, LocalString> texts;
    EXPECT_EQ(JsonTables::readLocalStrings("data/localStringData.json", texts),
              static_cast<int>(shippedTable().rows.size()));
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Warning), 0u);
    ASSERT_EQ(texts.size(), shippedTable().rows.size());
    // Walking one table is enough: the sizes were just found equal, and at() throws on an id the
    // game's reader did not deliver, so both hold the same ids.
    for (const auto& [id, row] : shippedTable().rows)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(texts.at(id).texts[k], row.column[k]) << id << " " << kColumns[k];
}

// The checks above must be able to fail: small broken tables show what they catch.

TEST(LocalStringChecks, ReportRowsTheGameWouldMisread) {
    const LoadedTable table = loadTable(R"([
        {"index": 10001, "en": "Soldier", "kr": "병사"},
        {"index": "10002", "en": "Warrior", "kr": "전사", "jp": "ウォリアー"},
        {"index": 10003.0, "en": "Knight", "kr": "기사", "jp": "ナイト"},
        {"index": 10004, "en": " ", "kr": "신전기사", "jp": "テンプルナイト"},
        {"index": 10005, "en": "Nightmare", "kr": 5, "jp": "ナイトメア"},
        {"index": 10006, "en": "Paladin", "kr": "팔라딘", "jp": "パラディン"},
        {"index": 10006, "en": "Paladin", "kr": "팔라딘", "jp": "パラディン"}
    ])");
    ASSERT_TRUE(table.parsed) << table.parseError;
    // One problem each from six rows: jp missing, index as a string, index with a fraction, blank
    // en, numeric kr, and the second 10006. Only 10006 is complete, so a single entry is stored.
    EXPECT_EQ(table.rowProblems.size(), 6u) << join(table.rowProblems);
    EXPECT_EQ(table.rows.size(), 1u);
}

TEST(LocalStringChecks, RejectFilesTheLoaderCannotUse) {
    // Covers, in order, no content, an empty array, an object as root, a byte-order mark before
    // otherwise valid JSON, and a broken UTF-8 sequence, where C3 lacks its continuation byte.
    EXPECT_FALSE(loadTable("").parsed);
    EXPECT_FALSE(loadTable("[]").parsed);
    EXPECT_FALSE(loadTable("{\"index\": 10001}").parsed);
    EXPECT_FALSE(loadTable("\xEF\xBB\xBF[{\"index\": 10001, \"en\": \"a\", \"kr\": \"b\", \"jp\": \"c\"}]").parsed);
    EXPECT_FALSE(loadTable("[{\"index\": 10001, \"en\": \"\xC3\x28\", \"kr\": \"b\", \"jp\": \"c\"}]").parsed);
}

TEST(LocalStringChecks, CatchSpecifiersThatDoNotMatchTheCallers) {
    Table rows;
    rows[10331] = {{"Place %s for %d War Funds?", "%d 군자금으로 %s 배치?", "%sを配置（%d）"}};  // kr swapped
    rows[10043] = {{"Downloading %d%%", "다운로드 %d%%", "ダウンロード %d%"}};               // jp dangling %
    rows[10386] = {{"You got %d War Funds!", "군자금 %d, 오브 %d", "軍資金%d、オーブ%d"}};     // en one short
    rows[10691] = {{"%d ether: %s -> %s, %d days", "%d %s %s %d", "%sから%sへ%d（%d日）"}};   // kr in English order
    rows[10335] = {{"Ether per Orb: %.2f", "오브당 에테르: %d", "%1$.2f"}};                   // kr int, jp positional
    rows[10040] = {{"Cancel 100%", "취소", "キャンセル"}};                                     // plain text with %
    // Six format ids fail in one column each except 10335, which fails in kr and jp, and the plain
    // text 10040 adds its percent sign: 1 + 1 + 1 + 1 + 2 + 1 = 7.
    EXPECT_EQ(formatProblems(rows).size(), 7u) << join(formatProblems(rows));

    Table good;
    good[10691] = {{"%d ether: %s -> %s, %d days", "%s → %s: 에테르 %d (%d일)", "%sから%sへ%d（%d日）"}};
    good[10043] = {{"%d%%", "%d%%", "%d%%"}};
    EXPECT_TRUE(formatProblems(good).empty()) << join(formatProblems(good));
}

TEST(LocalStringChecks, CatchUntranslatedColumns) {
    Table rows;
    rows[10040] = {{"Cancel", "Cancel", "キャンセル"}};   // English copied into kr
    rows[10041] = {{"OK", "확인", "확인"}};               // Korean in the Japanese column
    rows[10042] = {{"Downloading", "TODO", "TODO"}};      // placeholders
    rows[10043] = {{"Soldier", "병사", "ソルジャー"}};    // fine
    const std::vector<std::string> problems = languageProblems(rows);
    // 10040 gives two (no Hangul, copy of en), 10041 one (Hangul in jp), 10042 four (wrong script
    // and a marker in both kr and jp), and 10043 none.
    EXPECT_EQ(problems.size(), 7u) << join(problems);
}

}  // namespace
