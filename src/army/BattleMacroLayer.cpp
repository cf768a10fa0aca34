/*
 * Shows macro codes as a column of buttons and scrolls it by drag and glide. reloadList derives
 * the codes from listType and the owner's shown unit, so both must be set before it is called.
 * Each button's tag is its index into codes, and selectMacroCallBack uses it to pass the chosen
 * code back to the owner. Scrolling moves the layer itself: the touch checks drag it, and
 * releasing sets touchState to 2, which lets the scheduled update glide it to rest.
 */
#include "army/BattleMacroLayer.h"

#include <algorithm>

#include "army/FormationScene.h"
#include "army/FormationStyle.h"
#include "battle/BattleMacroPresets.h"
#include "battle/Unit.h"
#include "core/StripScroll.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "shell/ScrollMenu.h"

using engine::Vec2;

namespace {
constexpr int kFirstProcesses[] = {0, 20101, 20102, 20103, 20104};
const engine::Color4B kConditionColour(133, 225, 255, 255);
const engine::Color4B kProcessColour(133, 255, 150, 255);
constexpr float kItemTop = 100.0f;
}  // namespace

BattleMacroLayer* BattleMacroLayer::create() { return engine::createAndInit<BattleMacroLayer>(); }

BattleMacroLayer::~BattleMacroLayer() {
    removeAllChildren();
    codes.clear();
}

bool BattleMacroLayer::init() {
    if (!Layer::init()) return false;
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    return true;
}

void BattleMacroLayer::fillCodes() {
    codes.clear();
    const Unit* unit = owner ? owner->shownUnit : nullptr;
    if (listType == kConditionList) {
        codes = UserData::getInstance()->battleMacros;
        return;
    }
    codes.assign(std::begin(kFirstProcesses), std::end(kFirstProcesses));
    // With no unit shown, the list still offers the fixed processes, just no skills.
    if (!unit) return;
    int usable = 0;
    // Only the number of unlocked skills is kept, and slots are then taken in order from the
    // first. With unlock levels 1, 10 and 30 and a unit at level 12, usable is 2, so the codes
    // kProcessFirstSkill and kProcessFirstSkill + 1 are added.
    for (int unlock : unit->skillUnlockLevels)
        if (unlock <= unit->level) ++usable;
    // Keeps the loop below within the unit's skill slots, however many unlock levels it lists.
    usable = std::min(usable, Unit::kSkillSlotCount);
    for (int k = 0; k < usable; ++k) codes.push_back(BattleMacroPresets::kProcessFirstSkill + k);
}

void BattleMacroLayer::reloadList() {
    // Old buttons must go before the codes change, since their tags index the previous list.
    removeAllChildren();
    fillCodes();
    touchState = 0;
    lastPos = Vec2::ZERO;
    dragDistance = 0.0f;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(FormationStyle::kSheet);
    codeCount = static_cast<int>(codes.size());

    const Unit* unit = owner ? owner->shownUnit : nullptr;
    for (int i = 0; i < codeCount; ++i) {
        auto* item = engine::MenuItemSprite::create(
            engine::Sprite::createWithSpriteFrameName("btn_battleMacro_n.png"),
            engine::Sprite::createWithSpriteFrameName("btn_battleMacro_s.png"),
            engine::Sprite::createWithSpriteFrameName("btn_battleMacro_s.png"),
            engine::menuCallback(this, &BattleMacroLayer::selectMacroCallBack));
        item->setTag(i);
        item->setAnchorPoint(Vec2::ZERO);
        item->setPosition(Vec2::ZERO);

        const int code = codes[static_cast<size_t>(i)];
        // Process codes above 20200 get their name through the shown unit; all others are named
        // from the code alone.
        const std::string text = listType == kProcessList && code > 20200
                                     ? FormationScene::processName(unit, code)
                                     : FormationScene::getMacroName(code);
        auto* label = FormationStyle::makeLabel(text, FormationStyle::kTextFont, 14, engine::Size(198, 38));
        label->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
        label->setTextColor(listType == kConditionList ? kConditionColour : kProcessColour);
        label->setAnchorPoint(Vec2(0.0f, 0.5f));
        // Cutting the half height to a whole number keeps the label off fractional positions: a
        // height of 37 gives 18, not 18.5.
        label->setPosition(8.0f, static_cast<float>(static_cast<int>(item->getContentSize().height / 2)));
        item->addChild(label, 1, 2001);

        auto* menu = ScrollMenu::create(item, nullptr);
        // Items run downward from the top of the view. At a visible height of 320 the first three
        // sit at y 220, 172 and 124.
        menu->setPosition(1.0f, visibleSize.height - (kItemSpacing * static_cast<float>(i) + kItemTop));
        addChild(menu, 1);
    }
    listHeight = (codeCount + 1) * kHeightPerItem;
    schedule(&BattleMacroLayer::moveScreenUpdate);
}

float BattleMacroLayer::maxScroll() const {
    // At a visible height of 320, ten codes give 480 + 100 - 320 = 260. Four codes give -28, which
    // is raised to 0, so a list that fits has no scroll range.
    return std::max(0.0f, kItemSpacing * static_cast<float>(codeCount) + kItemTop - visibleSize.height);
}

bool BattleMacroLayer::touchBeganCheck(const Vec2&) { return true; }

// The list scrolls upward, so it runs as a strip along -y whose length leaves
// its last item just on the screen at the top end.
float BattleMacroLayer::stripLength() const { return getContentSize().height + maxScroll(); }

bool BattleMacroLayer::touchMoveCheck(const Vec2& delta) {
    // The strip helper works along -y, so position and delta go in negated and the result is
    // negated again on the way out.
    const float step = -StripScroll::dampedStep(-getPositionY(), -delta.y, stripLength(), getContentSize().height);
    setPosition(getPosition() + Vec2(0.0f, step));
    velocity = Vec2(0.0f, -delta.y);
    lastPos = getPosition();
    FormationStyle::tickEvery100(dragDistance, delta.y);
    return true;
}

bool BattleMacroLayer::touchEndCheck(const Vec2&) {
    touchState = 2;
    lastPos = getPosition();
    dragDistance = 0.0f;
    return true;
}

void BattleMacroLayer::moveScreenUpdate(float dt) {
    // The update stays scheduled while the list is idle or first dragged, so this check keeps it
    // from moving the layer before a release.
    if (touchState != 2) return;
    float stripVelocity = -velocity.y;
    const float step = -StripScroll::glideStep(-getPositionY(), stripLength(), getContentSize().height, stripVelocity, dt);
    // Stored back with the sign turned again, so the next update goes on from the velocity this
    // step left.
    velocity.y = -stripVelocity;
    float y = getPositionY() + step;
    if (StripScroll::atRest(step)) {
        touchState = 0;
        // The final position is settled against the range 0 to maxScroll, because a glide can come
        // to rest outside it.
        y = FormationStyle::restInside(y, 0.0f, maxScroll());
    }
    setPositionY(y);
    lastPos = getPosition();
}

void BattleMacroLayer::selectMacroCallBack(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item || !owner) return;
    const int index = item->getTag();
    // Guards the lookup below against a tag that does not fit the current codes.
    if (index < 0 || index >= static_cast<int>(codes.size())) return;
    FormationStyle::playSound(FormationStyle::kClickSound);
    owner->setMacroIndex(listType, codes[static_cast<size_t>(index)]);
}
