/*
 * Checks how the data tables cope with bad input: wrong JSON, values outside their range, ids of
 * the wrong type and repeated ids. Small builder functions produce the file text, and a table of
 * cases pairs each text with its expected log lines and a check on the loaded data. One
 * parameterised test takes each case through the same steps: write the file, boot, count log
 * lines, run the check. The boot must come after the file is written and closed, since it is what
 * loads the tables. A separate test at the end counts warnings for a single clamped value.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include <ostream>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/DataManager.h"

// Damaged data files through the real start-up: each case puts one file in a
// root that shadows the small fixture tables, starts the data manager and
// checks the log line and what the table holds.

namespace core_test {
namespace {

namespace fs = std::filesystem;

// One damaged file and its expected outcome. The cases rely on positional initialisation, so the
// field order has to match the rows of kFaults.
struct TableFault {
    const char* name;
    const char* file;  // relative to the asset root
    std::string content;
    const char* logLine;    // a line containing this must be there
    const char* errorLine;  // an expected error line (the table read as empty), or null
    // Runs after the boot, on the loaded manager. Its ASSERT macros leave only this function, not
    // the test that calls it.
    std::function<void(const DataManager&)> check;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TableFault. Printing only the name keeps file contents of up to 300000 brackets out of the test
// output.
void PrintTo(const TableFault& c, std::ostream* os) { *os << c.name; }

// nested(2, true) gives "[[]]" and nested(2, false) gives "[[". The closed form is valid JSON
// whose row 0 is an array instead of an object; the open form is not valid JSON at all.
std::string nested(int depth, bool closed) {
    std::string s(static_cast<size_t>(depth), '[');
    if (closed) s.append(static_cast<size_t>(depth), ']');
    return s;
}

// A complete unit row with class id 1, the id that the checks look up. The overrides text goes in
// raw just before the closing brace, so anything non-empty has to begin with a comma.
std::string unitRow(const std::string& overrides) {
    return R"({"classid": 1, "hp": 100, "att": 10, "matt": 0, "range": 1, "def": 10, "mdef": 5, "move": 0,)"
           R"( "speed": 5, "critical": 5, "ratio": 1, "cost": 40, "name": "soldier")" +
           overrides + "}";
}

// The soldier row with one member's value replaced.
std::string unitTable(const char* member, const char* value) {
    std::string row = unitRow("");
    // The opening quote is part of the search key, so "def" does not match inside "mdef", nor
    // "att" inside "matt". The member has to exist in the row.
    std::string key = std::string("\"") + member + "\": ";
    size_t at = row.find(key);
    // The old value runs up to the next comma or closing brace. For "hp" that is the text 100,
    // which is swapped for the new value as written, so a caller can pass a quoted string as well
    // as a number.
    size_t end = row.find_first_of(",}", at + key.size());
    row.replace(at + key.size(), end - at - key.size(), value);
    return "[" + row + "]";
}

// One stage with one formation entry. Both arguments are pasted in as JSON text, and y stays 1 so
// that a check can tell a clamped x from a change to the whole entry.
std::string stageTable(const char* genLevel, const char* x) {
    return std::string(R"([{"index": 0, "genLevel": )") + genLevel + R"(, "formDataList": [{"x": )" + x +
           R"(, "y": 1, "classID": 1}]}])";
}

// Rows are in the order of TableFault's fields. A null errorLine marks a case where the table
// still loads something. In the NUL case the JSON before the zero byte is 51 characters long,
// hence offset 51; the byte is added through std::string(1, '\0') because a literal converted from
// a C string would stop there.
const TableFault kFaults[] = {
    {"DeepNestingClosed", "data/unit_param.json", nested(150000, true),
     "data table data/unit_param.json row 0: not an object, skipped", "data/unit_param.json read no row after 3 attempts",
     [](const DataManager& dm) { EXPECT_TRUE(dm.unitParamMap.empty()); }},
    {"DeepNestingUnclosed", "data/StageInfoData.json", nested(150000, false),
     "data table data/StageInfoData.json: not valid JSON", "data/StageInfoData.json read no row after 3 attempts",
     [](const DataManager& dm) { EXPECT_TRUE(dm.stageInfoList.empty()); }},
    {"HpAtTheIntLimit", "data/unit_param.json", unitTable("hp", "2147483647"),
     "data/unit_param.json row 0: member \"hp\" is 2147483647, outside 0..1000000; clamped to 1000000", nullptr,
     [](const DataManager& dm) { EXPECT_EQ(dm.getUnitParam(1)->hp, 1000000); }},
    {"HpBeyondInt", "data/unit_param.json", unitTable("hp", "99999999999"),
     "member \"hp\" is 99999999999, outside 0..1000000; clamped to 1000000", nullptr,
     [](const DataManager& dm) { EXPECT_EQ(dm.getUnitParam(1)->hp, 1000000); }},
    {"NegativeDefence", "data/unit_param.json", unitTable("def", "-40"),
     "row 0: member \"def\" is -40, outside 0..1000; clamped to 0", nullptr,
     [](const DataManager& dm) { EXPECT_EQ(dm.getUnitParam(1)->def, 0); }},
    {"SpeedTheWalkCannotUse", "data/unit_param.json", unitTable("speed", "20"),
     "row 0: member \"speed\" is 20, outside 0..12; clamped to 12", nullptr,
     [](const DataManager& dm) { EXPECT_EQ(dm.getUnitParam(1)->speed, 12); }},
    {"HugeRatio", "data/unit_param.json", unitTable("ratio", "2147483647"),
     "row 0: member \"ratio\" is 2147483647, outside 0..100; clamped to 100", nullptr,
     [](const DataManager& dm) { EXPECT_EQ(dm.getUnitParam(1)->ratio, 100); }},
    {"ClassIdAsText", "data/unit_param.json",
     "[" + unitRow("") + "," + unitTable("classid", "\"2\"").substr(1),
     "data/unit_param.json row 1: member \"classid\" is not a usable integer id; row skipped", nullptr,
     [](const DataManager& dm) {
         // The good row 0 survives its bad neighbour. Looking up 0 and 2 shows that the text "2"
         // was neither stored under a default id nor converted to a number.
         EXPECT_EQ(dm.unitParamMap.size(), 1u);
         EXPECT_EQ(dm.getUnitParam(0), nullptr);
         EXPECT_EQ(dm.getUnitParam(2), nullptr);
     }},
    {"GenLevelAtTheIntLimit", "data/StageInfoData.json", stageTable("2147483647", "0"),
     "data/StageInfoData.json row 0: member \"genLevel\" is 2147483647, outside 0..300; clamped to 300", nullptr,
     [](const DataManager& dm) {
         // The size is asserted first because indexing an empty list would be undefined behaviour.
         ASSERT_EQ(dm.stageInfoList.size(), 1u);
         EXPECT_EQ(dm.stageInfoList[0].genLevel, 300);
     }},
    {"TileFarOffTheBoard", "data/StageInfoData.json", stageTable("10", "2000000000"),
     "data/StageInfoData.json row 0 formDataList 0: member \"x\" is 2000000000, outside 0..2; clamped to 2", nullptr,
     [](const DataManager& dm) {
         ASSERT_EQ(dm.stageInfoList.size(), 1u);
         ASSERT_EQ(dm.stageInfoList[0].formDataList.size(), 1u);
         EXPECT_EQ(dm.stageInfoList[0].formDataList[0].x, 2);
         EXPECT_EQ(dm.stageInfoList[0].formDataList[0].y, 1);
     }},
    {"DuplicateStageIndex", "data/StageInfoData.json",
     R"([{"index": 4, "genLevel": 0, "formDataList": []}, {"index": 4, "genLevel": 10, "formDataList": []}])",
     "data table data/StageInfoData.json: duplicate id 4; all its rows are kept, in file order", nullptr,
     [](const DataManager& dm) {
         // Stages are kept in a list, so both rows with index 4 remain, in file order. The text
         // table differs: there the later row with the same id wins.
         ASSERT_EQ(dm.stageInfoList.size(), 2u);
         EXPECT_EQ(dm.stageInfoList[0].genLevel, 0);
         EXPECT_EQ(dm.stageInfoList[1].genLevel, 10);
     }},
    {"TextIndexAsText", "data/localStringData.json",
     R"([{"index": "10001", "en": "lost", "kr": "lost", "jp": "lost"},
         {"index": 10002, "en": "Continue", "kr": "k", "jp": "j"}])",
     "data/localStringData.json row 0: member \"index\" is not a usable integer id; row skipped", nullptr,
     [](const DataManager& dm) {
         // Id 0 must be absent, or the rejected row would have been stored under a fallback id.
         // The valid row after it still loads.
         EXPECT_EQ(dm.localStringMap.count(0), 0u);
         EXPECT_EQ(dm.getLocalStringData(10001), "");
         EXPECT_EQ(dm.getLocalStringData(10002), "Continue");
     }},
    {"TextWithoutIndex", "data/localStringData.json",
     R"([{"en": "lost", "kr": "lost", "jp": "lost"}, {"index": 10002, "en": "Continue", "kr": "k", "jp": "j"}])",
     "data/localStringData.json row 0: member \"index\" is missing; row skipped", nullptr,
     [](const DataManager& dm) { EXPECT_EQ(dm.localStringMap.size(), 1u); }},
    {"DuplicateTextId", "data/localStringData.json",
     R"([{"index": 10001, "en": "first", "kr": "k", "jp": "j"}, {"index": 10001, "en": "second", "kr": "k", "jp": "j"}])",
     "data table data/localStringData.json row 1: duplicate id 10001; this later row replaces the earlier one", nullptr,
     [](const DataManager& dm) { EXPECT_EQ(dm.getLocalStringData(10001), "second"); }},
    {"AnswerOutOfRange", "localization/en/hero_question.json",
     R"([{"index": 1, "correctAnswer": 9, "question": "q", "answer01": "a", "answer02": "b", "answer03": "c", "answer04": "d"}])",
     "row 0: member \"correctAnswer\" is 9, outside 1..4; clamped to 4", nullptr,
     [](const DataManager& dm) { EXPECT_EQ(dm.heroQuestionMap.at(1).correctAnswer, 4); }},
    {"NulByteInsideTheFile", "data/localStringData.json",
     std::string(R"([{"index": 10001, "en": "a", "kr": "b", "jp": "c"}])") + std::string(1, '\0') + "junk",
     "data table data/localStringData.json: not valid JSON at offset 51 (a NUL byte)",
     "data/localStringData.json read no row after 3 attempts",
     [](const DataManager& dm) { EXPECT_TRUE(dm.localStringMap.empty()); }},
};

class DataTableFaultTest : public CoreTest, public ::testing::WithParamInterface<TableFault> {
protected:
    // The base class tears down while the directory still exists; the files go afterwards. The
    // error_code overload keeps a failed delete from throwing out of the tear-down.
    void TearDown() override {
        CoreTest::TearDown();
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }

    // Held in the fixture rather than in the test body, so the directory is removed even when the
    // test leaves early.
    std::string root_;
};

TEST_P(DataTableFaultTest, StartUpLogsTheFaultAndGoesOn) {
    const TableFault& c = GetParam();
    std::random_device rd;
    // Random numbers in the name keep test processes that run at the same time out of each other's
    // files.
    root_ = (fs::temp_directory_path() / ("amv-tables-" + std::to_string(rd()) + std::to_string(rd()))).string();
    fs::create_directories(fs::path(root_) / fs::path(c.file).parent_path());
    {
        // Binary mode and an explicit length write the bytes unchanged, including an embedded
        // zero. The enclosing block closes the stream, so the content is flushed before the boot
        // reads it.
        std::ofstream out(fs::path(root_) / c.file, std::ios::binary);
        out.write(c.content.data(), static_cast<std::streamsize>(c.content.size()));
    }
    auto o = options();
    // Order matters: the damaged root comes first so that its one file is found before the fixture
    // copy, while the other tables come from the fixture root.
    o.assetRoots = std::vector<std::string>{root_, fixtureRoot("tables")};
    boot(o);
    if (c.errorLine) expectErrorLog(c.errorLine);

    DataManager* dm = DataManager::getInstance();
    // At least one match is enough here, as a failing file is tried more than once. The closing
    // error line below has to appear exactly once.
    EXPECT_GE(linesContaining(c.logLine), 1u) << c.logLine;
    if (c.errorLine) {
        EXPECT_EQ(linesContaining(c.errorLine), 1u) << c.errorLine;
    }
    c.check(*dm);
    // Start-up went on to the slot index and the daily keys.
    EXPECT_EQ(dm->slotDataList.size(), 12u);
}

// The case names become part of the test names, so they must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, DataTableFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// One warning per clamped member, never one per read attempt or per use.
TEST_F(CoreTest, AClampedValueWarnsOnceNamingFileRowAndMember) {
    std::random_device rd;
    fs::path root = fs::temp_directory_path() / ("amv-tables-" + std::to_string(rd()));
    fs::create_directories(root / "data");
    { std::ofstream(root / "data/unit_param.json") << unitTable("critical", "250"); }
    auto o = options();
    o.assetRoots = std::vector<std::string>{root.string(), fixtureRoot("tables")};
    boot(o);
    DataManager* dm = DataManager::getInstance();
    EXPECT_EQ(dm->getUnitParam(1)->critical, 100);
    EXPECT_EQ(linesContaining("data/unit_param.json row 0: member \"critical\""), 1u);
    // This counts any line that mentions the file. Being 1 as well, it shows that the "critical"
    // warning is the only one and that the other values in the row are within range.
    EXPECT_EQ(linesContaining("data/unit_param.json"), 1u);
    // This test uses CoreTest directly, so no fixture removes the directory for it. The checks
    // above are EXPECTs, which let the body continue to this point after a failure.
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
}  // namespace core_test
