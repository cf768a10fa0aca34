#pragma once

#include <cstddef>

#include "core/CloudCopy.h"
#include "engine/2d/Scene.h"

// The main menu. While it exists the data manager holds it, so the host's
// sign-in and cloud answers find it.
class TitleScene : public engine::Layer {
public:
    // The host's sign-in result: re-read the state, update the toggle and run
    // the games-service action that waited for it.
    virtual void refreshSignBtn() = 0;

    // A received cloud copy of file fileIndex (decrypted, with the cipher's
    // padding), encrypted and written as the local file. The bytes are the
    // caller's; nothing is kept.
    static bool CloudLoadAndLocalSave(const char* bytes, int length, int fileIndex);
};

inline bool TitleScene::CloudLoadAndLocalSave(const char* bytes, int length, int fileIndex) {
    if (!bytes || length <= 0) return false;
    return CloudCopy::importFile(fileIndex, reinterpret_cast<const unsigned char*>(bytes),
                                 static_cast<size_t>(length));
}
