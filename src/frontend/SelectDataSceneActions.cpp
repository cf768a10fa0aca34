/*
 * Handles the slot screen's taps. Most choices first ask a question through showPopup, whose
 * confirm button leads to one of the pop_ methods; these change the slot's data and then the
 * scene. The popup field holds one popup at a time, and opening or answering a question removes
 * the previous one. Scene changes pass through leave(), a latch that opens once and is not reset
 * here, so data is written before the latch is taken and a failed write leaves the screen usable.
 */
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "frontend/DataListLayer.h"
#include "frontend/FrontEndNodes.h"
#include "frontend/SelectDataScene.h"
#include "shell/AchievementIds.h"
#include "shell/NativeUtils.h"
#include "shell/PopupLayer.h"
#include "shell/ScreenTable.h"

// What the slot screen's buttons, cards and popups do.

using FrontEndNodes::disableSender;

using FrontEndNodes::kCancelText;
using FrontEndNodes::kOkText;

namespace {

constexpr int kDeleteQuestion = 10394;
constexpr int kDeleteText = 10395;
constexpr int kNewGameQuestion = 10396;
constexpr int kGameOverQuestion = 10397;
constexpr int kClearedQuestion = 10398;

using SceneChange::Screen;

}  // namespace

// The first call returns true and later ones false, so two quick taps cannot start two scene
// changes. Callers take it as their last step before the change.
bool SelectDataScene::leave() {
    if (_leaving) return false;
    _leaving = true;
    return true;
}

void SelectDataScene::removePop() {
    if (!popup) return;
    popup->removePopLayer();
    popup = nullptr;
}

void SelectDataScene::showPopup(const std::string& text, const std::string& rightText,
                                void (SelectDataScene::*confirm)(engine::Ref*)) {
    // The field tracks a single popup; without this step an earlier one would stay on screen with
    // no pointer left to remove it.
    removePop();
    popup = PopupLayer::showPopLayer(text, _data->getLocalStringData(kCancelText), rightText,
                                     engine::menuCallback(this, &SelectDataScene::pop_cancelCallback),
                                     engine::menuCallback(this, confirm), true, true);
    if (!popup) return;
    popup->setPosition(engine::Vec2(_width / 2, _height / 2));
    addChild(popup, 1000);
}

void SelectDataScene::pop_cancelCallback(engine::Ref* sender) {
    disableSender(sender);
    FrontEndNodes::playClick();
    removePop();
}

// --- the nation panel and a new game ----------------------------------------------

void SelectDataScene::showNewGameForNationBG(bool show) {
    // Stops a slide or fade still under way, which would otherwise run against the new one when
    // the panel is opened and closed quickly.
    nationBackdrop->stopAllActions();
    nationPanel->stopAllActions();
    // This point, 40 short of the centre, gives both moves a bounce: the panel comes in past the
    // centre and settles back in 0.1 s, and on the way out it dips here before it travels to 2 *
    // _height.
    const engine::Vec2 near(_width / 2, _height / 2 - 40);
    if (show) {
        nationBackdrop->runAction(engine::FadeTo::create(0.5f, 220));
        nationPanel->runAction(engine::Sequence::create(engine::MoveTo::create(0.4f, near),
                                                        engine::MoveTo::create(0.1f, engine::Vec2(_width / 2, _height / 2))));
    } else {
        nationBackdrop->runAction(engine::FadeTo::create(0.5f, 0));
        nationPanel->runAction(engine::Sequence::create(engine::MoveTo::create(0.1f, near),
                                                        engine::MoveTo::create(0.4f, engine::Vec2(_width / 2, 2 * _height))));
    }
    // The list layer keeps its own copy of this state, so both flags change together. nationMode
    // is the one backCallback reads.
    dataList->nationPanelShown = show;
    nationMode = show;
    enableSlotButtons(false);
}

void SelectDataScene::newMakeDataCallback(engine::Ref* sender) {
    auto* card = dynamic_cast<engine::MenuItem*>(sender);
    if (!card) return;
    FrontEndNodes::playClick();
    // The two steps cancel each other, so the card ends where it began.
    card->runAction(engine::Sequence::create(engine::MoveBy::create(0.05f, engine::Vec2(4, -8)),
                                             engine::MoveBy::create(0.05f, engine::Vec2(-4, 8))));
    // Tags count nations from 1 while the names start at kNationNameText, so tag 3 reads
    // kNationNameText + 2. The confirm callback receives no nation, so the choice is stored in the
    // data manager now, and cancelling does not undo it.
    const int nation = card->getTag();
    _data->myNation = nation;
    std::string name = _data->getLocalStringData(kNationNameText + nation - 1);
    showPopup(engine::TextUtils::formatChecked(_data->getLocalStringData(kNewGameQuestion), {name}),
              _data->getLocalStringData(kOkText), &SelectDataScene::pop_newStartCallback);
}

