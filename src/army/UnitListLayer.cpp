/*
 * Builds the sideways strip of class cards and turns touches on it into either a picked card or a
 * scroll. touchBeganCheck comes first and sets scrollLocked when it picks a card, which makes
 * touchMoveCheck refuse to scroll until touchEndCheck clears it. A touch-up also sets touchState
 * to 2, and moveScreenUpdate then lets the strip glide until it rests. Whatever moves the strip
 * must also refresh lastPos, since the hit test relies on it.
 */
#include "army/UnitListLayer.h"

#include "army/FormationScene.h"
#include "army/FormationStyle.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "core/StripScroll.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/TextUtils.h"

using engine::TextUtils::format;
using engine::Vec2;

namespace {
const Vec2 kCardBoxCorner(40.0f, 40.0f);
const engine::Size kCardBox(80.0f, 160.0f);
constexpr float kCardRowFromTop = 176.0f;
}  // namespace

UnitListLayer* UnitListLayer::create() { return engine::createAndInit<UnitListLayer>(); }

UnitListLayer::~UnitListLayer() {
    removeAllChildren();
    cards.clear();
}

bool UnitListLayer::init() {
    if (!Layer::init()) return false;
    userData = UserData::getInstance();
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    heldUnit = nullptr;
    touchState = 0;
    lastPos = Vec2::ZERO;
    scrollLocked = false;
    dragDistance = 0.0f;
    // The frames have to be in the cache before the cards are built, because buildCard makes its
    // sprites by frame name.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(FormationStyle::kSheet);

    for (int i = 0; i < kCardCount; ++i) buildCard(i);

    selectEffect = FormationStyle::makeBlinkingMarker();
    addChild(selectEffect, 3);

    schedule(&UnitListLayer::moveScreenUpdate);
    return true;
}

void UnitListLayer::buildCard(int index) {
    const int classId = index + 1;
    const float ox = engine::Director::getInstance()->getVisibleOrigin().x;
    // Card 0 stands at x 100 and card 24 at 24 * 130 + 100 = 3220, both plus the visible origin,
    // which fits inside kStripLength.
    const Vec2 at(kCardSpacing * static_cast<float>(index) + 100.0f + ox, visibleSize.height - kCardRowFromTop);
    const int level = userData->unitLevels[index];

    Unit* card = Unit::create(classId, TeamPlayer, 1000 + index, at, level, true);
    if (!card) return;
    addChild(card, 2);
    cards.pushBack(card);
    card->playStandAni();
    if (card->shadowSprite) {
        card->shadowSprite->setPosition(at);
        addChild(card->shadowSprite, 1);
    }

    if (auto* ether = engine::Sprite::createWithSpriteFrameName("unitEther.png")) {
        ether->setPosition(at + Vec2(0.0f, -18.0f));
        addChild(ether, 2);
    }
    auto* levelLabel = FormationStyle::makeLabel(format("%d", level), FormationStyle::kNumberFont, 16);
    levelLabel->setAnchorPoint(Vec2(1.0f, 0.5f));
    levelLabel->setPosition(at + Vec2(3.0f, -16.0f));
    addChild(levelLabel, 3);

    const int cost = userData->getUsingEtherValue(classId, DataManager::getInstance()->myNation);
    auto* costLabel = FormationStyle::makeLabel(format("%d", cost), FormationStyle::kNumberFont, 14);
    costLabel->setAnchorPoint(Vec2(1.0f, 0.5f));
    costLabel->setPosition(at + Vec2(60.0f, -16.0f));
    addChild(costLabel, 3);

    auto* name = FormationStyle::makeLabel(card->displayName, FormationStyle::kTextFont, 16);
    name->setAnchorPoint(Vec2(0.5f, 0.0f));
    name->setPosition(at + Vec2(0.0f, -46.0f));
    addChild(name, 3);

    // A level below 1 gives the dark, locked look. Picking goes by unitOpenFlags instead, so both
    // values have to tell the same story for a class.
    if (level < 1) {
        if (card->bodySprite) card->bodySprite->setColor(engine::Color3B(50, 50, 50));
        if (auto* lock = engine::Sprite::createWithSpriteFrameName("classLock.png")) {
            lock->setPosition(0.0f, 50.0f);
            card->addChild(lock, 10);
        }
    }
}

bool UnitListLayer::touchBeganCheck(const Vec2& p) {
    for (Unit* card : cards) {
        // Cards keep their place inside the strip, so the strip's own position is added to get
        // screen points. The box reaches 40 to each side, 40 down and 120 up. With the strip at
        // -100, a card at x 230 is hit from 90 to 170.
        const engine::Rect box(card->getPosition() + lastPos - kCardBoxCorner, kCardBox);
        if (!box.containsPoint(p)) continue;

        const int classId = card->classId;
        if (userData->unitOpenFlags[classId - 1] == 0) {
            // A locked card only brings up its notice. The result is false and scrollLocked stays
            // off, so the same touch can still drag the strip.
            if (owner) owner->slideNoticeIn(card);
            return false;
        }
        if (card != heldUnit) {
            if (heldUnit) heldUnit->playStandAni();
            selectEffect->setPosition(card->getPosition() + Vec2(-2.0f, 34.0f));
            card->playIdleAni();
        }
        heldUnit = card;
        scrollLocked = true;
        return true;
    }
    return false;
}

bool UnitListLayer::touchMoveCheck(const Vec2& delta) {
    if (scrollLocked) return false;
    const float step = StripScroll::dampedStep(getPositionX(), delta.x, kStripLength, getContentSize().width);
    setPosition(getPosition() + Vec2(step, 0.0f));
    // The sign is turned round here, and glideStep receives the speed in that form: a drag of 12
    // to the right is stored as -12.
    velocity = Vec2(-delta.x, 0.0f);
    lastPos = getPosition();
    FormationStyle::tickEvery100(dragDistance, delta.x);
    return true;
}

bool UnitListLayer::touchEndCheck(const Vec2&) {
    touchState = 2;
    lastPos = getPosition();
    dragDistance = 0.0f;
    scrollLocked = false;
    releaseCard();
    return true;
}

void UnitListLayer::releaseCard() {
    allUnitToStand();
    selectEffect->setPosition(FormationStyle::kParked);
    if (owner) owner->slideNoticeOut();
}

void UnitListLayer::allUnitToStand() {
    for (Unit* card : cards) card->playStandAni();
}

// Does nothing unless a touch-up has started a glide. At rest, x is handed to restInside with the
// limits view - kStripLength and 0; for a view 960 wide that is -2640 to 0.
void UnitListLayer::moveScreenUpdate(float dt) {
    if (touchState != 2) return;
    const float view = getContentSize().width;
    const float step = StripScroll::glideStep(getPositionX(), kStripLength, view, velocity.x, dt);
    float x = getPositionX() + step;
    if (StripScroll::atRest(step)) {
        touchState = 0;
        x = FormationStyle::restInside(x, view - kStripLength, 0.0f);
    }
    setPositionX(x);
    lastPos = getPosition();
}
