#pragma once

#include <string>

#include "engine/2d/Scene.h"

class DataManager;

// The screen the heavy screens are entered through (the world map, the battle
// and the title after a retreat). The leaving code has written the
// destination's scene id; this shows a picture, a tip and the banner, makes
// sure the chosen slot's campaign is in memory, waits, and builds the
// destination from the screen table. It takes no input.
class LoadingScene : public engine::LayerColor {
public:
    static engine::Scene* createScene();
    // One of the 16 tips, drawn with randint(0, 15).
    static std::string getLoadingMessage();

    bool init() override;
    // One-shot: builds the destination and fades to it.
    void nextScene(float dt);

    static constexpr float kWait = 0.8f;
    static constexpr float kWaitWithBanner = 5.0f;
    static constexpr float kFade = 0.5f;

    LoadingScene() = default;
    ~LoadingScene() override;
    const char* typeName() const override { return "LoadingScene"; }

private:
    DataManager* _data = nullptr;
    bool _bannerShown = false;
    bool _left = false;
};
