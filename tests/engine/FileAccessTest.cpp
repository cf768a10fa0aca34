/*
 * These tests drive the process-wide FileAccess object against real files and archives built with
 * libzip in a directory made for each test. Paths go in through setAssetRoots, setArchivePath and
 * openArchive. Reads, presence checks and the captured log then show which source answered: the
 * open archive, then the asset roots in order, or the file system directly for an absolute path.
 * Since the object and the log are shared by all tests, the fixture resets both before and after
 * each one. Many tests clear the log just before the calls they count, so those clears must stay
 * where they are.
 */
#include "engine/platform/FileAccess.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace fs = std::filesystem;
using engine::FileAccess;
using engine::LogLevel;
namespace Log = engine::Log;

namespace {

// One file to pack with makeZip. Entries are stored uncompressed unless deflate is set, so a test
// can search the archive's bytes for their content.
struct ZipEntry {
    std::string name;
    std::string content;
    bool deflate = false;
};

// Creates the parent folders first, so nested names need no setup, and replaces a file that
// already exists. Binary mode keeps the bytes exactly as given.
void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds an archive in one go. It returns void because gtest's fatal assertions can only be used
// in functions that return nothing.
void makeZip(const fs::path& path, const std::vector<ZipEntry>& entries) {
    int error = 0;
    // ZIP_TRUNCATE makes libzip ignore what is already at the path. One test relies on this to put
    // a good archive over a file of junk, which libzip would otherwise try to parse.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << "zip_open failed: " << error;
    for (const ZipEntry& entry : entries) {
        // The buffers outlive zip_close: they belong to the caller's vector.
        zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        ASSERT_NE(source, nullptr);
        // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry instead of failing.
        zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_OVERWRITE);
        ASSERT_GE(index, 0) << zip_strerror(archive);
        // The method is set explicitly because libzip otherwise picks one itself. The last 0 asks
        // for the default compression level.
        ASSERT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                           entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0),
                  0);
    }
    // libzip reads the source buffers and writes the archive only here, so a write failure shows
    // up in this result and not in the calls above.
    ASSERT_EQ(zip_close(archive), 0);
}

// The archive the reads see must really hold one stored and one deflated
// entry, or the test would prove less than it claims.
int compressionOf(const fs::path& zipPath, const std::string& entry) {
    // Returns -1 when the archive can't be opened or has no such entry, which matches neither
    // method the caller expects.
    int error = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_RDONLY, &error);
    if (!archive) return -1;
    zip_stat_t stat;
    int method = -1;
    if (zip_stat(archive, entry.c_str(), 0, &stat) == 0) method = stat.comp_method;
    // Discarding closes the handle without writing anything back.
    zip_discard(archive);
    return method;
}

// Turns bytes into a string so that a failed comparison prints readable text.
std::string text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class FileAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name keep parallel runs out of each other's directories. A
        // leftover with the same name is removed first.
        tmp_ = fs::temp_directory_path() /
               ("amv_files_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        fs::remove_all(tmp_);
        fs::create_directories(tmp_);
        root1_ = tmp_ / "assets";
        root2_ = tmp_ / "fixtures";
        fs::create_directories(root1_);
        fs::create_directories(root2_);
        files().reset();
        // The order matters: a file present in both roots is expected to come from root1_.
        files().setAssetRoots({root1_.string(), root2_.string()});
        Log::setCapture(true);
        // Clearing last drops whatever the setup itself logged, so each test counts from zero.
        Log::clear();
    }

    void TearDown() override {
        files().reset();
        Log::clear();
        Log::setCapture(false);
        fs::remove_all(tmp_);
    }

    static FileAccess& files() { return FileAccess::shared(); }

    // Both roots lie below tmp_, so a file written directly into tmp_ is outside the roots. The
    // absolute path and parent component tests depend on that.
    fs::path tmp_, root1_, root2_;
};

