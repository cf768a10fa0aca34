/*
 * Builds the row of building slots for the defender's castle and the menus that stand on them.
 * buildSlots works out the positions, reads layer, level and days per slot from the user data and
 * passes them to addEmptyBuildMenu, addBuildMenu or addBuildUnderConstruct. Those three hand their
 * item to makeSlotMenu, which tags the menu with its slot and stores it in buildMenus, the list
 * buildBtnEnable walks later. The recorded flag says whether the user data already holds the
 * building; when it is false, the builder writes it there. towerCount lasts between calls, so
 * towers are not added twice.
 */
#include <algorithm>

#include "battle/BattleBoard.h"
#include "battle/BuildingPicture.h"
#include "core/BuildLines.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"

using engine::Vec2;

namespace {
constexpr const char* kTextFont = "fonts/NotoSansCJKjp-Medium.otf";
// Offsets from slot 0, indexed by slot number. Slots 0 to 3 form a slanted row with a step of
// (180, -90), and slots 4 to 7 repeat it starting from (180, 150). Slot 6 therefore lies at base +
// (540, -30).
const Vec2 kSlotSteps[BattleBoard::kSlotCount] = {{0, 0},    {180, -90}, {360, -180}, {540, -270},
                                                  {180, 150}, {360, 60},  {540, -30},  {720, -120}};
}  // namespace

void BattleBoard::buildSlots() {
    // The casts to int drop the fraction, so the slots start on whole coordinates: an x sum of
    // 1300.7 puts slot 0 at 1300 and slot 1 at 1480. visibleSize and basePosition must be set
    // before this runs.
    const Vec2 base(static_cast<float>(static_cast<int>(visibleSize.width + 1258.0f - basePosition.x)),
                    static_cast<float>(static_cast<int>(visibleSize.height + 426.0f - basePosition.y)));
    for (int slot = 0; slot < kSlotCount; ++slot) slotPositions[static_cast<size_t>(slot)] = base + kSlotSteps[slot];

    const int castleIndex = dataManager->defenderCastleIndex;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const Vec2 pos = slotPositions[static_cast<size_t>(slot)];
        const int tag = kFirstSlotTag + slot;
        // The last argument selects the field: 0 for the layer, 1 for the level, 2 for the days. A
        // layer of 0 marks a slot without a building.
        const int layer = userData->getCastleBuildInfo(castleIndex, slot, 0);
        const int level = userData->getCastleBuildInfo(castleIndex, slot, 1);
        const int days = userData->getCastleBuildInfo(castleIndex, slot, 2);
        if (layer == 0) {
            addEmptyBuildMenu(pos, tag);
            continue;
        }
        const int kind = BuildLines::getbuildIndexByLayer(layer);
        const int classId = BuildLines::getClassIDByLayer(layer);
        // A stored layer whose kind is not known to BuildingPicture must not stop the loop, so the
        // slot gets the empty menu and the remaining slots are still built.
        if (!BuildingPicture::pictureOfKind(kind)) {
            engine::logWarning("BattleBoard: slot %d holds the unknown layer %d; it is shown empty", slot, layer);
            addEmptyBuildMenu(pos, tag);
            continue;
        }
        // Days of -1 mean an upgrade in progress, a positive number the days of construction left,
        // and other values a finished building. recorded is true in these calls because the values
        // were just read from the user data, and effect is false so that setting up the board
        // plays no particles.
        if (days == -1)
            addBuildMenu(pos, kind, classId, level, tag, false, true, false);
        else if (days > 0)
            addBuildUnderConstruct(pos, kind, classId, days, tag, true, false);
        else
            addBuildMenu(pos, kind, classId, level, tag, true, true, false);
    }
}

// The item becomes the first child of its menu, which is where buildBtnEnable looks for it. The
// bottom centre anchor makes pos the foot of the building. In SceneBattle the item starts
// disabled.
engine::Menu* BattleBoard::makeSlotMenu(const Vec2& pos, int tag, engine::MenuItem* item) {
    item->setAnchorPoint(Vec2(0.5f, 0.0f));
    if (boardMode == SceneBattle) item->setEnabled(false);
    engine::Menu* menu = engine::Menu::create(item);
    menu->setAnchorPoint(Vec2(0.5f, 0.0f));
    menu->setPosition(pos);
    addChild(menu, kSlotZ, tag);
    buildMenus.pushBack(menu);
    return menu;
}

