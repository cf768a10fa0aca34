// Checks the shipped data files against what the game reads from them: the
// rows are never validated at run time, so a missing member or a bad value
// here is a crash or a silently broken battle in the game.

#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using rapidjson::Value;

// The order matters: a position in this list is the language number used below, 0 for English, 1
// for Korean and 2 for Japanese. The bubble limits and the text table columns are laid out in the
// same order.
const char* const kLanguages[] = {"en", "ko", "ja"};

// AMV_ASSETS_DIR is a string macro that has to be set by the build. The slash is added here, so
// relative paths must not begin with one.
std::string assetPath(const std::string& relative) {
    return std::string(AMV_ASSETS_DIR) + "/" + relative;
}

// Binary mode keeps the bytes as they are on disk, which the byte-order check and the reported
// parse offsets depend on. On failure out is left untouched.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

// Owns the parsed document for the whole run. Rows handed out by the helpers below are references
// into doc and live only as long as this object.
struct LoadedFile {
    std::string text;
    rapidjson::Document doc;
    std::string error;  // empty when the file is a usable table
};

// Each file is parsed once and shared by the tests that look at it.
const LoadedFile& load(const std::string& relative) {
    // Entries are never removed, and each file sits behind a unique_ptr, so references and row
    // pointers stay valid while more files are added. A failed load is kept as well, and every
    // later caller gets the same error.
    static std::map<std::string, std::unique_ptr<LoadedFile>> cache;
    // Creates an empty entry on first use. Being a reference, the assignment below fills the cache
    // itself.
    auto& slot = cache[relative];
    if (slot) return *slot;
    slot = std::make_unique<LoadedFile>();
    LoadedFile& f = *slot;
    if (!readFile(assetPath(relative), f.text)) {
        f.error = "cannot read " + relative;
        return f;
    }
    // Looked for before parsing so that the message names the cause. The casts are needed because
    // char may be signed: 0xEF would then read as -17 and never match.
    if (f.text.size() >= 3 && static_cast<unsigned char>(f.text[0]) == 0xEF &&
        static_cast<unsigned char>(f.text[1]) == 0xBB && static_cast<unsigned char>(f.text[2]) == 0xBF) {
        f.error = relative + " starts with a byte-order mark";
        return f;
    }
    // The flag turns malformed UTF-8 inside strings into a parse error. codePoints relies on this,
    // as it does not check the bytes itself.
    f.doc.Parse<rapidjson::kParseValidateEncodingFlag>(f.text.c_str(), f.text.size());
    if (f.doc.HasParseError()) {
        f.error = relative + ": " + rapidjson::GetParseError_En(f.doc.GetParseError()) + " at offset " +
                  std::to_string(f.doc.GetErrorOffset());
    } else if (!f.doc.IsArray() || f.doc.Empty()) {
        f.error = relative + " is not a non-empty array";
    } else {
        // The member lookups below may only be made on objects, so a file with any other kind of
        // row is rejected as a whole.
        for (const Value& row : f.doc.GetArray()) {
            if (!row.IsObject()) {
                f.error = relative + " holds a row that is not an object";
                break;
            }
        }
    }
    return f;
}

// The table rows, or a failed assertion naming the file.
const Value& rowsOf(const std::string& relative) {
    // Returned for an unusable file: the test has already failed on the error text, and its loops
    // then run over nothing instead of touching a broken document. It is static because a
    // reference to it leaves the function.
    static const Value empty(rapidjson::kArrayType);
    const LoadedFile& f = load(relative);
    EXPECT_EQ(f.error, "");
    return f.error.empty() ? static_cast<const Value&>(f.doc) : empty;
}

std::string dialogFile(const char* lang) { return std::string("localization/") + lang + "/hero_dialog.json"; }
std::string questionFile(const char* lang) { return std::string("localization/") + lang + "/hero_question.json"; }

// A whole number as the game reads it: a JSON integer, never a real or a text.
bool isWholeNumber(const Value& v) { return v.IsInt(); }

// A missing or wrongly typed member becomes -1000000. That is below every lower limit tested here,
// so such a check fails on it, but an upper limit alone would let it through.
int intMember(const Value& row, const char* name) {
    auto it = row.FindMember(name);
    return (it != row.MemberEnd() && it->value.IsInt()) ? it->value.GetInt() : -1000000;
}

// Passing the length keeps a text with an embedded zero character whole. A missing member and an
// empty text look the same here; expectMembers tells them apart.
std::string textMember(const Value& row, const char* name) {
    auto it = row.FindMember(name);
    return (it != row.MemberEnd() && it->value.IsString()) ? std::string(it->value.GetString(), it->value.GetStringLength())
                                                           : std::string();
}

// Reports every member that is missing or has the wrong kind.
void expectMembers(const Value& row, const std::vector<std::string>& ints, const std::vector<std::string>& texts,
                   const std::string& where) {
    // Expectations do not stop the test, so one run lists every faulty member of every row.
    for (const auto& name : ints) {
        auto it = row.FindMember(name.c_str());
        EXPECT_TRUE(it != row.MemberEnd() && isWholeNumber(it->value)) << where << ": member " << name
                                                                       << " missing or not a JSON integer";
    }
    for (const auto& name : texts) {
        auto it = row.FindMember(name.c_str());
        EXPECT_TRUE(it != row.MemberEnd() && it->value.IsString()) << where << ": member " << name
                                                                   << " missing or not a string";
    }
}

