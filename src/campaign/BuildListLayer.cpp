/*
 * Fills and runs a horizontal strip of tappable pictures whose content is chosen by the id given
 * to reloadLayer. That call rebuilds the children and keeps _entries parallel to items or
 * unitItems. Scrolling moves the layer itself: touchMoveCheck drags it, touchEndCheck starts the
 * glide, and moveScreenUpdate carries the glide on until it comes to rest. A tap that was not a
 * drag ends in a call on the scene, which does the placing or building, while the strip decides
 * which item was hit and whether it may be used.
 */
#include "campaign/BuildListLayer.h"

#include <cmath>

#include "battle/BuildingPicture.h"
#include "battle/Unit.h"
#include "campaign/BuildingTexts.h"
#include "campaign/ManagementScene.h"
#include "core/BuildLines.h"
#include "core/BuildingPrices.h"
#include "core/DataManager.h"
#include "core/StripScroll.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/TextUtils.h"

namespace {

constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
constexpr const char* kNotoFont = "fonts/NotoSansCJKjp-Medium.otf";
constexpr const char* kDragTick = "sound/se_click2.wav";
constexpr const char* kEquip = "sound/se_equip.wav";
constexpr int kKinds[] = {BuildingAttackLine, BuildingRangeLine, BuildingDexLine, BuildingMagicLine,
                          BuildingDefense,    BuildingEther,     BuildingMarket,  BuildingPub};
const engine::Color3B kLockTint{50, 50, 50};
const engine::Color4B kShortRed{255, 0, 0, 255};
constexpr float kDragSoundEvery = 100.0f;

// Class ids count from 1 and the flags from 0, so class 25 reads unitOpenFlags[24]. The range test
// comes first and short-circuits, which keeps an id such as 0 from indexing the array.
bool isUnlocked(int classId) {
    UserData* user = UserData::getInstance();
    return classId >= 1 && classId <= UserData::kClassCount && user->unitOpenFlags[classId - 1] >= 1;
}

engine::Label* shadowNumber(int value, float size) {
    auto* label = engine::Label::createWithTTF(engine::TextUtils::format("%d", value), kNumberFont, size);
    label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    return label;
}

}  // namespace

BuildListLayer* BuildListLayer::create(ManagementScene* scene) { return engine::createAndInit<BuildListLayer>(scene); }

BuildListLayer::BuildListLayer() = default;

BuildListLayer::~BuildListLayer() { removeAllChildren(); }

bool BuildListLayer::init() { return Layer::init(); }

bool BuildListLayer::init(ManagementScene* scene) {
    if (!init()) return false;
    managementScene = scene;
    auto* director = engine::Director::getInstance();
    // itemX and contentWidth are worked out from these two, so they have to be set before the
    // first reloadLayer.
    _visible = director->getVisibleSize();
    _origin = director->getVisibleOrigin();
    // Taps are ignored until startEvent fires, kTapDelay (half a second) after init. Dragging
    // works from the start.
    scheduleOnce(&BuildListLayer::startEvent, kTapDelay);
    schedule(&BuildListLayer::moveScreenUpdate);
    return true;
}

// Item 0 sits at mid-screen while the layer is unscrolled and the others follow to its right: with
// a step of 250, item 2 lies 500 past the centre. itemStep must therefore hold the new list's
// value before any item is added.
float BuildListLayer::itemX(int index) const { return _visible.width / 2 + static_cast<float>(index * itemStep) + _origin.x; }

int BuildListLayer::entryOf(int index) const {
    return index >= 0 && index < static_cast<int>(_entries.size()) ? _entries[static_cast<size_t>(index)] : 0;
}

void BuildListLayer::startEvent(float /*dt*/) { tapReady = true; }

// Throws the old strip away and builds the list for id: the defenders, the kinds, or else the
// classes of the line whose kind equals id. The scroll position, glideState and tapReady are left
// as they were.
void BuildListLayer::reloadLayer(int id) {
    listId = id;
    items.clear();
    unitItems.clear();
    _entries.clear();
    removeAllChildren();
    if (id == BuildListDefenders) {
        itemStep = kDefendersStep;
        // Runs before the loop because addDefenderItem reads unitLevels for each class.
        UserData::getInstance()->reflashUnitLevelTable(false);
        int index = 0;
        for (int classId : kDefenderClasses) addDefenderItem(index++, classId);
    } else if (id == BuildListKinds) {
        itemStep = kKindsStep;
        int index = 0;
        for (int kind : kKinds) addBuildingItem(index++, kind, 0, BuildingTexts::listNameOf(kind));
    } else {
        itemStep = kKindsStep;
        int index = 0;
        for (const BuildLines::Line& line : BuildLines::kLines) {
            // The index runs on through the matching line, and a 0 in its classes is an empty
            // place that takes up no position in the strip.
            if (line.kind != id) continue;
            for (int classId : line.classes)
                if (classId != 0) addBuildingItem(index++, id, classId, BuildingPicture::name(id, classId));
        }
    }
    // Counts the items really made, so a picture or unit that could not be created does not
    // lengthen the strip. Eight kinds give 250 * 9 = 2250 plus half the screen width; seven
    // defenders give 130 * 8 + 260 = 1300 plus the same half.
    itemCount = static_cast<int>(_entries.size());
    contentWidth = itemStep * (itemCount + 1) + static_cast<int>(_visible.width / 2) +
                   (id == BuildListDefenders ? 260 : 0);
}

