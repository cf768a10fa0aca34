/*
 * Lays one enlarged blur sprite over the world map, using the same centre offset as the map
 * picture.
 */
#include "campaign/WorldMapBlur.h"

#include "engine/2d/Director.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Ref.h"

WorldMapBlur* WorldMapBlur::create() { return engine::createAndInit<WorldMapBlur>(); }

bool WorldMapBlur::init() {
    if (!engine::Layer::init()) return false;
    auto* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/worldMap.plist");
    if (engine::Sprite* blur = engine::Sprite::createWithSpriteFrameName("worldMap_blur.png")) {
        blur->setPosition(visible.width / 2 + origin.x + 420, visible.height / 2 + origin.y + 400);
        blur->setScale(4);
        // The source is weighted by one minus the target's alpha, and the target by the source's
        // alpha. On an opaque target, blur alpha 0.5 therefore halves the brightness and adds no
        // colour.
        blur->setBlendFunc({engine::BlendFactor::OneMinusDstAlpha, engine::BlendFactor::SrcAlpha});
        addChild(blur, 1);
    }
    return true;
}
