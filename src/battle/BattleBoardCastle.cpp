/*
 * Runs the board while the player manages a castle: it places the garrison, answers taps on
 * building slots and defender places, and takes buildings, towers and defenders away again. A slot
 * tap passes through selectSlot, which remembers the menu in selectedBuildMenu; changeBuildMenu
 * and removeBuildMenuAndReset later act on that menu. A tap on a defender place arrives through
 * castleTouchEnd, which remembers selectedTile for the trash button's callback. The slot records
 * in userData decide which callback a menu gets, so they must be up to date before a menu is
 * bound. The dialogs themselves belong to managementScene, which may be null.
 */
#include <cstdlib>

#include "battle/BattleBoard.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "battle/BuildingPicture.h"
#include "battle/CastleBoardOwner.h"
#include "core/BuildLines.h"
#include "core/CastleObj.h"
#include "core/DataManager.h"
#include "core/UnitTempObj.h"
#include "core/UserData.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"

using engine::Vec2;

namespace {

constexpr const char* kClick = "sound/se_click1.wav";
constexpr const char* kCancelSound = "sound/se_cancel.wav";
constexpr const char* kBuildSound = "sound/building_00.mp3";
constexpr const char* kRing = "sound/se_ring.wav";
constexpr const char* kParticles = "particle/buildObject.plist";
constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
constexpr int kTopZ = 5000;
constexpr int kFloatZ = 10000;

// Tower index n stands in column kMaxTowers - 1 - n, so towers fill from the highest column down.
// With towerCount 2, the columns kMaxTowers - 1 and kMaxTowers - 2 accept defenders and the rest
// of the row does not. Castle tiles accept them whatever the count.
bool isDefenderPlace(const MapTile* tile, int towerCount) {
    return tile->tileKind == TileCastle ||
           (tile->tileKind == TileTowerRow && BattleBoard::kMaxTowers - 1 - tile->column < towerCount);
}

}  // namespace

// --- set-up of castle mode -------------------------------------------------------------------

void BattleBoard::setUpCastleMode() {
    // The garrison stands only on places that carry a marker.
    const CastleObj* castle = userData->castles.at(static_cast<size_t>(dataManager->defenderCastleIndex));
    int team = castle->nation == dataManager->myNation ? TeamPlayer : TeamEnemy;
    for (const UnitTempObj* entry : castle->garrison) {
        MapTile* tile = getTileAtXY(entry->tileX, entry->tileY);
        // The marker comes from addCastleTileButtons, so that must have run for the castle's tiles
        // before this loop, or the whole garrison is left out. The placedUnit test keeps a second
        // entry for the same tile from stacking on the first.
        if (!tile || !tile->addUnitButton || tile->placedUnit) {
            engine::logWarning("BattleBoard: garrison class %d on tile (%d, %d) has no place; left out",
                               entry->classId, entry->tileX, entry->tileY);
            continue;
        }
        // The class id is used below as a one-based index into unitLevels, so 0 or a value above
        // kClassCount would read outside the player classes.
        if (entry->classId < 1 || entry->classId > UserData::kClassCount) {
            engine::logWarning("BattleBoard: garrison class %d is no player class; left out", entry->classId);
            continue;
        }
        genTowerOnUnit(entry->classId, userData->unitLevels[entry->classId - 1], team, tile, true);
    }

    // Menus already on the board get their callbacks here; a menu created later is bound by the
    // method that replaces it.
    for (engine::Menu* menu : buildMenus) bindSlotCallback(menu);

    if (castleUnit) {
        auto* item = engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName("btn_repair_n.png"),
                                                    engine::Sprite::createWithSpriteFrameName("btn_repair_s.png"),
                                                    engine::menuCallback(this, &BattleBoard::repairCallback));
        auto* menu = engine::Menu::create(item);
        // Kept in a member because processRepairEffect shows its particles at the same spot.
        repairButtonPos = castleUnit->getPosition() + Vec2(360, 220);
        menu->setPosition(repairButtonPos);
        addChild(menu, kSlotZ);
        repairButton = item;
        if (castleUnit->hp >= castleUnit->maxHp) item->setVisible(false);
    }
    schedule(&BattleBoard::managementUpdate);
}

void BattleBoard::managementUpdate(float /*dt*/) {}

