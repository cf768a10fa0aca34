#pragma once

namespace engine {

class Node;

// Touch and key dispatch. (Interface grows with the listener kinds.)
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // Drops the scene-graph listeners of a node (and of its subtree when recursive).
    void removeEventListenersForTarget(Node* target, bool recursive);
    void removeAllEventListeners();
    // A transition starts: every claimed touch is cancelled at its claimers.
    void cancelClaimedTouches();
};

}  // namespace engine
