/*
 * Runs the building side of the castle screen: choosing a kind from the list, paying for it, and
 * upgrading, cancelling or demolishing what stands in a slot. A choice in the list puts kind,
 * class and level on the board and opens the build popup; the edit menu reaches the same popup for
 * upgrades. Both pay buttons end in payForBuilding, which checks slot, AP and purse before it
 * takes anything and then changes the slot through the board. Each window locks the board on
 * opening and releases it on closing, so the old window must be closed before the next one opens.
 */
#include <algorithm>

#include "battle/BattleBoard.h"
#include "battle/BuildingPicture.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "campaign/BuildListLayer.h"
#include "campaign/BuildingTexts.h"
#include "campaign/ManagementScene.h"
#include "core/BuildLines.h"
#include "core/BuildingPrices.h"
#include "core/CastleObj.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "shell/AchievementIds.h"
#include "shell/NativeUtils.h"
#include "shell/PopupLayer.h"
#include "shell/ScreenTable.h"

namespace {

constexpr const char* kClick = "sound/se_click1.wav";
constexpr int kNoAP = 10336;
constexpr int kNoOrbs = 10337;
constexpr int kNoFunds = 10338;
constexpr int kDemolishText = 10339;
constexpr int kDaysText = 10736;
constexpr int kCancelText = 10040;
constexpr int kOkText = 10041;
// Days for a new building paid with war funds. The build master effect in the castle brings it
// down to kMasterBuildDays, and an upgrade paid with war funds takes that single day in either
// case.
constexpr int kNewBuildDays = 3;
constexpr int kMasterBuildDays = 1;

const engine::Color3B kFundsNotice{255, 120, 0};
const engine::Color3B kOrbsNotice{255, 234, 0};

// Stops a second press on a popup button whose popup is already on its way out. A sender that is
// not a menu item, or is null, is left alone.
void disable(engine::Ref* sender) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) item->setEnabled(false);
}

}  // namespace

// --- prices and texts --------------------------------------------------------------------

int ManagementScene::getBuildWarFundsCost(int kind) { return BuildingPrices::getBuildWarFundsCost(kind); }
int ManagementScene::getBuildOrbsCost(int kind) { return BuildingPrices::getBuildOrbsCost(kind); }
int ManagementScene::getUpgradeWarFundsCost(int kind, int level) {
    return BuildingPrices::getUpgradeWarFundsCost(kind, level);
}
int ManagementScene::getUpgradeOrbsCost(int kind, int level) { return BuildingPrices::getUpgradeOrbsCost(kind, level); }

// Only the texts of unit buildings have a place for a name, which is filled with the class name;
// other kinds return their text as it is. A kind without a row gives an empty string.
std::string ManagementScene::getBuildDescription(int kind, int classId) {
    const BuildingTexts::Row* row = BuildingTexts::find(kind);
    if (!row) return {};
    std::string text = DataManager::getInstance()->getLocalStringData(row->descriptionText);
    if (!BuildingPicture::isUnitBuilding(kind)) return text;
    return engine::TextUtils::formatChecked(text, {engine::ArgKind::String}, {Unit::getUnitInfoName(classId)});
}

void ManagementScene::addLabelBarImage(engine::Sprite* building, int level, int bonus, const std::string& name) {
    BuildingPicture::addLevelBar(building, level, bonus, name);
}

void ManagementScene::showNotice(int textId, const engine::Color3B& color) {
    auto* notice = PopupLayer::showPopLayer(_dataManager->getLocalStringData(textId), 2.0f, color);
    // Without a popup there is nothing to place, and the notice is dropped; the refusal that led
    // here still stands.
    if (!notice) return;
    notice->setPosition(_visible.width / 2 + _origin.x, _visible.height / 2 + _origin.y);
    addChild(notice, 1000);
}

// --- windows sliding in and out -----------------------------------------------------------

void ManagementScene::slideIn(engine::Node* window) {
    float w = _visible.width, h = _visible.height;
    // A slide in the other direction may still be running, and both would move the same window.
    window->stopAllActions();
    // Starts 500 above the top edge, drops 50 past the middle and settles back: at a height of 640
    // the y values run 1140, 270, 320 within half a second.
    window->setPosition(w / 2, h + 500);
    window->runAction(engine::Sequence::create(engine::EaseOut::create(engine::MoveTo::create(0.4f, {w / 2, h / 2 - 50}), 0.8f),
                                               engine::MoveTo::create(0.1f, {w / 2, h / 2})));
}