// Reads the same five paths before and after opening. For example, shared.txt changes from "from
// assets" to "from archive", while both_roots.txt gives "first root" both times because the
// archive lacks it.
TEST_F(FileAccessTest, ArchiveEntriesComeFirstButOnlyAfterOpening) {
    const std::string deflated(4000, 'z');  // compressible, so deflate really shrinks it
    writeFile(root1_ / "shared.txt", "from assets");
    writeFile(root1_ / "only_assets.txt", "assets only");
    writeFile(root2_ / "only_fixtures.txt", "fixtures only");
    writeFile(root1_ / "both_roots.txt", "first root");
    writeFile(root2_ / "both_roots.txt", "second root");
    const fs::path zipPath = tmp_ / "main.obb";
    std::vector<ZipEntry> entries = {
        {"shared.txt", "from archive", false},
        {"data/deflated.json", deflated, true},
    };
    makeZip(zipPath, entries);
    ASSERT_EQ(compressionOf(zipPath, "shared.txt"), ZIP_CM_STORE);
    ASSERT_EQ(compressionOf(zipPath, "data/deflated.json"), ZIP_CM_DEFLATE);

    struct Case {
        std::string path;
        std::string beforeOpen;  // "" = missing
        std::string afterOpen;
    };
    const std::vector<Case> cases = {
        {"shared.txt", "from assets", "from archive"},
        {"data/deflated.json", "", deflated},
        {"only_assets.txt", "assets only", "assets only"},
        {"only_fixtures.txt", "fixtures only", "fixtures only"},
        {"both_roots.txt", "first root", "first root"},
    };

    // The host hands the path over; nothing is read from it until opened.
    files().setArchivePath(zipPath.string());
    for (const Case& c : cases) {
        SCOPED_TRACE("before open: " + c.path);
        EXPECT_EQ(files().readText(c.path), c.beforeOpen);
        EXPECT_EQ(files().exists(c.path), !c.beforeOpen.empty());
    }
    // The failed reads before opening leave a record. The path becomes readable below once the
    // archive is open.
    EXPECT_TRUE(files().wasMissing("data/deflated.json"));

    ASSERT_TRUE(files().openArchive());
    EXPECT_TRUE(Log::contains(zipPath.string()));
    for (const Case& c : cases) {
        SCOPED_TRACE("after open: " + c.path);
        EXPECT_EQ(text(files().readBytes(c.path)), c.afterOpen);
        EXPECT_TRUE(files().exists(c.path));
    }
    // A path found in the archive is reported as the archive's path, a '#' and the entry name; one
    // found in a root is reported as the plain file path.
    EXPECT_EQ(files().fullPath("shared.txt"), zipPath.string() + "#shared.txt");
    EXPECT_EQ(files().fullPath("only_fixtures.txt"), (root2_ / "only_fixtures.txt").string());
    // The misses before opening must not have been logged as errors.
    EXPECT_EQ(Log::count(LogLevel::Error), 0u);
}

TEST_F(FileAccessTest, AbsolutePathsReadTheFileSystemOnly) {
    const fs::path outside = tmp_ / "outside" / "abs.txt";
    writeFile(outside, "file system");
    const fs::path gone = tmp_ / "outside" / "gone.txt";
    // The same names taken relatively exist in the archive and in a root: an
    // absolute path must never be looked up there.
    const std::string outsideRel = outside.string().substr(1);
    // Dropping the leading slash turns "/tmp/x" into the relative "tmp/x". It is also needed for
    // the joins below, since fs::path discards the left side when the right side is absolute.
    const std::string goneRel = gone.string().substr(1);
    writeFile(root1_ / outsideRel, "asset root");
    writeFile(root1_ / goneRel, "asset root");
    const fs::path zipPath = tmp_ / "main.obb";
    std::vector<ZipEntry> entries = {{outsideRel, "archive", false}, {goneRel, "archive", false}};
    makeZip(zipPath, entries);
    files().setArchivePath(zipPath.string());
    ASSERT_TRUE(files().openArchive());
    // Shows that the decoy can be reached by its relative name; otherwise the absolute reads below
    // would prove nothing.
    ASSERT_EQ(files().readText(outsideRel), "archive");

    EXPECT_EQ(files().readText(outside.string()), "file system");
    EXPECT_EQ(files().fullPath(outside.string()), outside.string());

    Log::clear();
    // gone.txt was never created at its absolute location, so a non-empty result could only come
    // from one of the decoys.
    EXPECT_TRUE(files().readBytes(gone.string()).empty());
    EXPECT_FALSE(files().exists(gone.string()));
    EXPECT_GE(Log::count(LogLevel::Warning), 1u);
    EXPECT_TRUE(files().wasMissing(gone.string()));
}

