#pragma once

#include "engine/2d/Scene.h"

// The series logo, which starts the title music and leads to the title.
class SarnwickScene : public engine::LayerColor {
public:
    static engine::Scene* createScene();
    bool init() override;
    void nextSceneCallBack(float dt);

    static constexpr float kShowSeconds = 1.0f;
    const char* typeName() const override { return "SarnwickScene"; }
};
