/*
 * Builds a sideways strip of cards for the neutral heroes of the selected castle and lets the
 * player drag it or tap a card. Dragging moves the whole layer, not the cards, so a card's screen
 * position is its own position plus the layer's. A touch passes through touchBeganCheck,
 * touchMoveCheck and touchEndCheck in that order. The last one starts a glide that
 * moveScreenUpdate carries on, and for a tap on a card also hands the hero to pubScene. While
 * locked is set by showCardList, all three return at once.
 */
#include "army/HeroCardListLayer.h"

#include <algorithm>
#include <cmath>

#include "army/PubScene.h"
#include "core/DataManager.h"
#include "core/HeroCard.h"
#include "core/StripScroll.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

namespace {
constexpr const char* kBubbleFrame = "dialogBox_small.png";
constexpr const char* kNotoFont = "fonts/NotoSansCJKjp-Medium.otf";
constexpr const char* kDragTick = "sound/se_click2.wav";
constexpr float kDragSoundEvery = 100.0f;
constexpr int kDragThreshold = 10;
}  // namespace

HeroCardListLayer* HeroCardListLayer::create(PubScene* pub) { return engine::createAndInit<HeroCardListLayer>(pub); }

HeroCardListLayer::HeroCardListLayer() = default;

HeroCardListLayer::~HeroCardListLayer() { removeAllChildren(); }

bool HeroCardListLayer::init() { return Layer::init(); }

bool HeroCardListLayer::init(PubScene* pub) {
    if (!init()) return false;
    pubScene = pub;
    auto* director = engine::Director::getInstance();
    _visible = director->getVisibleSize();
    _origin = director->getVisibleOrigin();

    DataManager* data = DataManager::getInstance();
    UserData* user = UserData::getInstance();
    // The selected index counts from 0, castleNo from 1.
    int castleNo = data->selectedCastleIndex + 1;
    for (const HeroInfo* info : user->heroInfos) {
        if (info->nation != NationNeutral || info->castleNo != castleNo) continue;
        auto dialog = data->heroDialogMap.find(info->heroId);
        if (dialog == data->heroDialogMap.end()) {
            engine::logError("HeroCardListLayer: hero %d has no dialog row; he is not shown", info->heroId);
            continue;
        }
        HeroCard* card = HeroCard::create(info->heroId, false);
        if (!card) continue;
        // The place comes from the cards made so far, not from the loop, so skipped heroes leave
        // no gap: the third card gets 320 + 2 * 310 = 940 plus the origin.
        int i = static_cast<int>(cards.size());
        card->setPosition(kFirstCardX + kCardStep * i + _origin.x, _visible.height / 2);
        card->beerCount = info->beerCount;
        addChild(card, 10);
        heroIds.push_back(info->heroId);
        cards.push_back(card);
        const auto& gossip = dialog->second.gossip;
        int pick = engine::Random::shared().randInt(0, static_cast<int>(gossip.size()) - 1);
        showHeroMsgPop(gossip[pick], card, kBubbleFontSize);
    }
    heroCount = static_cast<int>(cards.size());
    heroCardsScaling();
    schedule(&HeroCardListLayer::moveScreenUpdate);
    return true;
}

HeroCard* HeroCardListLayer::cardOf(int heroId) const {
    for (HeroCard* card : cards)
        if (card->heroId == heroId) return card;
    return nullptr;
}

// Cards grow from 0.6 at the screen edges to 1.0 in the middle, measured 50 points left of the
// card's position. On a 960 wide screen a card at 320 gives x = 270, so the scale is 0.6 + 0.4 *
// 270 / 480 = 0.825. It has to run again after every move of the strip.
void HeroCardListLayer::heroCardsScaling() {
    float w = _visible.width;
    for (HeroCard* card : cards) {
        float x = card->getPositionX() + getPositionX() - 50.0f;
        float scale = 0.6f;
        if (x > 0 && x < w) scale = 0.6f + 0.4f * (w / 2 - std::fabs(x - w / 2)) / (w / 2);
        card->setScale(scale);
    }
}

void HeroCardListLayer::moveScreenUpdate(float dt) {
    // State 2 is set when a finger lifts; the glide ends by going back to 0 once the step counts
    // as rest.
    if (glideState != 2) return;
    float x = getPositionX();
    float step = StripScroll::glideStep(x, stripLength(), _visible.width, scrollVelocity.x, dt);
    scrollVelocity.y = 0;
    setPositionX(x + step);
    heroCardsScaling();
    if (!StripScroll::atRest(step)) return;
    glideState = 0;
    // A strip shorter than the screen has one place to be: its left end.
    if (stripLength() < _visible.width) setPositionX(0);
}