// Decodes UTF-8 into one value per character, so that script and length checks do not count bytes.
// The bytes ED 95 9C announce two further bytes: 0x0D, then 0x355, then 0xD55C, a single Hangul
// syllable.
std::vector<char32_t> codePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the first byte tell how many bytes follow. Whatever matches none of the
        // first three patterns is taken as a four-byte character, which is right only for the
        // valid text that load lets through.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        // The size check keeps the loop inside the string if a character is cut off at the end.
        for (int k = 1; k <= extra && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Covers whole syllables and both blocks of single letters.
bool isHangul(char32_t c) { return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F); }
// Hiragana, katakana and the common CJK ideographs. Punctuation such as the ideographic full stop
// at U+3002 lies outside, so it does not count as Japanese writing.
bool isJapanese(char32_t c) { return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF); }

// A run of three or more Latin letters in a Korean or Japanese text is English
// that was copied instead of translated.
bool hasLatinWord(const std::string& s) {
    int run = 0;
    for (char c : s) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Any byte that is not a Latin letter ends the run, including the bytes of Korean and
        // Japanese characters, so the raw string can be scanned without decoding. "HP" passes with
        // a run of 2, "the" fails at 3.
        run = letter ? run + 1 : 0;
        if (run >= 3) return true;
    }
    return false;
}

// Texts shown as they are: placeholders, format specifiers or template
// braces in them would show on screen.
std::string placeholderIn(const std::string& s) {
    // The comparison is case-sensitive and the first mark in this order is returned, so a text
    // with several of them is reported for one.
    static const char* const marks[] = {"TODO", "TBD", "FIXME", "XXX", "lorem", "{", "}", "%"};
    for (const char* m : marks)
        if (s.find(m) != std::string::npos) return m;
    return std::string();
}

// lang is a position in kLanguages. English texts only get the first two checks, since Latin
// letters are what they should hold.
void expectLocalizedText(const std::string& text, int lang, const std::string& where) {
    EXPECT_FALSE(text.empty()) << where << " is empty";
    EXPECT_EQ(placeholderIn(text), "") << where << ": " << text;
    if (lang == 0) return;
    EXPECT_FALSE(hasLatinWord(text)) << where << " holds untranslated Latin text: " << text;
    // numbers and a silent "..." read the same in every language
    auto cps = codePoints(text);
    // True when the text has any letter at all. Without letters, as in "100" or "...", no script
    // can be demanded.
    bool words = std::any_of(cps.begin(), cps.end(), [](char32_t c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isHangul(c) || isJapanese(c);
    });
    // One character of the right script is enough. A Korean line in the Japanese file has letters
    // but no Japanese ones, so it fails.
    bool script = std::any_of(cps.begin(), cps.end(), lang == 1 ? isHangul : isJapanese);
    EXPECT_TRUE(script || !words) << where << " is not written in " << kLanguages[lang] << ": " << text;
}

// ---------------------------------------------------------------------------
// Facts the game fixes and the data has to agree with.

struct HeroFacts {
    int active;
    int castle;
    std::array<std::pair<int, int>, 3> questions;  // own question id, right answer
};

