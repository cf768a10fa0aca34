/*
 * Routes touches and the back key to whichever part of the castle scene is active, and saves the
 * castle on the way out. A touch runs through began, moved and ended, which share the drag flag,
 * the hero icon under the finger and the slider grab; the options panel gets it first, then hero
 * icons, then the board and the open popup. The back key undoes one layer at a time and leaves for
 * the world map when nothing is left to close. Leaving goes through a one-time latch, then the
 * save, then the screen change.
 */
#include <cmath>

#include "battle/BattleBoard.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "campaign/BuildListLayer.h"
#include "campaign/ManagementScene.h"
#include "core/CastleObj.h"
#include "core/DataManager.h"
#include "core/HeroCard.h"
#include "core/UnitTempObj.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/Touch.h"
#include "shell/OptionLayer.h"
#include "shell/PopupLayer.h"
#include "shell/PurchaseLayer.h"
#include "shell/ScreenTable.h"
#include "shell/TutorialLayer.h"

namespace {
constexpr const char* kClick = "sound/se_click1.wav";
constexpr int kDragThreshold = 10;
}  // namespace

// --- panels ----------------------------------------------------------------------------------

void ManagementScene::allClosePopupMenu(int panelId) {
    // Switching to a different panel puts the stores, the options and the build windows away
    // first. PanelNone, or the id that is already open, closes nothing and is just recorded.
    if (panelId != PanelNone && panelId != openPanelId) {
        for (PurchaseLayer* store : {fundsStore, orbsStore})
            if (store) store->putAway();
        if (optionLayer) optionLayer->putAway();
        closeBuildPop();
    }
    openPanelId = panelId;
}

void ManagementScene::setPanelLock(bool locked) {
    // The board keeps its own copy of the lock, so both have to be set together.
    PanelHost::setPanelLock(locked);
    if (castleBoard) castleBoard->inputLocked = locked;
}

void ManagementScene::closeBuildPop() {
    float w = _visible.width, h = _visible.height;
    // Cancelled before the windows are put away, so that a pending timer cannot fire into a closed
    // state.
    unschedule("changeBuildLayer");
    for (engine::Node* window : {static_cast<engine::Node*>(buildPopup), static_cast<engine::Node*>(exchangePopup)}) {
        if (!window) continue;
        // A slide still in progress would go on moving the window after the position is set, so it
        // is stopped first.
        window->stopAllActions();
        window->setPosition(w / 2, h + 500);
    }
    if (buildListLayer) showBulidListLayer(false, 0);
    if (editMenu) {
        editMenu->removeFromParent();
        // The pointer doubles as the sign that an edit menu is open, so it must not outlive the
        // node.
        editMenu = nullptr;
    }
    // Whatever was open, nothing is now: no mode, and the slots answer again.
    sliderGrabbed = false;
    popupMode = PopupNone;
    if (castleBoard) castleBoard->buildBtnEnable(true);
}

// --- hero icons --------------------------------------------------------------------------------

engine::Sprite* ManagementScene::heroIconAt(const engine::Vec2& point) const {
    // The first icon containing the point wins, and null means none. The boxes are in the icons'
    // parent space, so that space has to match the one the touch point is given in.
    for (engine::Sprite* icon : heroIcons)
        if (icon->getBoundingBox().containsPoint(point)) return icon;
    return nullptr;
}

void ManagementScene::showHeroAbility(engine::Sprite* icon) {
    // The icon's tag carries the id that the card is created from. If no card comes back, the
    // popup keeps its previous text.
    HeroCard* card = HeroCard::create(icon->getTag(), true);
    if (!card) return;
    AbilityExplain info = HeroCard::getAbilityInfo(card->castleSkillIndex);
    heroSkillLabel->setString("[" + info.name + "]\n" + info.explain);
}

// --- touches ---------------------------------------------------------------------------------------

