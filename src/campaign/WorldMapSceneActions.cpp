/*
 * Builds the popup that confirms a castle action and carries that action out. showCastleActionPop
 * lays out a transport, an invasion or a defence for two castles and locks the map's input. In the
 * transport popup, touches move a slider and hero icons, which alters members of the scene and no
 * campaign data. On confirmation transportActCallback turns those members into a TransportData,
 * while the two battle callbacks write the castles and the side to the data manager and leave for
 * the battle. The pointers into the popup hold until removeCastleActionPop clears them.
 */
#include <algorithm>

#include "campaign/WorldMapLayer.h"
#include "campaign/WorldMapNodes.h"
#include "campaign/WorldMapRules.h"
#include "campaign/WorldMapScene.h"
#include "core/DataManager.h"
#include "core/HeroCard.h"
#include "core/HeroTable.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "shell/PopupLayer.h"

using WorldMapNodes::kNumberFont;
using WorldMapNodes::kTextFont;

namespace {
constexpr int kFastTransport = 2022;  // castle ability: a transport with this hero takes one day
// Written to dataManager->battleSide to tell the battle which part the player takes: attacking
// after an invasion, defending after an enemy attack.
constexpr int kSideAttacks = 0;
constexpr int kSideDefends = 1;
// Moves a slot from the staying half to the travelling half, so {75, 225} becomes {383, 225}.
const engine::Vec2 kRightListShift{308, 0};

// A nation outside 1 to 3 falls back to the default picture, so the result is never null.
// nationFlag works the same way.
const char* castlePicture(int nation) {
    switch (nation) {
        case 1: return "btn_castleR_n.png";
        case 2: return "btn_castleB_n.png";
        case 3: return "btn_castleG_n.png";
        default: return "btn_castleN_n.png";
    }
}

const char* nationFlag(int nation) {
    switch (nation) {
        case 1: return "nation_m.png";
        case 2: return "nation_a.png";
        case 3: return "nation_y.png";
        default: return "nation_e.png";
    }
}

// Returns null and adds nothing when the frame can't be created, so a caller that goes on using
// the sprite has to check it.
engine::Sprite* addFrame(engine::Node* parent, const std::string& frame, const engine::Vec2& at, int z) {
    engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frame);
    if (s) {
        s->setPosition(at);
        parent->addChild(s, z);
    }
    return s;
}

// Anchored at its right edge: when refreshSliderLabels writes a longer number, it grows to the
// left and its last digit stays in place.
engine::Label* addNumber(engine::Node* parent, int value, const engine::Vec2& at, int z) {
    engine::Label* label = WorldMapNodes::shadowLabel(engine::TextUtils::format("%d", value), kNumberFont, 16);
    if (label) {
        label->setAnchorPoint({1, 0});
        label->setPosition(at);
        parent->addChild(label, z);
    }
    return label;
}

engine::Label* addName(engine::Node* parent, const std::string& name, const engine::Vec2& at, int z) {
    engine::Label* label = WorldMapNodes::shadowLabel(name, kTextFont, 14);
    if (label) {
        label->enableOutline(engine::Color4B::BLACK, 2);
        label->setPosition(at);
        parent->addChild(label, z);
    }
    return label;
}

}  // namespace

// Four columns and three rows, 56 apart, filled row by row from the top. Slot 5, for example, is
// the second column of the second row: 75 + 56 = 131 and 225 - 56 = 169.
const engine::Vec2 WorldMapScene::heroIconSlots[kHeroIconSlots] = {
    {75, 225}, {131, 225}, {187, 225}, {243, 225}, {75, 169}, {131, 169},
    {187, 169}, {243, 169}, {75, 113}, {131, 113}, {187, 113}, {243, 113},
};

// --- the popup ----------------------------------------------------------------------

void WorldMapScene::findDate(castleTempInfo info, int target) {
    // The flags mark the castles of the player's nation and are rebuilt on each call, so a castle
    // won or lost since the last popup counts.
    int days = WorldMapRules::findDate(info.castle, target, [this] {
        WorldMapRules::CastleFlags own{};
        // Bounded by both sizes: with fewer castles than flags, the remaining flags keep their
        // initial value.
        for (size_t i = 0; i < own.size() && i < userData->castles.size(); ++i)
            own[i] = userData->castles[i]->nation == userData->myNation;
        return own;
    }());
    // A route of 3 days searched from depth 1 gives 3 + 1 - 1 = 3. Without a route the list stays
    // as it was, which the caller recognises by its being empty.
    if (days != WorldMapRules::kNoDays) dayCandidates.push_back(days + info.depth - 1);
}

