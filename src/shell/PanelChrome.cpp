/*
 * Builds the small pieces that panel windows share: menu buttons from named sprite frames,
 * shadowed labels, and localized texts with integers filled in. It keeps no state of its own. A
 * button comes from button first, addButtonText then hangs a label on it, and the finished nodes
 * are handed back to the caller.
 */
#include "shell/PanelChrome.h"

#include "core/DataManager.h"
#include "engine/2d/Sprite.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/TextUtils.h"

namespace PanelChrome {

void playClick() { engine::AudioEngine::playEffect(kClickSound); }

engine::MenuItemSprite* button(const std::string& stem, bool withDisabled, bool mirrored,
                               const engine::MenuCallback& callback) {
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(stem + "_n.png");
    engine::Sprite* selected = engine::Sprite::createWithSpriteFrameName(stem + "_s.png");
    engine::Sprite* disabled = withDisabled ? engine::Sprite::createWithSpriteFrameName(stem + "_d.png") : nullptr;
    // The disabled sprite is null unless asked for, so the loop checks each one. The pictures are
    // flipped together, or a mirrored button would turn round when pressed.
    for (engine::Sprite* s : {normal, selected, disabled})
        if (s && mirrored) s->setFlippedX(true);
    return engine::MenuItemSprite::create(normal, selected, disabled, callback);
}

engine::Label* addButtonText(engine::MenuItemSprite* item, const std::string& text) {
    engine::Label* label = engine::Label::createWithTTF(text, kFont, 24, engine::Size::ZERO,
                                                        engine::TextHAlignment::CENTER);
    label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    const engine::Size size = item->getContentSize();
    // The point is in the button's own space: a 100 by 40 item puts the label at (50, 20).
    label->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    item->addChild(label, 1);
    return label;
}

engine::Label* shadowLabel(const std::string& text, const char* font, float size) {
    engine::Label* label = engine::Label::createWithTTF(text, font, size);
    label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    return label;
}

std::string formatText(int textId, int a) {
    using engine::ArgKind;
    return engine::TextUtils::formatChecked(DataManager::getInstance()->getLocalStringData(textId),
                                            {ArgKind::Int}, {a});
}

std::string formatText(int textId, int a, int b) {
    using engine::ArgKind;
    return engine::TextUtils::formatChecked(DataManager::getInstance()->getLocalStringData(textId),
                                            {ArgKind::Int, ArgKind::Int}, {a, b});
}

}  // namespace PanelChrome
