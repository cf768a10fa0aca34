/*
 * Exercises a store of typed values kept as JSON in the app's writable folder, mostly through its
 * shared instance. The fixture gives a test its own temporary folder, points the shared file
 * access there and resets the store, so folder, store and captured log are the state that has to
 * be put back afterwards. The usual path is to set values, drop the memory with a reset, read the
 * file again and compare, while the log count tells whether the store complained. Other tests
 * write damaged files by hand, switch the folder or remove it to see what the store keeps.
 */
#include "engine/platform/KeyValueStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileAccess.h"

namespace fs = std::filesystem;
using engine::FileAccess;
using engine::KeyValueStore;
using engine::LogLevel;
namespace Log = engine::Log;

namespace {

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// Binary mode keeps zero bytes and line ends as they are, so contents can be compared byte for
// byte. A file that cannot be opened reads as an empty string, just like an empty file.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep runs that share the temp directory apart.
        // Leftovers under the same name are removed first, because a stale store file would be
        // loaded as if the test had written it.
        tmp_ = fs::temp_directory_path() /
               ("amv_kv_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        fs::remove_all(tmp_);
        fs::create_directories(tmp_);
        FileAccess::shared().reset();
        FileAccess::shared().setWritablePath(tmp_.string());
        store().reset();
        store().setFileName(KeyValueStore::kDefaultFileName);
        // Capture starts after the resets and the log is cleared as well, so the counts in a test
        // cover only what the test itself does.
        Log::setCapture(true);
        Log::clear();
    }

    void TearDown() override {
        store().reset();
        FileAccess::shared().reset();
        Log::clear();
        Log::setCapture(false);
        fs::remove_all(tmp_);
    }

    static KeyValueStore& store() { return KeyValueStore::shared(); }
    fs::path storeFile() const { return tmp_ / KeyValueStore::kDefaultFileName; }

    // What the engine sees after the process starts again on the same folder.
    static void restart() {
        store().reset();
        store().load();
    }

    fs::path tmp_;
};

TEST_F(KeyValueStoreTest, ValuesSurviveARestartWithTheirTypes) {
    // These keys hold characters that JSON must escape or that look like syntax. The third is a
    // real backslash followed by x41 and must not come back as the letter A.
    const std::vector<std::string> oddKeys = {
        "with space", "back\\slash", "\\x41 looks escaped", "tab\there", "new\nline", "한국어 키", "=#;:\"'", "end 3",
    };
    store().setFloat("bgm_vol", 0.7f);
    store().setFloat("se_vol", 1e-30f);
    store().setInt("bonusSave_year", 2024);
    store().setInt("min", INT_MIN);
    store().setInt("max", INT_MAX);
    store().setBool("tutorial_battle", true);
    store().setBool("cheatData", false);
    // The eight keys get the distinct values -3 to 4, so two keys that were mixed up would show.
    // The default 99 used below lies outside that range.
    for (size_t i = 0; i < oddKeys.size(); ++i) store().setInt(oddKeys[i], static_cast<int>(i) - 3);
    // Rewritten with another type: the last type written is the one kept.
    store().setInt("amv2_reveiwCheck", 5);
    store().setBool("amv2_reveiwCheck", true);

    restart();
    // The restart does not clear the log, so this covers the sets as well as the load. It has to
    // come before the mismatched read further down, which adds a warning of its own.
    EXPECT_EQ(Log::count(LogLevel::Warning), 0u);
    // The comparison is exact, so the number in the file needs enough digits to give back the same
    // float, even for 1e-30.
    EXPECT_EQ(store().getFloat("bgm_vol", -1.0f), 0.7f);
    EXPECT_EQ(store().getFloat("se_vol", -1.0f), 1e-30f);
    EXPECT_EQ(store().getInt("bonusSave_year", -1), 2024);
    EXPECT_EQ(store().getInt("min", 0), INT_MIN);
    EXPECT_EQ(store().getInt("max", 0), INT_MAX);
    EXPECT_TRUE(store().getBool("tutorial_battle", false));
    EXPECT_FALSE(store().getBool("cheatData", true));
    for (size_t i = 0; i < oddKeys.size(); ++i)
        EXPECT_EQ(store().getInt(oddKeys[i], 99), static_cast<int>(i) - 3) << oddKeys[i];
    EXPECT_TRUE(store().getBool("amv2_reveiwCheck", false));
    // The earlier int 5 is gone, and a stored bool is not converted to 1, so the default comes
    // back.
    EXPECT_EQ(store().getInt("amv2_reveiwCheck", -7), -7);
    // Eight named keys plus the odd ones; the key written twice counts once.
    EXPECT_EQ(store().entries().size(), 8u + oddKeys.size());
    EXPECT_FALSE(fs::exists(storeFile().string() + ".tmp"));
}

