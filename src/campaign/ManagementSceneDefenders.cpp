/*
 * Handles castle repair and the placing and removing of defenders, one at a time or for all places
 * together. The tiles that may hold a defender are picked by one test, and counts, buttons and
 * batch actions all build on it. The batch path runs from the button to the defender list, then to
 * a popup with the total, and only the confirmation there places units and takes the money. Each
 * confirmation checks that its popup is shown, hides it, and works out its figures again from the
 * present state. After a batch confirmation the input stays locked for a moment.
 */
#include <algorithm>

#include "battle/BattleBoard.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "campaign/BuildListLayer.h"
#include "campaign/ManagementScene.h"
#include "core/CastleObj.h"
#include "core/DataManager.h"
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
#include "shell/PopupLayer.h"

namespace {

constexpr const char* kClick = "sound/se_click1.wav";
constexpr const char* kBuildSound = "sound/building_00.mp3";
constexpr const char* kEquip = "sound/se_equip.wav";
constexpr const char* kRing = "sound/se_ring.wav";
constexpr int kRepairAsk = 10332;
constexpr int kRepairShort = 10345;
constexpr int kBatchShort = 10346;
constexpr int kBatchRemoveAsk = 10330;
constexpr int kBatchPlaceAsk = 10331;
const engine::Color3B kShortNotice{255, 234, 0};

// Castle tiles count without condition, tower row tiles only where they have a tower slot. The
// tile must not be null.
bool isDefenderPlace(const MapTile* tile) {
    return tile->tileKind == TileCastle || (tile->tileKind == TileTowerRow && tile->towerSlot);
}

}  // namespace

// Returns a new list of pointers to the board's own tiles, so callers may add or remove units
// while they walk through it. Without a board it is empty.
std::vector<MapTile*> ManagementScene::defenderPlaces() const {
    std::vector<MapTile*> out;
    if (!castleBoard) return out;
    for (MapTile* tile : castleBoard->tiles)
        if (isDefenderPlace(tile)) out.push_back(tile);
    return out;
}

int ManagementScene::countDefenderPlaces(bool taken) const {
    int n = 0;
    // Comparing the two truth values lets one loop serve both questions: with 5 places and 2
    // units, true gives 2 and false gives 3.
    for (MapTile* tile : defenderPlaces())
        if ((tile->placedUnit != nullptr) == taken) ++n;
    return n;
}

void ManagementScene::reflashBatchBtnCheck() {
    // The buttons are independent: both show while some places are free and others taken, and
    // neither shows when the castle has no places.
    if (batchPlaceButton) batchPlaceButton->setVisible(countDefenderPlaces(false) > 0);
    if (batchRemoveButton) batchRemoveButton->setVisible(countDefenderPlaces(true) > 0);
}

void ManagementScene::processEndFewDelay() {
    inputLocked = true;
    if (castleBoard) castleBoard->inputLocked = true;
    // Each call takes a new number and its timer keeps a copy. If a second call comes 0.3 s after
    // the first, a timer of the first finds 1 against 2 and leaves the lock in place for the
    // second.
    int generation = ++_lockGeneration;
    scheduleOnce(
        [this, generation](float) {
            if (generation != _lockGeneration) return;
            inputLocked = false;
            // A panel opened meanwhile keeps the board locked behind it.
            if (castleBoard) castleBoard->inputLocked = isPanelLocked();
        },
        "processEndFewDelay", 0.5f);
}

void ManagementScene::pop_hiddenCallback(engine::Ref* sender) {
    // The cancel button sits in the box's menu, in the box, in the popup.
    engine::Node* node = dynamic_cast<engine::Node*>(sender);
    for (int up = 0; up < 3 && node; ++up) node = node->getParent();
    // showPopAction wants a text even when hiding, so the current one is handed back.
    if (auto* pop = dynamic_cast<PopupLayer*>(node)) pop->showPopAction(pop->mainLabel ? pop->mainLabel->getString() : "", false);
    engine::AudioEngine::playEffect(kClick);
}

// --- repair ----------------------------------------------------------------------------------

void ManagementScene::castleRepairProcess() {
    if (!repairPopup) return;
    // The price is for full repair only: 250 missing points ask for 1000 war funds. The
    // confirmation computes it again.
    int cost = (currentCastle->getMaxDurability() - currentCastle->durability) * kRepairPricePerPoint;
    repairPopup->showPopAction(
        engine::TextUtils::formatChecked(_dataManager->getLocalStringData(kRepairAsk), {engine::ArgKind::Int}, {cost}),
        true);
}

void ManagementScene::pop_repairCastleCallback(engine::Ref* /*sender*/) {
    // A press that arrives when the popup is not shown must not charge the player.
    if (!repairPopup || !repairPopup->shown) return;
    repairPopup->showPopAction(repairPopup->mainLabel ? repairPopup->mainLabel->getString() : "", false);
    int maximum = currentCastle->getMaxDurability();
    // Missing points are held at 0 or more, so durability above the maximum cannot turn the price
    // into a gain.
    int cost = std::max(0, maximum - currentCastle->durability) * kRepairPricePerPoint;
    if (_userData->warFunds < cost) {
        engine::AudioEngine::playEffect(kClick);
        showNotice(kRepairShort, kShortNotice);
        return;
    }
    // Reached only when the purse covers the cost, so it cannot drop below zero.
    _userData->warFunds -= cost;
    currentCastle->durability = maximum;
    if (castleBoard) castleBoard->processRepairEffect();
    engine::AudioEngine::playEffect(kBuildSound);
    updateCastleDurability(true);
}

