/*
 * Registers listeners and delivers touch and key events to them in priority order. A dispatch
 * opens a Scope, ranks the nodes on screen, sorts the active listeners of one type and calls their
 * handlers. Listeners added meanwhile wait in _pending and removed ones are merely marked, until
 * flush() settles both when the outermost Scope ends. Touch records persist in _touches between
 * events, and one-by-one listeners remember the ids they claimed, which decides who hears the
 * later phases. Input that arrives during a scene transition is dropped.
 */
#include "engine/event/EventDispatcher.h"

#include <algorithm>
#include <tuple>

#include "engine/2d/Director.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

bool transitionRunning() {
    Director* director = Director::peekInstance();
    return director && director->isTransitionRunning();
}

}  // namespace

// Marks a dispatch in progress; the outermost one commits additions and frees
// removed listeners when it ends.
class EventDispatcher::Scope {
public:
    // The depth counts nested dispatches. If a handler dispatches again, the depth goes from 1 to
    // 2 and back to 1 without a flush, so the listener pointers held by the outer loop stay valid.
    explicit Scope(EventDispatcher& d) : _d(d) { ++_d._depth; }
    ~Scope() {
        if (--_d._depth == 0) _d.flush();
    }
    // A copy would decrement the depth a second time and flush too early.
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    EventDispatcher& _d;
};

EventDispatcher::EventDispatcher() = default;

// Both lists are emptied and the states reset before the first release, because a release may
// destroy objects held by handlers, and their destructors may call back into this dispatcher.
EventDispatcher::~EventDispatcher() {
    std::vector<EventListener*> all;
    all.swap(_listeners);
    all.insert(all.end(), _pending.begin(), _pending.end());
    _pending.clear();
    for (EventListener* l : all) l->_state = EventListener::State::Idle;
    for (EventListener* l : all) l->release();
    std::map<int, Touch*> touches;
    touches.swap(_touches);
    for (auto& entry : touches) entry.second->release();
}

// --- registration -------------------------------------------------------------

bool EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!node) {
        logError("EventDispatcher: scene-graph listener without a node; ignored");
        return false;
    }
    return add(listener, 0, node, nullptr);
}

bool EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority, Node* owner) {
    // Scene-graph listeners are stored with priority 0 and sorted between the negative and
    // positive fixed ones, so a fixed listener has to pick a side.
    if (priority == 0) {
        logError("EventDispatcher: fixed priority 0 is the scene-graph band; listener ignored");
        return false;
    }
    return add(listener, priority, nullptr, owner);
}

bool EventDispatcher::add(EventListener* listener, int priority, Node* node, Node* owner) {
    if (!listener) {
        logError("EventDispatcher: null listener; ignored");
        return false;
    }
    // Requiring Idle keeps a listener from being listed twice. One removed during a dispatch stays
    // Removed until flush(), so adding it again within that same dispatch is refused.
    if (listener->_state != EventListener::State::Idle) {
        logError("EventDispatcher: listener is already registered; ignored");
        return false;
    }
    // This reference belongs to the dispatcher; flush() or the destructor gives it back.
    listener->retain();
    listener->_fixedPriority = priority;
    listener->_node = node;
    listener->_owner = owner;
    for (Node* named : {node, owner})
        if (named) named->noteListeners();
    // The growing number breaks ties in ordered(): of two listeners at the same place, the one
    // registered earlier is called first.
    listener->_sequence = ++_sequence;
    // Appending to _listeners during a dispatch could invalidate a loop running over it. A
    // listener added by a handler therefore does not hear the current event.
    if (_depth > 0) {
        listener->_state = EventListener::State::Pending;
        _pending.push_back(listener);
    } else {
        listener->_state = EventListener::State::Active;
        _listeners.push_back(listener);
    }
    return true;
}

