/*
 * Connects a screen's handler to key releases and recognises the back key for it. The listener is
 * registered with the screen as owner, since handlers usually capture that screen.
 */
#include "frontend/ScreenKeys.h"

#include "engine/2d/Director.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"

namespace ScreenKeys {

void listen(engine::Node* owner, std::function<void(int code)> onReleased) {
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = std::move(onReleased);
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1, owner);
}

bool logKey(int code) {
    if (code == engine::KeyCode::Back) {
        engine::log("You pressed back button");
        return true;
    }
    // Home is logged but returns false like any other key, so callers act on back alone.
    if (code == engine::KeyCode::Home) engine::log("You pressed home button");
    return false;
}

}  // namespace ScreenKeys
