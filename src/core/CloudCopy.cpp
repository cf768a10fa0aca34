#include "core/CloudCopy.h"

#include "core/FileOperation.h"
#include "core/SaveFile.h"
#include "engine/base/Log.h"

namespace CloudCopy {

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
    out = std::move(plain);
    return true;
}

bool importFile(int n, const unsigned char* data, size_t size) {
    std::string path = FileOperation::getFilePath(n);
    if (path.empty()) return false;
    engine::log("saveTempFile, path = %s", path.c_str());
    // A broken cloud copy must not replace a good local file.
    bool valid = false;
    if (n == FileOperation::kIndexFile) {
        std::array<SlotData, SaveFile::kSlotCount> slots;
        valid = SaveFile::parseIndexStream(data, size, slots);
    } else {
        SaveFile::SlotImage image;
        valid = SaveFile::parseSlotStream(data, size, n, image);
    }
    if (!valid) {
        engine::logError("cloud copy of file %d refused, local file kept", n);
        return false;
    }
    SaveBytes cipher = SaveStream::encrypt(data, size);
    if (cipher.empty()) {
        engine::logError("can not create file %s", path.c_str());
        return false;
    }
    return SaveStream::writeAtomic(path, cipher.data(), cipher.size());
}

}  // namespace CloudCopy
