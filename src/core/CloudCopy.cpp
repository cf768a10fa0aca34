/*
 * Moves save files between their encrypted local form and the plain bytes used by the cloud.
 * exportFile reads and decrypts one file; importFile checks, encrypts and writes one. commitSet
 * handles a complete load: isWholeSet vets the copies before the first write, then each local file
 * is read into memory, replaced and remembered, so that putBack can roll back after a later
 * failure.
 */
#include "core/CloudCopy.h"

#include <cstdio>
#include <vector>

#include "core/FileOperation.h"
#include "core/SaveFile.h"
#include "engine/base/Log.h"

namespace CloudCopy {

namespace {

// What a file held before a commit replaced it; nullopt when it was missing.
struct Replaced {
    std::string path;
    std::optional<SaveBytes> before;
};

// Undoes replacements newest first. A file without earlier bytes did not exist, so it is deleted;
// one that cannot be restored is logged and the rest are still tried.
void putBack(const std::vector<Replaced>& replaced) {
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
        bool ok = it->before ? SaveStream::writeAtomic(it->path, it->before->data(), it->before->size())
                             : std::remove(it->path.c_str()) == 0;
        if (!ok) engine::logError("cloud load: could not put back %s", it->path.c_str());
    }
}

bool writeEncrypted(const std::string& path, const SaveBytes& plain) {
    SaveBytes cipher = SaveStream::encrypt(plain.data(), plain.size());
    // An empty cipher counts as a failed encryption; stopping here keeps the existing file from
    // being overwritten with nothing.
    if (cipher.empty()) {
        engine::logError("can not create file %s", path.c_str());
        return false;
    }
    return SaveStream::writeAtomic(path, cipher.data(), cipher.size());
}

}  // namespace

bool exportFile(int n, SaveBytes& out) {
    out.clear();
    std::string path = FileOperation::getFilePath(n);
    if (path.empty()) return false;
    engine::log("write, path = %s", path.c_str());
    SaveBytes file;
    if (SaveStream::readWhole(path, file) != SaveStream::ReadResult::Ok) return false;
    SaveBytes plain = SaveStream::decrypt(file.data(), file.size());
    if (plain.empty()) {
        engine::logError("cloud copy of file %d not made: %zu bytes are no save file", n, file.size());
        return false;
    }
    // out was cleared at the start and is filled only here, so each failure leaves it empty.
    out = std::move(plain);
    return true;
}

bool checkFile(int n, const unsigned char* data, size_t size) {
    // Parses into throwaway locals. An n outside 0..12 matches neither branch and is refused.
    bool valid = false;
    if (n == FileOperation::kIndexFile) {
        std::array<SlotData, SaveFile::kSlotCount> slots;
        valid = SaveFile::parseIndexStream(data, size, slots);
    } else if (n > 0 && n < FileOperation::kFileCount) {
        SaveFile::SlotImage image;
        valid = SaveFile::parseSlotStream(data, size, n, image);
    }
    if (!valid) engine::logError("cloud copy of file %d refused, local file kept", n);
    return valid;
}

bool importFile(int n, const unsigned char* data, size_t size) {
    std::string path = FileOperation::getFilePath(n);
    if (path.empty()) return false;
    engine::log("saveTempFile, path = %s", path.c_str());
    // A broken cloud copy must not replace a good local file.
    if (!checkFile(n, data, size)) return false;
    SaveBytes plain(data, data + size);
    return writeEncrypted(path, plain);
}

bool isWholeSet(const CopySet& set) {
    const auto& index = set[FileOperation::kIndexFile];
    std::array<SlotData, SaveFile::kSlotCount> slots;
    if (!index || !SaveFile::parseIndexStream(index->data(), index->size(), slots)) {
        engine::logWarning("cloud load: no usable slot index among the copies");
        return false;
    }
    for (int n = 1; n < FileOperation::kFileCount; ++n) {
        const auto& copy = set[static_cast<size_t>(n)];
        // A copy that came must parse even when the index marks its slot unused.
        if (copy && !checkFile(n, copy->data(), copy->size())) return false;
        // slots counts from 0 while files count from 1: if slots[2] is marked used, file 3 must be
        // present.
        if (!copy && slots[static_cast<size_t>(n - 1)].used) {
            engine::logWarning("cloud load: the index marks slot %d used but no copy of it came", n);
            return false;
        }
    }
    return true;
}

bool commitSet(const CopySet& set) {
    if (!isWholeSet(set)) return false;
    // The index goes last: until it is replaced, the old index still names
    // only campaigns that exist.
    std::vector<int> order;
    for (int n = 1; n < FileOperation::kFileCount; ++n)
        if (set[static_cast<size_t>(n)]) order.push_back(n);
    order.push_back(FileOperation::kIndexFile);

    std::vector<Replaced> replaced;
    for (int n : order) {
        std::string path = FileOperation::getFilePath(n);
        if (path.empty()) {
            putBack(replaced);
            return false;
        }
        // The old bytes are taken before the write, since they are gone afterwards. Missing is a
        // normal case and leaves before as nullopt, which tells putBack to delete the file.
        Replaced old{path, std::nullopt};
        SaveBytes before;
        switch (SaveStream::readWhole(path, before)) {
            case SaveStream::ReadResult::Ok: old.before = std::move(before); break;
            case SaveStream::ReadResult::Missing: break;
            case SaveStream::ReadResult::Failed:
                // It could not be put back, so it is not replaced.
                putBack(replaced);
                return false;
        }
        engine::log("saveTempFile, path = %s", path.c_str());
        // isWholeSet guarantees the index copy, and order lists only slots that have one, so the
        // dereferenced optional holds a value.
        if (!writeEncrypted(path, *set[static_cast<size_t>(n)])) {
            putBack(replaced);
            return false;
        }
        // Recorded only after a successful write, so putBack touches just the files that were
        // really replaced.
        replaced.push_back(std::move(old));
    }
    return true;
}

}  // namespace CloudCopy