// Keyed by hero number, 1 to 40. The dialog rows must carry the same two skill numbers, and the
// question file has to fit the answers given here.
const std::map<int, HeroFacts>& heroTable() {
    // The right answer belongs to the pair of hero and question, not to the question: 59 is
    // answered with 2 for hero 13 and with 4 for hero 16. The table is built once and returned by
    // reference.
    static const std::map<int, HeroFacts> table = {
        {1, {1010, 2025, {{{60, 2}, {66, 1}, {76, 2}}}}},  {2, {1005, 2017, {{{51, 1}, {63, 4}, {81, 1}}}}},
        {3, {1013, 2022, {{{53, 4}, {68, 3}, {70, 1}}}}},  {4, {1023, 2008, {{{61, 2}, {71, 2}, {84, 2}}}}},
        {5, {1021, 2006, {{{89, 3}, {94, 1}, {100, 4}}}}}, {6, {1003, 2020, {{{74, 2}, {82, 1}, {83, 2}}}}},
        {7, {1007, 2001, {{{64, 3}, {70, 2}, {72, 4}}}}},  {8, {1018, 2018, {{{56, 1}, {63, 4}, {77, 1}}}}},
        {9, {1006, 2024, {{{85, 3}, {87, 2}, {91, 2}}}}},  {10, {1015, 2010, {{{62, 1}, {65, 4}, {67, 1}}}}},
        {11, {1005, 2002, {{{80, 1}, {90, 3}, {95, 1}}}}}, {12, {1011, 2019, {{{52, 1}, {73, 2}, {99, 1}}}}},
        {13, {1019, 2023, {{{59, 2}, {78, 1}, {95, 3}}}}}, {14, {1017, 2002, {{{75, 4}, {85, 2}, {87, 1}}}}},
        {15, {1026, 2014, {{{54, 3}, {56, 3}, {69, 2}}}}}, {16, {1004, 2005, {{{52, 2}, {59, 4}, {73, 3}}}}},
        {17, {1016, 2003, {{{57, 2}, {93, 4}, {96, 3}}}}}, {18, {1011, 2001, {{{55, 1}, {86, 2}, {88, 4}}}}},
        {19, {1013, 2007, {{{55, 2}, {64, 4}, {98, 1}}}}}, {20, {1022, 2012, {{{76, 1}, {86, 3}, {92, 3}}}}},
        {21, {1014, 2010, {{{63, 4}, {71, 1}, {97, 2}}}}}, {22, {1020, 2011, {{{62, 1}, {66, 2}, {72, 4}}}}},
        {23, {1012, 2009, {{{58, 1}, {59, 3}, {89, 1}}}}}, {24, {1024, 2008, {{{54, 2}, {61, 1}, {77, 3}}}}},
        {25, {1007, 2001, {{{60, 3}, {78, 2}, {83, 4}}}}}, {26, {1008, 2007, {{{56, 4}, {74, 1}, {75, 2}}}}},
        {27, {1018, 2016, {{{57, 1}, {81, 1}, {82, 2}}}}}, {28, {1024, 2020, {{{84, 4}, {91, 1}, {93, 1}}}}},
        {29, {1022, 2015, {{{65, 3}, {80, 4}, {91, 3}}}}}, {30, {1002, 2021, {{{58, 2}, {67, 1}, {69, 2}}}}},
        {31, {1001, 2021, {{{96, 2}, {99, 3}, {100, 2}}}}}, {32, {1009, 2002, {{{51, 3}, {68, 2}, {98, 1}}}}},
        {33, {1004, 2004, {{{71, 4}, {77, 3}, {87, 4}}}}}, {34, {1027, 2004, {{{53, 4}, {63, 1}, {70, 3}}}}},
        {35, {1019, 2013, {{{83, 2}, {88, 3}, {97, 1}}}}}, {36, {1026, 2016, {{{53, 2}, {90, 2}, {92, 4}}}}},
        {37, {1008, 2026, {{{53, 3}, {98, 2}, {99, 4}}}}}, {38, {1006, 2004, {{{54, 4}, {79, 1}, {92, 2}}}}},
        {39, {1020, 2019, {{{59, 1}, {76, 3}, {79, 4}}}}}, {40, {1025, 2027, {{{51, 4}, {68, 1}, {94, 3}}}}},
    };
    return table;
}

// The classes whose stats the game reads.
std::vector<int> requiredUnitClasses() {
    std::vector<int> ids;
    for (int c = 1; c <= 25; ++c) ids.push_back(c);
    for (int c = 51; c <= 93; ++c) ids.push_back(c);
    for (int c : {101, 102, 201, 501}) ids.push_back(c);
    return ids;
}

// Normal attack delivered from afar (needs range 2 or more).
const std::set<int> kRangedNormal = {2,  3,  7,  8,  11, 13, 15, 25, 55, 61, 63, 64, 69,
                                     72, 74, 81, 82, 84, 85, 86, 92, 93, 201};
// Magical normal attacks, magical skills, heals and spells: these read matt.
const std::set<int> kNeedsMatt = {5,  8,  11, 14, 17, 18, 20, 21, 23, 25, 61, 62, 63, 64, 68, 72, 73, 74,
                                  77, 78, 80, 81, 82, 83, 84, 85, 86, 92, 93, 501};
// Normal attacks that hit with att against def.
const std::set<int> kPhysicalNormal = {1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22,
                                       24, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 62, 65, 66, 67, 68, 69, 70, 71, 73,
                                       75, 76, 77, 78, 79, 80, 83, 87, 88, 89, 90, 91, 101, 102, 201, 501};

// Shared by two tests: the type check demands each of these members, and the comparison of the
// player classes uses all of them except classid. A member added here joins both.
const std::vector<std::string> kUnitInts = {"classid", "hp",    "att",      "matt",  "range", "def",
                                            "mdef",    "move",  "speed",    "critical", "ratio", "cost"};

// The pointers lead into the cached document and stay valid after the function returns. If a class
// appears twice the later row wins silently, which is why duplicates have a check of their own.
std::map<int, const Value*> unitRows() {
    std::map<int, const Value*> rows;
    for (const Value& row : rowsOf("data/unit_param.json").GetArray()) rows[intMember(row, "classid")] = &row;
    return rows;
}

// Ether price of one unit for a rival nation (level L) and for a neutral castle (monster level m).
int nationPrice(int ratio, int level) {
    // Capping the grade at 10 keeps 10 - r from going negative in the second term.
    float r = static_cast<float>(std::min(ratio, 10));
    float l = static_cast<float>(level);
    // Cut to a whole number once, at the end. Grade 1 at level 1 costs 38.45 + 5.4 = 43.85, so 43;
    // at level 0 the second term vanishes and the price is 38 per grade.
    return static_cast<int>(r * (l * 0.45f + 38.0f) + (10.0f - r) * 0.6f * l);
}
int monsterPrice(int ratio, int monsterLevel) {
    // Here the price per grade is cut first and multiplied afterwards. At monster level 1 it is
    // 37.25, so 37, and grade 4 costs 148 rather than 149.
    return ratio * static_cast<int>(static_cast<float>(monsterLevel) * 2.25f + 35.0f);
}