// Closes the previous popup first, so two are never open together. Both early returns leave
// actionPopup null, and the mode and the input lock untouched.
void WorldMapScene::showCastleActionPop(int kind) {
    removeCastleActionPop();
    fadeInfo(false, 0.1f);
    auto* frames = engine::SpriteFrameCache::getInstance();
    // The sheets must be in the cache before the sprites below look up their frames by name.
    frames->addSpriteFramesWithFile("ui/worldMap.plist");
    frames->addSpriteFramesWithFile("ui/rankGrade.plist");
    frames->addSpriteFramesWithFile("ui/purchase.plist");
    frames->addSpriteFramesWithFile(dataManager->localizationPath + "btn_local.plist");

    int a = selectedCastle;
    int b = targetCastle;
    // An attack on the player brings its own pair of castles: a becomes the attacker and b the
    // castle under attack, whatever is selected.
    if (kind == 6) {
        engageInfo e = userData->getCurrentEngageInfo(targetCastle);
        a = e.attackerIndex;
        b = e.targetIndex;
    }
    // An index of -1, meaning no castle, would turn into a huge number in the casts to size_t
    // below.
    if (!WorldMapRules::isCastleIndex(a) || !WorldMapRules::isCastleIndex(b)) {
        engine::logWarning("world map: no action popup for castles %d and %d", a, b);
        return;
    }
    const CastleObj* castleA = userData->castles[static_cast<size_t>(a)];
    const CastleObj* castleB = userData->castles[static_cast<size_t>(b)];

    actionPopup = engine::Sprite::createWithSpriteFrameName("optionBG.png");
    if (!actionPopup) return;
    // Starts above the view, drops to 50 below the centre in 0.4 seconds and rises to the centre
    // in another 0.1. toPopupSpace relies on this final position.
    actionPopup->setPosition(visible.width / 2, visible.height + 300);
    actionPopup->runAction(engine::Sequence::create(
        engine::EaseOut::create(engine::MoveTo::create(0.4f, {visible.width / 2, visible.height / 2 - 50}), 0.8f),
        engine::MoveTo::create(0.1f, {visible.width / 2, visible.height / 2})));
    addChild(actionPopup, 30);
    const engine::Size size = actionPopup->getContentSize();
    const engine::Vec2 c{size.width / 2, size.height / 2};

    std::vector<engine::MenuItem*> buttons;
    engine::MenuItemSprite* cancel = nullptr;
    engine::MenuItemSprite* act = nullptr;
    if (kind == 2) {
        mapActionMode = ModeTransportPopup;
        for (int part = 1; part <= 3; ++part) addFrame(actionPopup, engine::TextUtils::format("castlePop_part_%d.png", part), c, 1);
        addFrame(actionPopup, castlePicture(castleA->nation), {145, 400}, 2);
        addFrame(actionPopup, castlePicture(castleB->nation), {480, 400}, 2);

        // Days left over from an earlier popup could otherwise win the minimum below.
        dayCandidates.clear();
        findDate({selectedCastle, 1, {}}, targetCastle);
        // The empty case is split off because min_element would then return the end iterator,
        // which must not be dereferenced.
        transportDays = dayCandidates.empty() ? WorldMapRules::kNoDays
                                              : *std::min_element(dayCandidates.begin(), dayCandidates.end());
        dayLabel = WorldMapNodes::shadowLabel("", kTextFont, 14);
        if (dayLabel) {
            dayLabel->setAnchorPoint({0.5f, 0});
            dayLabel->setPosition(480, 393);
            dayLabel->setTextColor({255, 227, 0, 255});
            dayLabel->enableOutline(engine::Color4B::BLACK, 1);
            actionPopup->addChild(dayLabel, 4);
        }
        showTransportDays();
        addFrame(actionPopup, "castleInfo2.png", {145, 359}, 3);
        addFrame(actionPopup, "castleInfo2.png", {480, 359}, 3);
        sourceEtherLabel = addNumber(actionPopup, castleA->ether, {207, 336}, 4);
        targetEtherLabel = addNumber(actionPopup, castleB->ether, {542, 336}, 4);
        amountLabel = addNumber(actionPopup, 0, {370, 336}, 4);
        addName(actionPopup, getCastleName(a + 1), {145, 367}, 4);
        addName(actionPopup, getCastleName(b + 1), {480, 367}, 4);
        sliderKnob = addFrame(actionPopup, "slide_circle.png", {WorldMapRules::kKnobLeft, 314}, 4);
        // The knob starts at its left end, which matches an amount of 0. The two copies below are
        // what the labels are reckoned from while it moves.
        transportEther = 0;
        sourceEther = castleA->ether;
        targetEther = castleB->ether;

        stayingHeroIcons.clear();
        travellingHeroIcons.clear();
        std::vector<int> heroes = userData->getHeroListInCastle(a + 1);
        // Slot i belongs to hero i even when a picture is missing: that slot stays empty until the
        // next sort closes the gap.
        for (size_t i = 0; i < heroes.size() && i < kHeroIconSlots; ++i) {
            engine::Sprite* icon =
                addFrame(actionPopup, engine::TextUtils::format("hero_small%02d.png", heroes[i]), heroIconSlots[i], 4);
            if (!icon) continue;
            // The tag is how the later steps know the hero: dragging, the ability check and the
            // transport read the id back from it.
            icon->setTag(heroes[i]);
            stayingHeroIcons.pushBack(icon);
        }
        heroInfoPanel = engine::Sprite::createWithSpriteFrameName("heroExpPop.png");
        if (heroInfoPanel) {
            heroInfoPanel->setAnchorPoint({0, 0});
            heroInfoPanel->setPosition(size.width - 30, -8);
            // Panel and text both start invisible and are faded separately, so openHeroIcon and
            // dropHeroIcon run an action on each.
            heroInfoPanel->setOpacity(0);
            actionPopup->addChild(heroInfoPanel, 4);
            heroInfoLabel = engine::Label::createWithTTF("", kTextFont, 14, {160, 430});
            if (heroInfoLabel) {
                heroInfoLabel->setAnchorPoint({0, 1});
                heroInfoLabel->setPosition(30, 430);
                heroInfoLabel->setTextColor({155, 255, 111, 255});
                heroInfoLabel->setOpacity(0);
                heroInfoPanel->addChild(heroInfoLabel);
            }
        }
        cancel = WorldMapNodes::button("btn_cancel_n.png", "btn_cancel_s.png",
                                       [this](engine::Ref* s) { cancelActCallback(s); });
        act = WorldMapNodes::button("btn_move_n.png", "btn_move_s.png",
                                    [this](engine::Ref* s) { transportActCallback(s); });
    } else {
        // Invasion and defence share this layout: castle A, the attacker, is on the left and
        // castle B, the target, on the right.
        addFrame(actionPopup, "castlePop_part_4.png", c, 2);
        if (engine::Sprite* glow = addFrame(actionPopup, "castlePop_part_5.png", c, 1)) glow->setOpacity(80);
        addFrame(actionPopup, nationFlag(castleA->nation), {145, 392}, 3);
        addFrame(actionPopup, nationFlag(castleB->nation), {480, 392}, 3);
        addFrame(actionPopup, castlePicture(castleA->nation), {145, 250}, 3);
        addFrame(actionPopup, castlePicture(castleB->nation), {480, 250}, 3);
        addFrame(actionPopup, "castleInfo2.png", {145, 209}, 4);
        addFrame(actionPopup, "castleInfo2.png", {480, 209}, 4);
        addNumber(actionPopup, castleA->ether, {207, 186}, 5);
        addNumber(actionPopup, castleB->ether, {542, 186}, 5);
        addName(actionPopup, getCastleName(a + 1), {145, 217}, 5);
        addName(actionPopup, getCastleName(b + 1), {480, 217}, 5);
        std::string text;
        if (kind == 3) {
            // In an invasion the enemy is the owner of the target castle.
            dataManager->enemyNation = castleB->nation;
            mapActionMode = ModeInvasionPopup;
            // invasionActCallback works out the price again with the same arguments. Change both
            // calls together, or the price shown and the price charged will differ.
            const int cost = userData->getEffectAPSalePointInCastle(selectedCastle + 1, 80);
            text = engine::TextUtils::formatChecked(dataManager->getLocalStringData(10689), {engine::ArgKind::Int},
                                                    {cost});
            cancel = WorldMapNodes::button("btn_cancel_n.png", "btn_cancel_s.png",
                                           [this](engine::Ref* s) { cancelActCallback(s); });
            act = WorldMapNodes::button("btn_invasion_n.png", "btn_invasion_s.png",
                                        [this](engine::Ref* s) { invasionActCallback(s); });
        } else {
            // Here the enemy is the attacker, hence castle A. mapActionMode isn't set in this
            // branch, which is why aggressionActCallback checks for the popup instead.
            dataManager->enemyNation = castleA->nation;
            text = dataManager->getLocalStringData(10690);
            // There is no target choice to go back to, so this cancel leads to idle.
            cancel = WorldMapNodes::button("btn_cancel_n.png", "btn_cancel_s.png",
                                           [this](engine::Ref* s) { cancelActBlankCallback(s); });
            act = WorldMapNodes::button("btn_invasion_n.png", "btn_invasion_s.png",
                                        [this](engine::Ref* s) { aggressionActCallback(s); });
        }
        if (engine::Label* label = WorldMapNodes::shadowLabel(text, kTextFont, 16, {560, 80},
                                                              engine::TextHAlignment::CENTER)) {
            label->setAnchorPoint({0.5f, 0});
            label->setPosition(size.width / 2, 88);
            label->setTextColor({255, 120, 0, 255});
            actionPopup->addChild(label, 2);
        }
    }
    // Half the width of the cancel button, cut to a whole number, sets both buttons. A width of
    // 150 gives 75 and puts them at -85 and 85, leaving a gap of 20 if they are equally wide.
    const float h = cancel ? static_cast<float>(static_cast<int>(cancel->getContentSize().width / 2)) : 0;
    if (cancel) {
        cancel->setPosition(-h - 10, 0);
        buttons.push_back(cancel);
    }
    if (act) {
        act->setPosition(h + 10, 0);
        buttons.push_back(act);
    }
    if (engine::Menu* menu = engine::Menu::createWithArray(buttons)) {
        menu->setPosition(size.width / 2, 50);
        actionPopup->addChild(menu, 5);
    }
    // Locked last, once the popup exists, so that a popup that couldn't be built doesn't leave the
    // map blocked without a cancel button.
    if (mapLayer) mapLayer->inputLocked = 1;
}

