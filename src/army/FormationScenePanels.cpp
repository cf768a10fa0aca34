#include "army/FormationScene.h"

// The store and help windows of the screen. Interim: the windows themselves
// are not built yet, so the buttons open nothing.

void FormationScene::buildPanels() {}

void FormationScene::openStore(int) {}

void FormationScene::openHelp() {}

void FormationScene::showHelp(bool) {}

bool FormationScene::isHelpShown() const { return false; }

void FormationScene::putStoresAway() {}
