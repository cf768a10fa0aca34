/*
 * Builds the world map as a scrolling layer of castle buttons with name, ether and durability,
 * plus transport and invasion lines, and reacts to taps on castles. init fills the castle table
 * first, because the buttons read their names and positions from it, then draws the lines from the
 * saved user data. A tap enters stageCallback, which asks the scene to open the castle's menu and,
 * if it agrees, moves the selection marks, the focus and the specialty icon there. Castle indices
 * start at 0 here, while CastleMap counts from 1.
 */
#include "campaign/WorldMapLayer.h"

#include <algorithm>

#include "campaign/AdPlane.h"
#include "campaign/WorldMapNodes.h"
#include "campaign/WorldMapRules.h"
#include "campaign/WorldMapScene.h"
#include "core/CastleMap.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Animation.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/TextUtils.h"
#include "shell/ScrollMenu.h"

namespace {

// Gives the start of a frame name, which addCastleButton completes: nation 2 becomes
// "btn_castleB_n.png". Nations outside 1 to 3 share the N button.
const char* castleButtonPrefix(int nation) {
    switch (nation) {
        case 1: return "btn_castleR";
        case 2: return "btn_castleB";
        case 3: return "btn_castleG";
        default: return "btn_castleN";
    }
}

}  // namespace

WorldMapLayer* WorldMapLayer::create() { return engine::createAndInit<WorldMapLayer>(); }

std::string WorldMapLayer::getCastleName(int castleNo) { return CastleMap::getCastleName(castleNo); }

std::vector<int> WorldMapLayer::getCastleConnectInfo(int castleNo) { return CastleMap::getCastleConnectInfo(castleNo); }

float WorldMapLayer::getAngle(const engine::Vec2& a, const engine::Vec2& b) { return WorldMapRules::getAngle(a, b); }

bool WorldMapLayer::init() {
    if (!engine::Layer::init()) return false;
    dataManager = DataManager::getInstance();
    userData = UserData::getInstance();
    auto* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();

    auto* frames = engine::SpriteFrameCache::getInstance();
    // The frames must be in the cache before sprites are created from them by name. The second
    // sheet comes from the localisation path, so its pictures follow the language data.
    frames->addSpriteFramesWithFile("ui/worldMap.plist");
    frames->addSpriteFramesWithFile(dataManager->localizationPath + "btn_local.plist");
    if (engine::Sprite* map = engine::Sprite::createWithSpriteFrameName("worldMap.png")) {
        map->setPosition(visible.width / 2 + origin.x + 420, visible.height / 2 + origin.y + 400);
        addChild(map, 1);
    }

    for (int i = 0; i < WorldMapRules::kCastleCount; ++i) {
        castleInfo info;
        info.index = i;
        info.position = WorldMapRules::castlePosition(i, visible);
        // The castle number is the index plus one, so index 0 asks for castle 1.
        info.name = getCastleName(i + 1);
        info.connections = getCastleConnectInfo(i + 1);
        castleInfos[i] = info;
    }
    scheduleUpdate();

    // Runs after the table is complete, since addCastleButton takes the position and name from
    // castleInfos.
    for (int i = 0; i < WorldMapRules::kCastleCount; ++i) addCastleButton(i);

    for (const TransportData* t : userData->transports)
        if (t) drawTransportLine(t->fromIndex, t->toIndex);

    genCircleEffect();
    castleCursor = engine::Sprite::createWithSpriteFrameName("myCastleCursor.png");
    if (castleCursor) {
        castleCursor->setOpacity(0);
        addChild(castleCursor, 5);
    }

    // Targets of the player's own attacks are gathered first and removed after the loop, because
    // removing events while walking the same list could break the iteration. Attacks by other
    // nations get a line and stay in the list.
    std::vector<int> ownAttacks;
    for (const engageInfo& e : userData->engageEvents) {
        // Checked before the attacker's index is used on the castles array; a bad event is logged
        // and skipped, so it cannot read outside it.
        if (!WorldMapRules::isCastleIndex(e.attackerIndex) || !WorldMapRules::isCastleIndex(e.targetIndex)) {
            engine::logWarning("world map: engagement %d -> %d out of range", e.attackerIndex, e.targetIndex);
            continue;
        }
        if (userData->castles[static_cast<size_t>(e.attackerIndex)]->nation != userData->myNation)
            drawInvasionLine(e.attackerIndex, e.targetIndex);
        else
            ownAttacks.push_back(e.targetIndex);
    }
    for (int target : ownAttacks) userData->removeEngageEvent(target);

    engine::Random& random = engine::Random::shared();
    if (random.randInt(0, 3) == 0) {
        adPlane = AdPlane::create();
        if (adPlane) {
            // The layer holds its own reference in addition to the one from the node tree, so
            // adPlane stays valid even if the plane is detached. removeAdPlane gives it back.
            adPlane->retain();
            int x = random.randInt(400, 1600);
            int y = random.randInt(350, 1300);
            adPlane->setPosition(static_cast<float>(x), static_cast<float>(y));
            addChild(adPlane, 1000);
            adPlane->setNewPosMoving();
        }
    }
    return true;
}