// Can be called with no popup open. The hero lists aren't cleared here, so their icons remain
// readable after the popup has gone.
void WorldMapScene::removeCastleActionPop() {
    if (actionPopup) actionPopup->removeFromParent();
    actionPopup = nullptr;
    // The dragged icon hangs on the scene, so it would stay on the screen if the popup closed in
    // the middle of a drag.
    if (draggedHeroIcon) draggedHeroIcon->removeFromParent();
    draggedHeroIcon = nullptr;
    // The rest pointed at children of the popup. Null makes the slider, label and touch code skip
    // them instead of using removed nodes.
    sliderKnob = nullptr;
    amountLabel = sourceEtherLabel = targetEtherLabel = nullptr;
    heroInfoPanel = nullptr;
    heroInfoLabel = nullptr;
    dayLabel = nullptr;
    knobGrabbed = heroDragging = 0;
}

// --- slider and hero icons ----------------------------------------------------------------

engine::Vec2 WorldMapScene::toPopupSpace(const engine::Vec2& screen) const {
    const engine::Size size = actionPopup ? actionPopup->getContentSize() : engine::Size();
    return screen - (engine::Vec2(visible.width / 2, visible.height / 2) -
                     engine::Vec2(size.width / 2, size.height / 2));
}

// The sum of both castles stays the same: with 100 in the source, 40 in the target and 30 on the
// slider, the labels read 30, 70 and 70.
void WorldMapScene::refreshSliderLabels() {
    if (amountLabel) amountLabel->setString(engine::TextUtils::format("%d", transportEther));
    if (sourceEtherLabel) sourceEtherLabel->setString(engine::TextUtils::format("%d", sourceEther - transportEther));
    if (targetEtherLabel) targetEtherLabel->setString(engine::TextUtils::format("%d", targetEther + transportEther));
}

