#pragma once

#include "shell/PanelId.h"

namespace engine {
class Node;
}

// A screen that carries overlay panels (store, option and help windows).
// The panels are added as children of the host and find it through
// hostOf(panel); no panel knows which screen class it sits on.
//
// How a host implements it (inherit it beside the engine layer):
//  - allClosePopupMenu(id): when id is neither PanelNone nor openPanelId,
//    put every panel of the host away at once (PurchaseLayer::putAway,
//    OptionLayer::putAway; the help window is never put away) and close the
//    host's own menus; then, in every case, openPanelId = id.
//  - Read isPanelLocked() beside the host's own locks: a touch, a leaf or a
//    drag is ignored while either is set. A panel writes only its own lock, so
//    closing a panel never releases a lock the host set for itself. Hosts
//    whose boards or strips check their own flag override setPanelLock to
//    forward it there too (keeping it apart from the board's own lock).
//  - Back key with a panel open: allClosePopupMenu(PanelCloseAll), then
//    openPanelId = PanelNone and setPanelLock(false).
//  - The battle overrides panelsMayOpen (only while the fight runs) and
//    takesPanel (only the option window; its hero panels are its own).
//  - A host that must do something before the option window leaves it
//    overrides prepareToLeave (the castle screen saves the castle) or
//    leaveInPlace (the battle ends itself as a retreat).
class PanelHost {
public:
    virtual ~PanelHost() = default;

    // The PanelId open now.
    int openPanelId = PanelNone;

    // The host of a panel: its parent, when that implements this interface.
    static PanelHost* hostOf(const engine::Node* panel);

    virtual void allClosePopupMenu(int panelId) = 0;

    // Written by a panel's show and hide with its new shown state.
    virtual void setPanelLock(bool locked) { panelLocked = locked; }
    bool isPanelLocked() const { return panelLocked; }

    // A panel's open and close buttons: the host puts its other panels away
    // (nothing in a host that does not take the panel).
    static void closeOthers(const engine::Node* panel, int ownPanelId, int id);
    // A panel's show and hide, reported to its host when it has one.
    static void reportShown(const engine::Node* panel, int ownPanelId, bool shown);

    // A panel's show and hide report here: the lock follows the new state,
    // and a panel that hides is no longer the open one (also when it was
    // hidden by its own open button or by the back key).
    void panelShownChanged(int panelId, bool shown);

    // Whether the option and help windows may open now.
    virtual bool panelsMayOpen() const { return true; }
    // Whether this host runs the protocol for the panel: false makes the
    // panel's put-away call and lock writes do nothing here.
    virtual bool takesPanel(int panelId) const { (void)panelId; return true; }

    // The option window's leave confirmations. prepareToLeave runs before the
    // window changes the scene; leaveInPlace returning true means the host
    // leaves by itself (sceneId is SceneWorldMap or SceneTitle) and the
    // window changes nothing.
    virtual void prepareToLeave() {}
    virtual bool leaveInPlace(int sceneId) { (void)sceneId; return false; }

private:
    bool panelLocked = false;
};
