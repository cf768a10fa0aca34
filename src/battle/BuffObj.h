#pragma once

#include "engine/2d/Node.h"

namespace engine {
class Sprite;
}

enum BuffType {
    BuffPoison = 1,
    BuffSpeedUp = 2,
    BuffAttUp = 3,
    BuffDefUp = 4,
    BuffCharm = 5,
    BuffBlind = 6,
    BuffBulletLevel1 = 7,
    BuffBulletLevel2 = 8,
    BuffBulletLevel3 = 9,
    BuffBulletLevel4 = 10,
    BuffBulletLevel5 = 11,
    BuffDontMov = 12,
    BuffDontAtt = 13,
    BuffProtect = 14,
    BuffCriUp = 15,
    BuffIgnDef = 16,
    BuffIgnCastle = 17,
};

// One timed status of a unit, with its icon.
class BuffObj : public engine::Node {
public:
    static constexpr const char* kIconSheet = "ui/buffList.plist";

    static BuffObj* create(int buffType, int ticks);

    BuffObj() = default;
    ~BuffObj() override;
    using engine::Node::init;
    bool init(int buffType, int ticks);

    // Icon frame of a type; null outside 1..17.
    static const char* iconFrameName(int buffType);
    // The statuses that curing takes off.
    static bool isDebuff(int buffType);

    const char* typeName() const override { return "BuffObj"; }

    int buffType = 0;
    int remainTicks = 0;
    // Held by the buff until it goes, so it survives until it is placed on the
    // unit; null for a type without icon.
    engine::Sprite* iconSprite = nullptr;
    bool removed = false;
};