WorldMapLayer::~WorldMapLayer() {
    castleInfos.clear();
    targetMarks.clear();
    routeLines.clear();
    // Balances the retain made in init; without it the plane would outlive the layer.
    removeAdPlane();
}

void WorldMapLayer::removeAdPlane() {
    if (!adPlane) return;
    AdPlane* plane = adPlane;
    // The member is cleared first, so a further call does nothing. The local pointer then detaches
    // the plane while the extra reference still keeps it alive, and release comes last.
    adPlane = nullptr;
    plane->removeFromParent();
    plane->release();
}

// Builds one castle's button with its flag, plate, labels and durability bar as children. The menu
// and the item inside it carry the same tag, index plus kCastleTagBase, which setCastleEtherLabel
// follows to find the ether label and stageCallback turns back into the index.
void WorldMapLayer::addCastleButton(int index) {
    const castleInfo& info = castleInfos[index];
    CastleObj* castle = userData->castles.at(static_cast<size_t>(index));
    std::string frame = std::string(castleButtonPrefix(castle->nation)) + "_n.png";
    engine::MenuItemSprite* item =
        WorldMapNodes::button(frame, frame, [this](engine::Ref* sender) { stageCallback(sender); });
    if (!item) return;
    item->setTag(index + kCastleTagBase);
    ScrollMenu* menu = ScrollMenu::create(item);
    if (!menu) return;
    menu->setPosition(info.position);
    addChild(menu, 3, index + kCastleTagBase);

    // The waving flag marks the player's own castles.
    if (castle->nation == userData->myNation) {
        if (engine::Sprite* flag = engine::Sprite::createWithSpriteFrameName("flag00.png")) {
            flag->setPosition(50, 44);
            item->addChild(flag, 5);
            WorldMapNodes::animateForever(flag, WorldMapNodes::frameAnimation("flag%02d.png", 0, 16, 0.065f));
        }
    }
    if (engine::Sprite* plate = engine::Sprite::createWithSpriteFrameName("castleInfo.png")) {
        plate->setPosition(48, -15);
        plate->setOpacity(200);
        item->addChild(plate, 2);
    }
    if (engine::Label* name = WorldMapNodes::shadowLabel(info.name, WorldMapNodes::kTextFont, 14)) {
        name->enableOutline(engine::Color4B::BLACK, 2);
        name->setPosition(48, 11);
        item->addChild(name, 2, kNameTag);
    }
    if (engine::Label* ether =
            WorldMapNodes::shadowLabel(engine::TextUtils::format("%d", castle->ether), WorldMapNodes::kNumberFont, 12)) {
        // Anchored on the right, so longer ether figures grow to the left.
        ether->setAnchorPoint({1, 0});
        ether->setPosition(80, -26);
        item->addChild(ether, 3, kEtherTag);
    }
    const int maxDurability = castle->getMaxDurability();
    // Drawing also corrects the stored value: durability above the current maximum is written back
    // to the castle, not just trimmed for the bar.
    if (castle->durability > maxDurability) castle->durability = maxDurability;
    if (engine::Sprite* bar = engine::Sprite::create("ui/gauge_smallBar2.png")) {
        bar->setAnchorPoint({0, 0});
        bar->setPosition(8, -10);
        // Durability 150 of 300 gives 0.5, and 0.5 times 79 is 39.5, cut to a bar 39 units wide. A
        // maximum of 0 gives an empty bar instead of a division by zero.
        float share = maxDurability > 0 ? static_cast<float>(castle->durability) / static_cast<float>(maxDurability) : 0;
        bar->setTextureRect(engine::Rect(0, 0, static_cast<float>(static_cast<int>(share * 79.0f)), 5));
        item->addChild(bar, 4);
    }
    auto alarm = userData->castleAlarmTexts.find(index);
    if (alarm != userData->castleAlarmTexts.end() && !alarm->second.empty()) {
        if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName("eventAlarm.png")) {
            // The alarm icon is a child of the layer, not of the button, so it needs the castle's
            // map position. It is stored under the button's tag so that stageCallback can find and
            // remove it.
            icon->setPosition(info.position + engine::Vec2(2, 45));
            addChild(icon, 30);
            WorldMapNodes::bob(icon, 4, 0.2f);
            alarmIcons[index + kCastleTagBase] = icon;
        }
    }
}

