#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/2d/Director.h"
#include "engine/2d/Node.h"
#include "engine/actions/Action.h"
#include "engine/base/Log.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    _target = target;
    if (!_originalTarget) _originalTarget = target;
}
void Action::update(float) {}
bool Action::isDone() const { return true; }
void Action::stop() { _target = nullptr; }

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Entry* ActionManager::findEntry(const Node* target) const {
    auto it = _index.find(target);
    return it == _index.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) {
        logError("ActionManager::addAction: null action or target; ignored");
        return;
    }
    if (action->_managedTarget) {
        logError("ActionManager::addAction: the action is already running; ignored");
        return;
    }
    Entry* entry = findEntry(target);
    if (!entry) {
        auto fresh = std::make_unique<Entry>();
        fresh->target = target;
        entry = fresh.get();
        _entries.push_back(std::move(fresh));
        _index[target] = entry;
    }
    action->_managedTarget = target;
    ++_slots;
    action->retain();
    action->_createdFrame = Director::getInstance()->getFrameIndex();
    action->_started = false;
    action->_removed = false;
    action->setOriginalTarget(target);
    entry->actions.push_back(action);
    ++entry->live;
}

void ActionManager::dropAction(Entry& entry, size_t index) {
    Action* a = entry.actions[index];
    if (!a) return;
    entry.actions[index] = nullptr;
    --entry.live;
    ++_deadSlots;
    a->_managedTarget = nullptr;
    if (entry.live == 0) {
        auto it = _index.find(entry.target);
        if (it != _index.end() && it->second == &entry) _index.erase(it);
        if (entry.retained) _releasePending = true;
    }
    a->_removed = true;
    if (a->_started) a->stop();
    a->release();
}

void ActionManager::compact() {
    if (_updating) return;
    if (!_releasePending && _deadSlots * 2 < _slots + 64) return;
    compactNow();
}

void ActionManager::compactNow() {
    _releasePending = false;
    std::vector<Node*> toRelease;
    for (auto& e : _entries) {
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        if (e->live == 0) {
            if (e->retained) toRelease.push_back(e->target);
            e->target = nullptr;
        }
    }
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                  [](const std::unique_ptr<Entry>& e) { return e->target == nullptr; }),
                   _entries.end());
    _slots = 0;
    for (auto& e : _entries) _slots += e->actions.size();
    _deadSlots = 0;
    // Releasing may destroy a node, whose destructor calls back into us.
    for (Node* n : toRelease) n->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->_managedTarget) return;
    Entry* e = findEntry(action->_managedTarget);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] == action) {
            dropAction(*e, i);
            compact();
            return;
        }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = findEntry(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            dropAction(*e, i);
            compact();
            return;
        }
}

void ActionManager::keepCurrentActionThroughCleanup() {
    if (!_current) return;
    _current->_detached = true;
    _keepOnce = _current;
    // The detached node must live until the action that removed it ends.
    for (auto& e : _entries)
        for (Action* a : e->actions)
            if (a == _current && !e->retained) {
                e->retained = true;
                e->target->retain();
            }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    bool any = false;
    if (Entry* e = findEntry(target)) {
        for (size_t i = 0; i < e->actions.size(); ++i) {
            Action* a = e->actions[i];
            if (!a) continue;
            // Only the cleanup that the remove-self itself causes spares it.
            if (a == _keepOnce) {
                _keepOnce = nullptr;
                continue;
            }
            dropAction(*e, i);
            any = true;
        }
    }
    if (any) compact();
}

void ActionManager::removeAllActions() {
    for (auto& e : _entries)
        for (size_t i = 0; i < e->actions.size(); ++i) dropAction(*e, i);
    if (!_updating) compactNow();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (Entry* e = findEntry(target))
        for (Action* a : e->actions)
            if (a && a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = findEntry(target);
    return e ? e->live : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& e : _entries) n += e->live;
    return n;
}

void ActionManager::update(float dt) {
    const long frame = Director::getInstance()->getFrameIndex();
    ++_updating;
    // Entries added during this step are not visited: their actions were
    // created in this frame anyway.
    const size_t entryCount = _entries.size();
    for (size_t ei = 0; ei < entryCount; ++ei) {
        Entry* entry = _entries[ei].get();
        Node* target = entry->target;
        if (!target || entry->live == 0) continue;
        target->retain();
        const size_t actionCount = entry->actions.size();
        for (size_t ai = 0; ai < actionCount; ++ai) {
            Action* action = entry->actions[ai];
            if (!action || action->_removed || action->_createdFrame >= frame) continue;
            if (!target->isRunning() && !action->_detached) continue;
            action->retain();
            Action* outer = _current;
            _current = action;
            if (!action->_started) {
                action->_started = true;
                action->startWithTarget(target);
            }
            action->step(dt);
            _current = outer;
            _keepOnce = nullptr;
            // The action may have been stopped from inside its own callback.
            if (!action->_removed && action->isDone()) {
                for (size_t k = 0; k < entry->actions.size(); ++k)
                    if (entry->actions[k] == action) {
                        dropAction(*entry, k);
                        break;
                    }
            }
            action->release();
        }
        target->release();
    }
    --_updating;
    compact();
}

}  // namespace engine