// --- defenders ----------------------------------------------------------------------------------

bool ManagementScene::addUnitOnTile(int classId) {
    showBulidListLayer(false, 0);
    MapTile* tile = castleBoard ? castleBoard->selectedTile : nullptr;
    // Tested before a unit is made: there must be a selected tile, it must be free, and it must be
    // a defender place.
    if (!tile || tile->placedUnit || !isDefenderPlace(tile)) return false;
    // Class ids start at 1 and the levels at index 0. An id outside the range falls back to level
    // 1 instead of reading past the array.
    int level = classId >= 1 && classId <= UserData::kClassCount ? _userData->unitLevels[classId - 1] : 1;
    castleBoard->genTowerOnUnit(classId, level, TeamPlayer, tile, true);
    Unit* unit = tile->placedUnit;
    // Whether the board really placed a unit is seen only on the tile, and false tells the caller
    // not to take a price.
    if (!unit) return false;
    castleBoard->setUnitWithConsumeFund(unit->getPosition(), -unit->cost);
    reflashBatchBtnCheck();
    return true;
}

void ManagementScene::setBatchUnitCallback(engine::Ref* /*sender*/) {
    if (isPaused() || batchMode || inputLocked || isPanelLocked() || buildListLayer) return;
    engine::AudioEngine::playEffect(kClick);
    // Set before the list opens, as it marks the choice as one for all free places.
    batchMode = true;
    showBulidListLayer(true, BuildListDefenders);
}

void ManagementScene::showBatchUnitPop(int classId, int cost) {
    showBulidListLayer(false, 0);
    engine::AudioEngine::playEffect(kClick);
    // Counts before the popup opens: 6 free places at 50 each are quoted as 300.
    int count = countDefenderPlaces(false);
    if (castleBoard) castleBoard->selectedTile = nullptr;
    batchClassId = classId;
    _batchUnitCost = cost;
    batchTotalCost = cost * count;
    if (!batchPlacePopup) return;
    batchPlacePopup->showPopAction(
        engine::TextUtils::formatChecked(_dataManager->getLocalStringData(kBatchPlaceAsk),
                                         {engine::ArgKind::String, engine::ArgKind::Int},
                                         {Unit::getUnitInfoName(classId), batchTotalCost}),
        true);
}

void ManagementScene::pop_setBatchUnitCallback(engine::Ref* /*sender*/) {
    if (!batchPlacePopup || !batchPlacePopup->shown) return;
    batchPlacePopup->showPopAction(batchPlacePopup->mainLabel ? batchPlacePopup->mainLabel->getString() : "", false);
    // Runs before the funds are checked, so the short lock also follows a refusal.
    processEndFewDelay();
    std::vector<MapTile*> free;
    for (MapTile* tile : defenderPlaces())
        if (!tile->placedUnit) free.push_back(tile);
    // Priced by the places free now, which the popup's own figure matches.
    int total = _batchUnitCost * static_cast<int>(free.size());
    // The purse must cover both today's total and the quoted one. If 6 places were quoted at 300
    // and 5 are free now, 300 is still required.
    if (_userData->warFunds < std::max(total, batchTotalCost) || !castleBoard) {
        engine::AudioEngine::playEffect(kClick);
        showNotice(kBatchShort, kShortNotice);
        return;
    }
    int level = batchClassId >= 1 && batchClassId <= UserData::kClassCount ? _userData->unitLevels[batchClassId - 1] : 1;
    int paid = 0;
    for (MapTile* tile : free) {
        castleBoard->genTowerOnUnit(batchClassId, level, TeamPlayer, tile, true);
        // A place where no unit appeared is left out of the bill; paid adds up the cost of the
        // units that really stand.
        if (!tile->placedUnit) continue;
        paid += tile->placedUnit->cost;
        castleBoard->setUnitWithConsumeFund(tile->placedUnit->getPosition(), -tile->placedUnit->cost);
    }
    // Takes no more than the purse holds, so the balance ends at 0 at the lowest even if the units
    // cost more than the price in the list.
    _userData->warFunds -= std::min(paid, _userData->warFunds);
    batchPlaceButton->setVisible(false);
    batchRemoveButton->setVisible(true);
    engine::AudioEngine::playEffect(kEquip);
}

void ManagementScene::setBatchDelCallback(engine::Ref* /*sender*/) {
    if (isPaused() || inputLocked || isPanelLocked()) return;
    engine::AudioEngine::playEffect(kClick);
    if (batchRemovePopup) batchRemovePopup->showPopAction(_dataManager->getLocalStringData(kBatchRemoveAsk), true);
}

void ManagementScene::pop_setBatchDelCallback(engine::Ref* /*sender*/) {
    if (!batchRemovePopup || !batchRemovePopup->shown) return;
    batchRemovePopup->showPopAction(batchRemovePopup->mainLabel ? batchRemovePopup->mainLabel->getString() : "", false);
    engine::AudioEngine::playEffect(kRing);
    processEndFewDelay();
    if (!castleBoard) return;
    // Only units are taken off; the tiles remain, so the places are free for a new batch.
    for (MapTile* tile : defenderPlaces())
        if (tile->placedUnit) castleBoard->removeUnitByTile(tile);
    batchRemoveButton->setVisible(false);
}