void BattleBoard::addCastleTileButtons(MapTile* tile, int markerZ) {
    // An existing marker means the tile is already fitted out, so repeated calls add nothing
    // twice.
    if (!tile || tile->addUnitButton) return;
    const Vec2 at = tile->centre + boardOffset;
    engine::Sprite* marker = engine::Sprite::create("ui/btn_addUnit_n.png");
    marker->setPosition(at);
    addChild(marker, markerZ);
    tile->addUnitButton = marker;
    auto* trash = engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName("btn_trash_n.png"),
                                                 engine::Sprite::createWithSpriteFrameName("btn_trash_s.png"),
                                                 engine::Sprite::createWithSpriteFrameName("btn_trash_d.png"),
                                                 engine::menuCallback(this, &BattleBoard::removeThisUnitCallback));
    // Starts disabled; castleTouchEnd enables it once the player taps this tile while it holds a
    // unit.
    trash->setEnabled(false);
    auto* menu = engine::Menu::create(trash);
    menu->setPosition(at + Vec2(40, 120));
    addChild(menu, kTopZ);
    // The tile keeps the item, not the menu around it, so removal has to go through the item's
    // parent, as removeTowerBuildProcess does.
    tile->trashButton = trash;
}

// Picks the tap action from the slot's record: no building, or a layer without a picture, leads to
// building; otherwise the sign of the days value decides. Days of 3 give buildCancelCallback, -2
// gives upgradeCancelCallback and 0 leaves upgradeCallback. The slot number is the menu's tag less
// kFirstSlotTag, so a replacement menu must carry the old tag.
void BattleBoard::bindSlotCallback(engine::Menu* menu) {
    if (!menu || menu->getChildren().empty()) return;
    auto* item = dynamic_cast<engine::MenuItem*>(menu->getChildren().front());
    if (!item) return;
    int slot = menu->getTag() - kFirstSlotTag;
    int layer = userData->getCastleBuildInfo(dataManager->defenderCastleIndex, slot, 0);
    int days = userData->getCastleBuildInfo(dataManager->defenderCastleIndex, slot, 2);
    void (BattleBoard::*callback)(engine::Ref*) = &BattleBoard::upgradeCallback;
    if (layer == 0 || !BuildingPicture::pictureOfKind(BuildLines::getbuildIndexByLayer(layer)))
        callback = &BattleBoard::buildCallback;
    else if (days > 0)
        callback = &BattleBoard::buildCancelCallback;
    else if (days < 0)
        callback = &BattleBoard::upgradeCancelCallback;
    item->setCallback(engine::menuCallback(this, callback));
}

// --- slot changes -----------------------------------------------------------------------------

void BattleBoard::changeBuildMenu(int level, int days, bool finished) {
    if (!selectedBuildMenu) return;
    engine::Menu* old = selectedBuildMenu;
    // Position and tag are copied before the old menu goes, since the new one must take over both.
    const Vec2 pos = old->getPosition();
    const int tag = old->getTag();
    selectedBuildMenu = nullptr;
    removeChild(old);
    buildMenus.eraseObject(old);
    if (finished && days > 0)
        addBuildUnderConstruct(pos, buildKind, buildClassId, days, tag, false, true);
    else
        addBuildMenu(pos, buildKind, buildClassId, level, tag, finished, false, true);
    // Takes the last entry of buildMenus to be the new menu. The callback follows the record in
    // userData, not the level and days passed in, so the record must already match them.
    if (!buildMenus.empty()) bindSlotCallback(buildMenus.at(buildMenus.size() - 1));
    engine::AudioEngine::playEffect(kBuildSound);
}

void BattleBoard::removeBuildMenuAndReset() {
    if (!selectedBuildMenu) return;
    engine::AudioEngine::playEffect(kBuildSound);
    engine::Menu* old = selectedBuildMenu;
    const Vec2 pos = old->getPosition();
    const int tag = old->getTag();
    const int slot = tag - kFirstSlotTag;
    const int castleIndex = dataManager->defenderCastleIndex;
    // Read before the record is cleared; the defence handling here and the durability update below
    // both depend on the former layer.
    const int layer = userData->getCastleBuildInfo(castleIndex, slot, 0);
    if (layer == BuildingDefense) {
        // Cleared ahead of the total, so that the tower levels are summed without this building.
        userData->setCurrentCastleBuildInfo(slot, 0, 0, 0);
        int total = userData->getTotalTowerLevelInCastle(castleIndex);
        // Takes towers off from the highest index down. With towerCount 4 and a total of 2,
        // indices 3 and 2 go and towerCount ends at 2; if the total is not below towerCount,
        // nothing is removed.
        for (int n = towerCount - total; n > 0; --n) {
            --towerCount;
            removeTowerBuildProcess(towerCount);
        }
    }
    userData->setCurrentCastleBuildInfo(slot, 0, 0, 0);
    if (layer == BuildingDefense && managementScene) managementScene->updateCastleDurability(false);
    selectedBuildMenu = nullptr;
    removeChild(old);
    buildMenus.eraseObject(old);
    addEmptyBuildMenu(pos, tag);
    if (!buildMenus.empty()) bindSlotCallback(buildMenus.at(buildMenus.size() - 1));
    buildParticles(pos);
}