TEST_F(KeyValueStoreTest, WholeAndNonFiniteFloatsStayFloatsInTheJsonFile) {
    store().setFloat("whole", 2.0f);
    store().setInt("two", 2);
    store().setFloat("nan", std::nanf(""));
    store().setFloat("up", HUGE_VALF);
    store().setFloat("down", -HUGE_VALF);
    const std::string text = readFile(storeFile());
    // 2.0 is written as a plain 2, so the type tag beside the number, not its form, tells a float
    // from an int.
    EXPECT_NE(text.find(R"("whole":{"float":2})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("two":{"int":2})"), std::string::npos) << text;
    // JSON has no number for NaN, so the value is stored as a string under the float tag.
    EXPECT_NE(text.find(R"("nan":{"float":"nan"})"), std::string::npos) << text;

    restart();
    EXPECT_EQ(Log::count(LogLevel::Warning), 0u);
    EXPECT_EQ(store().getFloat("whole", -1.0f), 2.0f);
    EXPECT_EQ(store().getInt("whole", -1), -1) << "a float is not read as an int";
    EXPECT_EQ(store().getInt("two", -1), 2);
    // NaN is not equal to itself, so an equality check would fail even on a correct value.
    EXPECT_TRUE(std::isnan(store().getFloat("nan", 0.0f)));
    EXPECT_EQ(store().getFloat("up", 0.0f), HUGE_VALF);
    EXPECT_EQ(store().getFloat("down", 0.0f), -HUGE_VALF);
}

TEST_F(KeyValueStoreTest, EachSetIsOnDiskBeforeTheNextCall) {
    store().setInt("bonusSave_month", 3);
    // A second store on the same folder stands for a process started after a
    // crash: no flush, no shutdown.
    KeyValueStore other;
    // Nothing calls load() on this instance: its first read has to fetch the file by itself.
    EXPECT_EQ(other.getInt("bonusSave_month", 0), 3);
    store().setInt("bonusSave_month", 4);
    // Drops the 3 that was already read, so that the next read goes back to the file.
    other.reset();
    EXPECT_EQ(other.getInt("bonusSave_month", 0), 4);
}

TEST_F(KeyValueStoreTest, ASetBeforeLoadingKeepsTheStoredKeys) {
    store().setBool("tutorial_worldMap", true);
    store().setFloat("bgm_vol", 0.25f);
    store().reset();  // a new launch that never called load()
    // This set must read the existing file before it writes. Otherwise the new file would hold
    // this one key and the two above would be lost.
    store().setInt("bonusSave_date", 9);
    restart();
    EXPECT_TRUE(store().getBool("tutorial_worldMap", false));
    EXPECT_EQ(store().getFloat("bgm_vol", 0.0f), 0.25f);
    EXPECT_EQ(store().getInt("bonusSave_date", 0), 9);
}

TEST_F(KeyValueStoreTest, ReadingAsAnotherTypeGivesTheDefaultWithAWarning) {
    store().setInt("i", 12);
    store().setBool("b", true);
    store().setFloat("f", 2.5f);
    struct Case {
        const char* key;
        char readAs;
    };
    // The six pairs are the three stored types, each read as both of the others.
    for (Case c : {Case{"i", 'b'}, Case{"i", 'f'}, Case{"b", 'i'}, Case{"b", 'f'}, Case{"f", 'i'}, Case{"f", 'b'}}) {
        SCOPED_TRACE(std::string(c.key) + " as " + c.readAs);
        Log::clear();
        if (c.readAs == 'b') {
            // The defaults differ from what a conversion would give: 12 or 2.5 taken as a bool
            // would be true, and true taken as an int would be 1.
            EXPECT_FALSE(store().getBool(c.key, false));
        } else if (c.readAs == 'i') {
            EXPECT_EQ(store().getInt(c.key, -5), -5);
        } else {
            EXPECT_EQ(store().getFloat(c.key, -5.0f), -5.0f);
        }
        EXPECT_EQ(Log::count(LogLevel::Warning), 1u);
    }
    // Unknown keys are not a fault.
    Log::clear();
    EXPECT_EQ(store().getInt("never_set", 41), 41);
    EXPECT_TRUE(Log::lines().empty());
    // The mismatched reads left the stored value as it was.
    EXPECT_EQ(store().getInt("i", 0), 12);
}

