#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using SaveBytes = std::vector<unsigned char>;

// Builds a plain save stream: 32-bit signed values, little-endian.
class SaveWriter {
public:
    void put(int value);
    void put(const int* values, size_t count);
    void reserveValues(size_t count);
    const SaveBytes& bytes() const { return bytes_; }
    size_t valueCount() const { return bytes_.size() / 4; }

private:
    SaveBytes bytes_;
};

// Reads a plain save stream without ever passing its end. Once a read fails
// every later read fails too, so a parser can check once at the end of a
// group as well as at every step.
class SaveReader {
public:
    SaveReader(const unsigned char* data, size_t size) : data_(data), size_(data ? size : 0) {}

    bool get(int& value) {
        if (failed_ || size_ - pos_ < 4) {
            failed_ = true;
            return false;
        }
        const unsigned char* p = data_ + pos_;
        uint32_t u = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
        value = static_cast<int32_t>(u);
        pos_ += 4;
        return true;
    }
    // A value in [lo, hi]; anything else fails the reader.
    bool getInRange(int& value, int lo, int hi);
    // A count in [0, maxCount] whose items (valuesPerItem values at least
    // each) still fit in what is left of the stream.
    bool getCount(int& count, int maxCount, size_t valuesPerItem);

    bool failed() const { return failed_; }
    size_t valuesRead() const { return pos_ / 4; }
    size_t valuesLeft() const { return (size_ - pos_) / 4; }

private:
    const unsigned char* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};

namespace SaveStream {

// Larger files are not save files of this game; the biggest real slot file
// is well under a megabyte.
constexpr size_t kMaxFileSize = size_t{4} << 20;

// The save cipher under the configured key text. encrypt pads with zeros to
// whole blocks (at least one); decrypt gives the plain stream with its
// padding. Both give an empty result for input the cipher refuses (no bytes
// to encrypt, fewer than 16 to decrypt).
SaveBytes encrypt(const unsigned char* data, size_t size);
SaveBytes decrypt(const unsigned char* data, size_t size);

enum class ReadResult { Ok, Missing, Failed };
// Reads a whole file. Missing logs "can not open file %s" as a warning
// (unless quietWhenMissing); Failed (exists but cannot be read, or too large)
// logs an error.
ReadResult readWhole(const std::string& path, SaveBytes& out, bool quietWhenMissing = false);

// The previous complete generation of a save file, kept beside it.
std::string previousPath(const std::string& path);

// Replaces the file at path with data: temporary file in the same folder,
// write, flush and sync; the file in place (if any) becomes the previous
// generation ("<path>.prev", by a hard link, so the file itself never goes
// missing); then the temporary file is renamed over path. At every moment the
// newest or the previous complete file is there under its name. On any
// failure logs "can not create file %s", removes the temporary file, leaves
// the file at path as it was and returns false.
bool writeAtomic(const std::string& path, const unsigned char* data, size_t size);

// Renames an existing file to "<path>.bad", replacing an older one. False
// (and nothing moved) when the file does not exist or cannot be renamed.
bool moveAside(const std::string& path);

// Which file a load took.
enum class Generation { None, Current, Previous };
struct LoadResult {
    Generation from = Generation::None;
    bool refused = false;       // some file existed and was refused (and moved aside)
    long long modifiedAt = 0;  // seconds since the epoch of the file taken
};

// Reads and decrypts a save file for loading, and hands the plain stream to
// accept; when the file is missing or refused, its previous generation is
// tried the same way (with a warning when it is taken). Every file that exists
// but is unreadable, undecryptable or refused by accept is moved aside to
// "<its path>.bad". `what` names the file in the log; `localLine` is logged
// once a plain stream is in hand. quietWhenMissing: no warning for a missing
// file (the start-up checks read slots that may never have been used).
LoadResult loadGenerations(const std::string& path, const char* what, const char* localLine,
                           const std::function<bool(const SaveBytes&)>& accept, bool quietWhenMissing = false);

// Tests: make the k-th writeAtomic from now (1: the next one) fail at one of
// its steps (Rename: the final rename over the file); the writes before it
// succeed. k <= 0 or Fault::None disarms.
enum class Fault { None, Open, Write, Sync, Rename };
void failWriteForTests(int k, Fault fault);
void failNextWriteForTests(Fault fault);

}  // namespace SaveStream