void ManagementScene::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    engine::Vec2 point = touches.front()->getLocation();
    // Tested ahead of the pause check, so the options panel still receives touches while the game
    // is paused.
    if (openPanelId == PanelOption) {
        if (optionLayer) optionLayer->touchBeganCheck(point);
        return;
    }
    if (isPaused() || inputLocked || isPanelLocked()) return;
    dragged = false;
    if (touches.size() >= 2) {
        // Stores the starting distance between the fingers for the later pinchZoom calls.
        // Returning here keeps a second finger from starting a tap, a drag or a slider grab.
        if (castleBoard) castleBoard->pinchDistance = point.distance(touches[1]->getLocation());
        return;
    }
    touchStart = lastTouch = point;
    // A touch outside the edit menu closes it and then carries on, so the same touch can also
    // reach an icon or the board.
    if (editMenu && !editMenu->getBoundingBox().containsPoint(point)) showEditMenu(false, 0);
    heroPopupActive = false;
    if (engine::Sprite* icon = heroIconAt(point)) {
        heroUnderFinger = icon;
        // Marks the touch as begun on a hero icon. It stays set until release, so sliding off the
        // icon does not turn the gesture into a board drag.
        heroPopupActive = true;
        showHeroAbility(icon);
        return;
    }
    if (castleBoard) castleBoard->touchBeganCheck(point);
    if (popupMode == PopupBuildList && buildListLayer) buildListLayer->touchBeganCheck(point);
    if (popupMode == PopupExchange && exchangePopup) {
        // The knob's box is in the window's coordinates, so the touch is converted before the
        // test.
        engine::Vec2 local = exchangePopup->convertToNodeSpace(point);
        if (sliderKnob->getBoundingBox().containsPoint(local)) {
            sliderGrabbed = true;
            sliderKnob->runAction(engine::ScaleTo::create(0.01f, 0.9f));
        }
    }
}

void ManagementScene::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    engine::Touch* touch = touches.front();
    engine::Vec2 point = touch->getLocation();
    if (openPanelId == PanelOption) {
        if (optionLayer) optionLayer->touchMoveCheck(point);
        return;
    }
    if (isPaused() || inputLocked || isPanelLocked()) return;
    if (touches.size() >= 2) {
        // Zooming is limited to the bare board; with a popup open, a two-finger move is swallowed.
        if (popupMode == PopupNone && castleBoard) castleBoard->pinchZoom(point.distance(touches[1]->getLocation()));
        return;
    }
    engine::Sprite* icon = heroIconAt(point);
    // The ability text is rebuilt when the finger reaches a different icon, not on each move
    // event.
    if (icon != heroUnderFinger) {
        heroUnderFinger = icon;
        if (icon) showHeroAbility(icon);
    }
    if (heroUnderFinger) {
        heroSkillPopup->setPosition(point + engine::Vec2(-180, -80));
        return;
    }
    // Off any icon, the popup is hidden by moving it beyond the screen.
    heroSkillPopup->setPosition(_visible.width + 300, _visible.height + 300);
    if (heroPopupActive) return;
    engine::Vec2 moved = touchStart - point;
    // Once set, the flag holds until the next touch begins, so returning to the starting point
    // does not make the gesture a tap again. The build list receives it on release.
    if (static_cast<int>(std::fabs(moved.x + moved.y)) > kDragThreshold) dragged = true;
    // The board and the build list scroll by the movement since the last event, while the slider
    // needs the absolute position.
    engine::Vec2 step = point - touch->getPreviousLocation();
    if (castleBoard) castleBoard->touchMoveCheck(step);
    if (popupMode == PopupBuildList && buildListLayer) buildListLayer->touchMoveCheck(step);
    if (popupMode == PopupExchange && sliderGrabbed) setSliderX(exchangePopup->convertToNodeSpace(point).x);
}

void ManagementScene::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    engine::Vec2 point = touches.front()->getLocation();
    if (openPanelId == PanelOption) {
        if (optionLayer) optionLayer->touchEndCheck(point);
        return;
    }
    if (isPaused()) return;
    lastTouch = point;
    // The hero popup is cleared before the lock test, so a lock that arrives in mid-touch cannot
    // leave it on screen.
    heroUnderFinger = nullptr;
    heroSkillPopup->setPosition(_visible.width + 300, _visible.height + 300);
    heroPopupActive = false;
    if (!inputLocked && !isPanelLocked()) {
        if (castleBoard) castleBoard->touchEndCheck(point);
        if (popupMode == PopupBuildList && buildListLayer)
            buildListLayer->touchEndCheck(point, dragged);
        else if (popupMode == PopupExchange && sliderGrabbed)
            sliderKnob->runAction(engine::ScaleTo::create(0.01f, 1.0f));
    }
    // Dropped even when input is locked, so the next touch cannot go on dragging the knob.
    sliderGrabbed = false;
}