void ManagementScene::slideOut(engine::Node* window) {
    float w = _visible.width, h = _visible.height;
    window->stopAllActions();
    // The entry in reverse: a short dip of 50, then up to 500 above the screen. The window stays a
    // child of the scene and is only out of sight.
    window->runAction(engine::Sequence::create(engine::EaseOut::create(engine::MoveTo::create(0.1f, {w / 2, h / 2 - 50}), 0.8f),
                                               engine::MoveTo::create(0.4f, {w / 2, h + 500})));
}

// --- the build list ------------------------------------------------------------------------

void ManagementScene::showBulidListLayer(bool show, int listId) {
    float w = _visible.width, h = _visible.height;
    // Takes x from the left edge and turns it into an offset from the middle by subtracting half
    // the width. At a width of 960, w - 60 becomes 420, just inside the right edge, while w + 200
    // becomes 680 and lies beyond it.
    auto park = [&](engine::MenuItem* item, float x) {
        item->stopAllActions();
        item->runAction(engine::MoveTo::create(0.01f, {x - w / 2, h / 2 - 50}));
    };
    if (show) {
        // A new round of choosing begins, so the pay buttons must answer again after an earlier
        // payment left the flag set.
        payBusy = false;
        for (engine::Sprite* half : listBackground) {
            half->stopAllActions();
            half->runAction(engine::FadeTo::create(0.1f, 255));
        }
        // An old list is taken out at once, since the member can hold only one.
        if (buildListLayer) buildListLayer->removeFromParent();
        buildListLayer = BuildListLayer::create(this);
        if (buildListLayer) {
            buildListLayer->reloadLayer(listId);
            buildListLayer->setPosition(0, h / 2);
            addChild(buildListLayer, 9);
        }
        if (castleBoard) {
            castleBoard->inputLocked = true;
            castleBoard->buildBtnEnable(false);
        }
        park(listCloseButton, w - 60);
        // The back button leads to the list of kinds, so it appears only for the lists between
        // that one and the defenders; elsewhere it is parked off screen.
        bool classList = listId > BuildListKinds && listId < BuildListDefenders;
        park(listBackButton, classList ? w - 140 : w + 200);
        popupMode = PopupBuildList;
        return;
    }
    for (engine::Sprite* half : listBackground) {
        half->stopAllActions();
        half->runAction(engine::FadeTo::create(0.01f, 0));
    }
    if (buildListLayer) {
        // Puts the single tile's add button back to its normal colour. This has to run before
        // batchMode is reset below, since batch mode has no single tile to restore.
        if (buildListLayer->listId == BuildListDefenders && castleBoard && castleBoard->selectedTile && !batchMode &&
            castleBoard->selectedTile->addUnitButton)
            castleBoard->selectedTile->addUnitButton->setColor(engine::Color3B::WHITE);
        buildListLayer->stopAllActions();
        buildListLayer->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.05f), engine::RemoveSelf::create()));
        // The layer lives on for 0.05 s until its action removes it. Cutting its link and clearing
        // the member here keeps it from calling the scene and keeps the scene from touching it
        // meanwhile.
        buildListLayer->managementScene = nullptr;
        buildListLayer = nullptr;
    }
    park(listCloseButton, w + 200);
    park(listBackButton, w + 200);
    // Batch mode lasts only as long as its list, so the next defender list works on one tile
    // unless the batch button sets the flag again.
    batchMode = false;
    if (castleBoard) {
        castleBoard->inputLocked = false;
        castleBoard->buildBtnEnable(true);
    }
    popupMode = PopupNone;
}

void ManagementScene::changeBuildLayer(int listId) {
    showBulidListLayer(false, 0);
    // The wait of 0.1 s is longer than the 0.05 s the old list needs to remove itself, so the two
    // do not overlap on screen.
    scheduleOnce([this, listId](float) { showBulidListLayer(true, listId); }, "changeBuildLayer", 0.1f);
}

void ManagementScene::preCallback(engine::Ref* /*sender*/) {
    engine::AudioEngine::playEffect(kClick);
    changeBuildLayer(BuildListKinds);
}

