/*
 * Drives the game from the title to the world map one step per call. act() notes each change of
 * screen, holds back during transitions and waits, then hands over to the step for the title, slot
 * or prologue screen. Those steps look up the nodes they need afresh, tap at most once per call
 * and set a wait; when a node is not there yet, the next call simply tries again.
 */
#include "driver/LaunchPlayer.h"

#include "core/DataManager.h"
#include "core/UserData.h"
#include "driver/Input.h"
#include "driver/NodeFinder.h"
#include "engine/2d/Director.h"
#include "engine/2d/Scene.h"
#include "frontend/PrologueScene.h"
#include "frontend/SelectDataScene.h"
#include "frontend/TitleScene.h"
#include "shell/PopupLayer.h"
#include "shell/ScrollMenu.h"

namespace {

engine::Node* runningLayer() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

// Cards are tagged from zero, so slot 3 is the card with tag 2. Null means no scroll menu shows
// that card.
engine::Node* slotCard(int slot) {
    for (ScrollMenu* menu : driver::findAll<ScrollMenu>())
        for (engine::Node* item : menu->getChildren())
            if (item->getTag() == slot - 1) return item;
    return nullptr;
}

// Takes the first menu in the popup's box that has more than index items. It gives null until the
// popup is ready, which makes the caller try again later.
engine::Node* popupButton(PopupLayer* popup, size_t index) {
    if (!popup || !popup->box || !popup->ready) return nullptr;
    for (engine::Node* child : popup->box->getChildren())
        if (auto* menu = dynamic_cast<engine::Menu*>(child))
            if (menu->getChildren().size() > index) return menu->getChildren()[index];
    return nullptr;
}

}  // namespace

std::string LaunchPlayer::runningScreen() {
    engine::Node* layer = runningLayer();
    if (!layer) return "";
    return layer->getName().empty() ? layer->typeName() : layer->getName();
}

void LaunchPlayer::tapped(int waitFrames) { _wait = waitFrames; }

void LaunchPlayer::act() {
    auto* director = engine::Director::getInstance();
    engine::Node* layer = runningLayer();
    // Screens are told apart by layer pointer, so a new layer of the same type also counts as an
    // entry. The slot steps start over with it, as they belong to the screen just left.
    if (layer != _lastLayer) {
        _lastLayer = layer;
        _slotStep = 0;
        if (layer) _entered.push_back({runningScreen(), director->getTotalTime()});
        if (runningScreen() == kWorldMap) _reached = true;
    }
    // While a transition runs or a scene is pending, the wait does not count down either, so the
    // full pause is still ahead when the screen has settled.
    if (_reached || director->isTransitionRunning() || director->hasPendingScene()) return;
    if (_wait > 0) {
        --_wait;
        return;
    }
    const std::string screen = runningScreen();
    if (screen == "TitleScene")
        onTitle();
    else if (screen == "SelectDataScene")
        onSlots();
    else if (screen == "PrologueScene")
        onPrologue();
}

void LaunchPlayer::onTitle() {
    auto* title = dynamic_cast<TitleScene*>(runningLayer());
    if (_plan.signIn && !_signTapped && title && title->signToggle) {
        // Set before the state is checked, so the toggle is tried at most once. A player who is
        // already signed in falls through and taps start in this same call.
        _signTapped = true;
        if (!title->signedIn) {
            driver::tap(title->signToggle);
            tapped(30);  // the host's answer comes back meanwhile
            return;
        }
    }
    if (engine::Node* start = driver::findByName("start")) {
        driver::tap(start);
        tapped();
    }
}

void LaunchPlayer::onSlots() {
    auto* slots = dynamic_cast<SelectDataScene*>(runningLayer());
    if (!slots) return;
    DataManager* data = DataManager::getInstance();
    int cont = 0, fresh = 0;
    // Accepts a used slot ruling at least one castle but not all of them: with 41 castles, 1 to
    // 40.
    auto playable = [](const SlotData* s) {
        return s && s->used && s->ruledWorldCount >= 1 && s->ruledWorldCount < UserData::kCastleCount;
    };
    for (int n = 1; n <= DataManager::kSlotCount; ++n) {
        const SlotData* s = data->getSlotData(n);
        if (!s) continue;
        // The lowest matching slot wins. When the plan names a slot, cont stays 0 here and is set
        // below, once that slot has passed the same test.
        if (playable(s) && !cont && !_plan.slot) cont = n;
        if (!s->used && !fresh) fresh = n;
    }
    if (_plan.slot) {
        // A named slot that cannot be continued stops the player here, with no fallback to another
        // slot or to a new game.
        if (!playable(data->getSlotData(_plan.slot))) {
            _stuck = "slot " + std::to_string(_plan.slot) + " holds no campaign to continue";
            return;
        }
        cont = _plan.slot;
    }
    if (cont) {
        // The first tap selects the card, the second enters it.
        if (_slotStep < 2 && slotCard(cont)) {
            driver::tap(slotCard(cont));
            ++_slotStep;
            tapped();
        }
        return;
    }
    if (!fresh) {
        _stuck = "no slot to continue and none free";
        return;
    }
    // Each step moves on only after its node was found and tapped. Step 3 has nothing left to do
    // and lasts until the next layer resets it.
    switch (_slotStep) {
        case 0:
            if (engine::Node* card = slotCard(fresh)) {
                driver::tap(card);
                _slotStep = 1;
                tapped(40);  // the nation panel slides in
            }
            break;
        case 1:
            if (slots->nationPanel)
                for (engine::Node* card : slots->nationPanel->getChildren())
                    if (card->getTag() == _plan.nation) {
                        driver::tap(card);
                        _slotStep = 2;
                        tapped(40);
                        break;
                    }
            break;
        case 2:
            // Index 1 is the second item of the popup's menu.
            if (engine::Node* ok = popupButton(slots->popup, 1)) {
                driver::tap(ok);
                _slotStep = 3;
                tapped();
            }
            break;
        default:
            break;
    }
}

void LaunchPlayer::onPrologue() {
    auto* prologue = dynamic_cast<PrologueScene*>(runningLayer());
    if (!prologue) return;
    // Skip what a player can, then enter once the fifth line is up.
    if (!prologue->skipped && prologue->lineIndex < prologue->lineCount) {
        driver::tapAt(engine::Vec2(100, 100));
        tapped();
    } else if (prologue->lineIndex >= prologue->lineCount) {
        // Reached only when the line index is at the line count. If the prologue was skipped but
        // the index is still short of it, neither branch taps and the player waits.
        driver::tapAt(engine::Vec2(100, 100));
        tapped(60);
    }
}