// --- the back key ------------------------------------------------------------------------------------

void ManagementScene::onKeyReleased(int code) {
    if (code == engine::KeyCode::Home) {
        engine::log("You pressed home button");
        return;
    }
    if (code != engine::KeyCode::Back) return;
    engine::log("You pressed back button");
    if (removeConfirmPopup) removePop();  // and the chain goes on
    // While paused, the key acts on the pause alone and leaves what lies beneath untouched.
    if (isPaused()) {
        if (optionLayer) optionLayer->pauseCallback(nullptr);
        // The button shows "pause" again, as after a tap on it.
        if (pauseToggle) pauseToggle->setSelectedIndex(0);
        return;
    }
    for (PopupLayer* pop : {batchPlacePopup, batchRemovePopup, repairPopup}) {
        if (pop && pop->shown) {
            // The popup's current text is handed back to it, so hiding does not replace the
            // message. The first one shown ends the search, so one press closes one popup.
            pop->showPopAction(pop->mainLabel ? pop->mainLabel->getString() : "", false);
            return;
        }
    }
    if (tutorialLayer && tutorialLayer->shown) {
        tutorialLayer->closeCallback(nullptr);
        return;
    }
    if (openPanelId != PanelNone) {
        // An id that differs from the open panel makes allClosePopupMenu close everything. It also
        // records that id, which is why openPanelId is reset right after.
        allClosePopupMenu(PanelCloseAll);
        openPanelId = PanelNone;
        setPanelLock(false);
        inputLocked = false;
        if (castleBoard) castleBoard->inputLocked = false;
        return;
    }
    switch (popupMode) {
        case PopupBuildList: showBulidListLayer(false, 0); return;
        case PopupBuild: showBuildPopup(false, false); return;
        case PopupExchange: showExchangPop(false); return;
        default: break;
    }
    if (editMenu) {
        showEditMenu(false, 0);
        return;
    }
    // With no button as sender, the cast in worldCallback yields null and the disabling is
    // skipped.
    worldCallback(nullptr);
}

// --- saving and leaving ---------------------------------------------------------------------------------

bool ManagementScene::beginLeave() {
    // True for the first caller and false afterwards, so a double tap cannot save and change the
    // screen twice.
    if (_leaving) return false;
    _leaving = true;
    return true;
}

void ManagementScene::currentCastleSave() {
    // The garrison is rebuilt from the units on the board; without clearing it first, a second
    // save would add them all again.
    currentCastle->clearGarrison();
    if (castleBoard) {
        for (Unit* unit : castleBoard->units) {
            // A unit without a tile has no column or row to store, so it is left out.
            if (!unit->tile) continue;
            currentCastle->garrison.push_back(new UnitTempObj(unit->classId, unit->hp, unit->tile->column,
                                                              unit->tile->row, unit->macroConditions,
                                                              unit->macroProcesses));
        }
    }
    _userData->reflashUnitLevelTable(false);
    _userData->saveGame();
    _dataManager->saveSlotData(_userData->getRuledWorldCount(), _userData->gameDay, _userData->warFunds,
                               _userData->orbs, _userData->clearCount);
}

void ManagementScene::worldCallback(engine::Ref* sender) {
    // The pause test comes first on purpose: if beginLeave ran while paused, it would use up the
    // latch and later attempts to leave would fail.
    if (isPaused() || !beginLeave()) return;
    engine::AudioEngine::playEffect(kClick);
    if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) item->setEnabled(false);
    // Saved before the change is requested, while the castle and the board are still in place.
    currentCastleSave();
    ScreenTable::go({SceneChange::Screen::Castle, SceneChange::Screen::WorldMap, SceneWorldMap,
                     SceneChange::kMusicWorldMap});
}
