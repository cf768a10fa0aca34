#pragma once

#include "engine/2d/Scene.h"

// The first screen of every launch: shows the host's download progress and,
// once the host reports the end, opens the expansion archive and moves on.
// While it exists the data manager holds it, so the host's callbacks find it.
class DownloadScene : public engine::LayerColor {
public:
    // The host's progress, already within 0..100 (the bar itself stops at 99).
    virtual void refreshProgress(int percent) = 0;
    // The host reported the end of the download; the scene ends 1.0 s later.
    virtual void scheduleEndDownload() = 0;
};
