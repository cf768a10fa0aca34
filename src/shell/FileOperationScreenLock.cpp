#include "core/FileOperation.h"
#include "shell/JNIBridge.h"

// The host owns the screen lock; "keep the light on" means turning its lock off.
void FileOperation::keepBackLightOn(bool on) {
    if (on)
        JNIBridge::disableScreenLock();
    else
        JNIBridge::enableScreenLock();
}