// Refusal depends on a ".." component being in the path, not on where the path leads:
// "sub/../shared.txt" would normalise to a file inside the root and is still refused.
TEST_F(FileAccessTest, PathsWithParentComponentsAreRefused) {
    // Sits one level above root1_, exactly where "../secret.txt" would lead if it were simply
    // joined to the root.
    writeFile(tmp_ / "secret.txt", "outside the roots");
    writeFile(root1_ / "shared.txt", "inside");
    writeFile(root1_ / "a..b.txt", "dots in a name are fine");
    writeFile(root1_ / "..hidden" / "x.txt", "so is a leading pair");

    for (const std::string path : {"../secret.txt", "sub/../shared.txt", "./../secret.txt", "..", "sub/.."}) {
        SCOPED_TRACE(path);
        Log::clear();
        EXPECT_TRUE(files().readBytes(path).empty());
        EXPECT_FALSE(files().exists(path));
        // readBytes and exists each log an error for a refused path, whereas an ordinary miss is
        // only a warning.
        EXPECT_EQ(Log::count(LogLevel::Error), 2u);  // one per call
        EXPECT_TRUE(files().wasMissing(path));
    }
    Log::clear();
    // These names contain two dots, but no component equals "..", so a plain substring search
    // would wrongly refuse them.
    EXPECT_EQ(files().readText("a..b.txt"), "dots in a name are fine");
    EXPECT_EQ(files().readText("..hidden/x.txt"), "so is a leading pair");
    EXPECT_EQ(Log::count(LogLevel::Error), 0u);
}

TEST_F(FileAccessTest, UnusableArchiveFallsBackToRootsAndCanBeOpenedLater) {
    writeFile(root1_ / "shared.txt", "from assets");
    const fs::path zipPath = tmp_ / "main.obb";
    files().setArchivePath(zipPath.string());

    // Not there yet: a warning, no archive.
    EXPECT_FALSE(files().openArchive());
    EXPECT_FALSE(files().isArchiveOpen());
    EXPECT_EQ(Log::count(LogLevel::Error), 0u);
    EXPECT_GE(Log::count(LogLevel::Warning), 1u);

    // Random bytes: an error, and reads still come from the roots.
    std::string junk;
    // The bytes follow a fixed formula, starting 13, 151, so every run sees the same junk. The
    // largest product is about 23.7 million, well within int.
    for (int i = 0; i < 3000; ++i) junk += static_cast<char>((i * 7919 + 13) % 251);
    writeFile(zipPath, junk);
    // Drops the warning from the first attempt so that the exact error count below covers this
    // attempt alone.
    Log::clear();
    EXPECT_FALSE(files().openArchive());
    EXPECT_FALSE(files().isArchiveOpen());
    EXPECT_EQ(Log::count(LogLevel::Error), 1u);
    EXPECT_TRUE(Log::contains(zipPath.string()));
    EXPECT_EQ(files().readText("shared.txt"), "from assets");

    // A good archive at the same path is opened by the next attempt.
    std::vector<ZipEntry> entries = {{"shared.txt", "from archive", false}};
    makeZip(zipPath, entries);
    // The path is not set again: failed attempts must leave it in place for a retry.
    EXPECT_TRUE(files().openArchive());
    EXPECT_EQ(files().readText("shared.txt"), "from archive");
}

TEST_F(FileAccessTest, ReopeningTheSamePathDoesNothingAndANewPathSwitches) {
    const fs::path first = tmp_ / "first.obb";
    const fs::path second = tmp_ / "second.obb";
    std::vector<ZipEntry> a = {{"which.txt", "first", false}};
    std::vector<ZipEntry> b = {{"which.txt", "second", true}};
    makeZip(first, a);
    makeZip(second, b);

    files().setArchivePath(first.string());
    ASSERT_TRUE(files().openArchive());
    // Replace the file behind the open archive: a second open with the same
    // path must keep the handle it has rather than reopening.
    fs::remove(first);
    Log::clear();
    EXPECT_TRUE(files().openArchive());
    // A real open logs the archive path, so an empty log shows that this call did no work.
    EXPECT_TRUE(Log::lines().empty());
    EXPECT_EQ(files().readText("which.txt"), "first");

    files().setArchivePath(second.string());
    EXPECT_EQ(files().readText("which.txt"), "first");  // still the open one until asked
    ASSERT_TRUE(files().openArchive());
    EXPECT_EQ(files().readText("which.txt"), "second");

    files().closeArchive();
    // Neither root holds which.txt, so once the archive is closed there is nothing left to read.
    EXPECT_TRUE(files().readBytes("which.txt").empty());
}

