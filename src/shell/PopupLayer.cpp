/*
 * Runs the common life of a popup: building its parts, sliding the box in and out, dimming the
 * blocker behind it and removing the node at the end. The factories call make first, then add the
 * parts they need and start a slide. The closes go through beginClose, which lets only the first
 * one pass, then start their animation and leave the removal to removeAfter. showPopAction is the
 * other way to hide: it keeps the popup in place for reuse, and has no effect once a close has
 * begun.
 */
#include "shell/PopupLayer.h"

#include <new>

#include "core/RankTable.h"
#include "engine/2d/Director.h"
#include "engine/actions/ActionInstant.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"

namespace {
constexpr const char* kClickSound = "sound/se_click1.wav";
constexpr float kSlideIn = 0.4f;
constexpr float kSettle = 0.1f;
// 0.4 + 0.1 = 0.5 seconds. Closes with a box wait this long before removal, so the slide-out can
// finish.
constexpr float kSlideTotal = kSlideIn + kSettle;
const engine::Vec2 kBoxAway(0, 1000);
// Ten units past the resting point (0, 0), so the box dips below it and springs back.
const engine::Vec2 kBoxOvershoot(0, -10);

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }
}  // namespace

PopupLayer::~PopupLayer() {
    // The box does not own its delegate.
    if (_editBox) _editBox->setDelegate(nullptr);
}

bool PopupLayer::init() { return engine::Layer::init(); }

PopupLayer* PopupLayer::make() {
    auto* popup = new (std::nothrow) PopupLayer();
    if (popup && popup->init()) {
        popup->autorelease();
        // The frames must be in the cache before a factory asks for a popup picture by name.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
        return popup;
    }
    // Reached with null when the allocation failed, which delete accepts, or with an object whose
    // init failed and which was not yet autoreleased.
    delete popup;
    engine::logError("PopupLayer: the popup could not be built");
    return nullptr;
}

// --- building blocks ---------------------------------------------------------

void PopupLayer::addBlocker(bool enabled) {
    auto* item = engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName("popupLayerBG.png"),
                                                engine::Sprite::createWithSpriteFrameName("popupLayerBG.png"),
                                                engine::menuCallback(this, &PopupLayer::blankCallBack));
    if (!item) return;
    item->setScaleX(10.0f);
    item->setScaleY(8.0f);
    // Invisible at first, yet an enabled item still takes touches; fadeBlocker is what makes it
    // show.
    item->setOpacity(0);
    item->setEnabled(enabled);
    auto* menu = engine::Menu::create(item, nullptr);
    if (!menu) return;
    menu->setPosition(engine::Vec2::ZERO);
    // z 2 lies under the box at z 3, so the buttons in the box stay above the blocker.
    addChild(menu, 2);
    blocker = item;
}

void PopupLayer::fadeBlocker(float seconds, uint8_t opacity) {
    if (!blocker) return;
    // A fade still running would go on pulling the opacity towards its old target.
    blocker->stopAllActions();
    blocker->runAction(engine::FadeTo::create(seconds, opacity));
}

void PopupLayer::addBox(const std::string& frameName, const engine::Vec2& start) {
    box = engine::Sprite::createWithSpriteFrameName(frameName);
    box->setPosition(start);
    addChild(box, 3);
}

engine::Label* PopupLayer::addLabel(engine::Node* parent, const std::string& text, float size,
                                    const engine::Size& dimensions, const engine::Vec2& at,
                                    engine::TextVAlignment vAlign, int z) {
    auto* label =
        engine::Label::createWithTTF(text, kFont, size, dimensions, engine::TextHAlignment::CENTER, vAlign);
    if (!label) return nullptr;
    label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    label->setPosition(at);
    parent->addChild(label, z);
    return label;
}

engine::MenuItemSprite* PopupLayer::makeButton(const std::string& text, const engine::MenuCallback& callback) {
    auto* item = engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName("smallBtn_n.png"),
                                                engine::Sprite::createWithSpriteFrameName("smallBtn_s.png"), callback);
    if (!item) return nullptr;
    auto* label = engine::Label::createWithTTF(text, kFont, 20, engine::Size::ZERO, engine::TextHAlignment::CENTER,
                                               engine::TextVAlignment::CENTER);
    if (label) {
        label->enableOutline(engine::Color4B::BLACK, 3);
        const engine::Size s = item->getContentSize();
        label->setPosition(s.width / 2, s.height / 2);
        item->addChild(label, 1);
    }
    return item;
}

void PopupLayer::addButtonMenu(const std::vector<engine::MenuItem*>& buttons) {
    auto* menu = engine::Menu::createWithArray(buttons);
    if (!menu) return;
    // This point of the box is the origin for the buttons, so a single button needs no position
    // and a pair is set to either side.
    menu->setPosition(194, 44);
    box->addChild(menu, 4);
}