// The three states need three separate sprites, since a node can have only one parent. The blank
// item gives the slot its size, and the building pictures are added to it as children.
engine::MenuItem* BattleBoard::makeBlankSlotItem() {
    auto blank = [] { return engine::Sprite::createWithSpriteFrameName("btn_build_blank.png"); };
    return engine::MenuItemSprite::create(blank(), blank(), blank());
}

// The disabled state uses the normal picture, so an empty slot does not change its look when its
// item is disabled.
void BattleBoard::addEmptyBuildMenu(const Vec2& pos, int tag) {
    engine::MenuItem* item = engine::MenuItemSprite::create(
        engine::Sprite::createWithSpriteFrameName("btn_build_n.png"),
        engine::Sprite::createWithSpriteFrameName("btn_build_s.png"),
        engine::Sprite::createWithSpriteFrameName("btn_build_n.png"));
    makeSlotMenu(pos, tag, item);
}

// The hero bonus calls take a castle number counted from 1, while defenderCastleIndex counts from
// 0: index 4 is asked for as castle 5. classId matters for unit buildings alone; a kind that fits
// no case gets 0.
int BattleBoard::buildingBonus(int kind, int classId) const {
    const int castleNo = dataManager->defenderCastleIndex + 1;
    switch (kind) {
    case BuildingDefense: return userData->addDefenseLevelByHero(castleNo);
    case BuildingEther: return userData->addEtherLevelByHero(castleNo);
    case BuildingMarket: return userData->addMarketLevelByHero(castleNo);
    default: break;
    }
    return BuildingPicture::isUnitBuilding(kind) ? userData->addUnitLevelByHero(castleNo, classId) : 0;
}

void BattleBoard::addBuildMenu(const Vec2& pos, int kind, int classId, int level, int tag, bool finished,
                               bool recorded, bool effect) {
    engine::MenuItem* item = makeBlankSlotItem();
    makeSlotMenu(pos, tag, item);
    const int slot = tag - kFirstSlotTag;
    const float middle = item->getContentSize().width / 2.0f;
    const int layer = BuildLines::getbuildLayerIndex(kind, classId);
    if (!finished) {
        engine::Sprite* upgrading = engine::Sprite::createWithSpriteFrameName("build_upgrading.png");
        upgrading->setAnchorPoint(Vec2(0.5f, 0.0f));
        upgrading->setPosition(middle, 0.0f);
        item->addChild(upgrading, 3);
        // The -1 in the days field is what buildSlots reads back as an upgrade in progress; a
        // finished building stores 0 there instead.
        if (!recorded) userData->setCurrentCastleBuildInfo(slot, layer, level, -1);
    } else if (!recorded) {
        userData->setCurrentCastleBuildInfo(slot, layer, level, 0);
    }

    engine::Sprite* picture = BuildingPicture::create(kind, classId);
    if (picture) {
        picture->setAnchorPoint(Vec2(0.5f, 0.0f));
        picture->setPosition(middle, 0.0f);
        item->addChild(picture, 2);
        addLabelBarImage(picture, level, buildingBonus(kind, classId), BuildingPicture::name(kind, classId));
        if (kind == BuildingPub) {
            const int castleNo = dataManager->defenderCastleIndex + 1;
            // One neutral hero in this castle is enough to show the alarm. Null entries in
            // heroInfos are passed over.
            const bool freeHeroHere = std::any_of(userData->heroInfos.begin(), userData->heroInfos.end(),
                                                  [castleNo](const HeroInfo* h) {
                                                      return h && h->nation == NationNeutral && h->castleNo == castleNo;
                                                  });
            if (freeHeroHere) {
                engine::Sprite* alarm = engine::Sprite::createWithSpriteFrameName("eventAlarm.png");
                alarm->setPosition(picture->getContentSize().width / 2.0f + 65.0f,
                                   picture->getContentSize().height / 2.0f);
                picture->addChild(alarm);
            }
        }
    }

    // The limit is the tower level total of the whole castle, capped at kMaxTowers, not the level
    // of this one building. With towerCount at 2 and a limit of 4, towers 3 and 4 are added; a
    // further building of this sort with an unchanged total adds none.
    if (kind > 2000) {
        const int limit =
            std::min(kMaxTowers, userData->getTotalTowerLevelInCastle(dataManager->defenderCastleIndex));
        while (towerCount < limit) {
            ++towerCount;
            addTowerBuildProcess(towerCount, true);
        }
    }
    if (effect) buildParticles(pos);
}