// Changes state but leaves the listener in its list, as a dispatch may still hold a pointer to it.
// Its claims are dropped without calling onTouchCancelled.
void EventDispatcher::markRemoved(EventListener* listener) {
    if (listener->isRegistered()) listener->_state = EventListener::State::Removed;
    if (listener->_type == EventListener::Type::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(listener)->_claimed.clear();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->isRegistered()) return;
    markRemoved(listener);
    if (_depth == 0) flush();
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    // Ref::release deletes at zero, so a node with no references left is inside
    // its destructor: this is the destruction path, not an explicit removal.
    const bool destroying = target->getReferenceCount() == 0;
    // Matches the target itself or, when recursive, a node whose parent chain leads to it. The
    // parent links must still be intact at this point.
    auto matches = [target, recursive](const Node* node) {
        if (!node) return false;
        if (node == target) return true;
        if (!recursive) return false;
        for (const Node* p = node->getParent(); p; p = p->getParent())
            if (p == target) return true;
        return false;
    };
    bool changed = false;
    auto visit = [&](EventListener* l) {
        const bool onNode = matches(l->_node);
        const bool owned = !onNode && matches(l->_owner);
        if (!onNode && !owned) return;
        if (l->isRegistered()) {
            // Logged just for the destroyed owner itself; listeners owned by its descendants are
            // dropped without this message.
            if (owned && destroying && l->_owner == target)
                logError("EventDispatcher: the owner of a fixed-priority listener (priority %d) was destroyed "
                         "while the listener was registered; listener dropped",
                         l->_fixedPriority);
            markRemoved(l);
            changed = true;
        }
        // A removed listener never looks at its nodes again; forget them so
        // nothing dangles.
        l->_node = nullptr;
        l->_owner = nullptr;
    };
    for (EventListener* l : _listeners) visit(l);
    for (EventListener* l : _pending) visit(l);
    if (changed && _depth == 0) flush();
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* l : _listeners) markRemoved(l);
    for (EventListener* l : _pending) markRemoved(l);
    if (_depth == 0) flush();
}

// Must run at depth 0, because it moves and erases entries of _listeners. Pending listeners become
// active, unless they were removed while waiting; those go straight to the release list.
void EventDispatcher::flush() {
    std::vector<EventListener*> released;
    std::vector<EventListener*> pending;
    pending.swap(_pending);
    for (EventListener* l : pending) {
        if (l->_state == EventListener::State::Pending) {
            l->_state = EventListener::State::Active;
            _listeners.push_back(l);
        } else {
            released.push_back(l);
        }
    }
    // Active listeners move to the front in their existing order: A active, B removed, C active
    // becomes A, C, B, and the tail starting at B is cut off.
    auto removed = std::stable_partition(_listeners.begin(), _listeners.end(), [](const EventListener* l) {
        return l->_state == EventListener::State::Active;
    });
    released.insert(released.end(), removed, _listeners.end());
    _listeners.erase(removed, _listeners.end());
    for (EventListener* l : released) {
        // Back to Idle before the release, so a listener that someone else still holds can be
        // registered again.
        l->_state = EventListener::State::Idle;
        l->_node = nullptr;
        l->_owner = nullptr;
    }
    // Releasing may destroy nodes held by handlers, which calls back into here;
    // the lists are already consistent.
    for (EventListener* l : released) l->release();
}

// Pending listeners count; removed ones still waiting for flush() do not.
size_t EventDispatcher::getListenerCount() const {
    size_t n = 0;
    for (const EventListener* l : _listeners) n += l->isRegistered() ? 1 : 0;
    for (const EventListener* l : _pending) n += l->isRegistered() ? 1 : 0;
    return n;
}

// --- ordering -----------------------------------------------------------------

bool EventDispatcher::isActive(const EventListener* listener) const {
    // Tested again just before a handler is called, since an earlier handler in the same dispatch
    // may have removed the listener or stopped its node.
    if (listener->_state != EventListener::State::Active) return false;
    // Without a node the state alone decides; the owner of a fixed-priority listener is not
    // consulted.
    return !listener->_node || listener->_node->isRunning();
}

