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
void Action::stop() { _target = nullptr; }

// --- EntryIndex ---------------------------------------------------------------

namespace {
const Node* const kGone = reinterpret_cast<const Node*>(uintptr_t{1});
}

size_t ActionManager::EntryIndex::home(const Node* node) const {
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node));
    return static_cast<size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (_cells.size() - 1);
}

const ActionManager::EntryIndex::Cell* ActionManager::EntryIndex::cellOf(const Node* node) const {
    if (_cells.empty()) return nullptr;
    const size_t mask = _cells.size() - 1;
    for (size_t i = home(node);; i = (i + 1) & mask) {
        const Cell& c = _cells[i];
        if (c.node == node) return &c;
        if (!c.node) return nullptr;
    }
}

uint32_t ActionManager::EntryIndex::find(const Node* node) const {
    const Cell* c = cellOf(node);
    return c ? c->entry : kNone;
}

void ActionManager::EntryIndex::insert(const Node* node, uint32_t entry) {
    // Callers insert only nodes that are not in the map.
    if ((_used + 1) * 2 > _cells.size()) grow();
    const size_t mask = _cells.size() - 1;
    size_t i = home(node);
    while (_cells[i].node && _cells[i].node != kGone) i = (i + 1) & mask;
    if (!_cells[i].node) ++_used;
    _cells[i] = {node, entry};
}

void ActionManager::EntryIndex::assign(const Node* node, uint32_t entry) {
    if (const Cell* c = cellOf(node))
        const_cast<Cell*>(c)->entry = entry;
    else
        insert(node, entry);
}

void ActionManager::EntryIndex::erase(const Node* node) {
    if (const Cell* c = cellOf(node)) const_cast<Cell*>(c)->node = kGone;
}

void ActionManager::EntryIndex::grow() {
    std::vector<Cell> old;
    old.swap(_cells);
    size_t live = 0;
    for (const Cell& c : old)
        if (c.node && c.node != kGone) ++live;
    size_t size = 64;
    while (size < (live + 1) * 4) size *= 2;
    _cells.assign(size, Cell{nullptr, 0});
    _used = 0;
    for (const Cell& c : old)
        if (c.node && c.node != kGone) insert(c.node, c.entry);
}

// --- SlotList -------------------------------------------------------------------

void ActionManager::SlotList::push_back(const Slot& slot) {
    if (_count == 0)
        _first = slot;
    else
        _more.push_back(slot);
    ++_count;
}

void ActionManager::SlotList::clear() {
    _first = {nullptr, 0};
    _more.clear();
    _count = 0;
}

void ActionManager::SlotList::dropEmpty() {
    size_t kept = 0;
    for (size_t i = 0; i < _count; ++i) {
        const Slot slot = (*this)[i];
        if (slot.action) (*this)[kept++] = slot;
    }
    if (kept == 0) _first = {nullptr, 0};
    _more.resize(kept > 0 ? kept - 1 : 0);
    _count = static_cast<uint32_t>(kept);
}

std::vector<ActionManager::Slot> ActionManager::SlotList::takeRoom() {
    clear();
    return std::move(_more);
}

void ActionManager::SlotList::giveRoom(std::vector<Slot>&& room) {
    // Only an empty list takes room.
    room.clear();
    _more = std::move(room);
}

// --- ActionManager --------------------------------------------------------------

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Entry* ActionManager::findEntry(const Node* target) {
    const uint32_t i = _index.find(target);
    return i == EntryIndex::kNone ? nullptr : &_entries[i];
}

const ActionManager::Entry* ActionManager::findEntry(const Node* target) const {
    const uint32_t i = _index.find(target);
    return i == EntryIndex::kNone ? nullptr : &_entries[i];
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
        _index.insert(target, static_cast<uint32_t>(_entries.size()));
        entry = &_entries.emplace_back();
        entry->target = target;
        if (!_spareSlots.empty()) {
            entry->slots.giveRoom(std::move(_spareSlots.back()));
            _spareSlots.pop_back();
        }
    }
    action->_managedTarget = target;
    ++_slots;
    action->retain();
    const long frame = Director::getInstance()->getFrameIndex();
    action->_started = false;
    action->_removed = false;
    action->setOriginalTarget(target);
    entry->slots.push_back({action, frame});
    ++entry->live;
}

void ActionManager::dropAction(size_t entryIndex, size_t slotIndex) {
    Entry& entry = _entries[entryIndex];
    Action* a = entry.slots[slotIndex].action;
    if (!a) return;
    entry.slots[slotIndex].action = nullptr;
    --entry.live;
    ++_deadSlots;
    a->_managedTarget = nullptr;
    if (entry.live == 0) {
        if (_index.find(entry.target) == entryIndex) _index.erase(entry.target);
        if (entry.retained) _releasePending = true;
    }
    a->_removed = true;
    // Stopping or releasing may reach back into the manager (a freed closure can
    // free a node); `entry` is not used past this point.
    if (a->_started) a->stop();
    a->release();
}

void ActionManager::compact() {
    if (_busy) return;
    if (!_releasePending && _deadSlots * 3 < _slots + 64) return;
    compactNow();
}