void SelectDataScene::pop_newStartCallback(engine::Ref* sender) {
    disableSender(sender);
    FrontEndNodes::playClick();
    removePop();
    if (_leaving) return;
    // Saving comes before leave(): with the latch taken first, a failed save would leave the
    // player on a screen that can no longer change scene.
    if (!_data->makeNewData()) {
        // The old files stand; the player may try again.
        engine::logWarning("SelectDataScene: the new game of slot %d could not be saved", _data->currentSlot);
        return;
    }
    if (!leave()) return;
    // The intro music goes on.
    ScreenTable::go({Screen::SaveSlots, Screen::Prologue, ScenePrologue});
}

// --- continue, restart ---------------------------------------------------------------

void SelectDataScene::startCallback(engine::Ref*) {
    FrontEndNodes::playClick();
    // A result of 1 means the player stays here, so the button must work again; 0 means the world
    // map was requested and it goes dead.
    startButton->setEnabled(enterToWorldMapCheck() == 1);
}

// The number of ruled castles picks the case: 1 to kCastleCount - 1 continues the campaign, 0 asks
// the game-over question and kCastleCount the cleared one. An unused slot or a count outside that
// range is logged and changes nothing.
int SelectDataScene::enterToWorldMapCheck() {
    const SlotData* s = _data->getSlotData(_data->currentSlot);
    if (!s || !s->used) {
        engine::logWarning("SelectDataScene: slot %d holds no campaign", _data->currentSlot);
        return 1;
    }
    const int ruled = s->ruledWorldCount;
    if (ruled >= 1 && ruled < UserData::kCastleCount) {
        enterToWorldMap();
        return 0;
    }
    if (ruled == UserData::kCastleCount || ruled == 0) {
        // restart() passes on only the cleared flag, so the slot's nation is set before the
        // question appears.
        _data->myNation = s->nation;
        if (ruled == 0)
            showPopup(_data->getLocalStringData(kGameOverQuestion), _data->getLocalStringData(kOkText),
                      &SelectDataScene::pop_restartGameoverCallback);
        else
            showPopup(_data->getLocalStringData(kClearedQuestion), _data->getLocalStringData(kOkText),
                      &SelectDataScene::pop_restartClearCallback);
        return 1;
    }
    engine::logWarning("SelectDataScene: slot %d rules %d castles", _data->currentSlot, ruled);
    return 1;
}

void SelectDataScene::enterToWorldMap() {
    if (!leave()) return;
    ScreenTable::go({Screen::SaveSlots, Screen::Loading, SceneWorldMap, SceneChange::kMusicWorldMap});
}

void SelectDataScene::restart(engine::Ref* sender, bool cleared) {
    disableSender(sender);
    FrontEndNodes::playClick();
    removePop();
    if (_leaving) return;
    if (!_data->makeRestartData(cleared)) {
        engine::logWarning("SelectDataScene: the restart of slot %d could not be saved", _data->currentSlot);
        return;
    }
    // Comes after the save succeeded, so a restart that could not be written earns nothing.
    if (cleared) NativeUtils::unlockAchievement(AchievementIds::kRestartAfterClear);
    enterToWorldMap();
}

void SelectDataScene::pop_restartClearCallback(engine::Ref* sender) { restart(sender, true); }

void SelectDataScene::pop_restartGameoverCallback(engine::Ref* sender) { restart(sender, false); }

// --- delete, back -----------------------------------------------------------------------

void SelectDataScene::deleteCallback(engine::Ref*) {
    FrontEndNodes::playClick();
    showPopup(_data->getLocalStringData(kDeleteQuestion), _data->getLocalStringData(kDeleteText),
              &SelectDataScene::pop_deleteOKCallback);
}

void SelectDataScene::pop_deleteOKCallback(engine::Ref* sender) {
    disableSender(sender);
    FrontEndNodes::playClick();
    removePop();
    if (_leaving) return;
    if (!_data->deleteData()) {
        engine::logWarning("SelectDataScene: slot %d could not be deleted", _data->currentSlot);
        return;
    }
    if (!leave()) return;
    // The screen is replaced by a new instance of itself instead of updating its cards in place.
    SceneChange::go({Screen::SaveSlots, Screen::SaveSlots}, &SelectDataScene::createScene);
}

void SelectDataScene::backCallback(engine::Ref* sender) {
    FrontEndNodes::playClick();
    // Back has two stages: with the nation panel open it only closes the panel, and the next call
    // leaves for the title.
    if (nationMode) {
        showNewGameForNationBG(false);
        return;
    }
    // A null sender is accepted, so the method also works when no button triggered it.
    if (sender) disableSender(sender);
    if (!leave()) return;
    ScreenTable::go({Screen::SaveSlots, Screen::Title, SceneTitle, SceneChange::kMusicTitle});
}
