#pragma once

#include "engine/2d/Scene.h"

// The last screen: the maker's logo fades in and out, then the game ends.
class EndProcessScene : public engine::LayerColor {
public:
    static engine::Scene* createScene();
    bool init() override;

    const char* typeName() const override { return "EndProcessScene"; }
};