TEST_F(KeyValueStoreTest, DamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
    store().setInt("bonusSave_year", 2023);
    store().setBool("Klemvo_coupon", true);
    // Text written by the store itself is the base of the cut-short case, so its missing last
    // three bytes are the only damage there.
    const std::string good = readFile(storeFile());
    ASSERT_FALSE(good.empty());

    // The cases go from broken syntax over a wrong frame to single bad entries, and one bad entry
    // rejects the whole file. 99999999999 is above INT_MAX (2147483647) and 1e300 is beyond the
    // range of a float. The last case is valid JSON padded with 1 MiB of spaces, so only its size
    // is at fault. The binary case passes a length because its first byte is zero.
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"random text", "not a store at all\n"},
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 3)},
        {"not an object", "[1, 2]"},
        {"unknown format", R"({"values": {"bonusSave_year": {"int": 2023}}})"},
        {"another version", R"({"ambervault-kv": 2, "values": {}})"},
        {"no values", R"({"ambervault-kv": 1})"},
        {"unknown type", R"({"ambervault-kv": 1, "values": {"bonusSave_year": {"text": "2023"}}})"},
        {"two types", R"({"ambervault-kv": 1, "values": {"k": {"int": 1, "bool": true}}})"},
        {"int as a real", R"({"ambervault-kv": 1, "values": {"bonusSave_year": {"int": 2023.5}}})"},
        {"int overflow", R"({"ambervault-kv": 1, "values": {"bonusSave_year": {"int": 99999999999}}})"},
        {"float overflow", R"({"ambervault-kv": 1, "values": {"se_vol": {"float": 1e300}}})"},
        {"bad bool", R"({"ambervault-kv": 1, "values": {"Klemvo_coupon": {"bool": "yes"}}})"},
        {"empty key", R"({"ambervault-kv": 1, "values": {"": {"int": 1}}})"},
        {"duplicate key", R"({"ambervault-kv": 1, "values": {"k": {"int": 1}, "k": {"int": 2}}})"},
        {"binary junk", std::string("\0\xff\x01", 3) + "{}"},
        {"deeply nested", std::string(200000, '[') + std::string(200000, ']')},
        {"larger than 1 MiB", R"({"ambervault-kv": 1, "values": {}})" + std::string(size_t{1} << 20, ' ')},
    };
    for (const auto& [name, content] : damaged) {
        SCOPED_TRACE(name);
        // A copy left by the previous case would otherwise stand in for the one this case has to
        // make.
        fs::remove(storeFile().string() + ".bad");
        writeFile(storeFile(), content);
        store().reset();
        Log::clear();
        // A false result still leaves a usable, empty store, as the reads below show.
        EXPECT_FALSE(store().load());
        EXPECT_EQ(Log::count(LogLevel::Warning), 1u);
        EXPECT_EQ(Log::count(LogLevel::Error), 0u);
        EXPECT_EQ(store().getInt("bonusSave_year", -1), -1);
        EXPECT_TRUE(store().entries().empty());
        EXPECT_FALSE(fs::exists(storeFile()));
        // The damaged bytes are kept unchanged under the new name, so nothing of the user's file
        // is lost.
        EXPECT_EQ(readFile(storeFile().string() + ".bad"), content);
    }

    // The next set starts a clean file that loads again.
    store().setInt("bonusSave_month", 7);
    restart();
    EXPECT_EQ(store().getInt("bonusSave_month", 0), 7);
    EXPECT_EQ(store().getInt("bonusSave_year", -1), -1);
}

TEST_F(KeyValueStoreTest, MissingFileStartsEmptyAndIsOnlyWrittenBySets) {
    // A missing file is a normal first launch: loading succeeds and logs nothing.
    EXPECT_TRUE(store().load());
    EXPECT_TRUE(Log::lines().empty());
    EXPECT_FALSE(store().getBool("tutorial_formation", false));
    EXPECT_FALSE(fs::exists(storeFile()));
    store().setBool("tutorial_formation", true);
    EXPECT_TRUE(fs::exists(storeFile()));
}

TEST_F(KeyValueStoreTest, TheStoreFollowsTheWritableFolder) {
    const fs::path a = tmp_ / "a";
    const fs::path b = tmp_ / "b";
    FileAccess::shared().setWritablePath(a.string());
    store().setInt("bonusSave_date", 1);
    FileAccess::shared().setWritablePath(b.string());
    // There is no reset in between: the changed folder alone must make the store forget the value
    // read from the first one.
    EXPECT_EQ(store().getInt("bonusSave_date", 0), 0);
    store().setInt("bonusSave_date", 2);
    FileAccess::shared().setWritablePath(a.string());
    EXPECT_EQ(store().getInt("bonusSave_date", 0), 1);
    EXPECT_EQ(store().filePath(), a.string() + "/" + KeyValueStore::kDefaultFileName);
}

TEST_F(KeyValueStoreTest, AFailedWriteIsAnErrorAndKeepsTheValueInMemory) {
    const fs::path gone = tmp_ / "gone";
    FileAccess::shared().setWritablePath(gone.string());
    store().load();
    // The folder goes only after the path is set and the store loaded, so the write inside the
    // next set is the one step that can fail.
    fs::remove_all(gone);
    store().setFloat("se_vol", 0.5f);
    EXPECT_EQ(Log::count(LogLevel::Error), 1u);
    EXPECT_EQ(store().getFloat("se_vol", 0.0f), 0.5f);
}

}  // namespace
