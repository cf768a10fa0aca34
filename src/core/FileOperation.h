#pragma once

#include <string>

// Where the save files live, and the one screen setting the host owns.
class FileOperation {
public:
    static constexpr int kIndexFile = 0;  // the slot index
    static constexpr int kFileCount = 13; // the index and the 12 slot files

    // File n in the engine's writable folder: "slotDataInfo.sav" for 0,
    // "saveData%02d.sav" for slots 1..12. Empty (with an error line) for any
    // other n, or while the writable folder is unset.
    static std::string getFilePath(int n);

    // Keeps the screen on (true) or lets it lock again (false). Lives with
    // the native bridge.
    static void keepBackLightOn(bool on);
};
