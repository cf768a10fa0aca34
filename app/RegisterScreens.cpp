#include "RegisterScreens.h"

#include "army/FormationScene.h"
#include "army/HeroCardScene.h"
#include "army/PubScene.h"
#include "campaign/ManagementScene.h"
#include "shell/DownloadScene.h"
#include "shell/LoadingScene.h"
#include "shell/ScreenTable.h"

// One row per screen, added as each screen lands.
void registerScreens() {
    using SceneChange::Screen;
    ScreenTable::add(Screen::Download, &DownloadScene::createScene);
    ScreenTable::add(Screen::Loading, &LoadingScene::createScene);
    ScreenTable::add(Screen::HeroCards, &HeroCardScene::createScene);
    ScreenTable::add(Screen::Pub, &PubScene::createScene);
    ScreenTable::add(Screen::Formation, &FormationScene::createScene);
    ScreenTable::add(Screen::Castle, &ManagementScene::createScene);
}
