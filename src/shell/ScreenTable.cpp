/*
 * Maps each registered screen to the factory of its scene and uses that row to create the scene or
 * to make a full screen change. Rows must be added before create or go asks for them. Both look up
 * the row before doing anything else, and go leaves the change itself to SceneChange::go.
 */
#include "shell/ScreenTable.h"

#include <map>
#include <utility>

#include "core/DataManager.h"
#include "engine/base/Log.h"

namespace {

using SceneChange::Screen;

// Built on first use, so its life does not hang on static initialisation order.
std::map<Screen, ScreenTable::Factory>& rows() {
    static std::map<Screen, ScreenTable::Factory> table;
    return table;
}

// Points into the map, so the result is valid only until the row is erased, and replacing the row
// changes what it points to.
const ScreenTable::Factory* find(Screen screen) {
    auto it = rows().find(screen);
    return it == rows().end() ? nullptr : &it->second;
}

void logNoScene(Screen screen, int sceneId, const char* why) {
    engine::logError("ScreenTable: %s for screen %s (scene id %d); the running screen stays", why,
                     SceneChange::screenName(screen), sceneId);
}

}  // namespace

void ScreenTable::add(Screen screen, Factory factory) {
    // Stored, an empty factory would make has answer true and would throw when called.
    if (!factory) {
        engine::logWarning("ScreenTable: empty factory for screen %s ignored", SceneChange::screenName(screen));
        return;
    }
    // insert_or_assign returns false in second when the key was already there.
    if (!rows().insert_or_assign(screen, std::move(factory)).second)
        engine::logWarning("ScreenTable: screen %s registered again; the new row holds",
                           SceneChange::screenName(screen));
}

bool ScreenTable::has(Screen screen) { return find(screen) != nullptr; }

void ScreenTable::clear() { rows().clear(); }

engine::Scene* ScreenTable::create(Screen screen) {
    // Read before the factory runs, so the error line shows the id at the time of the request.
    const int sceneId = DataManager::getInstance()->sceneId;
    const Factory* factory = find(screen);
    if (!factory) {
        logNoScene(screen, sceneId, "no row");
        return nullptr;
    }
    // A copy: the factory may register rows itself.
    Factory make = *factory;
    engine::Scene* scene = make();
    if (!scene) logNoScene(screen, sceneId, "no scene from the factory");
    return scene;
}

bool ScreenTable::go(const SceneChange::Route& route) {
    const Factory* factory = find(route.to);
    if (!factory) {
        // The route's id has not been written yet, so it is taken from the route when there is
        // one.
        logNoScene(route.to, route.sceneId != SceneNone ? route.sceneId : DataManager::getInstance()->sceneId,
                   "no row");
        return false;
    }
    return SceneChange::go(route, Factory(*factory));
}
