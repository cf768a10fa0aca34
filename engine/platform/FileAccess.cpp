/*
 * Finds and reads whole files, and remembers which lookups came up empty. Most reads pass through
 * fetch, which tries an absolute path directly and a relative one in the open zip and then under
 * each root, and reports whether the file was read, missing or failed. readKeepingMisses sits in
 * front of it and answers repeated misses from a map instead of searching again. Changes to the
 * roots or the archive move a generation counter, which makes those kept answers stale. The state
 * is guarded by one recursive mutex, because public methods that hold it call others that take it
 * again.
 */
#include "engine/platform/FileAccess.h"

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// A ".." component could climb out of the asset roots (or name an archive
// entry outside the assets' layout), so such paths never resolve.
bool hasParentComponent(const std::string& path) {
    // Compares whole components, so "a/../b" is refused at its second component (characters 2 to
    // 3), while "a..b" is one component and passes.
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

// The error_code overload reports trouble through ec instead of throwing, so a path that cannot be
// examined counts as no regular file.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Reads in chunks so that a file that changes size while being read is still
// read to its end without trusting a stale size.
bool readFileSystem(const std::string& path, std::vector<unsigned char>* out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::vector<unsigned char> data;
    unsigned char buffer[64 * 1024];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.insert(data.end(), buffer, buffer + n);
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it has to
    // be asked before the file is closed.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return false;
    // The result is handed over only after a full read, so a failure leaves the caller's buffer
    // untouched. With a null out the file is still read through, as a test that it can be.
    if (out) *out = std::move(data);
    return true;
}

std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text is copied into a string first, because zip_error_fini may release the message it
    // came from.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

FileAccess& FileAccess::shared() {
    static FileAccess instance;
    return instance;
}

FileAccess::FileAccess() = default;

FileAccess::~FileAccess() { closeArchive(); }

std::vector<unsigned char> FileAccess::readBytes(const std::string& path) {
    std::vector<unsigned char> data;
    if (fetch(path, &data) != Lookup::Read) data.clear();
    return data;
}

std::string FileAccess::readText(const std::string& path) {
    std::vector<unsigned char> data = readBytes(path);
    return std::string(data.begin(), data.end());
}

bool FileAccess::read(const std::string& path, std::vector<unsigned char>& out) {
    out.clear();
    return fetch(path, &out) == Lookup::Read;
}

bool FileAccess::readKeepingMisses(const std::string& path, std::vector<unsigned char>& out,
                                   unsigned long long* keptStamp) {
    // Held over the check and the fetch, so the generation stored with a miss is the one the
    // search ran under.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    out.clear();
    if (keptStamp) *keptStamp = kNoStamp;
    auto kept = keptMisses_.find(path);
    if (kept != keptMisses_.end() && kept->second.generation == generation_) {
        // As recordMiss, but a path noted since the last clear is in the record.
        warnMiss(path);
        // Example: a path noted at clear count 0 is skipped on repeats; after clearMissingFiles
        // the count is 1, so the next repeat notes it again and stores 1, and later ones skip once
        // more.
        if (kept->second.notedAt != recordClears_) {
            noteMissing(path);
            kept->second.notedAt = recordClears_;
        }
        if (keptStamp) *keptStamp = missStamp();
        return false;
    }
    // fetch does not touch keptMisses_, so the iterator found above is still valid afterwards.
    const Lookup found = fetch(path, &out);
    // Only a plain miss is kept. A failed read is tried afresh each time, so its own error line is
    // logged again.
    if (found == Lookup::Missing) {
        keptMisses_[path] = KeptMiss{generation_, recordClears_};
        if (keptStamp) *keptStamp = missStamp();
    } else if (kept != keptMisses_.end()) {
        // The path was read or failed this time, so the entry from an older generation is dropped.
        keptMisses_.erase(kept);
    }
    return found == Lookup::Read;
}

bool FileAccess::exists(const std::string& path) { return fetch(path, nullptr) == Lookup::Read; }

bool FileAccess::isFilePresent(const std::string& path) {
    if (path.empty() || hasParentComponent(path)) return false;
    if (isAbsolute(path)) return isRegularFile(path);
    // fullPath gives a relative path back unchanged only when nothing has it; a hit always has an
    // archive or root prefix.
    return fullPath(path) != path;
}

std::string FileAccess::fullPath(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (path.empty() || isAbsolute(path) || hasParentComponent(path)) return path;
    if (archive_) {
        zip_int64_t index = zip_name_locate(archive_, path.c_str(), 0);
        if (index >= 0) return openedArchivePath_ + "#" + path;
    }
    for (const std::string& root : roots_) {
        std::string candidate = rootPath(root, path);
        if (!candidate.empty() && isRegularFile(candidate)) return candidate;
    }
    return path;
}

// Writes to out only when it returns Read. Failed covers empty and refused paths and files that
// were found but could not be read; these are also noted as missing.
FileAccess::Lookup FileAccess::fetch(const std::string& path, std::vector<unsigned char>* out) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (path.empty()) {
        logWarning("FileAccess: empty file path");
        noteMissing(path);
        return Lookup::Failed;
    }
    if (isAbsolute(path)) {
        if (isRegularFile(path) && readFileSystem(path, out)) return Lookup::Read;
        // Asked again to separate a file that exists but cannot be read from one that is not
        // there.
        if (isRegularFile(path)) {
            logError("FileAccess: cannot read %s", path.c_str());
            noteMissing(path);
            return Lookup::Failed;
        }
        recordMiss(path);
        return Lookup::Missing;
    }
    if (hasParentComponent(path)) {
        logError("FileAccess: refused path with \"..\": %s", path.c_str());
        noteMissing(path);
        return Lookup::Failed;
    }
    // Remembers that some source had the path but could not deliver it. If no later source does
    // either, the result is Failed and not Missing, which keeps readKeepingMisses from storing it.
    bool failed = false;
    if (archive_) {
        zip_int64_t index = zip_name_locate(archive_, path.c_str(), 0);
        // A damaged entry is logged inside and the roots get their chance.
        if (index >= 0) {
            if (readFromArchive(index, path, out)) return Lookup::Read;
            failed = true;
        }
    }
    for (const std::string& root : roots_) {
        std::string candidate = rootPath(root, path);
        // An empty root yields an empty candidate and is skipped.
        if (candidate.empty() || !isRegularFile(candidate)) continue;
        if (readFileSystem(candidate, out)) return Lookup::Read;
        logError("FileAccess: cannot read %s", candidate.c_str());
        failed = true;
    }
    recordMiss(path);
    return failed ? Lookup::Failed : Lookup::Missing;
}

