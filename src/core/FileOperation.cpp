/*
 * Turns a save file number into a path by plain concatenation, so the writable folder must already
 * end in its separator.
 */
#include "core/FileOperation.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/platform/FileAccess.h"

std::string FileOperation::getFilePath(int n) {
    if (n < 0 || n >= kFileCount) {
        engine::logError("FileOperation::getFilePath: no save file %d", n);
        return {};
    }
    std::string folder = engine::FileAccess::shared().getWritablePath();
    if (folder.empty()) {
        // A bare name would land in whatever the working directory is.
        engine::logError("FileOperation::getFilePath: writable folder is not set");
        return {};
    }
    if (n == kIndexFile) return folder + "slotDataInfo.sav";
    char name[32];
    // Two-digit padding gives saveData03.sav for 3 and saveData12.sav for 12; the range check
    // keeps the name inside the buffer.
    std::snprintf(name, sizeof(name), "saveData%02d.sav", n);
    return folder + name;
}
