#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

// Steps running actions once per frame (frame step 2). Nodes are stepped in the
// order in which they got their first running action; a node's actions in the
// order they were run.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void update(float dt);

    // A remove-self inside a running action detaches and cleans up its node;
    // the action that contains it must still run to its end. Called from inside
    // a step, this exempts the action being stepped from the cleanup and lets
    // it go on while its node is detached.
    void keepCurrentActionThroughCleanup();

private:
    struct Entry {
        Node* target = nullptr;
        bool retained = false;  // only while an action runs on after a remove-self
        std::vector<Action*> actions;
        size_t live = 0;
    };
    Entry* findEntry(const Node* target) const;
    void dropAction(Entry& entry, size_t index);
    // Drops the empty slots and entries when enough have piled up (or a node
    // held through a remove-self is due), so that many stops in a frame cost
    // about one pass, not one pass each.
    void compact();
    void compactNow();

    std::vector<std::unique_ptr<Entry>> _entries;
    // The entry with live actions of each node.
    std::unordered_map<const Node*, Entry*> _index;
    size_t _slots = 0;
    size_t _deadSlots = 0;
    bool _releasePending = false;
    int _updating = 0;
    Action* _current = nullptr;
    Action* _keepOnce = nullptr;
};

}  // namespace engine
