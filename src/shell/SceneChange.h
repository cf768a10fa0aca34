#pragma once

#include <functional>

#include "engine/2d/Scene.h"

// How every screen is left: write the destination's scene id, drop all input
// listeners (before the destination exists, so the ones its initialiser adds
// survive), start the music the route asks for, create the destination and
// replace the running scene with the route's transition.
//
//   SceneChange::go({Screen::Title, Screen::SaveSlots, SceneSaveSlots, SceneChange::kMusicIntro},
//                   &SaveSlotScene::createScene);
namespace SceneChange {

enum class Screen {
    Download,
    MakerLogo,
    SeriesLogo,
    Title,
    SaveSlots,
    Prologue,
    Loading,
    WorldMap,
    Formation,
    Castle,
    HeroCards,
    Battle,
    Pub,
    Epilogue,
    Credits,
    Exit,
};

// Looping tracks the leaving code starts (the castle, the pub and the credits
// start their own).
inline constexpr const char* kMusicTitle = "sound/BGM_title.mp3";
inline constexpr const char* kMusicIntro = "sound/BGM_intro.mp3";
inline constexpr const char* kMusicWorldMap = "sound/BGM_worldMap.mp3";
inline constexpr const char* kMusicBattle = "sound/BGM_battle.mp3";

// The screen's name, for log lines.
const char* screenName(Screen screen);

struct Route {
    Screen from;
    Screen to;                 // the scene created here (Loading when going through it)
    int sceneId = 0;           // SceneId written first; 0 for screens without one
    const char* music = nullptr;  // looping track to start; null keeps what plays
    bool stopMusic = false;    // stop the music instead (leaving for the exit scene)
};

struct Transition {
    engine::TransitionKind kind;
    float duration;
};

// The transition of a route: a 0.5 s fade unless the pair is one of the exceptions.
Transition transitionFor(Screen from, Screen to);

using Factory = std::function<engine::Scene*()>;

// False when the factory gives no scene: one error line naming the screen and
// the scene id; nothing is replaced and the running scene stays.
bool go(const Route& route, const Factory& createDestination);

}  // namespace SceneChange
