#include "RegisterScreens.h"

#include "army/PubScene.h"
#include "shell/ScreenTable.h"

// One row per screen, added as each screen lands, for example
//   ScreenTable::add(Screen::WorldMap, &WorldMapScene::createScene);
void registerScreens() {
    using SceneChange::Screen;
    ScreenTable::add(Screen::Pub, &PubScene::createScene);
}