void ManagementScene::closeCallback(engine::Ref* /*sender*/) {
    engine::AudioEngine::playEffect(kClick);
    showBulidListLayer(false, 0);
}

int ManagementScene::buildUnitObject(int kind, int classId) {
    // Class ids start at 1 and the open flags at index 0, so class 3 is looked up at flag 2. The
    // range test comes first and protects the array; an id of 0 or less means a building without a
    // class and skips the check.
    if (classId > 0 && (classId > UserData::kClassCount || _userData->unitOpenFlags[classId - 1] < 1)) return 1;
    // Closing the list unlocks the board and resets popupMode. Done after showBuildPopup, it would
    // undo the lock and the mode that the popup sets.
    showBulidListLayer(false, 0);
    if (castleBoard) {
        castleBoard->buildKind = kind;
        castleBoard->buildClassId = classId;
        castleBoard->buildLevel = 1;
    }
    showBuildPopup(true, true);
    return 0;
}

// --- the build popup -------------------------------------------------------------------------

void ManagementScene::showBuildPopup(bool show, bool isNew) {
    if (!show) {
        slideOut(buildPopup);
        if (castleBoard) {
            castleBoard->inputLocked = false;
            castleBoard->buildBtnEnable(true);
        }
        popupMode = PopupNone;
        return;
    }
    // Reset before the board is checked, so the pay buttons are ready each time the popup is asked
    // for.
    payBusy = false;
    if (!castleBoard) return;
    castleBoard->inputLocked = true;
    castleBoard->buildBtnEnable(false);
    isNewBuild = isNew;
    // An upgrade takes kind and class from the saved slot, because the board may still hold those
    // of an earlier choice. The slot menus are tagged from 1001, so tag 1003 is slot 2.
    if (!isNew && castleBoard->selectedBuildMenu) {
        int layer = _userData->getCurrentCastleBuildInfo(castleBoard->selectedBuildMenu->getTag() - 1001, 0);
        castleBoard->buildKind = BuildLines::getbuildIndexByLayer(layer);
        castleBoard->buildClassId = BuildLines::getClassIDByLayer(layer);
    }
    // Both titles stay in the popup, one over the other in use, and opacity picks the one that
    // applies.
    buildTitleNew->setOpacity(isNew ? 255 : 0);
    buildTitleUpgrade->setOpacity(isNew ? 0 : 255);
    addBuildConstruct();

    int kind = castleBoard->buildKind;
    int level = castleBoard->buildLevel;
    int orbs = isNew ? getBuildOrbsCost(kind) : getUpgradeOrbsCost(kind, level);
    int funds = isNew ? getBuildWarFundsCost(kind) : getUpgradeWarFundsCost(kind, level);
    orbsPriceLabel->setString(engine::TextUtils::format("-%d", orbs));
    fundsPriceLabel->setString(engine::TextUtils::format("-%d", funds));
    buildDescriptionLabel->setString(getBuildDescription(kind, castleBoard->buildClassId));
    // A new building shows 3 days, or 1 with the build master effect; an upgrade shows 1. These
    // are the times for paying with war funds, as a payment in Orbs passes 0 days.
    int days = isNew && !_userData->isEffectBuildMasterInCastle(castleNo()) ? kNewBuildDays : kMasterBuildDays;
    int ap = _userData->getEffectAPSalePointInCastle(castleNo(), kBuildAP);
    buildDaysLabel->setString(engine::TextUtils::formatChecked(_dataManager->getLocalStringData(kDaysText),
                                                               {engine::ArgKind::Int, engine::ArgKind::Int}, {days, ap}));
    slideIn(buildPopup);
    popupMode = PopupBuild;
}

void ManagementScene::addBuildConstruct() {
    // The old picture must go first, or each opening would stack another one in the popup.
    if (buildPreview) buildPreview->removeFromParent();
    buildPreview = nullptr;
    if (!castleBoard) return;
    int kind = castleBoard->buildKind;
    int classId = castleBoard->buildClassId;
    buildPreview = BuildingPicture::create(kind, classId);
    if (!buildPreview) return;
    engine::Size size = buildPopup->getContentSize();
    // Anchored at the bottom centre, so pictures of different heights stand on the same ground
    // line.
    buildPreview->setAnchorPoint({0.5f, 0});
    buildPreview->setPosition(size.width / 2, size.height / 2 - 15);
    buildPopup->addChild(buildPreview, 2);
    addLabelBarImage(buildPreview, castleBoard->buildLevel, castleBoard->buildingBonus(kind, classId),
                     BuildingPicture::name(kind, classId));
}