struct Formation {
    int index = 0;
    int genLevel = 0;
    std::vector<std::array<int, 3>> units;  // x, y, classID
};

// Tolerates bad rows: a missing list gives a formation without units and a missing number becomes
// the fallback of intMember. The row test further down reports those, so the other tests need not.
std::vector<Formation> formations() {
    std::vector<Formation> out;
    for (const Value& row : rowsOf("data/StageInfoData.json").GetArray()) {
        Formation f;
        f.index = intMember(row, "index");
        f.genLevel = intMember(row, "genLevel");
        auto list = row.FindMember("formDataList");
        if (list != row.MemberEnd() && list->value.IsArray())
            for (const Value& u : list->value.GetArray())
                if (u.IsObject()) f.units.push_back({intMember(u, "x"), intMember(u, "y"), intMember(u, "classID")});
        out.push_back(std::move(f));
    }
    // the game keeps the formations sorted by index
    std::stable_sort(out.begin(), out.end(), [](const Formation& a, const Formation& b) { return a.index < b.index; });
    return out;
}

// The index alone decides the set: below 5000 for the rival nations, 5000 and above for neutral
// castles.
bool isNationSet(const Formation& f) { return f.index < 5000; }

// ---------------------------------------------------------------------------

TEST(DataFiles, EveryShippedFileParsesAsANonEmptyArrayOfRows) {
    std::vector<std::string> files = {"data/unit_param.json", "data/StageInfoData.json"};
    for (const char* lang : kLanguages) {
        files.push_back(dialogFile(lang));
        files.push_back(questionFile(lang));
    }
    // Goes to load directly instead of rowsOf, so each file is reported once, with its name.
    for (const auto& file : files) EXPECT_EQ(load(file).error, "") << file;
}

TEST(UnitParams, EveryRowHasEveryMemberWithItsType) {
    const Value& rows = rowsOf("data/unit_param.json");
    std::set<int> seen;
    for (const Value& row : rows.GetArray()) {
        int id = intMember(row, "classid");
        std::string where = "unit row " + std::to_string(id);
        expectMembers(row, kUnitInts, {"name"}, where);
        // insert reports false for an id it already holds. Without this check unitRows would hide
        // the earlier of two rows.
        EXPECT_TRUE(seen.insert(id).second) << where << " appears twice";
        EXPECT_FALSE(textMember(row, "name").empty()) << where;
    }
}

TEST(UnitParams, EveryClassThatReadsStatsHasARow) {
    auto rows = unitRows();
    for (int id : requiredUnitClasses()) EXPECT_TRUE(rows.count(id)) << "no unit row for class " << id;
}

TEST(UnitParams, StatsStayWithinTheLimitsOfTheBattleRules) {
    auto rows = unitRows();
    for (int id : requiredUnitClasses()) {
        // Absent classes are reported by the test above. Indexing the map with one would insert a
        // null pointer, and the dereference below would crash.
        if (!rows.count(id)) continue;
        const Value& r = *rows[id];
        std::string where = "class " + std::to_string(id);
        int speed = intMember(r, "speed");
        // speed 13 or more makes the buffed walk time negative, 15 the waits zero
        EXPECT_GE(speed, 1) << where;
        EXPECT_LE(speed, 9) << where;
        EXPECT_GE(intMember(r, "ratio"), 1) << where;
        EXPECT_LE(intMember(r, "ratio"), 10) << where;
        EXPECT_GE(intMember(r, "critical"), 0) << where;
        EXPECT_LE(intMember(r, "critical"), 100) << where;
        EXPECT_GE(intMember(r, "def"), 0) << where;
        EXPECT_LE(intMember(r, "def"), 40) << where;
        EXPECT_GE(intMember(r, "mdef"), 0) << where;
        EXPECT_LE(intMember(r, "mdef"), 40) << where;
        EXPECT_GT(intMember(r, "hp"), 0) << where;
        EXPECT_GE(intMember(r, "cost"), 0) << where;
        int range = intMember(r, "range");
        // Range follows from the attack: classes in this set need 2 or more, all others exactly 1.
        // Moving a class between melee and shooting means changing both the data and the set.
        if (kRangedNormal.count(id)) {
            EXPECT_GE(range, 2) << where << " shoots but has melee range";
        } else {
            EXPECT_EQ(range, 1) << where << " fights in melee";
        }
        // The two stat sets overlap: class 5, for one, hits with att and also needs matt, so it
        // has to pass both checks.
        if (kNeedsMatt.count(id)) {
            EXPECT_GT(intMember(r, "matt"), 0) << where << " casts or heals without matt";
        }
        if (kPhysicalNormal.count(id)) {
            EXPECT_GT(intMember(r, "att"), 0) << where << " hits with att 0";
        }
        // The limit on hp covers classes up to 88; those from 89 on are exempt.
        if (id <= 88) {
            EXPECT_LT(intMember(r, "hp"), 9999) << where;
        }
    }
}

