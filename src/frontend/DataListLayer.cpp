/*
 * Builds one card per save slot, places them side by side on a wide strip and handles taps,
 * dragging and gliding. A used slot's card goes to startCallback, where the first tap selects it
 * and a second tap tries to enter the campaign; an unused one opens the nation choice through
 * newGameCallback. Both set DataManager's currentSlot from the card's tag. touchMoveCheck moves
 * the strip and records a velocity, touchEndCheck starts the glide, and moveScreenUpdate runs it
 * out frame by frame.
 */
#include "frontend/DataListLayer.h"

#include <algorithm>
#include <cmath>

#include "core/DataManager.h"
#include "core/SlotData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "frontend/FrontEndNodes.h"
#include "frontend/NationCardArt.h"
#include "frontend/SelectDataScene.h"
#include "shell/ScrollMenu.h"

using FrontEndNodes::frame;

namespace {

constexpr const char* kCardFont = "fonts/Trebuchet MS Bold Italic.ttf";

engine::Label* cardLabel(engine::Node* card, const std::string& text, float size, const engine::Vec2& anchor,
                         const engine::Vec2& at, const engine::Color3B& colour) {
    engine::Label* label = engine::Label::createWithTTF(text, kCardFont, size);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    label->setTextColor(engine::Color4B(colour.r, colour.g, colour.b, 255));
    label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    card->addChild(label, 2);
    return label;
}

}  // namespace

// The caller gets null when init fails, and the half-built layer is deleted here. On success
// autorelease takes over, so the caller must not delete it.
DataListLayer* DataListLayer::create(SelectDataScene* scene) {
    auto* layer = new (std::nothrow) DataListLayer(scene);
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool DataListLayer::init() {
    if (!Layer::init()) return false;
    _data = DataManager::getInstance();
    selectedCard = nullptr;
    nationPanelShown = false;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/selectData.plist");

    const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    const float H = engine::Director::getInstance()->getVisibleSize().height;
    for (int n = 1; n <= DataManager::kSlotCount; ++n) {
        engine::MenuItem* card = makeCard(n);
        // The tag is the slot number less one; the callbacks add the one back to find the slot.
        card->setTag(n - 1);
        ScrollMenu* menu = ScrollMenu::create(card);
        // Each card has a menu of its own, spaced from the strip's left end: card 3 sits at 930.
        menu->setPosition(engine::Vec2(origin.x + static_cast<float>(n) * kCardSpacing, H / 2));
        addChild(menu, 2);
    }

    selectMarker = frame("cardActive.png");
    selectMarker->setBlendFunc(engine::BlendFunc::ADDITIVE);
    // Parked out of view until startCallback puts it on a selected card.
    selectMarker->setPosition(engine::Vec2(-999, -999));
    selectMarker->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(0.4f, 80), engine::FadeTo::create(0.4f, 240))));
    addChild(selectMarker, 3);

    schedule(&DataListLayer::moveScreenUpdate);
    return true;
}

// Makes a summary card for a used slot, or a new game card when the slot is unused or has no data.
// Both get their number in the corner.
engine::MenuItem* DataListLayer::makeCard(int n) {
    const SlotData* s = _data->getSlotData(n);
    engine::MenuItemSprite* card = nullptr;
    if (s && s->used) {
        card = engine::MenuItemSprite::create(frame("nationCardBG.png"), frame("nationCardBG.png"),
                                              engine::menuCallback(this, &DataListLayer::startCallback));
        const engine::Size cs = card->getContentSize();
        if (const NationCardArt* art = nationCardArt(s->nation)) {
            addNationArt(card, *art);
        } else {
            // The card is still built and can be tapped; it merely lacks the nation's picture.
            engine::logWarning("DataListLayer: slot %d names no nation (%d)", n, s->nation);
        }
        using engine::TextUtils::format;
        const int ruled = s->ruledWorldCount;
        // The percentage is cut, not rounded: 20 castles give 48.78, shown as 48%.
        cardLabel(card, format("%02d / 41 (%d%%)", ruled, static_cast<int>(ruled / 41.0 * 100)), 20,
                  engine::Vec2(0.5f, 1), engine::Vec2(cs.width / 2, 272), engine::Color3B(9, 234, 255));
        cardLabel(card, format("%d", s->gameDay), 20, engine::Vec2(0.5f, 1), engine::Vec2(cs.width / 2, 210),
                  engine::Color3B(255, 198, 0));
        cardLabel(card, format("%d", s->orbs), 18, engine::Vec2(1, 1), engine::Vec2(254, 170),
                  engine::Color3B(255, 255, 255));
        cardLabel(card, format("%d", s->warFunds), 18, engine::Vec2(1, 1), engine::Vec2(254, 140),
                  engine::Color3B(255, 255, 255));
        cardLabel(card, format("%02d / %02d / %04d", s->saveMonth, s->saveDay, s->saveYear), 18,
                  engine::Vec2(0.5f, 1), engine::Vec2(cs.width / 2, 86), engine::Color3B(128, 128, 128));
        // A negative count gives no stars, and a larger one stops at kMaxStars, which puts the
        // last star at x 272.
        const int stars = std::clamp(s->clearCount, 0, kMaxStars);
        for (int i = 0; i < stars; ++i) {
            const engine::Vec2 at(32.0f + 24.0f * static_cast<float>(i), 418);
            engine::Sprite* star = frame("starSpr.png");
            star->setPosition(at);
            card->addChild(star, 2);
            // The sparkle is optional: if the effect cannot be created, the star stands alone.
            if (auto* sparkle = engine::ParticleSystemQuad::create("particle/starEffect.plist")) {
                sparkle->setPosition(at);
                card->addChild(sparkle, 3);
            }
        }
    } else {
        card = engine::MenuItemSprite::create(frame("nationNewCard.png"), frame("nationNewCard.png"),
                                              engine::menuCallback(this, &DataListLayer::newGameCallback));
    }
    const engine::Size cs = card->getContentSize();
    cardLabel(card, engine::TextUtils::format("No. %02d", n), 18, engine::Vec2(1, 1),
              engine::Vec2(cs.width - 24, cs.height - 20), engine::Color3B(255, 221, 129));
    return card;
}