EventDispatcher::Ranks EventDispatcher::buildRanks() const {
    Ranks ranks;
    bool sceneGraph = false;
    // The scene walk is skipped when no active listener is attached to a node; the empty ranks are
    // then enough.
    for (const EventListener* l : _listeners) sceneGraph = sceneGraph || (l->_node && isActive(l));
    Director* director = Director::peekInstance();
    if (!sceneGraph || !director) return ranks;
    size_t index = 0;
    auto rank = [&](Node* node) { ranks[node] = index++; };
    if (Scene* running = director->getRunningScene()) running->visit(rank);
    // The incoming scene is visited second, so its nodes get higher ranks and come before those of
    // the running scene. cancelClaimedTouches() can reach this during a transition, as it does not
    // test for one.
    if (director->isTransitionRunning()) {
        Scene* incoming = director->getIncomingScene();
        if (incoming && incoming != director->getRunningScene()) incoming->visit(rank);
    }
    return ranks;
}

std::vector<EventListener*> EventDispatcher::ordered(EventListener::Type type, const Ranks& ranks) const {
    struct Entry {
        // Band 0 holds negative fixed priorities, 1 the scene graph, 2 positive ones; a lower
        // place comes first within a band. With fixed priorities -5 and 3 and nodes ranked 0 and
        // 7, the order is -5, node 7, node 0, 3.
        int band;
        long place;
        unsigned long sequence;
        EventListener* listener;
    };
    std::vector<Entry> entries;
    for (EventListener* l : _listeners) {
        if (l->_type != type || !isActive(l)) continue;
        if (l->_node) {
            auto it = ranks.find(l->_node);
            if (it == ranks.end()) continue;  // not in a scene on screen
            // Topmost (visited last) first.
            entries.push_back({1, -static_cast<long>(it->second), l->_sequence, l});
        } else {
            entries.push_back({l->_fixedPriority < 0 ? 0 : 2, l->_fixedPriority, l->_sequence, l});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.band, a.place, a.sequence) < std::tie(b.band, b.place, b.sequence);
    });
    std::vector<EventListener*> result;
    result.reserve(entries.size());
    for (const Entry& e : entries) result.push_back(e.listener);
    return result;
}

// Holds references to the listener, its node and its owner during the call, because the handler
// may drop the last other reference to one of them. Callers pass a copy of the handler, so
// replacing it from inside does not destroy the running closure.
template <class F>
void EventDispatcher::deliver(EventListener* listener, F&& call) {
    RefPtr<EventListener> keepListener(listener);
    RefPtr<Node> keepNode(listener->_node);
    RefPtr<Node> keepOwner(listener->_owner);
    call();
}

// --- touches ------------------------------------------------------------------

const Touch* EventDispatcher::getTouch(int id) const {
    auto it = _touches.find(id);
    return it == _touches.end() ? nullptr : it->second;
}

bool EventDispatcher::isTouchClaimed(int id) const {
    for (const EventListener* l : _listeners) {
        if (l->_type != EventListener::Type::TouchOneByOne || !l->isRegistered()) continue;
        if (static_cast<const EventListenerTouchOneByOne*>(l)->hasClaimed(id)) return true;
    }
    return false;
}

void EventDispatcher::unclaimEverywhere(int touchId) {
    for (EventListener* l : _listeners)
        if (l->_type == EventListener::Type::TouchOneByOne)
            static_cast<EventListenerTouchOneByOne*>(l)->unclaim(touchId);
}

// Erases the record only if it still holds this very touch. A handler may have dispatched a new
// touch with the same id meanwhile, and that one must stay.
void EventDispatcher::eraseTouch(int id, const Touch* touch) {
    auto it = _touches.find(id);
    if (it == _touches.end() || it->second != touch) return;
    Touch* t = it->second;
    _touches.erase(it);
    t->release();
}