// --- slides and closes ---------------------------------------------------------

void PopupLayer::slideIn(bool setsReady) {
    if (!box) return;
    // Drops a slide still under way, so a popup hidden and quickly shown again starts cleanly from
    // above.
    box->stopAllActions();
    box->setPosition(kBoxAway);
    auto* moveIn = engine::MoveTo::create(kSlideIn, kBoxOvershoot);
    auto* settle = engine::MoveTo::create(kSettle, engine::Vec2::ZERO);
    // ready is set at the very end of the sequence. If slideOut stops it early, the callback never
    // runs and ready stays 0.
    if (setsReady)
        box->runAction(engine::Sequence::create(moveIn, settle, engine::CallFunc::create([this] { ready = 1; })));
    else
        box->runAction(engine::Sequence::create(moveIn, settle));
}

void PopupLayer::slideOut() {
    // From the slide-out's first frame a back key leaves the popup alone.
    ready = 0;
    if (!box) return;
    box->stopAllActions();
    box->runAction(engine::Sequence::create(engine::MoveTo::create(kSettle, kBoxOvershoot),
                                            engine::MoveTo::create(kSlideIn, kBoxAway)));
}

bool PopupLayer::beginClose() {
    if (_closing) {
        engine::logWarning("PopupLayer: already closing; the second close is ignored");
        return false;
    }
    _closing = true;
    ready = 0;
    return true;
}

void PopupLayer::removeAfter(float seconds) {
    // The wait runs on the popup and not on the box, so stopping the box's slide does not cancel
    // the removal.
    runAction(engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create([this] {
                                           ready = 0;
                                           removeFromParent();
                                       })));
}

void PopupLayer::showPopAction(const std::string& text, bool show) {
    // A closing popup already has its removal queued; showing it again would bring back a window
    // about to vanish.
    if (_closing) return;
    shown = show ? 1 : 0;
    if (show) {
        setMainString(text);
        slideIn();
        fadeBlocker(0.4f, 180);
        if (blocker) blocker->setEnabled(true);
    } else {
        slideOut();
        fadeBlocker(0.2f, 0);
        // The hidden popup stays in the scene, so its blocker must let touches through again or
        // the screen behind would not react.
        if (blocker) blocker->setEnabled(false);
    }
}

void PopupLayer::setMainString(const std::string& text) {
    if (mainLabel) mainLabel->setString(text);
}

void PopupLayer::removePopLayer() {
    if (!beginClose()) return;
    fadeBlocker(0.2f, 0);
    slideOut();
    // Without a box only the 0.2 second fade has to finish; with one, the 0.5 second slide does.
    removeAfter(box ? kSlideTotal : 0.2f);
}

void PopupLayer::removeBlankPopLayer() {
    if (!beginClose()) return;
    fadeBlocker(0.2f, 0);
    removeAfter(0.2f);
}

// Leaves the blocker alone, since the timed notice is built without one.
void PopupLayer::removePopCallback() {
    if (!beginClose()) return;
    engine::AudioEngine::playEffect(kClickSound);
    slideOut();
    removeAfter(kSlideTotal);
}

void PopupLayer::closeToast(float y) {
    if (!beginClose()) return;
    engine::AudioEngine::playEffect(kClickSound);
    if (box) {
        const engine::Size vs = visibleSize();
        box->stopAllActions();
        // Reverses the toast's entry: with a visible width of 960 the box goes from x 280 left to
        // 270, then right to 880. y has to equal the factory's value, or the toast would leave on
        // a slant.
        box->runAction(engine::Sequence::create(engine::MoveTo::create(kSettle, engine::Vec2(vs.width / 2 - 210, y)),
                                                engine::MoveTo::create(kSlideIn, engine::Vec2(vs.width / 2 + 400, y))));
    }
    removeAfter(kSlideTotal);
}

void PopupLayer::removePopCallback2() { closeToast(visibleSize().height / 2 - 100); }

void PopupLayer::removePopCallback3() { closeToast(-visibleSize().height / 2 + 100); }

void PopupLayer::blankCallBack(engine::Ref*) {}

engine::Sprite* PopupLayer::getGradeSprite(int grade) { return RankTable::getGradeSprite(grade); }

// --- the coupon's edit box ---------------------------------------------------------

void PopupLayer::editBoxEditingDidBegin(engine::EditBox*) {}

void PopupLayer::editBoxEditingDidEnd(engine::EditBox*) {}

// Copies the text on each change, so a button callback can read couponText without asking the edit
// box.
void PopupLayer::editBoxTextChanged(engine::EditBox*, const std::string& text) { couponText = text; }

void PopupLayer::editBoxReturn(engine::EditBox*) {}
