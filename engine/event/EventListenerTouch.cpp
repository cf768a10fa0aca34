/*
 * Makes both kinds of touch listener, autoreleased on return, and keeps the one-by-one kind's list
 * of claimed touch ids, which claim and unclaim edit and hasClaimed searches.
 */
#include "engine/event/EventListenerTouch.h"

#include <algorithm>
#include <new>

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    if (listener) listener->autorelease();
    return listener;
}

bool EventListenerTouchOneByOne::hasClaimed(int touchId) const {
    return std::find(_claimed.begin(), _claimed.end(), touchId) != _claimed.end();
}

// A repeated claim changes nothing, so an id is in the list at most once.
void EventListenerTouchOneByOne::claim(int touchId) {
    if (!hasClaimed(touchId)) _claimed.push_back(touchId);
}

// An id that was not claimed leaves the list as it was.
void EventListenerTouchOneByOne::unclaim(int touchId) {
    _claimed.erase(std::remove(_claimed.begin(), _claimed.end(), touchId), _claimed.end());
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (listener) listener->autorelease();
    return listener;
}

}  // namespace engine
