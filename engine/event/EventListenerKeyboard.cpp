/*
 * Makes keyboard listeners on the heap, autoreleased before they are returned; a failed allocation
 * gives null, not an exception.
 */
#include "engine/event/EventListenerKeyboard.h"

#include <new>

namespace engine {

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (listener) listener->autorelease();
    return listener;
}

}  // namespace engine