TEST(UnitParams, ShootersThatCannotFireAtCloseQuartersReachFarEnough) {
    auto rows = unitRows();
    // the archer and the bow skeleton do not shoot closer than 90, the cannoneer not closer than 270
    const std::pair<int, int> minimum[] = {{2, 2}, {55, 2}, {13, 4}};
    for (auto [id, least] : minimum) {
        // Stops the test here, because indexing a missing class would yield a null pointer for the
        // next line to follow.
        ASSERT_TRUE(rows.count(id));
        EXPECT_GE(intMember(*rows[id], "range"), least) << "class " << id;
    }
}

TEST(UnitParams, PlayerClassesAreDistinct) {
    auto rows = unitRows();
    // Maps a full line of stats to the first class that has it. The name is not part of the line,
    // so two classes that differ only in name count as equal.
    std::map<std::vector<int>, int> stats;
    for (int id = 1; id <= 25; ++id) {
        ASSERT_TRUE(rows.count(id));
        std::vector<int> line;
        for (const auto& m : kUnitInts)
            if (m != "classid") line.push_back(intMember(*rows[id], m.c_str()));
        // emplace leaves an existing entry alone, so on a clash the iterator still points to the
        // earlier class and the message can name both.
        auto [it, fresh] = stats.emplace(line, id);
        EXPECT_TRUE(fresh) << "classes " << it->second << " and " << id << " have the same stats";
    }
}

TEST(UnitParams, AClassIsGradedAtLeastAsHighAsTheClassesThatUnlockIt) {
    // the grade prices cards and formations, so it should rise along the unlock tree
    const std::map<int, std::vector<int>> unlockedBy = {
        {4, {1, 2}},      {5, {1, 2, 4}},   {3, {2}},          {7, {2, 3}},           {10, {4, 3}},
        {16, {4, 3, 10}}, {8, {5}},         {11, {5}},         {17, {5, 11}},         {14, {8}},
        {20, {8, 11}},    {23, {5, 11, 17}}, {13, {2, 3, 7}},  {6, {1}},              {9, {1, 6}},
        {12, {1, 6, 9, 5}}, {15, {9, 14}},  {18, {12, 17}},    {19, {2, 3, 7, 13}},   {21, {18, 17}},
        {22, {15}},       {24, {1, 6, 9, 12, 15, 18, 22, 21}}, {25, {5, 8, 11, 17, 14, 20, 23}},
    };
    auto rows = unitRows();
    // Each class is compared with every class on its list, and an equal grade is allowed. Class 16
    // is checked against 4, 3 and 10 in turn.
    for (auto& [cls, needs] : unlockedBy) {
        ASSERT_TRUE(rows.count(cls));
        for (int need : needs) {
            ASSERT_TRUE(rows.count(need));
            EXPECT_GE(intMember(*rows[cls], "ratio"), intMember(*rows[need], "ratio"))
                << "class " << cls << " is graded below class " << need << " that unlocks it";
        }
    }
}

TEST(StageInfo, EveryRowHasEveryMemberWithItsType) {
    const Value& rows = rowsOf("data/StageInfoData.json");
    std::set<int> indexes;
    for (const Value& row : rows.GetArray()) {
        int index = intMember(row, "index");
        std::string where = "formation " + std::to_string(index);
        expectMembers(row, {"index", "genLevel"}, {}, where);
        // The sort in formations and the split into two sets both go by this index, so it has to
        // identify one row.
        EXPECT_TRUE(indexes.insert(index).second) << where << " index is not unique";
        auto list = row.FindMember("formDataList");
        // Fatal, because the loop below would read a member that is not there or not an array.
        ASSERT_TRUE(list != row.MemberEnd() && list->value.IsArray()) << where << ": formDataList";
        for (const Value& unit : list->value.GetArray()) {
            ASSERT_TRUE(unit.IsObject()) << where;
            expectMembers(unit, {"x", "y", "classID"}, {}, where);
        }
    }
}

TEST(StageInfo, BothSetsFieldAFormationAtEveryLevelStepInOrder) {
    // Sorted by index, so walking this list sees the formations of a set in the order their index
    // gives.
    auto all = formations();
    for (bool nations : {true, false}) {
        std::string set = nations ? "nations' set" : "neutral set";
        std::set<int> steps;
        // Starts below 0 so that the first step, 0, is accepted. It is reset for each set, as both
        // sets begin again at step 0.
        int last = -1;
        for (const Formation& f : all) {
            if (isNationSet(f) != nations) continue;
            EXPECT_TRUE(f.genLevel >= 0 && f.genLevel <= 300 && f.genLevel % 10 == 0)
                << set << " formation " << f.index << " uses step " << f.genLevel << ", which is never fielded";
            // the walk stops at the first higher step: a lower one after it is hidden
            EXPECT_GE(f.genLevel, last) << set << " formation " << f.index << " steps back";
            last = std::max(last, f.genLevel);
            steps.insert(f.genLevel);
        }
        // Steps run from 0 to 300 in tens, 31 in all, and each set needs every one of them.
        for (int step = 0; step <= 300; step += 10) EXPECT_TRUE(steps.count(step)) << set << " has no step " << step;
    }
}