void ManagementScene::buildByFundsCallback(engine::Ref* /*sender*/) {
    if (isPaused() || payBusy) return;
    // Set before anything is charged and not cleared here; only opening the next window or closing
    // the edit menu frees the buttons.
    payBusy = true;
    engine::AudioEngine::playEffect(kClick);
    payForBuilding(false);
}

void ManagementScene::buildByOrbsCallback(engine::Ref* /*sender*/) {
    if (isPaused() || payBusy) return;
    payBusy = true;
    engine::AudioEngine::playEffect(kClick);
    payForBuilding(true);
}

void ManagementScene::payForBuilding(bool withOrbs) {
    const engine::Color3B& colour = withOrbs ? kOrbsNotice : kFundsNotice;
    engine::Menu* slotMenu = castleBoard ? castleBoard->selectedBuildMenu : nullptr;
    // The slot is needed for every later step, so the payment stops here before any AP or money is
    // touched.
    if (!slotMenu) {
        engine::logError("ManagementScene: a payment without a selected slot is refused");
        showBuildPopup(false, false);
        return;
    }
    int ap = _userData->getEffectAPSalePointInCastle(castleNo(), kBuildAP);
    // AP is checked before the purse, so a player short of both sees the AP notice. The popup
    // closes on each refusal, which also unlocks the board.
    if (_userData->activePoint < ap) {
        showBuildPopup(false, false);
        showNotice(kNoAP, colour);
        return;
    }
    int kind = castleBoard->buildKind;
    int level = castleBoard->buildLevel;
    // Four prices, chosen by currency and by new or upgrade. The level is the target set by
    // editUpgradeCallback, the same one the popup used for its labels.
    int price = withOrbs ? (isNewBuild ? getBuildOrbsCost(kind) : getUpgradeOrbsCost(kind, level))
                         : (isNewBuild ? getBuildWarFundsCost(kind) : getUpgradeWarFundsCost(kind, level));
    // A reference, so the subtraction below changes the player's own balance and not a copy.
    int& purse = withOrbs ? _userData->orbs : _userData->warFunds;
    if (purse < price) {
        showBuildPopup(false, false);
        showNotice(withOrbs ? kNoOrbs : kNoFunds, colour);
        return;
    }
    // From here on nothing can refuse, so AP and money are taken together.
    _userData->consumeActivePoint(ap);
    purse -= price;
    int slot = slotMenu->getTag() - 1001;
    int currentLevel = _userData->getCurrentCastleBuildInfo(slot, 1);
    // War funds buy time-bound work. A new building goes in at level 1 with its days, while an
    // upgrade of a level 4 building passes level 4 with 1 day, so the level is not raised yet.
    if (!withOrbs && isNewBuild) {
        int days = _userData->isEffectBuildMasterInCastle(castleNo()) ? kMasterBuildDays : kNewBuildDays;
        castleBoard->changeBuildMenu(1, days, true);
    } else if (!withOrbs) {
        // Kind and class are read from the slot once more so that the board rebuilds the menu for
        // what really stands there.
        int layer = _userData->getCurrentCastleBuildInfo(slot, 0);
        castleBoard->buildKind = BuildLines::getbuildIndexByLayer(layer);
        castleBoard->buildClassId = BuildLines::getClassIDByLayer(layer);
        castleBoard->changeBuildMenu(currentLevel, 1, false);
    } else {
        // Orbs finish at once: 0 days, and level 1 for a new building or the next level for an
        // upgrade, so 4 becomes 5. That is why durability, exchange rate, income and batch buttons
        // are refreshed only in this branch.
        castleBoard->changeBuildMenu(isNewBuild ? 1 : currentLevel + 1, 0, true);
        if (kind == BuildingDefense) updateCastleDurability(true);
        if (kind == BuildingEther) {
            exchangeRate = computeExchangeRate();
            exchangeRateLabel->setString(engine::TextUtils::format("Exchange Rate x %.2f", exchangeRate));
        }
        updateIncreaseInfo();
        reflashBatchBtnCheck();
    }
    // Comes last because the payment still needed the board's selection and levels; closing
    // unlocks the board.
    showBuildPopup(false, false);
    NativeUtils::unlockAchievement(AchievementIds::kFirstBuilding);
}

