#pragma once

#include <cstddef>
#include <new>

#include "engine/actions/ActionAllocator.h"
#include "engine/base/Ref.h"

namespace engine {

class Node;

// Base of every action. The action manager steps it once per frame with the
// frame's dt; an action never acts in the frame in which it was run.
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static void* operator new(std::size_t size) { return ActionAllocator::allocate(size); }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        try {
            return ActionAllocator::allocate(size);
        } catch (...) {
            return nullptr;
        }
    }
    static void operator delete(void* block, std::size_t size) noexcept { ActionAllocator::deallocate(block, size); }

    // Reads the start values from the target. Called at the first step, or when
    // a sequence or repeat reaches this action.
    virtual void startWithTarget(Node* target);
    // Advances by dt (the manager's entry point once started).
    virtual void step(float dt) = 0;
    // Applies normalised time t in [0, 1].
    virtual void update(float t);
    virtual bool isDone() const;
    // Called once when the action ends or is stopped.
    virtual void stop();

    Node* getTarget() const { return _target; }
    // The node the manager runs this action on (set before the first step).
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* node) { _originalTarget = node; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    // The child an action that holds others steps next, if any: only a hint,
    // so that the manager can ask for its memory ahead of the step.
    Action* _runningChild = nullptr;
    int _tag = INVALID_TAG;

private:
    friend class ActionManager;
    long _createdFrame = 0;
    bool _started = false;
    bool _removed = false;
    bool _detached = false;
    Node* _managedTarget = nullptr;  // set while the manager holds the action
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float d) { _duration = d; }

protected:
    float _duration = 0.0f;
};

}  // namespace engine
