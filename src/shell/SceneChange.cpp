/*
 * Carries out a route from one screen to another and picks the transition for the pair. The scene
 * id, the listeners and the music are dealt with before the factory runs, so the destination can
 * count on them while it is being built. go takes the transition from transitionFor and the name
 * in its error line from screenName, both plain lookups without side effects.
 */
#include "shell/SceneChange.h"

#include "core/DataManager.h"
#include "engine/2d/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"

namespace SceneChange {

// With no default case a compiler can warn when a new Screen has no name here; a value outside the
// enum ends at the last return.
const char* screenName(Screen screen) {
    switch (screen) {
        case Screen::Download: return "Download";
        case Screen::MakerLogo: return "MakerLogo";
        case Screen::SeriesLogo: return "SeriesLogo";
        case Screen::Title: return "Title";
        case Screen::SaveSlots: return "SaveSlots";
        case Screen::Prologue: return "Prologue";
        case Screen::Loading: return "Loading";
        case Screen::WorldMap: return "WorldMap";
        case Screen::Formation: return "Formation";
        case Screen::Castle: return "Castle";
        case Screen::HeroCards: return "HeroCards";
        case Screen::Battle: return "Battle";
        case Screen::Pub: return "Pub";
        case Screen::Epilogue: return "Epilogue";
        case Screen::Credits: return "Credits";
        case Screen::Exit: return "Exit";
    }
    return "unknown";
}

Transition transitionFor(Screen from, Screen to) {
    using engine::TransitionKind;
    // Both ends of the route must match: Title to SaveSlots takes 0.3 s, while Title to Prologue
    // falls through to the 0.5 s fade.
    if (from == Screen::Title && (to == Screen::SaveSlots || to == Screen::Exit)) return {TransitionKind::Fade, 0.3f};
    if ((from == Screen::Battle && to == Screen::Epilogue) || (from == Screen::Epilogue && to == Screen::Credits))
        return {TransitionKind::Fade, 1.0f};
    if (from == Screen::MakerLogo && to == Screen::SeriesLogo) return {TransitionKind::CrossFade, 0.5f};
    if (from == Screen::Credits && to == Screen::MakerLogo) return {TransitionKind::CrossFade, 0.3f};
    return {TransitionKind::Fade, 0.5f};
}

bool go(const Route& route, const Factory& createDestination) {
    // A route without an id keeps the one already stored.
    if (route.sceneId != SceneNone) DataManager::getInstance()->sceneId = route.sceneId;

    auto* director = engine::Director::getInstance();
    director->getEventDispatcher()->removeAllEventListeners();

    // stopMusic wins when a route also names a track.
    if (route.stopMusic)
        engine::AudioEngine::stopBackgroundMusic();
    else if (route.music)
        engine::AudioEngine::playBackgroundMusic(route.music, true);

    // Calling an empty std::function would throw, so an empty factory is treated like one that
    // returned null.
    engine::Scene* destination = createDestination ? createDestination() : nullptr;
    if (!destination) {
        engine::logError("SceneChange::go: the destination scene could not be created (screen %s, scene id %d)",
                         screenName(route.to), DataManager::getInstance()->sceneId);
        return false;
    }

    Transition t = transitionFor(route.from, route.to);
    engine::Scene* next = t.kind == engine::TransitionKind::CrossFade
                              ? engine::TransitionCrossFade::create(t.duration, destination)
                              : engine::TransitionFade::create(t.duration, destination);
    // If the transition could not be created, the destination is shown without one.
    director->replaceScene(next ? next : destination);
    return true;
}

}  // namespace SceneChange
