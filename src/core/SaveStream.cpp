/*
 * Provides the layers between a list of values and a file on disk: little-endian packing, the
 * block cipher, and reading and writing with one older generation kept. writeAtomic builds a
 * temporary file, turns the present file into the previous one and then renames the new one into
 * place. loadGenerations reads back in the matching order, current file first, and lets the
 * caller's accept function judge the decrypted bytes. Files that are refused get moved aside.
 * Writing and renaming go through SaveFileSystem::current(), and a countdown shared by the writes
 * lets tests make a chosen one fail.
 */
#include "core/SaveStream.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/BuildSettings.h"
#include "core/EnDeTool.h"
#include "core/SaveFileSystem.h"
#include "engine/base/Log.h"

// --- plain stream -----------------------------------------------------------

namespace {
// Lowest byte first, whatever the machine's own order: 2015 (0x7DF) becomes DF 07 00 00, and -1
// becomes four FF bytes. The unsigned cast keeps the shifts free of sign extension.
inline void storeLE(unsigned char* p, int value) {
    auto u = static_cast<uint32_t>(value);
    p[0] = static_cast<unsigned char>(u & 0xff);
    p[1] = static_cast<unsigned char>((u >> 8) & 0xff);
    p[2] = static_cast<unsigned char>((u >> 16) & 0xff);
    p[3] = static_cast<unsigned char>((u >> 24) & 0xff);
}
}  // namespace

void SaveWriter::reserveValues(size_t count) { bytes_.reserve(bytes_.size() + 4 * count); }

void SaveWriter::put(int value) {
    size_t at = bytes_.size();
    bytes_.resize(at + 4);
    storeLE(bytes_.data() + at, value);
}

void SaveWriter::put(const int* values, size_t count) {
    size_t at = bytes_.size();
    bytes_.resize(at + 4 * count);
    for (size_t i = 0; i < count; ++i) storeLE(bytes_.data() + at + 4 * i, values[i]);
}

// value is assigned only on success, so a failed read leaves the caller's variable as it was. Both
// ends are inclusive, and lo equal to hi demands one exact value.
bool SaveReader::getInRange(int& value, int lo, int hi) {
    int v = 0;
    if (!get(v)) return false;
    if (v < lo || v > hi) {
        failed_ = true;
        return false;
    }
    value = v;
    return true;
}

bool SaveReader::getCount(int& count, int maxCount, size_t valuesPerItem) {
    int n = 0;
    if (!getInRange(n, 0, maxCount)) return false;
    // Divides instead of multiplying, so that a huge count cannot overflow the test. With 40
    // values left and 16 per item, 2 items pass and 3 fail.
    if (valuesPerItem > 0 && static_cast<size_t>(n) > valuesLeft() / valuesPerItem) {
        failed_ = true;
        return false;
    }
    count = n;
    return true;
}

// --- cipher -----------------------------------------------------------------