// Calls onTouchCancelled on the active claimers in priority order. Without a record there is no
// Touch to hand them, so the claims are just dropped.
void EventDispatcher::cancelClaims(int touchId, const Ranks& ranks) {
    auto it = _touches.find(touchId);
    if (it == _touches.end()) {
        unclaimEverywhere(touchId);
        return;
    }
    RefPtr<Touch> touch(it->second);
    for (EventListener* l : ordered(EventListener::Type::TouchOneByOne, ranks)) {
        auto* tl = static_cast<EventListenerTouchOneByOne*>(l);
        if (!tl->hasClaimed(touchId) || !isActive(tl)) continue;
        // The claim goes before the handler runs, so a nested cancel cannot call this listener
        // again for the same touch.
        tl->unclaim(touchId);
        if (!tl->onTouchCancelled) continue;
        auto handler = tl->onTouchCancelled;
        deliver(tl, [&] { handler(touch.get()); });
    }
    // Clears claims of listeners that ordered() left out, such as those whose node is not running.
    unclaimEverywhere(touchId);
}

void EventDispatcher::cancelClaimedTouches() {
    Scope scope(*this);
    const Ranks ranks = buildRanks();
    // The ids are copied because handlers may change _touches, and each is tested again when its
    // turn comes. The records themselves stay, so later moves of the finger can still reach
    // all-at-once listeners.
    std::vector<int> ids;
    for (const auto& entry : _touches) ids.push_back(entry.first);
    for (int id : ids)
        if (isTouchClaimed(id)) cancelClaims(id, ranks);
}

