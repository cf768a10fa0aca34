#pragma once

#include "engine/2d/Scene.h"

// The soft blur over the map's edges; the map layer moves and scales it with itself.
class WorldMapBlur : public engine::Layer {
public:
    static WorldMapBlur* create();
    bool init() override;
    const char* typeName() const override { return "WorldMapBlur"; }
};