namespace SaveStream {

namespace {

// Returns an empty buffer on any failure, which callers take as the error sign. Encrypted output
// is a whole number of blocks, and decrypting does not strip the padding, so readers of the plain
// stream must tolerate extra zero bytes at the end.
SaveBytes runCipher(const unsigned char* data, size_t size, bool encrypt) {
    if (!data || size == 0 || size > kMaxFileSize) return {};
    if (!encrypt && size < EnDeTool::kBlockSize) return {};
    // The rules of encodebinary / decodebinary, on a buffer we own: zero
    // padding to whole blocks (at least one) when encrypting, a trailing
    // partial block left as it is when decrypting.
    size_t blocks = encrypt ? (size + EnDeTool::kBlockSize - 1) / EnDeTool::kBlockSize : size / EnDeTool::kBlockSize;
    SaveBytes out(encrypt ? blocks * EnDeTool::kBlockSize : size);
    std::memcpy(out.data(), data, size);
    EnDeTool tool;
    tool.reset();
    tool.cryptkey(BuildSettings::saveKeyText());
    size_t len = blocks * EnDeTool::kBlockSize;
    bool ok = encrypt ? tool.encryptBlocks(out.data(), len) : tool.decryptBlocks(out.data(), len);
    if (!ok) return {};
    return out;
}

Fault gFault = Fault::None;
int gFaultCountdown = 0;  // writes left until the faulty one; 0: none armed

// Called once per writeAtomic. Armed with 3, the countdown goes to 2 and 1 without effect, and the
// third call returns the fault and disarms it.
Fault takeFault() {
    if (gFaultCountdown <= 0 || --gFaultCountdown > 0) return Fault::None;
    Fault f = gFault;
    gFault = Fault::None;
    return f;
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can be opened as a
// directory in each case.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// write may take fewer bytes than asked, so the rest is offered again from where it stopped. An
// interrupted call is repeated; a return of 0 counts as failure, since retrying it could loop
// forever.
bool writeAll(SaveFileSystem& fs, int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t n = fs.write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool exists(SaveFileSystem& fs, const std::string& path) {
    struct stat st {};
    return fs.stat(path.c_str(), &st) == 0;
}

// The file in place becomes the previous generation. A hard link keeps it
// under its own name meanwhile; where links are not possible it is renamed
// (then, until the new file is in, only the previous generation is there).
bool keepPrevious(SaveFileSystem& fs, const std::string& path) {
    if (!exists(fs, path)) return true;
    std::string prev = previousPath(path);
    std::string linkTemp = prev + ".tmp";
    // link fails if the target name exists, so a name left by an interrupted save has to be
    // removed first.
    fs.unlink(linkTemp.c_str());
    if (fs.link(path.c_str(), linkTemp.c_str()) == 0) {
        // The rename replaces an older previous file in one step, while path still names the
        // current one.
        if (fs.rename(linkTemp.c_str(), prev.c_str()) == 0) return true;
        fs.unlink(linkTemp.c_str());
        return false;
    }
    return fs.rename(path.c_str(), prev.c_str()) == 0;
}

}  // namespace

SaveBytes encrypt(const unsigned char* data, size_t size) { return runCipher(data, size, true); }

SaveBytes decrypt(const unsigned char* data, size_t size) { return runCipher(data, size, false); }

// --- files ------------------------------------------------------------------

ReadResult readWhole(const std::string& path, SaveBytes& out, bool quietWhenMissing) {
    out.clear();
    // An empty path never reaches open and is reported as missing.
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (path.empty() || errno == ENOENT || errno == ENOTDIR) {
            if (!quietWhenMissing) engine::logWarning("can not open file %s", path.c_str());
            return ReadResult::Missing;
        }
        engine::logError("can not open file %s", path.c_str());
        return ReadResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_size) > kMaxFileSize) {
        ::close(fd);
        engine::logError("can not open file %s", path.c_str());
        return ReadResult::Failed;
    }
    // Read until the end rather than trusting the size: the file may change.
    SaveBytes data(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    bool ok = true;
    for (;;) {
        if (got == data.size()) {
            if (data.size() > kMaxFileSize) {
                ok = false;
                break;
            }
            data.resize(data.size() * 2);
        }
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got > kMaxFileSize) ok = false;
    data.resize(got);
    ::close(fd);
    if (!ok) {
        engine::logError("can not open file %s", path.c_str());
        return ReadResult::Failed;
    }
    out = std::move(data);
    return ReadResult::Ok;
}

std::string previousPath(const std::string& path) { return path + ".prev"; }

// The order matters: the data is written, synced and closed under the temporary name before any
// rename, so path never comes to name a half-written file. If a step fails, the later ones are
// skipped and the temporary file is removed.
bool writeAtomic(const std::string& path, const unsigned char* data, size_t size) {
    Fault fault = takeFault();
    if (path.empty() || (!data && size > 0)) {
        engine::logError("can not create file %s", path.c_str());
        return false;
    }
    SaveFileSystem& fs = SaveFileSystem::current();
    std::string temp = path + ".tmp";
    int fd = fault == Fault::Open ? -1 : fs.open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        engine::logError("can not create file %s", path.c_str());
        return false;
    }
    bool ok = fault != Fault::Write && writeAll(fs, fd, data, size);
    ok = ok && fault != Fault::Sync && fs.fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write or sync.
    ok = (fs.close(fd) == 0) && ok;
    ok = ok && keepPrevious(fs, path);
    ok = ok && fault != Fault::Rename && fs.rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        fs.unlink(temp.c_str());
        engine::logError("can not create file %s", path.c_str());
        return false;
    }
    // Make the renames themselves durable; the data is already safe either way.
    int dir = fs.open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    // Errors here are ignored, because the new file is already in place and the save counts as
    // done.
    if (dir >= 0) {
        fs.fsync(dir);
        fs.close(dir);
    }
    return true;
}

