/*
 * Carries the pub's spoken lines and its input. dialogStartString sets a line up, messageInterval
 * types it tick by tick, and the next touch completes or dismisses it before the hero strip gets
 * touches again. The back key undoes one level at a time: an open store, then a running talk, and
 * last the pub itself.
 */
#include "army/HeroCardListLayer.h"
#include "army/PubScene.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/Touch.h"
#include "shell/PopupLayer.h"
#include "shell/SceneChange.h"
#include "shell/ScreenTable.h"

namespace {
constexpr const char* kClick = "sound/se_click1.wav";
constexpr const char* kTypeSound = "sound/type1.wav";
}  // namespace

// --- speech ------------------------------------------------------------------------

void PubScene::dialogStartString(const std::string& text) {
    // Starting a line replaces one still being typed, as the shown part is emptied and the target
    // overwritten.
    speechActive = true;
    typingState = 1;
    shownText.clear();
    targetText = engine::TextUtils::utf8ToUtf16(text);
}

void PubScene::messageInterval(float /*dt*/) {
    if (typingState == 1) {
        // The length is tested before a unit is added, so the end is noticed one tick late: a line
        // of 3 units grows on ticks 1 to 3, and tick 4 sets typingState to 2.
        if (shownText.size() >= targetText.size()) {
            typingState = 2;
        } else {
            shownText = targetText.substr(0, shownText.size() + 1);
            dialogLabel->setString(engine::TextUtils::utf16ToUtf8(shownText));
            engine::AudioEngine::playEffect(kTypeSound);
        }
    }
    // Counts whether or not a line is being typed.
    if (actionBusy && ++actionCooldown > kCooldownTicks) {
        actionBusy = false;
        actionCooldown = 0;
    }
}

// --- touches ------------------------------------------------------------------------

void PubScene::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (inputLocked || isPanelLocked() || touches.empty()) return;
    // Cleared on each new touch, because a lock set in mid-touch makes onTouchesEnded return
    // before it can clear the flag.
    _speechTouch = false;
    if (speechActive) {
        speechActive = false;
        if (typingState == 1) {
            shownText = targetText;
            dialogLabel->setString(engine::TextUtils::utf16ToUtf8(shownText));
        }
        typingState = 2;
        _speechTouch = true;
        return;
    }
    if (heroList) heroList->touchBeganCheck(touches.front()->getLocation());
}

void PubScene::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    // Only a single finger drags the strip.
    if (inputLocked || isPanelLocked() || touches.size() != 1 || _speechTouch) return;
    engine::Touch* touch = touches.front();
    if (heroList) heroList->touchMoveCheck(touch->getLocation() - touch->getPreviousLocation(), touch->getLocation());
}

void PubScene::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
    if (inputLocked || isPanelLocked() || touches.empty()) return;
    // The touch that completed a line does not pick a card when it lifts.
    if (_speechTouch) {
        _speechTouch = false;
        return;
    }
    if (heroList) heroList->touchEndCheck(touches.front()->getLocation());
}

// --- keys and leaving ------------------------------------------------------------------

void PubScene::onKeyReleased(int code) {
    if (code == engine::KeyCode::Home) {
        engine::log("You pressed home button");
        return;
    }
    if (code != engine::KeyCode::Back) return;
    engine::log("You pressed back button");
    // Every popup of the pub acts on the current hero: while one is open the
    // key leaves it to its buttons.
    if (pubPopup) return;
    if (openPanelId != PanelNone) {
        allClosePopupMenu(PanelCloseAll);
        // allClosePopupMenu has just recorded PanelCloseAll as the open panel; left so, the next
        // back key would end here again.
        openPanelId = PanelNone;
        setPanelLock(false);
        inputLocked = false;
        return;
    }
    if (talkState != TalkChoosing) {
        cancelCallback(nullptr);
        return;
    }
    // Finds the exit button so that backCallback can disable it, as it does after a real press.
    // Without one it passes null, which the cast there lets through.
    engine::MenuItem* exit = exitMenu && !exitMenu->getChildren().empty()
                                 ? dynamic_cast<engine::MenuItem*>(exitMenu->getChildren().front())
                                 : nullptr;
    backCallback(exit);
}

void PubScene::backCallback(engine::Ref* sender) {
    // A second press while the screen is changing must not save and switch again.
    if (_leaving) return;
    _leaving = true;
    engine::AudioEngine::playEffect(kClick);
    if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) item->setEnabled(false);
    // Only the slot file: the slot index keeps its summary until the castle
    // screen or the map writes it.
    _userData->saveGame();
    ScreenTable::go({SceneChange::Screen::Pub, SceneChange::Screen::Castle, SceneManagement, nullptr});
}