// --- slot taps --------------------------------------------------------------------------------

bool BattleBoard::selectSlot(engine::Ref* sender, const char* sound) {
    if (inputLocked || !managementScene) return false;
    auto* item = dynamic_cast<engine::Node*>(sender);
    auto* menu = item ? dynamic_cast<engine::Menu*>(item->getParent()) : nullptr;
    if (!menu) return false;
    engine::AudioEngine::playEffect(sound);
    selectedBuildMenu = menu;
    focusPos = menu->getPosition() + Vec2(20, 200);
    // From here moveScreenUpdate pans the board towards focusPos, call by call.
    focusMoving = true;
    return true;
}

void BattleBoard::buildCallback(engine::Ref* sender) {
    if (selectSlot(sender, kClick)) managementScene->showBulidListLayer(true, BuildListKinds);
}

void BattleBoard::upgradeCallback(engine::Ref* sender) {
    if (!selectSlot(sender, kClick)) return;
    int layer = userData->getCastleBuildInfo(dataManager->defenderCastleIndex,
                                             selectedBuildMenu->getTag() - kFirstSlotTag, 0);
    int kind = layer == BuildingPub ? EditPub : layer == BuildingEther ? EditEther : EditFinished;
    managementScene->showEditMenu(true, kind);
}

void BattleBoard::buildCancelCallback(engine::Ref* sender) {
    if (selectSlot(sender, kCancelSound)) managementScene->showEditMenu(true, EditUnderConstruction);
}

void BattleBoard::upgradeCancelCallback(engine::Ref* sender) {
    if (selectSlot(sender, kCancelSound)) managementScene->showEditMenu(true, EditUpgrading);
}

// --- the castle's touch end ---------------------------------------------------------------------

void BattleBoard::castleTouchEnd(const Vec2& screenPoint) {
    if (inputLocked || !managementScene) return;
    // While a trash button is offered, the next touch end just closes that offer and selects
    // nothing, so a new tile takes another tap.
    if (trashMode) {
        trashMode = false;
        allTrashBtnHidden();
        selectedTile = nullptr;
        return;
    }
    const float s = getScale();
    // Same conversion as in touchBeganCheck. It relies on touchEndCheck having refreshed
    // lastBoardPos just before.
    const Vec2 p = s == 1.0f ? screenPoint
                             : screenPoint - (screenPoint - lastBoardPos - boardOffset - basePosition) * ((s - 1.0f) / s);
    // Set before the place is checked, so selectedTile may be null or a tile that takes no
    // defender.
    selectedTile = getCurrentTileAtPos(p, true);
    MapTile* tile = selectedTile;
    if (!tile || !isDefenderPlace(tile, towerCount)) return;
    if (tile->placedUnit) {
        // The button works on selectedTile, which therefore has to stay on this tile until
        // removeThisUnitCallback runs.
        if (tile->trashButton) tile->trashButton->setEnabled(true);
        trashMode = true;
        return;
    }
    focusPos = tile->centre + boardOffset + Vec2(20, 80);
    focusMoving = true;
    managementScene->showBulidListLayer(true, BuildListDefenders);
    if (tile->addUnitButton) tile->addUnitButton->setColor(engine::Color3B(255, 0, 0));
}

// --- defenders ---------------------------------------------------------------------------------------

void BattleBoard::takeOffDefender(MapTile* tile) {
    Unit* unit = tile->placedUnit;
    tile->placedUnit = nullptr;
    if (!unit) return;
    unit->onBoard = false;
    if (unit->shadowSprite) unit->shadowSprite->removeFromParent();
    unit->removeFromParent();
    units.eraseObject(unit);
}

void BattleBoard::removeThisUnitCallback(engine::Ref* /*sender*/) {
    if (!selectedTile) return;
    engine::AudioEngine::playEffect(kRing);
    removeUnitByTile(selectedTile);
    selectedTile = nullptr;
}