// Updates the touch records, offers each touch to the one-by-one listeners, then passes those not
// swallowed to the all-at-once listeners as one group. Records of ended or cancelled touches go
// last, so getTouch() still finds them while handlers run.
void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& touches) {
    if (touches.empty()) return;
    Scope scope(*this);
    // Read once for the whole event: a transition started by one of the handlers does not drop the
    // rest of it.
    const bool dropped = transitionRunning();
    const Ranks ranks = dropped ? Ranks{} : buildRanks();

    // Bring the records up to date; the event carries the touches as given.
    std::vector<RefPtr<Touch>> event;
    std::vector<int> seen;
    for (const auto& [id, location] : touches) {
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
            logWarning("EventDispatcher: touch %d appears twice in one %s event; the repeat is ignored", id,
                       touchPhaseName(phase));
            continue;
        }
        seen.push_back(id);
        auto it = _touches.find(id);
        Touch* touch = it == _touches.end() ? nullptr : it->second;
        if (phase == TouchPhase::Began) {
            if (touch) {
                logWarning("EventDispatcher: touch %d began again before it ended; the old one is cancelled", id);
                if (!dropped) cancelClaims(id, ranks);
                unclaimEverywhere(id);
                eraseTouch(id, touch);
            }
            touch = new Touch(id, location);
            _touches[id] = touch;  // the record keeps the first reference
        } else if (touch) {
            touch->moveTo(location);
        } else {
            // A finger we never saw go down (it began before this dispatcher
            // existed): it has no claimers, so only all-at-once listeners hear it.
            touch = new Touch(id, location);
            if (phase == TouchPhase::Moved) {
                _touches[id] = touch;
            } else {
                // An unknown touch that is already ending gets no record. After release() the
                // event holds the sole reference, so the touch goes away with it.
                event.emplace_back(touch);
                touch->release();
                continue;
            }
        }
        event.emplace_back(touch);
    }

    const bool last = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    // The records are already up to date here, so a finger held down through a transition keeps
    // its Touch and its current position.
    if (dropped) {
        for (const RefPtr<Touch>& t : event) {
            log("EventDispatcher: touch %d %s dropped during a transition", t->getId(), touchPhaseName(phase));
            if (last) eraseTouch(t->getId(), t.get());
        }
        return;
    }

    std::vector<Touch*> remaining;
    // Sorted once for the event. The pointers stay valid because the open Scope holds back
    // flush(), and isActive() filters out listeners that drop out on the way.
    const std::vector<EventListener*> oneByOne = ordered(EventListener::Type::TouchOneByOne, ranks);
    for (const RefPtr<Touch>& ref : event) {
        Touch* touch = ref.get();
        const int id = touch->getId();
        bool swallowed = false;
        for (EventListener* l : oneByOne) {
            auto* tl = static_cast<EventListenerTouchOneByOne*>(l);
            if (phase == TouchPhase::Began) {
                if (!isActive(tl) || !tl->onTouchBegan) continue;
                bool claimed = false;
                auto began = tl->onTouchBegan;  // a handler may replace its own closure
                deliver(tl, [&] { claimed = began(touch); });
                if (!claimed) continue;
                // A listener that removed itself in its own handler gets no claim, but having
                // returned true it can still swallow the touch below.
                if (isActive(tl)) tl->claim(id);
            } else {
                if (!tl->hasClaimed(id)) continue;
                // An inactive claimer loses its claim without a call and cannot swallow, so the
                // touch goes on to the next listener.
                if (!isActive(tl)) {
                    tl->unclaim(id);
                    continue;
                }
                // Unclaimed first, so that cancelling touches from inside the handler does not
                // also send this listener a cancel.
                if (last) tl->unclaim(id);
                auto handler = phase == TouchPhase::Moved   ? tl->onTouchMoved
                               : phase == TouchPhase::Ended ? tl->onTouchEnded
                                                            : tl->onTouchCancelled;
                if (handler) deliver(tl, [&] { handler(touch); });
            }
            // Reached only by a listener that claimed the touch, now or earlier. If A claims and
            // swallows, B behind it and the all-at-once listeners miss this phase; if A does not
            // swallow, B may claim the touch as well.
            if (tl->_swallow) {
                swallowed = true;
                break;
            }
        }
        if (!swallowed) remaining.push_back(touch);
    }

    if (!remaining.empty()) {
        // Sorted after the one-by-one pass, so listeners removed by those handlers are already
        // left out.
        for (EventListener* l : ordered(EventListener::Type::TouchAllAtOnce, ranks)) {
            if (!isActive(l)) continue;
            auto* al = static_cast<EventListenerTouchAllAtOnce*>(l);
            EventListenerTouchAllAtOnce::Handler handler =
                phase == TouchPhase::Began   ? al->onTouchesBegan
                : phase == TouchPhase::Moved ? al->onTouchesMoved
                : phase == TouchPhase::Ended ? al->onTouchesEnded
                                             : al->onTouchesCancelled;
            if (handler) deliver(al, [&] { handler(remaining); });
        }
    }

    if (last) {
        for (const RefPtr<Touch>& t : event) {
            // Also covers listeners that the loop above did not reach, so no old claim carries
            // over when the id is used again.
            unclaimEverywhere(t->getId());
            eraseTouch(t->getId(), t.get());
        }
    }
}

// --- keys ---------------------------------------------------------------------

void EventDispatcher::dispatchKey(int code, bool pressed) {
    if (transitionRunning()) {
        log("EventDispatcher: key %d %s dropped during a transition", code, pressed ? "pressed" : "released");
        return;
    }
    Scope scope(*this);
    const Ranks ranks = buildRanks();
    // Nothing here stops a key: the active listeners with a matching handler hear it in turn.
    // Pressed keys are not recorded, so a release is delivered even if its press was dropped
    // during a transition.
    for (EventListener* l : ordered(EventListener::Type::Keyboard, ranks)) {
        auto* kl = static_cast<EventListenerKeyboard*>(l);
        const auto& slot = pressed ? kl->onKeyPressed : kl->onKeyReleased;
        if (!isActive(kl) || !slot) continue;
        auto handler = slot;
        deliver(kl, [&] { handler(code); });
    }
}

void EventDispatcher::dispatchKeyPressed(int code) { dispatchKey(code, true); }

void EventDispatcher::dispatchKeyReleased(int code) { dispatchKey(code, false); }

}  // namespace engine
