#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct zip;

namespace engine {

// Whole-file reads for the engine and the game.
//
// Absolute paths go straight to the file system. Relative paths are looked up
// first in the main expansion archive (once it is open), then in the asset
// roots in order. A relative path with a ".." component is refused.
class FileAccess {
public:
    static FileAccess& shared();

    FileAccess();
    ~FileAccess();
    FileAccess(const FileAccess&) = delete;
    FileAccess& operator=(const FileAccess&) = delete;

    // Missing or refused: empty result and a log line.
    std::vector<unsigned char> readBytes(const std::string& path);
    std::string readText(const std::string& path);
    // Same lookup as readBytes, telling an empty file from a missing one.
    bool read(const std::string& path, std::vector<unsigned char>& out);
    // The same, for files asked for again and again (effects, sheets): a path
    // that nothing had is not looked for again until lookupGeneration() moves,
    // yet every repeat warns and records the miss as a fresh lookup does.
    // keptStamp, if given, is set to missStamp() when the path is now kept as
    // missing, and to kNoStamp otherwise.
    bool readKeepingMisses(const std::string& path, std::vector<unsigned char>& out,
                           unsigned long long* keptStamp = nullptr);
    // A repeat of a kept miss, as readKeepingMisses would do it (the same
    // warning; the path is in the record already), without the lock and the
    // look-up: true while missStamp() is still keptStamp. A battle creates its
    // missing hit spark tens of thousands of times.
    bool repeatKeptMiss(const std::string& path, unsigned long long keptStamp) {
        if (keptStamp != missStamp()) return false;
        warnMiss(path);
        return true;
    }
    // Moves whenever a kept miss may end or leave the record: every change of
    // the lookup generation and every clear of the record.
    unsigned long long missStamp() const { return generation_.load() + recordClears_.load(); }
    static constexpr unsigned long long kNoStamp = ~0ull;
    bool exists(const std::string& path);
    // Like exists(), without the warning and the missing-file record.
    bool isFilePresent(const std::string& path);
    // Where a read of this path would come from, for logs: "<archive>#<entry>",
    // the file under a root, or the path itself when nothing has it.
    std::string fullPath(const std::string& path);

    // Later roots are only searched when the earlier ones lack the file.
    void setAssetRoots(std::vector<std::string> roots);
    std::vector<std::string> getAssetRoots() const;

    // The host hands over the archive path; opening is a separate step so that
    // the files read at start always come from the roots.
    void setArchivePath(const std::string& absPath);
    std::string getArchivePath() const;
    // Opens the zip at the archive path. Already open with the same path: nothing.
    // Returns whether an archive is open afterwards.
    bool openArchive();
    bool isArchiveOpen() const;
    void closeArchive();

    // Always reported with a trailing "/" (empty while unset). The folder is
    // created when it does not exist yet.
    void setWritablePath(const std::string& dir);
    std::string getWritablePath() const;

    // Paths whose reads found nothing, in order of the first miss, once each.
    std::vector<std::string> missingFiles() const;
    bool wasMissing(const std::string& path) const;
    void clearMissingFiles();

    // Tests: closes the archive and forgets every setting and record.
    void reset();

    // Changes whenever the archive or the asset roots change, so that a cache
    // of parsed files knows a path may now resolve elsewhere.
    unsigned long long lookupGeneration() const;

private:
    // How a read ended. Missing: nothing had the path and only the plain
    // not-found warning was logged, so recordMiss() repeats it exactly.
    enum class Lookup { Read, Missing, Failed };
    // Finds the file and, when out is given, reads it. Logs and records a miss.
    Lookup fetch(const std::string& path, std::vector<unsigned char>* out);
    bool readFromArchive(long long index, const std::string& entry,
                         std::vector<unsigned char>* out) const;
    std::string rootPath(const std::string& root, const std::string& relative) const;
    void noteMissing(const std::string& path);
    // Logs and records a miss as a lookup that found nothing does.
    void recordMiss(const std::string& path);
    static void warnMiss(const std::string& path);

    mutable std::recursive_mutex mutex_;
    std::vector<std::string> roots_;
    std::string archivePath_;
    std::string openedArchivePath_;
    zip* archive_ = nullptr;
    std::string writablePath_;
    std::vector<std::string> missing_;
    std::unordered_set<std::string> missingSet_;  // the same paths, to test a repeat miss
    // Paths no lookup found (readKeepingMisses): the generation then, and the
    // record's clear count when the path was last noted in it, so that a repeat
    // miss notes it again only after the record was cleared.
    struct KeptMiss {
        unsigned long long generation;
        unsigned long long notedAt;
    };
    std::unordered_map<std::string, KeptMiss> keptMisses_;
    std::atomic<unsigned long long> recordClears_ = 0;  // moves whenever missing_ is cleared
    // Read without the lock by caches on every creation; changed under it.
    std::atomic<unsigned long long> generation_ = 0;
};

}  // namespace engine