void WorldMapLayer::setCastleEtherLabel(int index, int ether) {
    // Each step of the walk from layer to menu to item to label tolerates null, so a castle whose
    // button or label could not be created is quietly ignored.
    auto* menu = getChildByTag(index + kCastleTagBase);
    engine::Node* item = menu ? menu->getChildByTag(index + kCastleTagBase) : nullptr;
    if (auto* label = dynamic_cast<engine::Label*>(item ? item->getChildByTag(kEtherTag) : nullptr))
        label->setString(engine::TextUtils::format("%d", ether));
}

// The result points into castleInfos and is valid as long as that entry exists; an unknown index
// gives null.
const castleInfo* WorldMapLayer::getCastleInfo(int index) const {
    auto it = castleInfos.find(index);
    return it == castleInfos.end() ? nullptr : &it->second;
}

bool WorldMapLayer::isTarget(int index) const {
    return std::find(targetCastles.begin(), targetCastles.end(), index) != targetCastles.end();
}

void WorldMapLayer::genCircleEffect() {
    selectionRing = engine::SpriteBatchNode::create("effect/detectingEffect.png", 29);
    if (!selectionRing) return;
    engine::Texture* texture = selectionRing->getTexture();
    engine::Sprite* ring = engine::Sprite::createWithTexture(texture, engine::Rect(0, 0, 128, 128));
    if (ring) {
        ring->setBlendFunc(engine::BlendFunc::ADDITIVE);
        std::vector<engine::SpriteFrame*> frames;
        // The sheet is read as four rows of four 128-unit cells, left to right and top to bottom:
        // frame 5 is column 1, row 1, so its corner is (128, 128).
        for (int i = 0; i < 16; ++i)
            frames.push_back(engine::SpriteFrame::createWithTexture(
                texture, engine::Rect(static_cast<float>(i % 4) * 128, static_cast<float>(i / 4) * 128, 128, 128)));
        WorldMapNodes::animateForever(ring, engine::Animation::createWithSpriteFrames(frames, 0.08f));
        selectionRing->addChild(ring);
    }
    addChild(selectionRing, 2);
    selectionRing->setScale(2);
    // The height scale becomes 2 times 0.7, or 1.4, against 2 for the width, which flattens the
    // ring into an ellipse lying on the map.
    selectionRing->setScaleY(selectionRing->getScaleY() * 0.7f);
    selectionRing->setOpacity(0);
    // The ring is a child of this node, so without cascading the opacity changes made here and the
    // fade in stageCallback would not reach it.
    selectionRing->setCascadeOpacityEnabled(true);
}

