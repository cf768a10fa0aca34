/*
 * Connects a panel with the screen that is its parent: the static calls look the host up from the
 * panel, do nothing when there is none, and otherwise pass the request on to it.
 */
#include "shell/PanelHost.h"

#include "engine/2d/Node.h"

PanelHost* PanelHost::hostOf(const engine::Node* panel) {
    if (!panel) return nullptr;
    // A cross-cast from node to interface; it gives null when the parent is null or no PanelHost.
    return dynamic_cast<PanelHost*>(panel->getParent());
}

void PanelHost::panelShownChanged(int panelId, bool shown) {
    if (!takesPanel(panelId)) return;
    if (!shown && openPanelId == panelId) openPanelId = PanelNone;
    setPanelLock(shown);
}

void PanelHost::closeOthers(const engine::Node* panel, int ownPanelId, int id) {
    PanelHost* host = hostOf(panel);
    if (host && host->takesPanel(ownPanelId)) host->allClosePopupMenu(id);
}

void PanelHost::reportShown(const engine::Node* panel, int ownPanelId, bool shown) {
    if (PanelHost* host = hostOf(panel)) host->panelShownChanged(ownPanelId, shown);
}