void BuildListLayer::addBuildingItem(int index, int kind, int classId, const std::string& name) {
    engine::Sprite* picture = BuildingPicture::create(kind, classId);
    // Leaving before both push_backs keeps items and _entries in step. The caller has already used
    // up the index, so a failed picture leaves a gap on screen.
    if (!picture) return;
    picture->setPosition(itemX(index), kItemY);
    addChild(picture, 2, index);
    items.pushBack(picture);
    // A class list stores the class and the kind list, which passes classId 0, stores the kind.
    // touchEndCheck reads the entry back in the same two ways.
    _entries.push_back(classId != 0 ? classId : kind);
    addLabelBarImage(picture, 1, name, BuildingPrices::getBuildOrbsCost(kind), BuildingPrices::getBuildWarFundsCost(kind));
    if (classId == 0 || isUnlocked(classId)) return;
    picture->setColor(kLockTint);
    // Only child sprites anchored at their lower left corner take the dark tint; other children
    // keep their colour. The lock is added after this loop and so stays bright.
    for (engine::Node* child : picture->getChildren())
        if (dynamic_cast<engine::Sprite*>(child) && child->getAnchorPoint() == engine::Vec2::ZERO) child->setColor(kLockTint);
    auto* lock = engine::Sprite::createWithSpriteFrameName("classLock.png");
    lock->setPosition(120, 80);
    picture->addChild(lock, 10);
}

void BuildListLayer::addDefenderItem(int index, int classId) {
    UserData* user = UserData::getInstance();
    int level = user->unitLevels[classId - 1];
    engine::Vec2 at(itemX(index), kDefenderY);
    Unit* unit = Unit::create(classId, TeamPlayer, 1000, at, level, true);
    if (!unit) return;
    unit->playStandAni();
    // The shadow becomes a sibling of the unit, not its child, so it needs the same strip position
    // and a lower z (1 against 2) to lie beneath it.
    if (unit->shadowSprite && !unit->shadowSprite->getParent()) {
        unit->shadowSprite->setPosition(at);
        addChild(unit->shadowSprite, 1);
    }
    addChild(unit, 2, index);
    unitItems.pushBack(unit);
    _entries.push_back(classId);

    auto* ether = engine::Sprite::createWithSpriteFrameName("unitEther2.png");
    ether->setPosition(0, -28);
    unit->addChild(ether, 2);
    auto* levelLabel = shadowNumber(level, 14);
    // Anchoring at the right edge makes longer numbers grow to the left, so they do not run over
    // what stands beside them.
    levelLabel->setAnchorPoint({1, 0.5f});
    levelLabel->setPosition(-1, -16);
    unit->addChild(levelLabel, 3);
    auto* costLabel = shadowNumber(unit->cost, 14);
    costLabel->setAnchorPoint({1, 0.5f});
    costLabel->setPosition(60, -16);
    // Red marks a price the player cannot pay now. A class at level 0 keeps the normal colour,
    // since the lock already rules it out.
    if (user->warFunds < unit->cost && level > 0) costLabel->setTextColor(kShortRed);
    unit->addChild(costLabel, 3);
    auto* name = engine::Label::createWithTTF(unit->displayName, kNotoFont, 16);
    name->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    name->setAnchorPoint({0.5f, 0});
    name->setPosition(0, -46);
    unit->addChild(name, 3);
    if (level < 1) {
        if (unit->bodySprite) unit->bodySprite->setColor(kLockTint);
        auto* lock = engine::Sprite::createWithSpriteFrameName("classLock.png");
        lock->setPosition(0, 50);
        unit->addChild(lock, 10);
    }
}

