/*
 * Routes touches, keys and button taps to the part of the fight that should have them. An open
 * option window or hero list takes touches first; otherwise onTouchesBegan() picks an owner, 1 for
 * the strip or 2 for the board, and the moves and the end follow touchOwner. inputLocked stops
 * touches meant for strip and board. The ways to retreat set battleRetreat and battleResult first
 * and then call gameEndState(), which reads both.
 */
#include <cmath>

#include "battle/BattleBoard.h"
#include "battle/BattleEntryLayer.h"
#include "battle/BattleScene.h"
#include "battle/HeroEntryList.h"
#include "core/DataManager.h"
#include "engine/2d/Director.h"
#include "engine/2d/MenuItem.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/Touch.h"
#include "shell/OptionLayer.h"
#include "shell/PanelChrome.h"
#include "shell/PopupLayer.h"
#include "shell/TutorialLayer.h"

namespace {
// Reads the first two touches unchecked, so the caller must have at least two.
float fingerDistance(const std::vector<engine::Touch*>& touches) {
    return touches[0]->getLocation().distance(touches[1]->getLocation());
}
}  // namespace

void BattleScene::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (touches.empty() || isPaused()) return;
    const engine::Vec2 location = touches.front()->getLocation();
    // Tested before the running check, because a tap on the finished result is the one touch still
    // accepted after the fight.
    if (battleState == BattleShown) {
        if (resultStep == 4) leaveBattle();
        return;
    }
    if (battleState != BattleRunning) return;
    if (openPanelId == PanelOption) {
        if (optionLayer) optionLayer->touchBeganCheck(location);
        return;
    }
    if (openPanelId == PanelHeroList) {
        if (heroEntryList) heroEntryList->touchBeganCheck(location);
        return;
    }
    if (inputLocked) return;
    touchMoved = false;
    touchOwner = 0;
    if (touches.size() >= 2) {
        // The starting distance for the pinch that pinchZoom() continues as the fingers move.
        // touchOwner stays 0 here.
        if (battleBoard) battleBoard->pinchDistance = fingerDistance(touches);
        return;
    }
    touchStart = location;
    // The strip is asked first, so a touch it takes does not also reach the board. If neither
    // takes it the owner stays 0, and later moves still go to the board.
    if (entryLayer && entryLayer->touchBeganCheck(location))
        touchOwner = 1;
    else if (battleBoard && battleBoard->touchBeganCheck(location))
        touchOwner = 2;
}

void BattleScene::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    if (touches.empty() || isPaused() || battleState != BattleRunning) return;
    engine::Touch* touch = touches.front();
    const engine::Vec2 location = touch->getLocation();
    const engine::Vec2 delta = location - touch->getPreviousLocation();
    if (openPanelId == PanelOption) {
        if (optionLayer) optionLayer->touchMoveCheck(location);
        return;
    }
    if (openPanelId == PanelHeroList) {
        if (heroEntryList) heroEntryList->touchMoveCheck(delta, location);
        return;
    }
    if (inputLocked) return;
    if (touches.size() >= 2) {
        if (battleBoard) battleBoard->pinchZoom(fingerDistance(touches));
        return;
    }
    const engine::Vec2 d = touchStart - location;
    // The summed offset, cut to a whole number, must pass 10: (8, 5) gives 13 and counts as a
    // move, (6, 4) gives 10 and does not. Once set, the flag lasts until the next touch begins.
    if (!touchMoved && static_cast<int>(std::fabs(d.x + d.y)) > 10) touchMoved = true;
    if (touchOwner == 1) {
        if (entryLayer) entryLayer->touchMoveCheck(delta);
    } else if (battleBoard) {
        battleBoard->touchMoveCheck(delta);
    }
}

// Goes by the owner chosen at the start and not by where the finger lifts, so a drag from the
// strip that ends over the board is still finished by the strip.
void BattleScene::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
    if (touches.empty() || isPaused() || battleState != BattleRunning) return;
    const engine::Vec2 location = touches.front()->getLocation();
    if (openPanelId == PanelOption) {
        if (optionLayer) optionLayer->touchEndCheck(location);
        return;
    }
    if (openPanelId == PanelHeroList) {
        if (heroEntryList) heroEntryList->touchEndCheck(location);
        return;
    }
    if (inputLocked) return;
    if (touchOwner == 1) {
        if (entryLayer) entryLayer->touchEndCheck(location);
    } else if (battleBoard) {
        battleBoard->touchEndCheck(location);
    }
}

