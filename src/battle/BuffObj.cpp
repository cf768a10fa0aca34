/*
 * Builds one timed status together with its icon. create passes the type and ticks to init, which
 * loads the icon sheet, finds the frame name by type and takes a reference on the sprite that the
 * destructor gives back. The remaining ticks are only stored here, for the buff's user to count
 * down.
 */
#include "battle/BuffObj.h"

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Ref.h"

namespace {
constexpr const char* kIconFrames[] = {
    "buffState_poison.png",   "buffState_speedUp.png",  "buffState_attUp.png",    "buffState_defUp.png",
    "buffState_charm.png",    "buffState_blind.png",    "buffState_bulletX1.png", "buffState_bulletX2.png",
    "buffState_bulletX3.png", "buffState_bulletX4.png", "buffState_bulletX5.png", "buffState_dontMov.png",
    "buffState_dontAtt.png",  "buffState_protect.png",  "buffState_criUp.png",    "buffState_ignDef.png",
    "buffState_ignCastle.png",
};
constexpr int kTypeCount = static_cast<int>(sizeof(kIconFrames) / sizeof(kIconFrames[0]));
// Type t reads entry t - 1, so BuffIgnCastle = 17 needs exactly 17 entries; a frame added or
// dropped on its own stops the build.
static_assert(kTypeCount == BuffIgnCastle);
}  // namespace

BuffObj* BuffObj::create(int buffType, int ticks) { return engine::createAndInit<BuffObj>(buffType, ticks); }

BuffObj::~BuffObj() {
    if (iconSprite) iconSprite->release();
}

bool BuffObj::init(int buffType_, int ticks) {
    if (!Node::init()) return false;
    removed = false;
    buffType = buffType_;
    remainTicks = ticks;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kIconSheet);
    if (const char* frame = iconFrameName(buffType)) {
        iconSprite = engine::Sprite::createWithSpriteFrameName(frame);
        // The factory's sprite is autoreleased, so this reference keeps it alive while it has no
        // parent.
        if (iconSprite) iconSprite->retain();
    }
    return true;
}

const char* BuffObj::iconFrameName(int type) {
    if (type < 1 || type > kTypeCount) return nullptr;
    return kIconFrames[type - 1];
}

bool BuffObj::isDebuff(int type) {
    return type == BuffPoison || type == BuffBlind || type == BuffDontMov || type == BuffDontAtt;
}