TEST(StageInfo, FormationsHoldAllowedClassesOnDistinctBoardTiles) {
    auto units = unitRows();
    for (const Formation& f : formations()) {
        std::string where = "formation " + std::to_string(f.index);
        EXPECT_GE(f.units.size(), 1u) << where << " is empty";
        EXPECT_LE(f.units.size(), 9u) << where;
        // The board is three by three, hence at most nine units, each on a tile of its own.
        std::set<std::pair<int, int>> tiles;
        for (const auto& [x, y, cls] : f.units) {
            EXPECT_TRUE(x >= 0 && x <= 2 && y >= 0 && y <= 2) << where << " places a unit off the board at " << x << ","
                                                            << y;
            EXPECT_TRUE(tiles.insert({x, y}).second) << where << " stacks two units on " << x << "," << y;
            if (isNationSet(f)) {
                // The two sets draw on separate classes: 1 to 25 for nations, 51 to 88 for neutral
                // castles.
                EXPECT_TRUE(cls >= 1 && cls <= 25) << where << " fields class " << cls << " for a nation";
            } else {
                EXPECT_TRUE(cls >= 51 && cls <= 88) << where << " fields class " << cls << " for a neutral castle";
            }
            EXPECT_TRUE(units.count(cls)) << where << ": class " << cls << " has no unit row";
        }
    }
}

// Mean summed grade of the formations of one step of one set.
std::map<int, double> strengthBySteps(bool nations) {
    auto units = unitRows();
    // Holds the summed grade and the number of formations for each step.
    std::map<int, std::pair<double, int>> sums;
    for (const Formation& f : formations()) {
        if (isNationSet(f) != nations) continue;
        double s = 0;
        for (const auto& u : f.units) s += units.count(u[2]) ? intMember(*units[u[2]], "ratio") : 0;
        sums[f.genLevel].first += s;
        sums[f.genLevel].second += 1;
    }
    std::map<int, double> out;
    // The divisor is never 0, because an entry only comes into being when a formation is added to
    // it.
    for (auto& [step, v] : sums) out[step] = v.first / v.second;
    return out;
}

TEST(StageInfo, EnemyFormationsGrowStrongerWithTheLevelStep) {
    for (bool nations : {true, false}) {
        auto strength = strengthBySteps(nations);
        ASSERT_FALSE(strength.empty());
        double last = 0;
        for (auto& [step, s] : strength) {
            // Equal strength is allowed from one step to the next. The map is ordered by step, so
            // each value is compared with its direct predecessor.
            EXPECT_GE(s, last) << (nations ? "nations" : "neutral") << " step " << step << " is weaker than the one before";
            last = s;
        }
        // Keeps a long flat stretch from passing: the highest step must be more than five times as
        // strong as the lowest.
        EXPECT_GT(strength.rbegin()->second, 5 * strength.begin()->second);
    }
}

TEST(StageInfo, EarlyFormationsLeaveRoomForSeveralWavesOfTheStartingEther) {
    auto units = unitRows();
    for (const Formation& f : formations()) {
        // Only step 0 is priced, the formations meant for the very start.
        if (f.genLevel != 0) continue;
        int price = 0;
        for (const auto& u : f.units) {
            if (!units.count(u[2])) continue;
            int ratio = intMember(*units[u[2]], "ratio");
            if (isNationSet(f)) {
                // a fresh nation has soldiers and archers at level 1; anything else is priced at level 0
                price += nationPrice(ratio, (u[2] == 1 || u[2] == 2) ? 1 : 0);
                EXPECT_TRUE(u[2] == 1 || u[2] == 2) << "formation " << f.index << " fields class " << u[2]
                                                    << " before any nation can build it";
            } else {
                price += monsterPrice(ratio, 1);
            }
        }
        // A unit of grade 1 costs 43 for a nation and 37 for a neutral castle, so two of them stay
        // under 100 and three pass it.
        EXPECT_GE(price, 100) << "formation " << f.index;
        // With 1500 as the most one formation may cost, three waves take at most 4500 of the 5000
        // ether.
        EXPECT_LE(price, 1500) << "formation " << f.index << " eats most of a castle's 5000 starting ether";
    }
}

TEST(StageInfo, FirstFormationOfAStepIsItsCheapestAtAnyLevel) {
    // the first formation of a step also sets the rival castles' war threshold
    auto units = unitRows();
    // Grouped by set and step. The pointers lead into the vector all, which must stay alive and
    // unchanged while they are used.
    std::map<std::pair<bool, int>, std::vector<const Formation*>> steps;
    auto all = formations();
    for (const Formation& f : all) steps[{isNationSet(f), f.genLevel}].push_back(&f);
    // The same level serves as nation level or as monster level, depending on the set.
    auto price = [&](const Formation& f, int level) {
        int total = 0;
        for (const auto& u : f.units) {
            int ratio = units.count(u[2]) ? intMember(*units[u[2]], "ratio") : 0;
            total += isNationSet(f) ? nationPrice(ratio, level) : monsterPrice(ratio, level);
        }
        return total;
    };
    // Several levels are tried because the order of prices can turn around in the nations' set. At
    // level 1 a grade 1 unit costs 43 and a grade 4 unit 157, but at level 300 they cost 1793 and
    // 1772. A first formation that is cheapest early on may therefore not stay so.
    for (auto& [key, list] : steps)
        for (int level : {1, 30, 100, 300})
            for (const Formation* other : list)
                EXPECT_LE(price(*list.front(), level), price(*other, level))
                    << (key.first ? "nations" : "neutral") << " step " << key.second << " at level " << level
                    << ": formation " << other->index << " is cheaper than the first";
}