// One hero with the ability is enough for the whole transport.
bool WorldMapScene::travellerIsFast() const {
    for (const engine::Sprite* icon : travellingHeroIcons)
        if (HeroTable::castleSkill(icon->getTag()) == kFastTransport) return true;
    return false;
}

// Changes the text but not transportDays, so a 4-day route shows 1 while a fast hero travels and 4
// again once he is moved back. The battle popups have no day label and return at once.
void WorldMapScene::showTransportDays() {
    if (!dayLabel) return;
    const int days = travellerIsFast() ? 1 : transportDays;
    dayLabel->setString(
        engine::TextUtils::formatChecked(dataManager->getLocalStringData(10688), {engine::ArgKind::Int}, {days}));
}

// True means that the touch took hold of the knob or a hero. The knob is tested first, so it wins
// where the two overlap.
bool WorldMapScene::actionPopupTouchBegan(const engine::Vec2& point) {
    if (!actionPopup) return false;
    const engine::Vec2 p = toPopupSpace(point);
    if (sliderKnob && sliderKnob->getBoundingBox().containsPoint(p)) {
        knobGrabbed = 1;
        sliderKnob->runAction(engine::ScaleTo::create(0.01f, 0.9f));
        return true;
    }
    for (engine::RefVector<engine::Sprite>* list : {&stayingHeroIcons, &travellingHeroIcons}) {
        for (engine::Sprite* icon : *list) {
            // The lists can still hold icons from an earlier transport popup; the parent check
            // keeps those from being picked up.
            if (icon->getParent() == actionPopup && icon->getBoundingBox().containsPoint(p)) {
                openHeroIcon(icon, point);
                // Has to return here, because openHeroIcon has just erased the icon from the list
                // this loop runs over.
                return true;
            }
        }
    }
    return false;
}