void ActionManager::compactNow() {
    _releasePending = false;
    std::vector<Node*> toRelease;
    size_t kept = 0;
    _slots = 0;
    for (size_t i = 0; i < _entries.size(); ++i) {
        Entry& e = _entries[i];
        if (e.live == 0) {
            if (e.retained) toRelease.push_back(e.target);
            if (_spareSlots.size() < 256) _spareSlots.push_back(e.slots.takeRoom());
            continue;
        }
        // Every slot still holds an action when the count of live ones says so.
        if (e.slots.size() != e.live) e.slots.dropEmpty();
        _slots += e.slots.size();
        if (kept != i) {
            // Only the entries that move need their place in the index again.
            _index.assign(e.target, static_cast<uint32_t>(kept));
            _entries[kept] = std::move(e);
        }
        ++kept;
    }
    _entries.resize(kept);
    _deadSlots = 0;
    // Releasing may destroy a node, whose destructor calls back into us.
    for (Node* n : toRelease) n->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->_managedTarget) return;
    const uint32_t ei = _index.find(action->_managedTarget);
    if (ei == EntryIndex::kNone) return;
    const SlotList& slots = _entries[ei].slots;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].action == action) {
            ++_busy;
            dropAction(ei, i);
            --_busy;
            compact();
            return;
        }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    const uint32_t ei = _index.find(target);
    if (ei == EntryIndex::kNone) return;
    const SlotList& slots = _entries[ei].slots;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].action && slots[i].action->getTag() == tag) {
            ++_busy;
            dropAction(ei, i);
            --_busy;
            compact();
            return;
        }
}

void ActionManager::keepCurrentActionThroughCleanup() {
    if (!_current) return;
    _current->_detached = true;
    _keepOnce = _current;
    // The detached node must live until the action that removed it ends.
    if (!_current->_managedTarget) return;
    Entry* e = findEntry(_current->_managedTarget);
    if (e && !e->retained) {
        e->retained = true;
        e->target->retain();
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    const uint32_t ei = _index.find(target);
    if (ei == EntryIndex::kNone) return;
    bool any = false;
    ++_busy;
    // By index: a drop can free objects whose destructors stop other actions.
    for (size_t i = 0; i < _entries[ei].slots.size(); ++i) {
        Action* a = _entries[ei].slots[i].action;
        if (!a) continue;
        // Only the cleanup that the remove-self itself causes spares it.
        if (a == _keepOnce) {
            _keepOnce = nullptr;
            continue;
        }
        dropAction(ei, i);
        any = true;
    }
    --_busy;
    if (any) compact();
}

void ActionManager::removeAllActions() {
    ++_busy;
    for (size_t e = 0; e < _entries.size(); ++e)
        for (size_t i = 0; i < _entries[e].slots.size(); ++i) dropAction(e, i);
    --_busy;
    if (!_busy) compactNow();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (const Entry* e = findEntry(target))
        for (size_t i = 0; i < e->slots.size(); ++i)
            if (Action* a = e->slots[i].action; a && a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Entry* e = findEntry(target);
    return e ? e->live : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const Entry& e : _entries) n += e.live;
    return n;
}

inline bool ActionManager::isDue(const Slot& slot, const Node* target, long frame) {
    Action* action = slot.action;
    if (!action || slot.createdFrame >= frame) return false;
    return target->isRunning() || action->_detached;
}

inline void ActionManager::stepSlot(Action* action, size_t ei, size_t ai, Node* target, float dt) {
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
    // The action may have been stopped from inside its own callback, or
    // stopped and run again elsewhere.
    if (!action->_removed && action->_done) {
        const SlotList& slots = _entries[ei].slots;
        for (size_t k = ai; k < slots.size() + ai; ++k) {
            const size_t at = k % slots.size();
            if (slots[at].action == action) {
                dropAction(ei, at);
                break;
            }
        }
    }
    action->release();
}

void ActionManager::update(float dt) {
    const long frame = Director::getInstance()->getFrameIndex();
    ++_busy;
    // Entries added during this step are not visited: their actions were
    // created in this frame anyway. Entries and slots are reached by index
    // throughout, because a step may add to either vector.
    const size_t entryCount = _entries.size();
    for (size_t ei = 0; ei < entryCount; ++ei) {
        const Entry* entries = _entries.data();
        // The pass is bound by memory: ask ahead, in stages, for the nodes and
        // first actions, then the children those actions step next, of the
        // coming entries while this one steps. Nearly every entry holds one
        // action, so only the first slot's is asked for; entries with no
        // action left ask for nothing.
        if (ei + 3 < entryCount) {
            if (const Entry& ahead = entries[ei + 3]; ahead.live) {
                __builtin_prefetch(ahead.target);
                __builtin_prefetch(reinterpret_cast<const char*>(ahead.target) + 128);
                __builtin_prefetch(ahead.slots.front().action);
            }
            if (const Entry& ahead = entries[ei + 1]; ahead.live)
                if (const Action* a = ahead.slots.front().action) __builtin_prefetch(a->_runningChild);
        }
        const Entry& entry = entries[ei];
        if (entry.live == 0) continue;
        Node* target = entry.target;
        if (entry.slots.size() == 1) {
            // The common case, one action and nothing to walk.
            const Slot slot = entry.slots.front();
            if (!isDue(slot, target, frame)) continue;
            target->retain();
            stepSlot(slot.action, ei, 0, target, dt);
            target->release();
            continue;
        }
        target->retain();
        const size_t actionCount = entry.slots.size();
        for (size_t ai = 0; ai < actionCount; ++ai) {
            const Slot slot = _entries[ei].slots[ai];
            if (isDue(slot, target, frame)) stepSlot(slot.action, ei, ai, target, dt);
        }
        target->release();
    }
    --_busy;
    compact();
}

}  // namespace engine