// ---------------------------------------------------------------------------

const std::vector<std::string>& dialogTextMembers() {
    // The lambda runs once, on the first call, and builds 21 names: eight single ones, three
    // greetings, five gossip lines and five dialog lines. Both the member check and the language
    // check walk this list.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v = {"name", "biography", "readyToTest", "ThanksToBeer", "NoThanks",
                                      "accept", "refusal", "giveToMacro"};
        for (int i = 1; i <= 3; ++i) v.push_back("greetings0" + std::to_string(i));
        for (int i = 1; i <= 5; ++i) v.push_back("gossip0" + std::to_string(i));
        for (int i = 1; i <= 5; ++i) v.push_back("dialog0" + std::to_string(i));
        return v;
    }();
    return names;
}

// Works for dialog and question files alike, since both number their rows with "index". A repeated
// index keeps the later row, so the tests that count rows read the array itself.
std::map<int, const Value*> rowsByIndex(const std::string& file) {
    std::map<int, const Value*> out;
    for (const Value& row : rowsOf(file).GetArray()) out[intMember(row, "index")] = &row;
    return out;
}

TEST(HeroDialog, EveryLanguageHasAllFortyHeroesWithEveryMember) {
    for (const char* lang : kLanguages) {
        const Value& rows = rowsOf(dialogFile(lang));
        // Together with the checks for repeats and for known heroes, 40 rows mean exactly the
        // heroes 1 to 40.
        EXPECT_EQ(rows.Size(), 40u) << lang;
        std::set<int> ids;
        for (const Value& row : rows.GetArray()) {
            int hero = intMember(row, "index");
            std::string where = std::string(lang) + " hero " + std::to_string(hero);
            expectMembers(row, {"index", "activeSkillIndex", "castleSkillIndex"}, dialogTextMembers(), where);
            EXPECT_TRUE(ids.insert(hero).second) << where << " appears twice";
            auto facts = heroTable().find(hero);
            // Has to stop the test, as facts is dereferenced in the next lines.
            ASSERT_NE(facts, heroTable().end()) << where << " is not a hero";
            EXPECT_EQ(intMember(row, "activeSkillIndex"), facts->second.active) << where;
            EXPECT_EQ(intMember(row, "castleSkillIndex"), facts->second.castle) << where;
        }
        EXPECT_EQ(ids.size(), 40u) << lang;
    }
}

TEST(HeroDialog, LinesAreWrittenInTheirLanguageWithoutPlaceholders) {
    for (int lang = 0; lang < 3; ++lang) {
        auto rows = rowsByIndex(dialogFile(kLanguages[lang]));
        auto english = rowsByIndex(dialogFile("en"));
        for (auto& [hero, row] : rows) {
            for (const auto& member : dialogTextMembers()) {
                std::string where = std::string(kLanguages[lang]) + " hero " + std::to_string(hero) + " " + member;
                std::string text = textMember(*row, member.c_str());
                expectLocalizedText(text, lang, where);
                // Catches a line copied from the English file. Names are left out of this
                // comparison, and a hero missing from the English file is skipped because indexing
                // it would give a null pointer.
                if (lang > 0 && english.count(hero) && member != "name") {
                    EXPECT_NE(text, textMember(*english[hero], member.c_str())) << where << " is the English line";
                }
            }
        }
    }
}

TEST(HeroDialog, GossipFitsTheSpeechBubble) {
    // box 180 x 100 at size 18: about 30 Latin or 20 CJK characters
    const size_t limit[] = {34, 22, 22};
    for (int lang = 0; lang < 3; ++lang)
        for (auto& [hero, row] : rowsByIndex(dialogFile(kLanguages[lang])))
            for (int i = 1; i <= 5; ++i) {
                std::string member = "gossip0" + std::to_string(i);
                std::string text = textMember(*row, member.c_str());
                EXPECT_LE(codePoints(text).size(), limit[lang])
                    << kLanguages[lang] << " hero " << hero << " " << member << ": " << text;
            }
}

TEST(HeroDialog, NamesMatchTheTextTable) {
    std::string text;
    // Without the text table there is nothing to compare, so the test is skipped rather than
    // failed. The file is read here directly because load would treat its absence as an error.
    if (!readFile(assetPath("data/localStringData.json"), text)) GTEST_SKIP() << "no text table shipped yet";
    rapidjson::Document table;
    table.Parse(text.c_str(), text.size());
    ASSERT_FALSE(table.HasParseError());
    ASSERT_TRUE(table.IsArray());
    std::map<int, const Value*> names;
    for (const Value& row : table.GetArray())
        if (row.IsObject()) names[intMember(row, "index")] = &row;
    // In the order of kLanguages, but the text table names its Korean and Japanese columns kr and
    // jp instead of ko and ja.
    const char* columns[] = {"en", "kr", "jp"};
    for (int lang = 0; lang < 3; ++lang)
        for (auto& [hero, row] : rowsByIndex(dialogFile(kLanguages[lang]))) {
            // The names lie in one block of the table: hero 1 at index 10175, hero 40 at 10214.
            auto it = names.find(10174 + hero);
            ASSERT_NE(it, names.end()) << "no name text for hero " << hero;
            EXPECT_EQ(textMember(*row, "name"), textMember(*it->second, columns[lang]))
                << kLanguages[lang] << " hero " << hero;
        }
}