// Swaps the icon for a slightly larger copy that follows the finger and shows the hero's two
// abilities. dropHeroIcon later makes a fresh icon from the copy's tag.
void WorldMapScene::openHeroIcon(engine::Sprite* icon, const engine::Vec2& touch) {
    heroDragging = 1;
    const int heroId = icon->getTag();
    draggedHeroIcon = engine::Sprite::createWithSpriteFrameName(engine::TextUtils::format("hero_small%02d.png", heroId));
    if (draggedHeroIcon) {
        draggedHeroIcon->setTag(heroId);
        // The copy is placed in scene coordinates, so the touch is used without toPopupSpace. Its
        // order of 31 draws it above the popup at 30.
        draggedHeroIcon->setPosition(touch);
        addChild(draggedHeroIcon, 31);
        draggedHeroIcon->runAction(engine::ScaleTo::create(0.01f, 1.1f));
    }
    AbilityExplain active = HeroCard::getAbilityInfo(HeroTable::activeSkill(heroId));
    AbilityExplain castle = HeroCard::getAbilityInfo(HeroTable::castleSkill(heroId));
    if (heroInfoLabel)
        heroInfoLabel->setString("[" + active.name + "]\n" + active.explain + "\n\n[" + castle.name + "]\n" +
                                 castle.explain);
    // Erasing and removing drop the references that the list and the parent hold; the extra one
    // keeps the icon alive until the last of these calls is done. Erasing from both lists saves
    // asking which one it came from.
    icon->retain();
    stayingHeroIcons.eraseObject(icon);
    travellingHeroIcons.eraseObject(icon);
    icon->removeFromParent();
    icon->release();
    if (heroInfoPanel) heroInfoPanel->runAction(engine::FadeIn::create(0.1f));
    if (heroInfoLabel) heroInfoLabel->runAction(engine::FadeIn::create(0.1f));
}

void WorldMapScene::actionPopupTouchMoved(const engine::Vec2& point) {
    if (knobGrabbed && sliderKnob) {
        // The knob follows the touch sideways within its limits, and the amount comes from the
        // clamped position, so dragging past an end gives the same amount as that end.
        const float x = WorldMapRules::clampKnob(toPopupSpace(point).x);
        sliderKnob->setPositionX(x);
        transportEther = WorldMapRules::sliderEther(sourceEther, x);
        refreshSliderLabels();
    }
    if (heroDragging && draggedHeroIcon) draggedHeroIcon->setPosition(point);
}