// The archive still opens because only entry data is damaged. The fault appears when the entry is
// read, and that read must log one error and go on to the roots.
TEST_F(FileAccessTest, DamagedArchiveEntryFallsBackToTheRoots) {
    const std::string payload = "PAYLOAD-0123456789-PAYLOAD";
    writeFile(root1_ / "entry.txt", "from assets");
    const fs::path zipPath = tmp_ / "main.obb";
    std::vector<ZipEntry> entries = {{"entry.txt", payload, false}};
    makeZip(zipPath, entries);
    // Flip one byte of the stored data so the entry's checksum no longer holds.
    std::string bytes = readFile(zipPath);
    // The payload can be found as plain text only because the entry is stored, not deflated.
    size_t at = bytes.find(payload);
    ASSERT_NE(at, std::string::npos);
    // Index 3 is the 'L' of "PAYLOAD". Swapping one byte for another keeps all sizes and offsets
    // valid, so only the checksum fails.
    bytes[at + 3] = 'x';
    writeFile(zipPath, bytes);

    files().setArchivePath(zipPath.string());
    ASSERT_TRUE(files().openArchive());
    Log::clear();
    EXPECT_EQ(files().readText("entry.txt"), "from assets");
    EXPECT_EQ(Log::count(LogLevel::Error), 1u);
}

TEST_F(FileAccessTest, MissingFilesAreWarnedAndRecordedOnce) {
    EXPECT_TRUE(files().readBytes("pictures/none.png").empty());
    EXPECT_EQ(files().readText("pictures/none.png"), "");
    EXPECT_FALSE(files().exists("sounds/none.wav"));
    // Three calls give three warnings, although two of them name the same path; the list below
    // holds that path once.
    EXPECT_EQ(Log::count(LogLevel::Warning), 3u);
    EXPECT_EQ(Log::count(LogLevel::Error), 0u);
    EXPECT_EQ(files().missingFiles(), (std::vector<std::string>{"pictures/none.png", "sounds/none.wav"}));
    // A path that is found nowhere comes back unchanged.
    EXPECT_EQ(files().fullPath("pictures/none.png"), "pictures/none.png");

    // An empty file is found, not missing.
    writeFile(root1_ / "empty.txt", "");
    // Filled beforehand so that the empty result proves read clears old content. The return value
    // is what tells an empty file from a missing one.
    std::vector<unsigned char> out{1, 2, 3};
    EXPECT_TRUE(files().read("empty.txt", out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(files().read("pictures/none.png", out));

    files().clearMissingFiles();
    EXPECT_TRUE(files().missingFiles().empty());
}

TEST_F(FileAccessTest, WritablePathAlwaysEndsWithASlashAndExists) {
    EXPECT_EQ(files().getWritablePath(), "");
    const std::string plain = (tmp_ / "data").string();
    // "data" and "data/" must both give "data/". The folder doesn't exist before the first pass,
    // so setWritablePath has to create it; the second pass finds it already there.
    for (const std::string& given : {plain, plain + "/"}) {
        files().setWritablePath(given);
        EXPECT_EQ(files().getWritablePath(), plain + "/");
        EXPECT_TRUE(fs::is_directory(plain));
    }
}

}  // namespace

namespace {

// Unlike exists, isFilePresent neither warns about an absent file nor adds it to the missing list,
// so it suits optional files.
TEST_F(FileAccessTest, PresenceQueryIsQuietAndFollowsTheLookupRules) {
    writeFile(root2_ / "sound" / "se_click1.wav", "riff");
    // Lies outside both roots, so it can be found only through its absolute path.
    writeFile(tmp_ / "outside.wav", "riff");
    struct Case {
        std::string path;
        bool present;
    } cases[] = {
        {"sound/se_click1.wav", true},
        {"se_click1.wav", false},  // the game asks for it without its folder too
        {(tmp_ / "outside.wav").string(), true},
        {"sound/../outside.wav", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(files().isFilePresent(c.path), c.present) << c.path;
    EXPECT_EQ(Log::count(LogLevel::Warning), 0u);
    EXPECT_TRUE(files().missingFiles().empty());
}

}  // namespace