// ---------------------------------------------------------------------------

TEST(HeroQuestion, EveryLanguageHasAllHundredQuestionsWithFourAnswers) {
    for (int lang = 0; lang < 3; ++lang) {
        const Value& rows = rowsOf(questionFile(kLanguages[lang]));
        // 100 rows, none repeated and each numbered 1 to 100, leave no gap.
        EXPECT_EQ(rows.Size(), 100u) << kLanguages[lang];
        std::set<int> ids;
        for (const Value& row : rows.GetArray()) {
            int q = intMember(row, "index");
            std::string where = std::string(kLanguages[lang]) + " question " + std::to_string(q);
            expectMembers(row, {"index", "correctAnswer"}, {"question", "answer01", "answer02", "answer03", "answer04"},
                          where);
            EXPECT_TRUE(q >= 1 && q <= 100) << where;
            EXPECT_TRUE(ids.insert(q).second) << where << " appears twice";
            int correct = intMember(row, "correctAnswer");
            // The answer is counted from 1, matching answer01 to answer04.
            EXPECT_TRUE(correct >= 1 && correct <= 4) << where << " right answer " << correct;
            std::set<std::string> answers;
            for (const char* m : {"question", "answer01", "answer02", "answer03", "answer04"}) {
                std::string t = textMember(row, m);
                expectLocalizedText(t, lang, where + " " + m);
                // The first letter separates the answers from the question, so only the four
                // answers are compared with each other. Two equal answers would leave the player
                // unable to tell which one is right.
                if (m[0] == 'a') {
                    EXPECT_TRUE(answers.insert(t).second) << where << " repeats the answer " << t;
                }
            }
        }
        EXPECT_EQ(ids.size(), 100u) << kLanguages[lang];
    }
}

TEST(HeroQuestion, RightAnswersAgreeAcrossLanguages) {
    auto english = rowsByIndex(questionFile("en"));
    for (const char* lang : {"ko", "ja"})
        for (auto& [q, row] : rowsByIndex(questionFile(lang))) {
            // Fatal, since the lines below follow the pointer stored for this question.
            ASSERT_TRUE(english.count(q));
            // The stored number is a position, so a translation must keep the answers in the
            // English order.
            EXPECT_EQ(intMember(*row, "correctAnswer"), intMember(*english[q], "correctAnswer"))
                << lang << " question " << q;
            // An identical question text means the row was copied and not translated.
            EXPECT_NE(textMember(*row, "question"), textMember(*english[q], "question")) << lang << " question " << q;
        }
}

TEST(HeroQuestion, GeneralQuestionsSpreadTheirRightAnswers) {
    // a draw of two general questions should not be solvable by always pressing one button
    std::map<int, int> count;
    // Reading English is enough, because the test above ties the other languages to the same
    // answers.
    auto rows = rowsByIndex(questionFile("en"));
    for (int q = 1; q <= 50; ++q)
        if (rows.count(q)) ++count[intMember(*rows[q], "correctAnswer")];
    // With 50 questions and at least 8 for each answer, no single answer can be right more than 26
    // times. An answer that never occurs is created with a count of 0 and fails.
    for (int answer = 1; answer <= 4; ++answer) EXPECT_GE(count[answer], 8) << "answer " << answer;
}

TEST(HeroQuestion, HeroesOwnQuestionsAreAllAskedAndAgreeWithTheHeroTable) {
    // Turns the hero table around, so that each question lists who asks it and which answer that
    // hero expects.
    std::map<int, std::vector<std::pair<int, int>>> askers;  // question -> (hero, answer)
    for (auto& [hero, facts] : heroTable())
        for (auto [q, answer] : facts.questions) {
            // Questions 51 to 100 belong to the heroes; the general ones end at 50.
            EXPECT_TRUE(q >= 51 && q <= 100) << "hero " << hero << " asks general question " << q;
            EXPECT_TRUE(answer >= 1 && answer <= 4) << "hero " << hero;
            askers[q].emplace_back(hero, answer);
        }
    // Looking up a question nobody asks adds an empty list, so it also goes through the loop below
    // and fails there.
    for (int q = 51; q <= 100; ++q) EXPECT_FALSE(askers[q].empty()) << "no hero asks question " << q;

    for (const char* lang : kLanguages) {
        auto rows = rowsByIndex(questionFile(lang));
        for (auto& [q, list] : askers) {
            ASSERT_TRUE(rows.count(q)) << lang << " question " << q;
            // ignored by the game, but it should still name an answer some hero gives
            int stored = intMember(*rows[q], "correctAnswer");
            // Heroes may expect different answers to the same question, so any one of theirs will
            // do. Question 63 is answered with 4 for heroes 2, 8 and 21 and with 1 for hero 34: a
            // stored 1 or 4 passes, a 2 does not.
            bool given = std::any_of(list.begin(), list.end(), [&](auto& p) { return p.second == stored; });
            EXPECT_TRUE(given) << lang << " question " << q << " stores answer " << stored;
        }
    }
}

}  // namespace