// The two moves cancel out, so the card ends where it began: with dx 4 it goes by (4, -8), then by
// (-4, 8).
void DataListLayer::bounce(engine::Node* card, float dx) {
    card->runAction(engine::Sequence::create(engine::MoveBy::create(0.05f, engine::Vec2(0, -8) + engine::Vec2(dx, 0)),
                                             engine::MoveBy::create(0.05f, engine::Vec2(-dx, 8))));
}

void DataListLayer::startCallback(engine::Ref* sender) {
    if (nationPanelShown) return;
    auto* card = dynamic_cast<engine::MenuItem*>(sender);
    if (!card) return;
    FrontEndNodes::playClick();
    bounce(card, 0);
    // The slot is set before changeMyNation and the scene's calls, since none of them is told the
    // slot.
    _data->currentSlot = card->getTag() + 1;
    _data->changeMyNation();
    if (card == selectedCard) {
        // Second tap on the selected card: it stays enabled only if the scene's check returns 1.
        card->setEnabled(_scene->enterToWorldMapCheck() == 1);
        return;
    }
    // The marker sits on the card in the strip's space.
    if (engine::Node* menu = card->getParent()) selectMarker->setPosition(menu->getPosition() + card->getPosition());
    selectedCard = card;
    _scene->enableSlotButtons(true);
}

void DataListLayer::newGameCallback(engine::Ref* sender) {
    if (nationPanelShown) return;
    auto* card = dynamic_cast<engine::MenuItem*>(sender);
    if (!card) return;
    FrontEndNodes::playClick();
    bounce(card, 4);
    // The selected card and its marker are left as they are; only the current slot changes.
    _data->currentSlot = card->getTag() + 1;
    _scene->showNewGameForNationBG(true);
}

// --- dragging and gliding -------------------------------------------------------------

void DataListLayer::touchBeganCheck() {}

// Moves the strip by the drag, ever less the further it is past an end. With a width of 1000 and
// the strip at x 250 the factor is 0.75, so a drag of 20 moves it 15.
void DataListLayer::touchMoveCheck(const engine::Vec2& d) {
    if (nationPanelShown) return;
    const float W = getContentSize().width;
    const float x = getPositionX();
    float factor = 1;
    // Damped past either end, and never pushed back the wrong way.
    if (x > 0)
        factor = std::max(0.0f, 1 - x / W);
    else if (x + kStripLength < W)
        factor = std::max(0.0f, (x + kStripLength) / W);
    setPosition(engine::Vec2(x + d.x * factor, getPositionY()));
    // Stored with the opposite sign of the drag; moveScreenUpdate subtracts it, so the strip
    // glides on the same way.
    glideVelocity = -d.x;
    dragAccum += std::fabs(glideVelocity);
    // A click sounds each time more than 100 units have been dragged, in either direction.
    if (dragAccum > 100) {
        dragAccum = 0;
        engine::AudioEngine::playEffect("sound/se_click2.wav");
    }
}

void DataListLayer::touchEndCheck() {
    glideState = 2;
    dragAccum = 0;
}

// Runs while glideState is 2. Past an end, the strip is pulled back by a share of the overshoot:
// at x 100 and dt 0.02 the step is -10.
void DataListLayer::moveScreenUpdate(float dt) {
    if (glideState != 2) return;
    const float W = getContentSize().width;
    const float x = getPositionX();
    float step = 0;
    if (x > 0) {
        step = -x * dt * 5;
        // The leftover glide is dropped, so it cannot work against the pull back.
        glideVelocity = 0;
    } else if (x + kStripLength < W) {
        step = -(x + kStripLength - W) * dt * 5;
        glideVelocity = 0;
    }
    // The velocity is a distance per frame and fades by 5 * dt of itself: at dt 0.02 it keeps 90%.
    glideVelocity -= glideVelocity * dt * 5;
    step -= glideVelocity;
    // Too small a step ends the glide, otherwise the fading velocity would keep it running long
    // after it can be seen.
    if (std::fabs(step) <= 0.1f) glideState = 0;
    setPosition(engine::Vec2(x + step, getPositionY()));
}
