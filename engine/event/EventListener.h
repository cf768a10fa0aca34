#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Base of every input listener. Create one of the concrete kinds, set its
// handlers, then register it with the director's EventDispatcher. The
// dispatcher retains it while it is registered.
class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard };

    Type getType() const { return _type; }
    // Registered (possibly still waiting for the current dispatch to end) and
    // not removed.
    bool isRegistered() const { return _state == State::Pending || _state == State::Active; }
    // Scene-graph listeners: the node they follow; null for fixed priority and
    // once the listener is removed.
    Node* getSceneGraphNode() const { return _node; }
    // Fixed-priority listeners: the optional owner node (null once removed).
    Node* getOwner() const { return _owner; }
    // 0 for a scene-graph listener.
    int getFixedPriority() const { return _fixedPriority; }

protected:
    explicit EventListener(Type type) : _type(type) {}

private:
    friend class EventDispatcher;
    enum class State { Idle, Pending, Active, Removed };

    Type _type;
    State _state = State::Idle;
    int _fixedPriority = 0;
    Node* _node = nullptr;
    Node* _owner = nullptr;
    unsigned long _sequence = 0;
};

}  // namespace engine