void FileAccess::warnMiss(const std::string& path) { logWarning("FileAccess: file not found: %s", path.c_str()); }

void FileAccess::recordMiss(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    warnMiss(path);
    noteMissing(path);
}

// The caller holds the lock and has checked that archive_ is open. With a null out, finding the
// index is enough and the entry is not opened.
bool FileAccess::readFromArchive(long long index, const std::string& entry,
                                 std::vector<unsigned char>* out) const {
    if (!out) return true;
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        logError("FileAccess: cannot open entry %s in %s: %s", entry.c_str(), openedArchivePath_.c_str(),
                 zip_strerror(archive_));
        return false;
    }
    // Collected locally, so a read that breaks off halfway leaves out as it was and the roots can
    // still fill it. Entries stated above 64 MiB are read too, only without the reservation.
    std::vector<unsigned char> data;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The stated size is only a hint: a damaged directory must not make us
    // reserve an absurd amount.
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) && stat.size <= (64u << 20))
        data.reserve(static_cast<size_t>(stat.size));
    unsigned char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            logError("FileAccess: cannot read entry %s in %s: %s", entry.c_str(), openedArchivePath_.c_str(),
                     zip_file_strerror(file));
            ok = false;
            break;
        }
        if (n == 0) break;
        data.insert(data.end(), buffer, buffer + n);
    }
    zip_fclose(file);
    if (!ok) return false;
    *out = std::move(data);
    return true;
}

