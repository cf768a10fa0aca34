/*
 * Ties each screen identifier listed here to the function that creates its scene, so that a screen
 * can be looked up by identifier instead of by class. The rows hand over the functions uncalled,
 * so no createScene runs in this code itself. The desktop program fills the table after installing
 * its host and before it starts the application.
 */
#include "RegisterScreens.h"

#include "army/FormationScene.h"
#include "army/HeroCardScene.h"
#include "army/PubScene.h"
#include "battle/BattleScene.h"
#include "campaign/ManagementScene.h"
#include "campaign/WorldMapScene.h"
#include "frontend/EndProcessScene.h"
#include "frontend/EndingScene.h"
#include "frontend/EpilogueScene.h"
#include "frontend/PrologueScene.h"
#include "frontend/SarnwickScene.h"
#include "frontend/SelectDataScene.h"
#include "frontend/TitleScene.h"
#include "frontend/VelloranScene.h"
#include "shell/DownloadScene.h"
#include "shell/LoadingScene.h"
#include "shell/ScreenTable.h"

// One row per screen, added as each screen lands.
void registerScreens() {
    using SceneChange::Screen;
    ScreenTable::add(Screen::WorldMap, &WorldMapScene::createScene);
    ScreenTable::add(Screen::Download, &DownloadScene::createScene);
    ScreenTable::add(Screen::Loading, &LoadingScene::createScene);
    ScreenTable::add(Screen::HeroCards, &HeroCardScene::createScene);
    ScreenTable::add(Screen::Pub, &PubScene::createScene);
    ScreenTable::add(Screen::Battle, &BattleScene::createScene);
    ScreenTable::add(Screen::Formation, &FormationScene::createScene);
    // Identifier and class name need not match: search by the row, not by the name, when looking
    // for a screen's code.
    ScreenTable::add(Screen::Castle, &ManagementScene::createScene);
    ScreenTable::add(Screen::MakerLogo, &VelloranScene::createScene);
    ScreenTable::add(Screen::SeriesLogo, &SarnwickScene::createScene);
    // The lambda calls createScene with no arguments. A plain function pointer would not carry
    // default arguments along.
    ScreenTable::add(Screen::Title, [] { return TitleScene::createScene(); });
    ScreenTable::add(Screen::SaveSlots, &SelectDataScene::createScene);
    ScreenTable::add(Screen::Prologue, &PrologueScene::createScene);
    ScreenTable::add(Screen::Epilogue, &EpilogueScene::createScene);
    ScreenTable::add(Screen::Credits, &EndingScene::createScene);
    ScreenTable::add(Screen::Exit, &EndProcessScene::createScene);
}
