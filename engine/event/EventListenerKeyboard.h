#pragma once

#include <functional>

#include "engine/event/EventListener.h"

namespace engine {

// Key codes the game reads. The desktop app maps Escape and Backspace to
// Back and Home to Home.
namespace KeyCode {
inline constexpr int Back = 6;
inline constexpr int Home = 21;
}  // namespace KeyCode

// Every keyboard listener hears every key, in priority order; nothing swallows.
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();

    std::function<void(int code)> onKeyPressed;
    std::function<void(int code)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace engine