void HeroCardListLayer::touchBeganCheck(const engine::Vec2& point) {
    if (locked) return;
    touchStart = point;
    dragged = false;
}

void HeroCardListLayer::touchMoveCheck(const engine::Vec2& step, const engine::Vec2& point) {
    if (locked) return;
    float x = getPositionX();
    float d = StripScroll::dampedStep(x, step.x, stripLength(), _visible.width);
    setPositionX(x + d);
    // The velocity has the opposite sign to the drag step, and each move overwrites it, so the
    // glide starts from the last step before release.
    scrollVelocity = engine::Vec2(-d, 0);
    dragSoundDistance += std::fabs(d);
    engine::Vec2 moved = touchStart - point;
    // The cast truncates, so a movement of 10.9 is still a tap and 11 is a drag. Once set, the
    // flag stays until the next touchBeganCheck, even if the finger returns to its start.
    if (static_cast<int>(std::fabs(moved.x + moved.y)) > kDragThreshold) dragged = true;
    if (dragSoundDistance > kDragSoundEvery) {
        dragSoundDistance = 0;
        engine::AudioEngine::playEffect(kDragTick);
    }
    heroCardsScaling();
}

void HeroCardListLayer::touchEndCheck(const engine::Vec2& point) {
    if (locked) return;
    glideState = 2;
    dragSoundDistance = 0;
    if (dragged) return;
    for (HeroCard* card : cards) {
        // A card without a sprite gets a zero size, so only a touch exactly on its centre would
        // hit it.
        engine::Size size = card->cardSprite ? card->cardSprite->getContentSize() : engine::Size::ZERO;
        float cx = card->getPositionX() + getPositionX();
        float cy = card->getPositionY() + getPositionY();
        // The box reaches half a height below the centre but one and a half above it, so a touch
        // above the card also counts.
        bool inside = point.x >= cx - size.width / 2 && point.x <= cx + size.width / 2 &&
                      point.y >= cy - size.height / 2 && point.y <= cy + size.height * 3 / 2;
        if (!inside) continue;
        int heroId = card->heroId;
        int beers = card->beerCount;
        pubScene->talkState = PubScene::TalkTalking;
        // Hiding sets locked, so the strip already ignores touches when the pub receives the hero.
        showCardList(false);
        pubScene->addCurrentHero(heroId, beers);
        return;
    }
}

void HeroCardListLayer::showCardList(bool show) {
    // Ends a slide still running, so that showing and hiding never pull the layer in two
    // directions. The current x is kept as the target, and both slides pass through y = 50 for a
    // small bounce.
    stopAllActions();
    float x = getPositionX();
    if (show) {
        locked = false;
        runAction(engine::Sequence::create(engine::MoveTo::create(0.4f, {x, 50}), engine::MoveTo::create(0.1f, {x, 0})));
    } else {
        locked = true;
        runAction(
            engine::Sequence::create(engine::MoveTo::create(0.1f, {x, 50}), engine::MoveTo::create(0.4f, {x, -1000})));
    }
}

void HeroCardListLayer::showHeroMsgPop(const std::string& text, HeroCard* card, int fontSize) {
    if (!card) return;
    // A card has at most one bubble; the old one goes, with its label, before the new pointers are
    // stored.
    if (card->msgBubble) card->removeChild(card->msgBubble);
    auto* bubble = engine::Sprite::createWithSpriteFrameName(kBubbleFrame);
    bubble->setAnchorPoint({0.8f, 0});
    bubble->setPosition(-50, 100);
    card->addChild(bubble, 2);
    auto* label = engine::Label::createWithTTF(text, kNotoFont, static_cast<float>(fontSize), engine::Size(180, 100),
                                               engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(116, 104);
    label->setTextColor(engine::Color4B::BLACK);
    bubble->addChild(label, 2);
    card->msgBubble = bubble;
    card->msgLabel = label;
}

void HeroCardListLayer::removeAndSortHeroList(int heroId) {
    auto it = std::find_if(cards.begin(), cards.end(), [&](HeroCard* c) { return c->heroId == heroId; });
    if (it == cards.end()) return;
    HeroCard* card = *it;
    // The pointer leaves the list before removeChild, since the strip's child list may be the last
    // holder of the card.
    cards.erase(it);
    heroIds.erase(std::remove(heroIds.begin(), heroIds.end(), heroId), heroIds.end());
    removeChild(card);
    heroCount = static_cast<int>(cards.size());
    // Closes the gap: when the second of three cards goes, the third moves to 320 + 310 = 630. The
    // new heroCount also shortens stripLength by 350.
    for (int i = 0; i < heroCount; ++i) cards[i]->setPosition(kFirstCardX + kCardStep * i, _visible.height / 2);
    heroCardsScaling();
}