bool moveAside(const std::string& path) {
    if (path.empty()) return false;
    SaveFileSystem& fs = SaveFileSystem::current();
    if (!exists(fs, path)) return false;
    // An older .bad file of the same name is replaced, so one is kept per path.
    std::string bad = path + ".bad";
    if (fs.rename(path.c_str(), bad.c_str()) != 0) {
        engine::logError("could not move unreadable file aside: %s", path.c_str());
        return false;
    }
    engine::logWarning("unreadable file kept as %s", bad.c_str());
    return true;
}

namespace {

enum class Attempt { Taken, Missing, Refused };

// Missing means there was nothing to read; Refused means a file was there but could not be read,
// decrypted or accepted. Moving a refused file away also keeps the next save from making it the
// previous generation in place of a good one.
Attempt tryLoad(const std::string& path, const char* what, const char* localLine,
                const std::function<bool(const SaveBytes&)>& accept, bool quietWhenMissing, long long& modifiedAt) {
    SaveBytes file;
    ReadResult read = readWhole(path, file, quietWhenMissing);
    if (read == ReadResult::Missing) return Attempt::Missing;
    if (read == ReadResult::Failed) {
        moveAside(path);
        return Attempt::Refused;
    }
    SaveBytes plain = decrypt(file.data(), file.size());
    if (plain.empty()) {
        engine::logError("%s rejected: file of %zu bytes", what, file.size());
        moveAside(path);
        return Attempt::Refused;
    }
    engine::log("%s", localLine);
    if (!accept(plain)) {
        moveAside(path);
        return Attempt::Refused;
    }
    struct stat st {};
    // Set only for a file that is taken, with 0 when its time cannot be read.
    modifiedAt = SaveFileSystem::current().stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_mtime) : 0;
    return Attempt::Taken;
}

}  // namespace

// The previous file is tried whether the current one was missing or refused, which also covers a
// save cut off between its two renames. refused stays true even if the previous file then loads,
// so the caller can tell that something was rejected.
LoadResult loadGenerations(const std::string& path, const char* what, const char* localLine,
                           const std::function<bool(const SaveBytes&)>& accept, bool quietWhenMissing) {
    LoadResult result;
    if (path.empty()) {
        engine::logWarning("can not open file %s", path.c_str());
        return result;
    }
    Attempt current = tryLoad(path, what, localLine, accept, quietWhenMissing, result.modifiedAt);
    if (current == Attempt::Taken) {
        result.from = Generation::Current;
        return result;
    }
    result.refused = current == Attempt::Refused;
    std::string prev = previousPath(path);
    // Always quiet when missing, since a slot saved just once has no previous file.
    Attempt previous = tryLoad(prev, what, localLine, accept, true, result.modifiedAt);
    result.refused = result.refused || previous == Attempt::Refused;
    if (previous == Attempt::Taken) {
        result.from = Generation::Previous;
        engine::logWarning("%s: %s %s; the previous save %s is loaded instead", what, path.c_str(),
                           current == Attempt::Refused ? "was refused" : "is missing", prev.c_str());
    }
    return result;
}

// Counts from 1, so k = 1 hits the very next write. A k of 0 or less, or Fault::None, disarms.
void failWriteForTests(int k, Fault fault) {
    gFault = k > 0 ? fault : Fault::None;
    gFaultCountdown = fault == Fault::None ? 0 : k;
}

void failNextWriteForTests(Fault fault) { failWriteForTests(1, fault); }

}  // namespace SaveStream
