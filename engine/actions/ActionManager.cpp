#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/2d/Director.h"
#include "engine/2d/Node.h"
#include "engine/actions/Action.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
// A held-back action wakes a little before the time it said it stays quiet,
// which is worked out in rounded steps.
constexpr double kQuietMargin = 1e-4;
constexpr double kInf = std::numeric_limits<double>::infinity();
}

// --- SlotList -------------------------------------------------------------------

void ActionManager::SlotList::grow(const Slot& slot) {
    const uint32_t room = _room < 4 ? 4 : _room * 2;
    Slot* more = new Slot[room];
    std::copy(_more, _more + (_count - 1), more);
    delete[] _more;
    _more = more;
    _room = room;
    _more[_count - 1] = slot;
}

void ActionManager::SlotList::dropEmpty() {
    size_t kept = 0;
    for (size_t i = 0; i < _count; ++i) {
        const Slot slot = (*this)[i];
        if (slot.action) (*this)[kept++] = slot;
    }
    if (kept == 0) _first = Slot::running(nullptr, 0);
    _count = static_cast<uint32_t>(kept);
}

ActionManager::Room ActionManager::SlotList::takeRoom() {
    const Room room{_more, _room};
    _first = Slot::running(nullptr, 0);
    _count = 0;
    _more = nullptr;
    _room = 0;
    return room;
}

void ActionManager::SlotList::giveRoom(Room room) {
    _more = room.slots;
    _room = room.size;
}

void ActionManager::freeRoom(Room room) { delete[] room.slots; }

// --- ActionManager --------------------------------------------------------------

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
    for (Entry& e : _entries) freeRoom(e.slots.takeRoom());
    for (Room room : _spareSlots) freeRoom(room);
}

inline uint32_t ActionManager::entryOf(const Node* target) const {
    // The note may be left over from an entry that has since emptied, moved on
    // or belonged to an earlier manager; it counts only where it is ours and live.
    if (!target) return kNoEntry;
    const uint32_t i = target->_actionEntry;
    return i < _entries.size() && _entries[i].target == target && _entries[i].live > 0 ? i : kNoEntry;
}

ActionManager::Entry* ActionManager::findEntry(const Node* target) {
    const uint32_t i = entryOf(target);
    return i == kNoEntry ? nullptr : &_entries[i];
}

const ActionManager::Entry* ActionManager::findEntry(const Node* target) const {
    const uint32_t i = entryOf(target);
    return i == kNoEntry ? nullptr : &_entries[i];
}

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) {
        logError("ActionManager::addAction: null action or target; ignored");
        return;
    }
    if (action->_managed) {
        logError("ActionManager::addAction: the action is already running; ignored");
        return;
    }
    uint32_t ei = entryOf(target);
    if (ei == kNoEntry) {
        ei = static_cast<uint32_t>(_entries.size());
        target->_actionEntry = ei;
        _entryWake.push_back(-kInf);
        Entry& fresh = _entries.emplace_back();
        fresh.target = target;
        if (!_spareSlots.empty()) {
            fresh.slots.giveRoom(_spareSlots.back());
            _spareSlots.pop_back();
        }
    }
    Entry& entry = _entries[ei];
    action->_managed = true;
    ++_slots;
    action->retain();
    const long frame = Director::getInstance()->getFrameIndex();
    action->_started = false;
    action->_removed = false;
    action->_originalTarget = target;
    action->_canBeQuiet = -1;
    entry.slots.push_back(Slot::running(action, frame));
    ++entry.live;
    // A new entry lies past the pass's end; an older one may be due in it.
    _wokeAhead |= _entryWake[ei] != -kInf && ei > _visiting;
    _entryWake[ei] = -kInf;
}

