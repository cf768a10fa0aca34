#pragma once

#include "engine/2d/Scene.h"

// The maker's logo: after the download and after the credits. White, no
// input; moves on to the series logo by itself.
class VelloranScene : public engine::LayerColor {
public:
    static engine::Scene* createScene();
    bool init() override;
    void nextSceneCallBack(float dt);

    static constexpr float kShowSeconds = 2.0f;
    const char* typeName() const override { return "VelloranScene"; }
};
