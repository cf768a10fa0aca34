/*
 * Builds the small pieces the map is made of: shadowed labels, two-frame buttons, frame animations
 * and endless movements. The builders hand back what they create without adding it to a parent,
 * and the two movement helpers accept null, so a caller can chain them onto a sprite or animation
 * that failed to load.
 */
#include "campaign/WorldMapNodes.h"

#include <vector>

#include "engine/2d/Animation.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/TextUtils.h"

namespace WorldMapNodes {

engine::Label* shadowLabel(const std::string& text, const char* font, float size, const engine::Size& box,
                           engine::TextHAlignment h, engine::TextVAlignment v) {
    engine::Label* label = engine::Label::createWithTTF(text, font, size, box, h, v);
    if (label) label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    return label;
}

void bob(engine::Node* node, float dy, float half) {
    if (!node) return;
    // The two moves are equal and opposite, so the node returns to its start each round and does
    // not drift. A negative dy dips first.
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(half, {0, dy}), engine::MoveBy::create(half, {0, -dy}))));
}

engine::Animation* frameAnimation(const char* format, int first, int last, float delay) {
    std::vector<engine::SpriteFrame*> frames;
    auto* cache = engine::SpriteFrameCache::getInstance();
    // Both ends are included, and a name the cache does not know is skipped, which shortens the
    // animation. The frames must be in the cache before this runs.
    for (int i = first; i <= last; ++i)
        if (engine::SpriteFrame* f = cache->getSpriteFrameByName(engine::TextUtils::format(format, i)))
            frames.push_back(f);
    return engine::Animation::createWithSpriteFrames(frames, delay);
}

void animateForever(engine::Sprite* sprite, engine::Animation* animation) {
    if (!sprite || !animation) return;
    sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
}

engine::MenuItemSprite* button(const std::string& normal, const std::string& selected,
                               const std::function<void(engine::Ref*)>& callback) {
    engine::Sprite* n = engine::Sprite::createWithSpriteFrameName(normal);
    engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(selected.empty() ? normal : selected);
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(n, s, callback);
    return item;
}

void playClick() { engine::AudioEngine::playEffect(kClick); }

}  // namespace WorldMapNodes
