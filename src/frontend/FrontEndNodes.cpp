/*
 * Gives the front-end screens shared helpers for placing pictures, building buttons from sheet
 * frames and answering a click. frame and button look pictures up by frame name, so the caller
 * must have loaded the sheet that holds them.
 */
#include "frontend/FrontEndNodes.h"

#include "engine/2d/Director.h"
#include "engine/audio/AudioEngine.h"

namespace FrontEndNodes {

engine::Vec2 visibleCentre() {
    auto* director = engine::Director::getInstance();
    engine::Size size = director->getVisibleSize();
    engine::Vec2 origin = director->getVisibleOrigin();
    // The visible area need not start at 0: with origin (0, 40) and size 960 x 560 the centre is
    // (480, 320).
    return engine::Vec2(origin.x + size.width / 2, origin.y + size.height / 2);
}

engine::Sprite* addCentredPicture(engine::Node* parent, const std::string& file, int z) {
    engine::Sprite* picture = engine::Sprite::create(file);
    // When the file gives no sprite, nothing is added and the caller gets null.
    if (!picture) return nullptr;
    picture->setPosition(visibleCentre());
    parent->addChild(picture, z);
    return picture;
}

engine::Sprite* frame(const std::string& name) { return engine::Sprite::createWithSpriteFrameName(name); }

engine::MenuItemSprite* button(const char* normal, const char* selected, const engine::MenuCallback& callback) {
    return engine::MenuItemSprite::create(frame(normal), frame(selected), callback);
}

void disableSender(engine::Ref* sender) {
    // A null sender or one that is no menu item is ignored.
    if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) item->setEnabled(false);
}

void playClick() { engine::AudioEngine::playEffect("sound/se_click1.wav", false, 1.0f, 0.0f, 1.0f); }

}  // namespace FrontEndNodes
