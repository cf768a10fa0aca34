/*
 * Creates the store and help windows once and forwards requests to show or hide them. A window
 * whose creation failed stays null, and the methods here then skip it, so callers need no check.
 * buildPanels has to run before the others can have an effect.
 */
#include "army/FormationScene.h"
#include "core/DataManager.h"
#include "shell/PurchaseLayer.h"
#include "shell/TutorialLayer.h"

// The screen's overlay panels: the two store windows and the help window.
// They write the screen's lock (and the strip's) through setPanelLock.

using engine::Vec2;

namespace {
constexpr int kPanelDepth = 100;
constexpr int kHelpDepth = 110;
constexpr float kParkedAbove = 1000.0f;
}  // namespace

void FormationScene::buildPanels() {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    warFundsStore = PurchaseLayer::create(PanelWarFunds);
    orbsStore = PurchaseLayer::create(PanelOrbs);
    for (PurchaseLayer* store : {warFundsStore, orbsStore}) {
        if (!store) continue;
        // The stores wait 1000 above the top edge, out of sight, while the help window is placed
        // at the centre straight away.
        store->setPosition(Vec2(W / 2, H + kParkedAbove));
        addChild(store, kPanelDepth);
    }
    tutorial = TutorialLayer::create();
    if (tutorial) {
        tutorial->reloadLayer(SceneFormation);
        tutorial->setPosition(Vec2(W / 2, H / 2));
        addChild(tutorial, kHelpDepth);
    }
}

void FormationScene::openStore(int panelId) {
    // An id other than PanelWarFunds opens the orbs store.
    PurchaseLayer* store = panelId == PanelWarFunds ? warFundsStore : orbsStore;
    if (store) store->showPopCallback(nullptr);
}

void FormationScene::openHelp() {
    if (tutorial) tutorial->showPopCallback(nullptr);
}

void FormationScene::showHelp(bool show) {
    if (tutorial) tutorial->showTutorialPop(show);
}

bool FormationScene::isHelpShown() const { return tutorial && tutorial->shown; }

void FormationScene::putStoresAway() {
    for (PurchaseLayer* store : {warFundsStore, orbsStore})
        if (store) store->putAway();
}