void BattleBoard::removeUnitByTile(MapTile* tile) {
    // Units with a class id above 600 cannot be dismissed by this route.
    if (!tile || !tile->placedUnit || !tile->placedUnit->isExistUnit() || tile->placedUnit->classId > 600) return;
    Unit* unit = tile->placedUnit;
    // Half the cost, rounded down: a cost of 75 returns 37. Cost and position are read while the
    // unit is still on the tile, because takeOffDefender clears placedUnit.
    const int refund = unit->cost / 2;
    setUnitWithConsumeFund(unit->getPosition(), refund);
    userData->warFunds += refund;
    takeOffDefender(tile);
    if (tile->trashButton) tile->trashButton->setEnabled(false);
    if (tile->addUnitButton) tile->addUnitButton->setOpacity(255);
    allTrashBtnHidden();
    // Comes last, when the refund is booked and the tile is free.
    if (managementScene) managementScene->reflashBatchBtnCheck();
}

// Disables the buttons through setEnabled and leaves their visibility alone.
void BattleBoard::allTrashBtnHidden() {
    for (MapTile* tile : tiles)
        if ((tile->tileKind == TileTowerRow || tile->tileKind == TileCastle) && tile->trashButton)
            tile->trashButton->setEnabled(false);
}

// Clears one tower index from both edge rows, row 0 and row kRows - 1: slot flag, marker, trash
// button, tower sprite and defender. The caller lowers towerCount first, so the index passed is
// the first one that isDefenderPlace no longer accepts. A defender standing there leaves without a
// refund.
void BattleBoard::removeTowerBuildProcess(int index) {
    if (index < 0) return;
    for (int row : {0, kRows - 1}) {
        MapTile* tile = getTileAtXY(kMaxTowers - 1 - index, row);
        if (!tile) continue;
        tile->towerSlot = false;
        showParticle(kParticles, tile->centre + boardOffset + Vec2(0, 68), kTopZ, 0.5f * dataManager->battleSpeedFactor);
        if (tile->addUnitButton) tile->addUnitButton->removeFromParent();
        // The tile's pointers are reset along with the nodes; addCastleTileButtons would otherwise
        // take the tile as already fitted out and skip it.
        tile->addUnitButton = nullptr;
        if (tile->trashButton) {
            // Removing the enclosing menu takes the item with it; removing the item alone would
            // leave an empty menu on the board.
            if (engine::Node* menu = tile->trashButton->getParent())
                menu->removeFromParent();
            else
                tile->trashButton->removeFromParent();
        }
        tile->trashButton = nullptr;
        if (tile->towerSprite) tile->towerSprite->removeFromParent();
        tile->towerSprite = nullptr;
        takeOffDefender(tile);
    }
}

// Shows the amount as floating text and changes no funds; the caller books them.
void BattleBoard::setUnitWithConsumeFund(const Vec2& pos, int amount) {
    // The sign is written separately, so abs keeps it from appearing twice: 37 gives "+ 37" and
    // -50 gives "- 50".
    std::string text = (amount > 0 ? "+" : "-") + engine::TextUtils::format(" %d", std::abs(amount));
    auto* label = engine::Label::createWithTTF(text, kNumberFont, 24);
    label->setTextColor(amount >= 0 ? engine::Color4B(132, 255, 0, 255) : engine::Color4B(255, 200, 0, 255));
    label->enableOutline(engine::Color4B::BLACK, 1);
    label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    label->setPosition(pos);
    label->setOpacity(0);
    addChild(label, kFloatZ);
    // Fades in, drifts and fades out over 1.2 seconds in total, then removes itself, so no pointer
    // to the label needs keeping.
    label->runAction(engine::Sequence::create(engine::FadeTo::create(0.1f, 255), engine::MoveBy::create(0.8f, {10, 40}),
                                              engine::FadeTo::create(0.3f, 0), engine::RemoveSelf::create()));
}

// --- repair -------------------------------------------------------------------------------------------

void BattleBoard::repairCallback(engine::Ref* /*sender*/) {
    if (inputLocked || !managementScene) return;
    managementScene->castleRepairProcess();
}

// Handles the visible side of a repair alone: the button disappears and particles play where it
// stood. Hit points are not touched here.
void BattleBoard::processRepairEffect() {
    if (repairButton) repairButton->setVisible(false);
    showParticle(kParticles, repairButtonPos, kTopZ, 0.5f * dataManager->battleSpeedFactor);
}