// The marks are made transparent but kept, so the next selection can fade them in again without
// building them.
void WorldMapLayer::hideSelection() {
    if (selectionRing) selectionRing->setOpacity(0);
    if (castleCursor) castleCursor->setOpacity(0);
}

void WorldMapLayer::removeSpecialtyIcon() {
    if (specialtyIcon) specialtyIcon->removeFromParent();
    // Cleared so that the next call does not touch a node that has already been removed.
    specialtyIcon = nullptr;
}

void WorldMapLayer::stageCallback(engine::Ref* sender) {
    if (inputLocked) return;
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    // Down 4 and up 4 within a tenth of a second. The moves are relative and cancel out, so
    // overlapping taps do not leave the button displaced.
    item->runAction(engine::Sequence::create(engine::MoveBy::create(0.05f, {0, -4}), engine::MoveBy::create(0.05f, {0, 4})));
    const int index = item->getTag() - kCastleTagBase;
    // showCastleMenu has the last word: if it refuses, the marks, the focus and the alarm stay as
    // they were, although the button has already bounced.
    if (!WorldMapRules::isCastleIndex(index) || !mapScene || !mapScene->showCastleMenu(index)) return;
    engine::Node* menu = item->getParent();
    // The button sits inside a menu placed at the castle's position, so the menu's position is
    // used, with the castle table as fallback.
    const engine::Vec2 p = menu ? menu->getPosition() : castleInfos[index].position;

    if (selectionRing) {
        selectionRing->setPosition(p - engine::Vec2(0, 10));
        selectionRing->runAction(engine::FadeIn::create(0.5f));
    }
    if (castleCursor) {
        castleCursor->setPosition(p + engine::Vec2(0, 40));
        castleCursor->runAction(engine::FadeIn::create(0.5f));
    }
    focusing = 1;
    focusTarget = p;
    dataManager->selectedCastleIndex = index;

    // An alarm is shown once. The text is handed to the panel before it is erased, and the icon
    // goes with it, so the next tap finds nothing to show.
    auto alarm = alarmIcons.find(index + kCastleTagBase);
    if (alarm != alarmIcons.end()) {
        alarm->second->removeFromParent();
        alarmIcons.erase(alarm);
        mapScene->showAlarmPanel(userData->castleAlarmTexts[index]);
        userData->castleAlarmTexts.erase(index);
    }

    // The old icon goes before a new one is chosen, so a castle whose power value has no case
    // below ends up with none.
    removeSpecialtyIcon();
    const char* icon = nullptr;
    switch (CastleMap::getCastlePowerValue(index + 1)) {
        case 2001: icon = "icon_mak.png"; break;
        case 2006: icon = "icon_def.png"; break;
        case 2007: icon = "icon_eth.png"; break;
        case 2010: icon = "icon_ass.png"; break;
        case 2013: icon = "icon_ran.png"; break;
        case 2016: icon = "icon_agi.png"; break;
        case 2019: icon = "icon_mag.png"; break;
        default: break;
    }
    // The assignment inside the condition is intended: specialtyIcon stays null if the sprite
    // cannot be created, and removeSpecialtyIcon accepts that.
    if (icon && (specialtyIcon = engine::Sprite::createWithSpriteFrameName(icon))) {
        // With the anchor at the top centre, the icon hangs down from a point 70 units below the
        // castle's position.
        specialtyIcon->setAnchorPoint({0.5f, 1});
        specialtyIcon->setPosition(p + engine::Vec2(-2, -70));
        addChild(specialtyIcon, 13);
    }
}