// Joins with exactly one added slash when the root lacks it: "assets" and "assets/" both turn
// "a.png" into "assets/a.png". An empty root gives an empty result, since "/a.png" would be an
// absolute path.
std::string FileAccess::rootPath(const std::string& root, const std::string& relative) const {
    if (root.empty()) return {};
    if (root.back() == '/') return root + relative;
    return root + "/" + relative;
}

// The set decides whether the path is new and the vector keeps the order of first misses, so both
// must be changed together. Call with the lock held.
void FileAccess::noteMissing(const std::string& path) {
    if (missingSet_.insert(path).second) missing_.push_back(path);
}

void FileAccess::setAssetRoots(std::vector<std::string> roots) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    roots_ = std::move(roots);
    // Moves even when the new list equals the old one; kept misses are then searched for again.
    ++generation_;
}

std::vector<std::string> FileAccess::getAssetRoots() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return roots_;
}

// Only stores the path. An archive that is already open stays in use until openArchive is called.
void FileAccess::setArchivePath(const std::string& absPath) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    archivePath_ = absPath;
}

std::string FileAccess::getArchivePath() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return archivePath_;
}

bool FileAccess::openArchive() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (archivePath_.empty()) {
        logInfo("FileAccess: no expansion archive; assets come from the asset folders");
        // An archive opened earlier under another path is left open here, so the answer can still
        // be true.
        return archive_ != nullptr;
    }
    if (archive_ && openedArchivePath_ == archivePath_) return true;
    // The old archive goes before the new one is checked, so a failed switch leaves none open and
    // lookups use the roots alone.
    closeArchive();
    if (!isRegularFile(archivePath_)) {
        logWarning("FileAccess: expansion archive not found: %s; assets come from the asset folders",
                   archivePath_.c_str());
        return false;
    }
    int error = 0;
    zip_t* opened = zip_open(archivePath_.c_str(), ZIP_RDONLY, &error);
    if (!opened) {
        logError("FileAccess: cannot open expansion archive %s: %s; assets come from the asset folders",
                 archivePath_.c_str(), zipErrorText(error).c_str());
        return false;
    }
    archive_ = opened;
    openedArchivePath_ = archivePath_;
    // With the step in closeArchive, switching from one archive to another moves the generation by
    // two.
    ++generation_;
    logInfo("FileAccess: opened expansion archive %s (%lld entries)", openedArchivePath_.c_str(),
            static_cast<long long>(zip_get_num_entries(archive_, 0)));
    return true;
}

bool FileAccess::isArchiveOpen() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return archive_ != nullptr;
}

void FileAccess::closeArchive() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Without an open archive the generation stays put, so a needless close does not make caches
    // search again.
    if (archive_) {
        zip_discard(archive_);  // read-only: nothing to write back
        ++generation_;
    }
    archive_ = nullptr;
    openedArchivePath_.clear();
}

void FileAccess::setWritablePath(const std::string& dir) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    writablePath_ = dir;
    // An empty dir unsets the path and creates nothing.
    if (writablePath_.empty()) return;
    if (writablePath_.back() != '/') writablePath_ += '/';
    std::error_code ec;
    fs::create_directories(writablePath_, ec);
    // The path stays set even when the folder could not be made; the log line is the only sign.
    if (ec) logError("FileAccess: cannot create writable folder %s: %s", writablePath_.c_str(), ec.message().c_str());
}

std::string FileAccess::getWritablePath() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return writablePath_;
}

std::vector<std::string> FileAccess::missingFiles() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return missing_;
}

bool FileAccess::wasMissing(const std::string& path) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return missingSet_.count(path) != 0;
}

void FileAccess::clearMissingFiles() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    missing_.clear();
    missingSet_.clear();
    ++recordClears_;
}

// The two counters are moved on, not set back to zero, so a stamp or generation that a cache took
// before the reset cannot match again.
void FileAccess::reset() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    closeArchive();
    roots_.clear();
    archivePath_.clear();
    writablePath_.clear();
    missing_.clear();
    missingSet_.clear();
    ++recordClears_;
    keptMisses_.clear();
    ++generation_;
}

// Takes no lock because the counter is atomic.
unsigned long long FileAccess::lookupGeneration() const { return generation_.load(); }

}  // namespace engine
