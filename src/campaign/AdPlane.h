#pragma once

#include "engine/2d/Node.h"
#include "engine/base/RefVector.h"

namespace engine {
class Animation;
class MenuItemSprite;
class Sprite;
}  // namespace engine

// The little airplane that sometimes crosses the world map; a tap offers the
// rewarded video.
class AdPlane : public engine::Node {
public:
    static constexpr int kHeadingCount = 8;
    static constexpr float kLegSeconds = 5.0f;

    static AdPlane* create();
    bool init() override;
    const char* typeName() const override { return "AdPlane"; }

    void setInitAni();
    void setFlyAni(int heading);
    void setNewPosMoving();
    void setMovePlane(const engine::Vec2& target);
    void btnClickCallback(engine::Ref* sender);

    engine::RefVector<engine::Animation> flyAnimations;
    int flyHeading = -1;
    uint8_t offered = 0;
    engine::Vec2 moveTarget;
    engine::Sprite* planeSprite = nullptr;
    engine::MenuItemSprite* planeButton = nullptr;
};
