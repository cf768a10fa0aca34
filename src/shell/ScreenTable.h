#pragma once

#include <functional>

#include "engine/2d/Scene.h"
#include "shell/SceneChange.h"

// The one place where screens meet: a factory per screen, filled at start by
// the program (registerScreens in app/) and by tests with stand-ins. A screen
// reaches another only through here, never by including its header.
//
//   ScreenTable::add(SceneChange::Screen::WorldMap, &WorldMapScene::createScene);   // at start
//   ScreenTable::go({Screen::Title, Screen::SaveSlots, SceneSaveSlots, SceneChange::kMusicIntro});
//
// No static initialisers fill it: a static library may drop them at link time.
class ScreenTable {
public:
    using Factory = std::function<engine::Scene*()>;

    ScreenTable() = delete;

    // A second row for the same screen replaces the first, with a warning.
    static void add(SceneChange::Screen screen, Factory factory);
    static bool has(SceneChange::Screen screen);
    // Tests: forget every row.
    static void clear();

    // The screen's scene, or null with one error line naming the screen and the
    // data manager's scene id (no row, or the factory gave no scene).
    static engine::Scene* create(SceneChange::Screen screen);

    // SceneChange::go to route.to through its row. Without a row nothing at all
    // happens (no id written, listeners and music left alone), one error line
    // names the screen and the scene id, and the running screen stays. False
    // then, and when the factory gives no scene (SceneChange::go's own line).
    static bool go(const SceneChange::Route& route);
};