// Needs both draggedHeroIcon and actionPopup; actionPopupTouchEnded checks them before the call.
void WorldMapScene::dropHeroIcon(const engine::Vec2& touch) {
    const int heroId = draggedHeroIcon->getTag();
    if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(
            engine::TextUtils::format("hero_small%02d.png", heroId))) {
        icon->setTag(heroId);
        // Put down where it was let go, because sortHeroIcon orders the icons by position before
        // moving them into slots.
        icon->setPosition(toPopupSpace(touch));
        actionPopup->addChild(icon, 0);
        // The middle of the view divides the lists. At a width of 640, an icon at x 319 stays and
        // one at 320 travels.
        if (draggedHeroIcon->getPositionX() < visible.width / 2)
            stayingHeroIcons.pushBack(icon);
        else
            travellingHeroIcons.pushBack(icon);
    }
    // The day count comes after the lists are updated, since the dropped hero may have brought or
    // taken away the fast ability.
    sortHeroIcon();
    showTransportDays();
    draggedHeroIcon->removeFromParent();
    draggedHeroIcon = nullptr;
    if (heroInfoPanel) heroInfoPanel->runAction(engine::FadeOut::create(0.1f));
    if (heroInfoLabel) heroInfoLabel->runAction(engine::FadeOut::create(0.1f));
    engine::AudioEngine::playEffect("sound/se_equip.wav");
}

void WorldMapScene::actionPopupTouchEnded(const engine::Vec2& point) {
    if (knobGrabbed && sliderKnob) sliderKnob->runAction(engine::ScaleTo::create(0.01f, 1.0f));
    if (heroDragging && draggedHeroIcon && actionPopup) dropHeroIcon(point);
    // Both flags are cleared even if nothing was dropped, so the next touch can't continue an old
    // drag.
    heroDragging = 0;
    knobGrabbed = 0;
}

// Puts the higher icon first and, at equal height, the one further left: (75, 225) comes before
// (131, 225), and both before (75, 169).
bool WorldMapScene::sortCompare(const engine::Node* a, const engine::Node* b) {
    if (a->getPositionY() != b->getPositionY()) return a->getPositionY() > b->getPositionY();
    return a->getPositionX() < b->getPositionX();
}

// Closes gaps and makes room after a drag. Both lists are sorted, because a hero may have left one
// and joined the other.
void WorldMapScene::sortHeroIcon() {
    auto sortList = [](engine::RefVector<engine::Sprite>& list, const engine::Vec2& shift) {
        std::vector<engine::Vec2> positions;
        for (const engine::Sprite* icon : list) positions.push_back(icon->getPosition());
        std::vector<engine::Sprite*> ordered;
        // The order holds indices into the old list, so that list must stay unchanged until the
        // new one is complete.
        for (size_t i : WorldMapRules::readingOrder(positions)) ordered.push_back(list.at(i));
        engine::RefVector<engine::Sprite> sorted;
        for (engine::Sprite* icon : ordered) sorted.pushBack(icon);
        list = sorted;
        // Icon i goes to slot i, and the shift picks the half: the third traveller ends at {187 +
        // 308, 225}, which is {495, 225}.
        for (size_t i = 0; i < list.size() && i < kHeroIconSlots; ++i)
            list.at(i)->runAction(engine::MoveTo::create(0.01f, heroIconSlots[i] + shift));
    };
    sortList(stayingHeroIcons, {});
    sortList(travellingHeroIcons, kRightListShift);
}

// --- the action buttons ------------------------------------------------------------------

void WorldMapScene::transportActCallback(engine::Ref* sender) {
    (void)sender;
    if (leaving || mapActionMode != ModeTransportPopup) return;
    WorldMapNodes::playClick();
    // Copied before cancelCallback, so the transport doesn't depend on what the selection holds
    // afterwards.
    const int a = selectedCastle;
    const int b = targetCastle;
    cancelCallback(nullptr);
    // With the slider at 0 and no travellers there is nothing to send: the popup closes and no
    // transport is made.
    if (transportEther == 0 && travellingHeroIcons.size() == 0) return;
    if (!WorldMapRules::isCastleIndex(a) || !WorldMapRules::isCastleIndex(b)) return;
    CastleObj* source = userData->castles[static_cast<size_t>(a)];
    // The ether leaves the source at once and travels in the transport. The target castle isn't
    // credited here.
    source->ether -= transportEther;
    if (mapLayer) mapLayer->setCastleEtherLabel(a, source->ether);

    // Handed over to userData->transports below. There is no return in between, so it can't be
    // lost on the way.
    auto* transport = new TransportData();
    // Starts with the days of the route; a fast hero in the loop below lowers it to 1.
    transport->days = transportDays;
    transport->fromIndex = a;
    transport->toIndex = b;
    transport->ether = std::max(0, transportEther);
    std::vector<std::string> names;
    for (const engine::Sprite* icon : travellingHeroIcons) {
        const int heroId = icon->getTag();
        // Replaces the hero's castle number while he is on the road. An id without a HeroInfo
        // still goes into the transport's list.
        if (HeroInfo* hero = userData->getHeroInfo(heroId)) hero->castleNo = HeroInfo::kTravelling;
        if (HeroTable::castleSkill(heroId) == kFastTransport) transport->days = 1;
        transport->heroIds.push_back(heroId);
        names.push_back(dataManager->getLocalStringData(HeroTable::nameTextId(heroId)));
    }
    if (mapLayer) mapLayer->drawTransportLine(a, b);
    userData->transports.push_back(transport);

    // The toast names the transport's own days: one with a fast traveller.
    std::string toast = WorldMapRules::transportToast(
        dataManager->language, transport->ether, WorldMapRules::joinHeroNames(names), getCastleName(a + 1),
        getCastleName(b + 1), transport->days, dataManager->getLocalStringData(10691),
        dataManager->getLocalStringData(10692), dataManager->getLocalStringData(10693));
    if (PopupLayer* notice = PopupLayer::showNotiPopLayer(toast, 3, engine::Color3B::WHITE, false)) {
        notice->setPosition(visible.width / 2, visible.height / 2);
        addChild(notice, 1000);
    }
}

