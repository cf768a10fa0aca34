#include "shell/PanelHost.h"

#include "engine/2d/Node.h"

PanelHost* PanelHost::hostOf(const engine::Node* panel) {
    if (!panel) return nullptr;
    return dynamic_cast<PanelHost*>(panel->getParent());
}