// Each press of the back key undoes one thing, in the order of the branches, and only when nothing
// is open does it ask about leaving the fight.
void BattleScene::onKeyReleased(int code) {
    if (code == engine::KeyCode::Home) {
        engine::log("You pressed home button");
        return;
    }
    if (code != engine::KeyCode::Back) return;
    engine::log("You pressed back button");
    if (battleState != BattleRunning) return;
    // Pause has to come first, since closeHeroesCallback() refuses to work while paused.
    if (isPaused()) {
        optionLayer->pauseCallback(nullptr);
        // The pause was lifted by a direct call and not by a tap on the toggle, so its picture is
        // set here.
        if (pauseToggle) pauseToggle->setSelectedIndex(0);
    } else if (openPanelId == PanelHeroList) {
        closeHeroesCallback();
    } else if (isHelpShown()) {
        tutorialLayer->showTutorialPop(false);
    } else if (openPanelId != PanelNone) {
        allClosePopupMenu(PanelCloseAll);
        // allClosePopupMenu() stores the id it was given, here PanelCloseAll, so the id must be
        // reset afterwards.
        openPanelId = PanelNone;
        setPanelLock(false);
        inputLocked = false;
        if (battleBoard) battleBoard->inputLocked = false;
    } else if (confirmPopup) {
        removePop();
    } else {
        // The pointer is kept so that the next press removes this question instead of stacking
        // another.
        confirmPopup = PopupLayer::showPopLayer(dataManager->getLocalStringData(10039),
                                                dataManager->getLocalStringData(10040),
                                                dataManager->getLocalStringData(10041),
                                                engine::menuCallback(this, &BattleScene::pop_cancelCallback),
                                                engine::menuCallback(this, &BattleScene::pop_goToWorldCallback), true, true);
        if (confirmPopup) {
            confirmPopup->setPosition(visibleSize.width / 2, visibleSize.height / 2);
            addChild(confirmPopup, 1000);
        }
    }
}

// Does nothing without a popup. The pointer must be cleared, because onKeyReleased() takes a
// non-null one for an open question.
void BattleScene::removePop() {
    if (!confirmPopup) return;
    confirmPopup->removePopLayer();
    confirmPopup = nullptr;
}

void BattleScene::pop_cancelCallback(engine::Ref* sender) {
    // Keeps a second tap on the same button from running the callback again.
    if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) item->setEnabled(false);
    PanelChrome::playClick();
    removePop();
}

void BattleScene::pop_goToWorldCallback(engine::Ref* sender) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) item->setEnabled(false);
    PanelChrome::playClick();
    removePop();
    // Checked before battleRetreat is set, so a fight that is already over does not leave the flag
    // standing.
    if (battleState != BattleRunning) return;
    dataManager->battleRetreat = true;
    battleResult = 2;
    gameEndState();
    dataManager->sceneAfterBattle = SceneWorldMap;
}

// Gives up the fight on behalf of a panel that wants another screen. The answer is true even when
// the fight is already over, but then the target is left unchanged.
bool BattleScene::leaveInPlace(int sceneId) {
    if (battleState != BattleRunning) return true;
    dataManager->battleRetreat = true;
    battleResult = 2;
    gameEndState();
    // Must follow gameEndState(), which resets the target to the world map. The change itself
    // waits until leaveBattle() reads this value.
    dataManager->sceneAfterBattle = sceneId;
    return true;
}

// Puts the option layer away when a different panel takes over, then records the new id. PanelNone
// only resets the id and leaves the layer alone.
void BattleScene::allClosePopupMenu(int panelId) {
    if (panelId != PanelNone && panelId != openPanelId && optionLayer) optionLayer->putAway();
    openPanelId = panelId;
}

// The scene and the board each keep an inputLocked flag; setting both here stops them from
// disagreeing.
void BattleScene::setPanelLock(bool locked) {
    PanelHost::setPanelLock(locked);
    inputLocked = locked;
    if (battleBoard) battleBoard->inputLocked = locked;
}

void BattleScene::changeSpeedCallback(engine::Ref*) {
    PanelChrome::playClick();
    // Switches between 1.0 and 0.5. Comparing with 0.9 avoids an exact float test, and the
    // toggle's picture follows the stored factor: 0.5 shows index 1.
    dataManager->battleSpeedFactor = dataManager->battleSpeedFactor > 0.9f ? 0.5f : 1.0f;
    if (speedToggle) speedToggle->setSelectedIndex(dataManager->battleSpeedFactor < 0.9f ? 1 : 0);
}

// Older moves are stopped first, so quick taps do not leave two moves pulling at one node. The
// target is absolute.
void BattleScene::moveTo(engine::Node* node, const engine::Vec2& to) {
    if (!node) return;
    node->stopAllActions();
    node->runAction(engine::MoveTo::create(0.1f, to));
}

// Shows or hides the deployment strip together with its toggle, its background and the heroes
// button.
void BattleScene::showEntryCallback(engine::Ref*) {
    if (!entryLayer) return;
    const bool allowed = battleState == BattleRunning && openPanelId < PanelHeroList && !isPaused();
    if (!allowed) {
        // The toggle flipped its picture on the tap: put it back.
        stripToggle->setSelectedIndex(entryLayer->stripHidden ? 1 : 0);
        return;
    }
    PanelChrome::playClick();
    const float w = visibleSize.width;
    const float left = -w / 2, right = w / 2;
    const bool show = entryLayer->stripHidden;
    const float y = show ? 170.0f : 0.0f;
    moveTo(stripToggle, {left + 20, y});
    // Once the heroes are used up the button stays 300 beyond the right edge and only its height
    // changes.
    moveTo(heroesButton, {heroesAvailable ? right - 10 : right + 300, y});
    moveTo(stripBackground, {w / 2, show ? 0.0f : -200.0f});
    entryLayer->stopAllActions();
    entryLayer->runAction(engine::MoveBy::create(0.1f, {0, show ? 200.0f : -200.0f}));
    // show was read from the old value, so this flips the flag, and the toggle's picture is then
    // set from it.
    entryLayer->stripHidden = !show;
    stripToggle->setSelectedIndex(entryLayer->stripHidden ? 1 : 0);
}

// Empty, so a menu item given this callback answers a tap with no action.
void BattleScene::blankCallBack(engine::Ref*) {}