// The building is sandwiched between two scaffold images: back at z 1, picture at 2, front at 3.
// If there is no picture, the scaffold and the remaining days still appear. An unrecorded building
// is stored with level 0 and its days.
void BattleBoard::addBuildUnderConstruct(const Vec2& pos, int kind, int classId, int days, int tag, bool recorded,
                                         bool effect) {
    engine::MenuItem* item = makeBlankSlotItem();
    makeSlotMenu(pos, tag, item);
    const int slot = tag - kFirstSlotTag;
    const float middle = item->getContentSize().width / 2.0f;
    if (!recorded) userData->setCurrentCastleBuildInfo(slot, BuildLines::getbuildLayerIndex(kind, classId), 0, days);

    if (engine::Sprite* picture = BuildingPicture::create(kind, classId)) {
        picture->setAnchorPoint(Vec2(0.5f, 0.0f));
        picture->setPosition(middle, 0.0f);
        item->addChild(picture, 2);
    }
    engine::Sprite* front = engine::Sprite::createWithSpriteFrameName("build_underFront.png");
    front->setAnchorPoint(Vec2(0.5f, 0.0f));
    front->setPosition(middle, 0.0f);
    item->addChild(front, 3);
    addLabelRemainDate(front, days);
    engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("build_underBack.png");
    back->setAnchorPoint(Vec2(0.5f, 0.0f));
    back->setPosition(middle, 0.0f);
    item->addChild(back, 1);
    if (effect) buildParticles(pos);
}

void BattleBoard::addLabelBarImage(engine::Sprite* building, int level, int bonus, const std::string& name) {
    BuildingPicture::addLevelBar(building, level, bonus, name);
}

// The first text starts at x 60 and grows to the right, while the day count is anchored by its
// right edge at x 184, so a longer number spreads to the left.
void BattleBoard::addLabelRemainDate(engine::Sprite* front, int days) {
    if (!front) return;
    const engine::Color4B yellow(255, 227, 0, 255);
    auto place = [&](const std::string& text, const Vec2& anchor, const Vec2& at) {
        engine::Label* label = engine::Label::createWithTTF(text, kTextFont, 14);
        label->setAnchorPoint(anchor);
        label->setPosition(at);
        label->setTextColor(yellow);
        label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
        front->addChild(label, 1);
    };
    place(dataManager->getLocalStringData(10748), Vec2::ZERO, Vec2(60.0f, 56.0f));
    place(engine::TextUtils::formatChecked(dataManager->getLocalStringData(10749), {engine::FormatArg(days)}),
          Vec2(1.0f, 0.0f), Vec2(184.0f, 56.0f));
}

// Menus without children, or whose first child is not a menu item, are skipped. boardMode is not
// consulted, so passing true also enables items that makeSlotMenu disabled.
void BattleBoard::buildBtnEnable(bool enabled) {
    for (engine::Menu* menu : buildMenus) {
        const auto& children = menu->getChildren();
        if (children.empty()) continue;
        if (auto* item = dynamic_cast<engine::MenuItem*>(children.front())) item->setEnabled(enabled);
    }
}

void BattleBoard::buildParticles(const Vec2& at) {
    showParticle("particle/buildObject.plist", at + Vec2(0.0f, 100.0f), 5000, 0.5f * dataManager->battleSpeedFactor);
}
