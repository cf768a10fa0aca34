#pragma once

#include <cstddef>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Types.h"
#include "engine/event/EventListener.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/event/Touch.h"

namespace engine {

class Node;

// Touch and key dispatch (one per director: Director::getEventDispatcher()).
//
// Order. Fixed priorities below zero go first (lower first), then scene-graph
// listeners with the topmost node in draw order first, then fixed priorities
// above zero. Equal places keep registration order. A scene-graph listener is
// active only while its node is running.
//
// Touch events. One-by-one listeners first: on began each touch is offered in
// order until a swallowing listener claims it; later phases go only to the
// claimers, and a swallowing claimer again takes the touch out of the event.
// All-at-once listeners then get the touches still in the event (none: skipped).
//
// Changes from inside a handler are safe: additions start with the next event,
// removals stop delivery at once and free the listener after the dispatch.
//
// While a transition runs, input is dropped (a debug log line per touch or key);
// touch records still follow the fingers. Input while paused is delivered.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // --- registration ---------------------------------------------------------
    // The dispatcher retains the listener until it is removed. A listener can be
    // registered once at a time; a second registration is an error and ignored.
    bool addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0. The owner, when given, should remove the listener
    // before it dies; if it is destroyed first, the listener is dropped and an
    // error is logged.
    bool addEventListenerWithFixedPriority(EventListener* listener, int priority, Node* owner = nullptr);

    void removeEventListener(EventListener* listener);
    // The scene-graph listeners on the node and the fixed ones it owns (and those
    // of its whole subtree when recursive). Nodes call it from their destructor.
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    // Every listener registered now, of every kind; later additions stay.
    void removeAllEventListeners();

    // --- input (tests and the desktop app use the same entries) ----------------
    // Call between main-loop steps, never inside one. One call is one event: a
    // phase and the touches it carries as (id, location in design points), passed
    // on in the given order. Each finger keeps its id from Began to Ended (or
    // Cancelled); its Touch record then tracks previous/start location and delta.
    //   tap at p:  dispatchTouch(Began, 0, p); dispatchTouch(Ended, 0, p);
    //   drag:      Began at the first point, one Moved per frame (mainLoop in
    //              between), Ended at the last point, all with the same id.
    //   pinch:     dispatchTouches(Began, {{0, a}, {1, b}}), then Moved with both.
    // A finger that begins again without having ended is first cancelled at its
    // claimers (warning). Moved/Ended for an id never seen go to all-at-once
    // listeners only.
    void dispatchTouches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& touches);
    void dispatchTouch(TouchPhase phase, int id, const Vec2& location) {
        dispatchTouches(phase, {{id, location}});
    }
    void dispatchKeyPressed(int code);
    void dispatchKeyReleased(int code);
    // A transition starts: every claimed touch is cancelled at its claimers.
    void cancelClaimedTouches();

    // --- queries ------------------------------------------------------------------
    // Listeners registered and not removed (including ones waiting for the end
    // of the current dispatch).
    size_t getListenerCount() const;
    bool isDispatching() const { return _depth > 0; }
    // The record of a finger that is down, or null.
    const Touch* getTouch(int id) const;
    size_t getTouchCount() const { return _touches.size(); }
    bool isTouchClaimed(int id) const;

private:
    void dispatchKey(int code, bool pressed);
    class Scope;
    using Ranks = std::unordered_map<const Node*, size_t>;

    bool add(EventListener* listener, int priority, Node* node, Node* owner);
    void markRemoved(EventListener* listener);
    void flush();
    bool isActive(const EventListener* listener) const;
    Ranks buildRanks() const;
    std::vector<EventListener*> ordered(EventListener::Type type, const Ranks& ranks) const;
    template <class F>
    void deliver(EventListener* listener, F&& call);
    void cancelClaims(int touchId, const Ranks& ranks);
    void unclaimEverywhere(int touchId);
    void eraseTouch(int id, const Touch* touch);

    std::vector<EventListener*> _listeners;  // active or removed, retained
    std::vector<EventListener*> _pending;    // added during a dispatch, retained
    std::map<int, Touch*> _touches;          // fingers that are down, retained
    int _depth = 0;
    unsigned long _sequence = 0;
};

}  // namespace engine