void ManagementScene::closeBuildCallback(engine::Ref* /*sender*/) {
    if (isPaused()) return;
    engine::AudioEngine::playEffect(kClick);
    showBuildPopup(false, false);
}

// --- the edit menu -----------------------------------------------------------------------------

void ManagementScene::showEditMenu(bool show, int kind) {
    float w = _visible.width, h = _visible.height;
    if (!show) {
        // Also frees the pay buttons, as the edit menu is the way to the upgrade popup.
        payBusy = false;
        if (editMenu) {
            engine::Sprite* closing = editMenu;
            // Cleared before the closing animation runs, so a menu opened right after is a new
            // sprite and the old one simply removes itself.
            editMenu = nullptr;
            closing->stopAllActions();
            closing->runAction(engine::Sequence::create(engine::ScaleTo::create(0.01f, 1.1f),
                                                        engine::ScaleTo::create(0.01f, 0.1f),
                                                        engine::RemoveSelf::create()));
        }
        if (castleBoard) castleBoard->inputLocked = false;
        return;
    }
    if (editMenu) editMenu->removeFromParent();
    static const char* const kPictures[] = {"editMenuBG2.png", "editMenuBG2.png", "editMenuBG3.png", "editMenuBG1.png",
                                            "editMenuBG1.png"};
    // Keeps the index inside the five pictures; a kind of 7 would use the last one.
    kind = std::clamp(kind, 0, 4);
    editMenu = engine::Sprite::createWithSpriteFrameName(kPictures[kind]);
    editMenu->setAnchorPoint({0.5f, 0});
    editMenu->setPosition(w / 2, h / 2 - 50);
    editMenu->setScale(0.1f);
    addChild(editMenu, 300);
    auto* menu = engine::Menu::create();
    menu->setPosition(138, 70);
    editMenu->addChild(menu);
    // Builds one button from the normal and selected pictures of a stem. The y values 4, 64 and
    // 124 used below stack up to three buttons 60 apart.
    auto button = [&](const std::string& stem, void (ManagementScene::*callback)(engine::Ref*), float y) {
        auto* item = engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName(stem + "_n.png"),
                                                    engine::Sprite::createWithSpriteFrameName(stem + "_s.png"),
                                                    engine::menuCallback(this, callback));
        item->setPosition(-2, y);
        menu->addChild(item);
        return item;
    };
    // Unfinished work can only be cancelled. Everything else can be removed, and the pub, finished
    // and ether kinds add their own buttons above.
    if (kind == EditUpgrading) {
        button("btn_cancel", &ManagementScene::editCancelCallback, 4);
    } else {
        button("btn_remove", &ManagementScene::editRemoveCallback, 4);
        if (kind == EditPub) button("btn_enter", &ManagementScene::editEnterPubCallback, 64);
        if (kind == EditFinished || kind == EditEther) {
            auto* upgrade = button("btn_upgrade", &ManagementScene::editUpgradeCallback, 64);
            int slot = castleBoard && castleBoard->selectedBuildMenu ? castleBoard->selectedBuildMenu->getTag() - 1001 : -1;
            // At level 30 the button stays visible but is greyed and disabled. With no slot
            // selected the level cannot be read and the button is left enabled.
            if (slot >= 0 && _userData->getCurrentCastleBuildInfo(slot, 1) >= kMaxBuildingLevel) {
                upgrade->setEnabled(false);
                upgrade->setColor(engine::Color3B(80, 80, 80));
            }
        }
        if (kind == EditEther) button("btn_exchange", &ManagementScene::editExchangeCallback, 124);
    }
    editMenu->runAction(engine::Sequence::create(engine::ScaleTo::create(0.01f, 1.1f), engine::ScaleTo::create(0.01f, 1.0f)));
    if (castleBoard) castleBoard->inputLocked = true;
}

