#pragma once

#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"

// The first screen of every launch: shows the host's download progress and,
// once the host reports the end, opens the expansion archive and fades to the
// maker logo. While it shows progress the data manager holds it, so the
// host's callbacks find it. The end runs once.
class DownloadScene : public engine::LayerColor {
public:
    static engine::Scene* createScene();

    bool init() override;

    // The host's progress; the bar and the text stop at 99.
    virtual void refreshProgress(int percent);
    // The host reported the end of the download; the scene ends 1.0 s later.
    virtual void scheduleEndDownload();
    void onDownloadFile(float dt);
    void endDownload();
    void update(float dt) override;

    static constexpr float kEndDelay = 1.0f;
    static constexpr float kBarWidth = 600.0f;
    static constexpr float kBarHeight = 12.0f;
    static constexpr int kMaxShown = 99;

    engine::Sprite* getGauge() const { return gauge; }
    engine::Label* getProgressLabel() const { return progressLabel; }
    engine::Sprite* getBackground() const { return background; }

    DownloadScene() = default;
    ~DownloadScene() override;
    const char* typeName() const override { return "DownloadScene"; }

protected:
    engine::Size visibleSize;
    engine::Sprite* gauge = nullptr;
    engine::Label* progressLabel = nullptr;
    engine::Sprite* background = nullptr;

private:
    bool _endScheduled = false;
    bool _ended = false;
};