void WorldMapScene::startBattle(engine::Ref* sender) {
    // Disabling the pressed button stops a second press from starting the battle twice. The cast
    // yields null for a null sender or one that isn't a menu item, and the step is skipped.
    if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) item->setEnabled(false);
    engine::AudioEngine::playEffect("sound/voice_Engage.wav");
    leaveFor({SceneChange::Screen::WorldMap, SceneChange::Screen::Loading, SceneBattle});
}

void WorldMapScene::invasionActCallback(engine::Ref* sender) {
    if (leaving || mapActionMode != ModeInvasionPopup) return;
    WorldMapNodes::playClick();
    // Checked before anything is paid, so a refused change of screen costs no action points.
    if (!canLeaveFor(SceneChange::Screen::Loading)) return;
    const int cost = userData->getEffectAPSalePointInCastle(selectedCastle + 1, 80);
    // Having exactly the cost is enough: at a cost of 60, 60 points start the battle, while 59
    // close the popup and show a notice.
    if (userData->activePoint < cost) {
        cancelCallback(nullptr);
        addTimedNotice(dataManager->getLocalStringData(10336), 3, {255, 234, 0});
        return;
    }
    userData->consumeActivePoint(cost);
    dataManager->attackerCastleIndex = selectedCastle;
    dataManager->defenderCastleIndex = targetCastle;
    dataManager->battleSide = kSideAttacks;
    startBattle(sender);
}

void WorldMapScene::aggressionActCallback(engine::Ref* sender) {
    if (leaving || !actionPopup) return;
    WorldMapNodes::playClick();
    if (!canLeaveFor(SceneChange::Screen::Loading)) return;
    // Read before removeEngageEvent takes the attack off the list; the copy still supplies the
    // target for that call.
    engageInfo e = userData->getCurrentEngageInfo(targetCastle);
    dataManager->attackerCastleIndex = e.attackerIndex;
    dataManager->defenderCastleIndex = e.targetIndex;
    dataManager->battleSide = kSideDefends;
    userData->removeEngageEvent(e.targetIndex);
    startBattle(sender);
}

// Returns to the target choice of the same action, brings back the info text that opening the
// popup faded out and unlocks the map. In other modes the mode stays as it is.
void WorldMapScene::cancelActCallback(engine::Ref* sender) {
    (void)sender;
    if (leaving) return;
    WorldMapNodes::playClick();
    removeCastleActionPop();
    if (mapActionMode == ModeTransportPopup) mapActionMode = ModeTransportTarget;
    if (mapActionMode == ModeInvasionPopup) mapActionMode = ModeInvasionTarget;
    fadeInfo(true, 0.2f);
    if (mapLayer) mapLayer->inputLocked = 0;
}

// Ends the action altogether: the mode becomes idle and the info text isn't brought back. The
// engage event isn't removed, as that happens when the battle is accepted.
void WorldMapScene::cancelActBlankCallback(engine::Ref* sender) {
    (void)sender;
    if (leaving) return;
    engine::AudioEngine::playEffect("sound/se_cancel.wav");
    removeCastleActionPop();
    mapActionMode = ModeIdle;
    if (mapLayer) mapLayer->inputLocked = 0;
}
