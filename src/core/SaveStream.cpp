#include "core/SaveStream.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/BuildSettings.h"
#include "core/EnDeTool.h"
#include "engine/base/Log.h"

// --- plain stream -----------------------------------------------------------

namespace {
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

Fault takeFault() {
    if (gFaultCountdown <= 0 || --gFaultCountdown > 0) return Fault::None;
    Fault f = gFault;
    gFault = Fault::None;
    return f;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

SaveBytes encrypt(const unsigned char* data, size_t size) { return runCipher(data, size, true); }

SaveBytes decrypt(const unsigned char* data, size_t size) { return runCipher(data, size, false); }

// --- files ------------------------------------------------------------------

ReadResult readWhole(const std::string& path, SaveBytes& out) {
    out.clear();
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (path.empty() || errno == ENOENT || errno == ENOTDIR) {
            engine::logWarning("can not open file %s", path.c_str());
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

bool writeAtomic(const std::string& path, const unsigned char* data, size_t size) {
    Fault fault = takeFault();
    if (path.empty() || (!data && size > 0)) {
        engine::logError("can not create file %s", path.c_str());
        return false;
    }
    std::string temp = path + ".tmp";
    int fd = fault == Fault::Open ? -1 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        engine::logError("can not create file %s", path.c_str());
        return false;
    }
    bool ok = fault != Fault::Write && writeAll(fd, data, size);
    ok = ok && fault != Fault::Sync && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && fault != Fault::Rename && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        engine::logError("can not create file %s", path.c_str());
        return false;
    }
    // Make the rename itself durable; the data is already safe either way.
    int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool moveAside(const std::string& path) {
    if (path.empty()) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    std::string bad = path + ".bad";
    if (::rename(path.c_str(), bad.c_str()) != 0) {
        engine::logError("could not move unreadable file aside: %s", path.c_str());
        return false;
    }
    engine::logWarning("unreadable file kept as %s", bad.c_str());
    return true;
}

bool readForLoad(const std::string& path, const char* what, const char* localLine, SaveBytes& plain) {
    SaveBytes file;
    ReadResult read = readWhole(path, file);
    if (read == ReadResult::Missing) return false;
    if (read == ReadResult::Failed) {
        moveAside(path);
        return false;
    }
    plain = decrypt(file.data(), file.size());
    if (plain.empty()) {
        engine::logError("%s rejected: file of %zu bytes", what, file.size());
        moveAside(path);
        return false;
    }
    engine::log("%s", localLine);
    return true;
}

void failWriteForTests(int k, Fault fault) {
    gFault = k > 0 ? fault : Fault::None;
    gFaultCountdown = fault == Fault::None ? 0 : k;
}

void failNextWriteForTests(Fault fault) { failWriteForTests(1, fault); }

}  // namespace SaveStream