void BuildListLayer::addLabelBarImage(engine::Sprite* picture, int level, const std::string& name, int orbs,
                                      int funds) {
    engine::Size size = picture->getContentSize();
    auto* bar = engine::Sprite::createWithSpriteFrameName("upgradeBar.png");
    bar->setPosition(size.width / 2, 100);
    picture->addChild(bar, 2);
    auto* levelLabel = engine::Label::createWithTTF(engine::TextUtils::format("%d", level), kNumberFont, 24);
    levelLabel->setAnchorPoint({0.5f, 0});
    levelLabel->setPosition(26, 24);
    levelLabel->enableOutline(engine::Color4B::BLACK, 1);
    levelLabel->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    bar->addChild(levelLabel, 1);
    bool japanese = DataManager::getInstance()->language == LanguageJapanese;
    auto* nameLabel = engine::Label::createWithTTF(name, kNotoFont, japanese ? 14.0f : 16.0f, engine::Size(250, 100),
                                                   engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
    nameLabel->setAnchorPoint({0, 0.5f});
    nameLabel->setPosition(60, 44);
    nameLabel->enableOutline(engine::Color4B::BLACK, 1);
    nameLabel->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    bar->addChild(nameLabel, 1);

    auto* cost = engine::Sprite::createWithSpriteFrameName("useCostBar.png");
    cost->setPosition(size.width / 2, -20);
    picture->addChild(cost, 2);
    // The orb price ends at x = 94 and the war fund price at x = 212 on the same bar, both aligned
    // by their right edge.
    for (auto [value, x] : {std::pair{orbs, 94.0f}, std::pair{funds, 212.0f}}) {
        auto* label = engine::Label::createWithTTF(engine::TextUtils::format("%d", value), kNumberFont, 16);
        label->setAnchorPoint({1, 0});
        label->setPosition(x, 6);
        cost->addChild(label, 1);
    }
}

// --- scrolling ----------------------------------------------------------------------------------

void BuildListLayer::touchBeganCheck(const engine::Vec2& /*point*/) {}

void BuildListLayer::touchMoveCheck(const engine::Vec2& delta) {
    float x = getPositionX();
    // The step may differ from the finger's movement, because StripScroll works it out from the
    // position, the content width and the screen width. Sound and glide use this step, not the raw
    // delta.
    float d = StripScroll::dampedStep(x, delta.x, static_cast<float>(contentWidth), _visible.width);
    setPositionX(x + d);
    // The velocity is kept with its sign turned: a step of 12 to the right is stored as -12, and
    // glideStep is given it in that form.
    scrollVelocity = engine::Vec2(-d, 0);
    dragSoundDistance += std::fabs(d);
    // Steps of 40, 40 and 30 add up to 110 and play one tick. The sum then restarts at 0, so the
    // 10 left over is dropped, and one long step gives one tick at most.
    if (dragSoundDistance > kDragSoundEvery) {
        dragSoundDistance = 0;
        engine::AudioEngine::playEffect(kDragTick);
    }
}

void BuildListLayer::moveScreenUpdate(float dt) {
    // Scheduled for every frame, but it works only while touchEndCheck has left glideState at 2.
    // Coming to rest sets it back to 0.
    if (glideState != 2) return;
    float x = getPositionX();
    float step = StripScroll::glideStep(x, static_cast<float>(contentWidth), _visible.width, scrollVelocity.x, dt);
    setPositionX(x + step);
    if (StripScroll::atRest(step)) glideState = 0;
}

void BuildListLayer::touchEndCheck(const engine::Vec2& point, bool dragged) {
    // Set ahead of the early returns, so that the end of a drag also starts the glide.
    glideState = 2;
    if (!tapReady || dragged || !managementScene) return;
    ManagementScene* scene = managementScene;
    engine::Vec2 strip = getPosition();
    // Node positions are relative to the strip, so the layer's scroll offset is added before
    // comparing with the touch point. A side of 256 accepts 128 to each side of the node's
    // position.
    auto inSquare = [&](const engine::Node* node, float side) {
        engine::Vec2 c = node->getPosition() + strip;
        return std::fabs(point.x - c.x) <= side / 2 && std::fabs(point.y - c.y) <= side / 2;
    };
    if (listId == BuildListDefenders) {
        for (Unit* unit : unitItems) {
            if (!inSquare(unit, kDefenderTapSquare)) continue;
            int classId = unit->classId;
            int cost = unit->cost;
            // A locked class swallows the tap: nothing is placed and no other unit is tried.
            if (!isUnlocked(classId)) return;
            UserData* user = UserData::getInstance();
            // In batch mode the scene gets the class and its price, and no funds are checked or
            // taken here.
            if (scene->batchMode) {
                scene->showBatchUnitPop(classId, cost);
            } else if (user->warFunds >= cost && scene->addUnitOnTile(classId)) {
                // Paid only once the defender stands on his tile.
                user->warFunds -= cost;
                engine::AudioEngine::playEffect(kEquip);
            }
            return;
        }
        return;
    }
    for (int index = 0; index < static_cast<int>(items.size()); ++index) {
        // Pictures stand 250 apart but their squares are 256 wide, so neighbours overlap by 6 and
        // the lower index wins there.
        if (!inSquare(items.at(static_cast<size_t>(index)), kBuildingTapSquare)) continue;
        int entry = entryOf(index);
        if (listId == BuildListKinds) {
            // Relies on the order of the kind constants: those below BuildingDefense open a list
            // of classes, and the rest are built directly with class 0.
            if (entry < BuildingDefense) {
                // Cleared before the scene is called, so no further tap is taken while the list
                // changes.
                tapReady = false;
                scene->changeBuildLayer(entry);
            } else {
                tapReady = scene->buildUnitObject(entry, 0) != 0;
            }
        } else {
            // Here listId is the kind and the entry is the class. A result of 0 turns further taps
            // off; any other result keeps them on.
            tapReady = scene->buildUnitObject(listId, entry) != 0;
        }
        return;
    }
}