inline void ActionManager::dropAction(size_t entryIndex, size_t slotIndex) {
    Entry& entry = _entries[entryIndex];
    Slot& slot = entry.slots[slotIndex];
    Action* a = slot.action;
    if (!a) return;
    // An action no longer held by the manager is always up to date.
    if (slot.held()) catchUp(entryIndex, slotIndex);
    slot.action = nullptr;
    --entry.live;
    ++_deadSlots;
    _firstDirty = std::min(_firstDirty, entryIndex);
    a->_managed = false;
    if (entry.live == 0) {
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
    // Every dropped slot lies at or after the first dirty entry; the entries
    // before it stay where they are as they are.
    const size_t count = _entries.size();
    size_t kept = std::min(_firstDirty, count);
    for (size_t i = kept; i < count; ++i) {
        Entry& e = _entries[i];
        if (e.live == 0) {
            if (e.retained) toRelease.push_back(e.target);
            if (const Room room = e.slots.takeRoom(); room.slots) {
                if (_spareSlots.size() < 256)
                    _spareSlots.push_back(room);
                else
                    freeRoom(room);
            }
            continue;
        }
        // Every slot still holds an action when the count of live ones says so.
        if (e.slots.size() != e.live) e.slots.dropEmpty();
        if (kept != i) {
            // Only the entries that move need their note again.
            e.target->_actionEntry = static_cast<uint32_t>(kept);
            _entries[kept] = e;  // the room goes with it: the old place is dropped below
            _entryWake[kept] = _entryWake[i];
        }
        ++kept;
    }
    _entries.resize(kept);
    _entryWake.resize(kept);
    _slots -= _deadSlots;
    _deadSlots = 0;
    _firstDirty = SIZE_MAX;
    // Releasing may destroy a node, whose destructor calls back into us.
    for (Node* n : toRelease) n->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->_managed) return;
    const uint32_t ei = entryOf(action->_originalTarget);
    if (ei == kNoEntry) return;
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
    const uint32_t ei = entryOf(target);
    if (ei == kNoEntry) return;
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
    if (!_current->_managed) return;
    Entry* e = findEntry(_current->_originalTarget);
    if (e && !e->retained) {
        e->retained = true;
        e->target->retain();
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    const uint32_t ei = entryOf(target);
    if (ei == kNoEntry) return;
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

Action* ActionManager::getActionByTag(int tag, const Node* target) {
    const uint32_t ei = entryOf(target);
    if (ei == kNoEntry) return nullptr;
    for (size_t i = 0; i < _entries[ei].slots.size(); ++i)
        if (Action* a = _entries[ei].slots[i].action; a && a->getTag() == tag) {
            if (_entries[ei].slots[i].held()) catchUp(ei, i);
            return a;
        }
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

inline void ActionManager::wake(size_t ei, Slot& slot, double upTo) {
    _entryWake[ei] = -kInf;
    _wokeAhead |= ei > _visiting;
    const double time = upTo - slot.heldClock;
    slot.wakeAt = kNotHeld;
    // It was stepped before it was held: due in every frame from now on.
    slot.createdFrame = std::numeric_limits<long>::min();
    if (time > 0.0) slot.action->passQuietly(time);
}

void ActionManager::catchUp(size_t ei, size_t ai) {
    const bool passed = _visiting == kNoVisit || ei < _visiting || (ei == _visiting && ai < _visitingSlot);
    wake(ei, _entries[ei].slots[ai], passed ? _clock : _prevClock);
}

void ActionManager::catchUpEntry(size_t ei) {
    for (size_t ai = 0; ai < _entries[ei].slots.size(); ++ai)
        if (_entries[ei].slots[ai].action && _entries[ei].slots[ai].held()) catchUp(ei, ai);
}

void ActionManager::keepTime(float dt) {
    if (_clockExact) {
        bool exact = true;
        double grain = _grain.grain;
        if (dt != _lastDt) {
            _lastDt = dt;
            if (!(dt >= 0.0f) || std::isinf(dt)) {
                exact = false;
            } else if (dt > 0.0f) {
                // The value of the dt's lowest set bit.
                const uint32_t bits = std::bit_cast<uint32_t>(dt);
                const int exponent = static_cast<int>((bits >> 23) & 0xFFu);
                const uint32_t mantissa = (bits & 0x7FFFFFu) | (exponent ? 0x800000u : 0u);
                const int lowest = (exponent ? exponent : 1) - 150 + std::countr_zero(mantissa);
                grain = std::min(grain, std::ldexp(1.0, lowest));
            }
        }
        if (exact && !(_clock + dt < TimeGrain::kWholeDoubles * grain)) exact = false;
        if (!exact || grain != _grain.grain) {
            // What is held was summed on the old grain: pass it in now.
            for (size_t ei = 0; ei < _entries.size(); ++ei) catchUpEntry(ei);
            _clockExact = exact;
            _grain = TimeGrain::of(grain);
        }
    }
    _prevClock = _clock;
    _clock += dt;
}

void ActionManager::nodeStopsRunning(const Node* target) {
    if (const uint32_t ei = entryOf(target); ei != kNoEntry) catchUpEntry(ei);
}

inline bool ActionManager::holdsBack(size_t ei, size_t ai) {
    // A held slot's node is running: it would have said so on leaving.
    Slot& slot = _entries[ei].slots[ai];
    if (_clock < slot.wakeAt) return true;
    // The pass is at this very slot: the time held runs up to the pass before.
    wake(ei, slot, _prevClock);
    return false;
}

void ActionManager::holdIfQuiet(Slot& slot, Action* action) {
    // Not if it was run again meanwhile: its start is still to come.
    if (!_clockExact || !action->_started || action->_detached) return;
    if (action->_canBeQuiet < 0) action->_canBeQuiet = action->canBeQuiet() ? 1 : 0;
    if (!action->_canBeQuiet) return;
    const Action* child = action->_runningChild;
    const double quiet = action->quietTime(_grain);
    if (quiet <= kQuietMargin) {
        if (child && child->_stepKind == Action::StepKind::Interval) slot.busyWith = child;
        return;
    }
    slot.wakeAt = _clock + (quiet - kQuietMargin);
    slot.heldClock = _clock;
}

inline void ActionManager::settle(size_t ei) {
    const Entry& e = _entries[ei];
    if (e.slots.size() == 1) {
        const Slot& slot = e.slots.front();
        // A slot that holds nothing back wakes at -inf.
        _entryWake[ei] = !slot.action ? kInf : slot.wakeAt;
        return;
    }
    double wake = kInf;
    for (size_t i = 0; i < e.slots.size(); ++i) {
        const Slot& slot = e.slots[i];
        if (!slot.action) continue;
        if (!slot.held()) {
            wake = -kInf;
            break;
        }
        wake = std::min(wake, slot.wakeAt);
    }
    _entryWake[ei] = wake;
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
    } else if (!action->_removed) {
        // Unless it was stopped and run again meanwhile, in a slot of its own.
        Slot& slot = _entries[ei].slots[ai];
        // A sequence still stepping the interval that kept it busy stays so.
        if (slot.action == action && action->_canBeQuiet &&
            !(action->_runningChild && action->_runningChild == slot.busyWith))
            holdIfQuiet(slot, action);
    }
    action->release();
}

namespace {
// Bit j set when the entry at wake[j] is due at the clock: the pass's test,
// !(clock < wake), made for a block at once without a branch per entry (most
// entries are passed over, at scattered places).
inline uint64_t dueBits(const double* wake, size_t count, double clock) {
    uint64_t bits = 0;
    size_t j = 0;
#if defined(__SSE2__)
    const __m128d now = _mm_set1_pd(clock);
    // Eight at a time: four masks of two joined before they go in.
    for (; j + 8 <= count; j += 8) {
        const int m0 = _mm_movemask_pd(_mm_cmpnlt_pd(now, _mm_loadu_pd(wake + j)));
        const int m1 = _mm_movemask_pd(_mm_cmpnlt_pd(now, _mm_loadu_pd(wake + j + 2)));
        const int m2 = _mm_movemask_pd(_mm_cmpnlt_pd(now, _mm_loadu_pd(wake + j + 4)));
        const int m3 = _mm_movemask_pd(_mm_cmpnlt_pd(now, _mm_loadu_pd(wake + j + 6)));
        bits |= static_cast<uint64_t>(m0 | m1 << 2 | m2 << 4 | m3 << 6) << j;
    }
#endif
    for (; j < count; ++j) bits |= static_cast<uint64_t>(!(clock < wake[j])) << j;
    return bits;
}
}  // namespace

__attribute__((always_inline)) inline void ActionManager::visit(size_t ei, long frame, float dt) {
    const Entry& entry = _entries[ei];
    // Its node may be gone: nothing of it is read.
    if (entry.live == 0) {
        _entryWake[ei] = kInf;
        return;
    }
    _visiting = ei;
    Node* target = entry.target;
    if (entry.slots.size() == 1) {
        // The common case, one action and nothing to walk.
        _visitingSlot = 0;
        if (entry.slots.front().held() && holdsBack(ei, 0)) {
            settle(ei);
            return;
        }
        const Slot& slot = entry.slots.front();
        if (isDue(slot, target, frame)) {
            target->retain();
            // The step may move the entries: nothing of `entry` past here.
            stepSlot(slot.action, ei, 0, target, dt);
            target->release();
        }
        settle(ei);
        return;
    }
    target->retain();
    const size_t actionCount = entry.slots.size();
    for (size_t ai = 0; ai < actionCount; ++ai) {
        _visitingSlot = ai;
        if (_entries[ei].slots[ai].held() && holdsBack(ei, ai)) continue;
        const Slot slot = _entries[ei].slots[ai];
        if (isDue(slot, target, frame)) stepSlot(slot.action, ei, ai, target, dt);
    }
    target->release();
    settle(ei);
}

void ActionManager::update(float dt) {
    const long frame = Director::getInstance()->getFrameIndex();
    keepTime(dt);
    ++_busy;
    _wokeAhead = false;
    // Entries added during this step are not visited: their actions were
    // created in this frame anyway. Entries and slots are reached by index
    // throughout, because a step may add to either vector.
    const size_t entryCount = _entries.size();
    for (size_t base = 0; base < entryCount; base += 64) {
        // The due entries of a block of 64, visited in order. Entries whose
        // actions are all held back, or that have none left, are passed over.
        const size_t span = std::min<size_t>(64, entryCount - base);
        uint64_t due = dueBits(_entryWake.data() + base, span, _clock);
        while (due) {
            const size_t ei = base + static_cast<size_t>(std::countr_zero(due));
            due &= due - 1;
            // The pass is bound by memory: ask ahead for the node and the
            // first action of the next entry to visit. Nearly every entry
            // holds one action, so only the first slot's is asked for.
            if (due) {
                const Entry& next = _entries[base + static_cast<size_t>(std::countr_zero(due))];
                __builtin_prefetch(next.target);
                __builtin_prefetch(next.slots.front().action);
            }
            visit(ei, frame, dt);
            // A step woke an entry later in the block (a catch-up of another
            // node's action): it is due in this pass too.
            if (_wokeAhead) {
                _wokeAhead = false;
                const size_t from = ei + 1 - base;
                due = from < span ? dueBits(_entryWake.data() + ei + 1, span - from, _clock) << from : 0;
            }
        }
    }
    _visiting = kNoVisit;
    --_busy;
    compact();
}

}  // namespace engine
