#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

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
    // Brings a held-back action up to date first (see Slot), so that what the
    // caller reads of it is current.
    Action* getActionByTag(int tag, const Node* target);
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void update(float dt);

    // A node leaving the running scene gets no steps until it is back: the
    // steps held back for it so far are passed in now. (Held-back slots are
    // passed over without reading their node.)
    void nodeStopsRunning(const Node* target);

    // A remove-self inside a running action detaches and cleans up its node;
    // the action that contains it must still run to its end. Called from inside
    // a step, this exempts the action being stepped from the cleanup and lets
    // it go on while its node is detached.
    void keepCurrentActionThroughCleanup();

private:
    // What the frame loop needs to pass over an action sits in the slot itself,
    // so slots that have nothing to do this frame touch no action memory.
    static constexpr double kNotHeld = -std::numeric_limits<double>::infinity();
    struct Slot {
        Action* action;  // null once stopped or done
        // Until the action's first step, the frame it was run in (it acts
        // from the next one on); while it is held, the clock at the last step
        // it was given. Never both: only a stepped action is held.
        union {
            long createdFrame;
            double heldClock;
        };
        // Steps that would move only the action's clocks are held back while
        // the manager's clock stays below wakeAt, and their time passed in
        // just before the action next acts, is stopped, is asked for or its
        // node leaves the scene. kNotHeld while nothing is held back.
        double wakeAt;
        // A plain interval the action was stepping when it last said it was
        // not quiet: it stays so while it steps that one.
        const Action* busyWith;

        static Slot running(Action* action, long frame) {
            Slot slot{};
            slot.action = action;
            slot.createdFrame = frame;
            slot.wakeAt = kNotHeld;
            slot.busyWith = nullptr;
            return slot;
        }
        bool held() const { return wakeAt > kNotHeld; }
    };
    // A node's slots in the order its actions were run. Nearly every node runs
    // one action at a time, so the first slot sits in the entry itself: the
    // pass reaches that action without a hop through a separate list.
    // A plain value: the manager owns the room for further slots and hands it
    // on itself, so that packing moves an entry by a plain copy.
    struct Room {
        Slot* slots = nullptr;
        uint32_t size = 0;
    };
    class SlotList {
    public:
        size_t size() const { return _count; }
        Slot& operator[](size_t i) { return i == 0 ? _first : _more[i - 1]; }
        const Slot& operator[](size_t i) const { return i == 0 ? _first : _more[i - 1]; }
        const Slot& front() const { return _first; }
        Slot& front() { return _first; }
        void push_back(const Slot& slot) {
            if (_count == 0)
                _first = slot;
            else if (_count - 1 < _room)
                _more[_count - 1] = slot;
            else
                grow(slot);
            ++_count;
        }
        void dropEmpty();
        // The room for further slots, kept from one node to the next; the list
        // is empty afterwards.
        Room takeRoom();
        // Only an empty list without room takes room.
        void giveRoom(Room room);

    private:
        void grow(const Slot& slot);
        Slot* _more = nullptr;  // slots 1.. (count - 1 of them, in room for _room)
        uint32_t _count = 0;
        uint32_t _room = 0;
        Slot _first = Slot::running(nullptr, 0);
    };
    // One cache line: what the pass reads of an entry is the node, the counts
    // and the first slot.
    struct alignas(64) Entry {
        Node* target = nullptr;
        uint32_t live = 0;
        bool retained = false;  // only while an action runs on after a remove-self
        SlotList slots;
    };
    static_assert(sizeof(Entry) == 64, "an entry is one cache line");
    static_assert(std::is_trivially_copyable_v<Entry>, "packing copies entries");

    // Whether the pass steps this slot's action now.
    static bool isDue(const Slot& slot, const Node* target, long frame);
    // For a held slot in the pass: whether this pass's step is held back too.
    // If not, the held-back time is passed in first.
    bool holdsBack(size_t entry, size_t slot);
    // Passes in a slot's held-back time, up to the last pass that would have
    // stepped it; the slot then holds nothing.
    void catchUp(size_t entry, size_t slot);
    // The same, up to the given clock.
    void wake(size_t entry, Slot& slot, double upTo);
    void catchUpEntry(size_t entry);
    // After a step of the slot's action: holds back the steps to come while
    // the action is quiet.
    void holdIfQuiet(Slot& slot, Action* action);
    // An entry's place in the pass: -inf when a slot of it is not held, the
    // earliest wake of its held slots, +inf once it has no action.
    void settle(size_t entry);
    // The pass's visit of a due entry.
    void visit(size_t entry, long frame, float dt);
    // One step of a slot's action, and its end.
    void stepSlot(Action* action, size_t entry, size_t slot, Node* target, float dt);
    // The entry with live actions of a node, from the node's own note of it.
    static constexpr uint32_t kNoEntry = UINT32_MAX;
    uint32_t entryOf(const Node* target) const;
    Entry* findEntry(const Node* target);
    const Entry* findEntry(const Node* target) const;
    void dropAction(size_t entry, size_t slot);
    // Drops the empty slots and entries when enough have piled up (or a node
    // held through a remove-self is due), so that many stops in a frame cost
    // about one pass, not one pass each. Never while a pass or a stop is under
    // way: those walk entries and slots by index.
    void compact();
    void compactNow();

    std::vector<Entry> _entries;
    // Room for further slots of dropped entries, kept for new ones: most nodes
    // get and lose their actions again and again.
    std::vector<Room> _spareSlots;
    static void freeRoom(Room room);
    size_t _slots = 0;
    size_t _deadSlots = 0;
    // The first entry a slot of which was dropped since the last packing: the
    // entries before it have nothing to pack.
    size_t _firstDirty = SIZE_MAX;
    bool _releasePending = false;
    int _busy = 0;
    Action* _current = nullptr;
    Action* _keepOnce = nullptr;

    // Per entry, by index: the pass visits an entry once the clock reaches
    // this (see settle), so entries whose actions are all held cost one read.
    std::vector<double> _entryWake;
    // The entry and slot the pass is at; kNoVisit between passes. Held time is
    // passed in up to this pass for the slots the pass has gone by, else up to
    // the one before.
    static constexpr size_t kNoVisit = SIZE_MAX;
    size_t _visiting = kNoVisit;
    size_t _visitingSlot = 0;
    // Set when an entry past the one visited was made due during the pass.
    bool _wokeAhead = false;
    double _clock = 0.0;  // sum of the passes' dts
    double _prevClock = 0.0;
    // While every dt is a whole multiple of the grain and the clock stays
    // below 2^53 grains, the clock and its differences are exact; else nothing
    // is held back any more.
    TimeGrain _grain = TimeGrain::of(1.0);
    float _lastDt = -1.0f;
    bool _clockExact = true;
    void keepTime(float dt);
};

}  // namespace engine