int ManagementScene::selectedSlot() const {
    // The tags start at 1001, so slot 0 is tag 1001 and slot 7 is tag 1008.
    return castleBoard && castleBoard->selectedBuildMenu ? castleBoard->selectedBuildMenu->getTag() - 1001 : -1;
}

void ManagementScene::editUpgradeCallback(engine::Ref* /*sender*/) {
    if (isPaused()) return;
    engine::AudioEngine::playEffect(kClick);
    // The edit menu closes first because closing releases the board, and the popup opened below
    // must be the one that locks it again.
    showEditMenu(false, 0);
    int slot = selectedSlot();
    if (slot < 0) return;
    // The target level must be on the board before the popup opens, since prices and the level bar
    // are taken from it: a level 4 building sets 5.
    castleBoard->buildLevel = _userData->getCurrentCastleBuildInfo(slot, 1) + 1;
    showBuildPopup(true, false);
}

void ManagementScene::editRemoveCallback(engine::Ref* /*sender*/) {
    if (isPaused()) return;
    engine::AudioEngine::playEffect(kClick);
    showEditMenu(false, 0);
    // Drops a question that is still open, so the member never loses track of a popup on screen.
    removePop();
    removeConfirmPopup = PopupLayer::showPopLayer(
        _dataManager->getLocalStringData(kDemolishText), _dataManager->getLocalStringData(kCancelText),
        _dataManager->getLocalStringData(kOkText), engine::menuCallback(this, &ManagementScene::pop_cancelCallback),
        engine::menuCallback(this, &ManagementScene::pop_removeBuildCallback), true, true);
    if (!removeConfirmPopup) return;
    removeConfirmPopup->setPosition(_visible.width / 2 + _origin.x, _visible.height / 2 + _origin.y);
    addChild(removeConfirmPopup, 1000);
}

void ManagementScene::pop_cancelCallback(engine::Ref* sender) {
    disable(sender);
    engine::AudioEngine::playEffect(kClick);
    removePop();
}

void ManagementScene::pop_removeBuildCallback(engine::Ref* sender) {
    disable(sender);
    engine::AudioEngine::playEffect(kClick);
    // The question goes away before the board changes; the member is null from here on.
    removePop();
    if (castleBoard) castleBoard->removeBuildMenuAndReset();
    // The building may have added to the income or the defender places, so both are worked out
    // again after the removal.
    updateIncreaseInfo();
    reflashBatchBtnCheck();
}

void ManagementScene::removePop() {
    // May be called with no question open; clearing the member makes a second call harmless.
    if (removeConfirmPopup) removeConfirmPopup->removePopLayer();
    removeConfirmPopup = nullptr;
}

void ManagementScene::editExchangeCallback(engine::Ref* /*sender*/) {
    if (isPaused()) return;
    engine::AudioEngine::playEffect(kClick);
    showEditMenu(false, 0);
    showExchangPop(true);
}

void ManagementScene::editEnterPubCallback(engine::Ref* sender) {
    // The pause test stands first on purpose: beginLeave can succeed only once, and a press during
    // a pause must not use that up.
    if (isPaused() || !beginLeave()) return;
    engine::AudioEngine::playEffect(kClick);
    disable(sender);
    // Saved before the screen table is asked to switch, while the castle data of this scene is
    // still at hand.
    currentCastleSave();
    ScreenTable::go({SceneChange::Screen::Castle, SceneChange::Screen::Pub, ScenePub, nullptr});
}

void ManagementScene::editCancelCallback(engine::Ref* /*sender*/) {
    if (isPaused()) return;
    engine::AudioEngine::playEffect(kClick);
    showEditMenu(false, 0);
    int slot = selectedSlot();
    if (slot < 0) return;
    // The board needs kind and class of the slot before it can rebuild the menu, as its fields may
    // describe another building.
    int layer = _userData->getCurrentCastleBuildInfo(slot, 0);
    castleBoard->buildKind = BuildLines::getbuildIndexByLayer(layer);
    castleBoard->buildClassId = BuildLines::getClassIDByLayer(layer);
    // Passes the saved level with 0 days, which ends the waiting work at the level the building
    // already had. Nothing is added to the purse or the AP here.
    castleBoard->changeBuildMenu(_userData->getCurrentCastleBuildInfo(slot, 1), 0, true);
}
