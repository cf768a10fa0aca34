#include "battle/UnitPlaceIndex.h"

void UnitPlaceIndex::reread(const engine::RefVector<Unit>& units) {
    const size_t n = units.size();
    const unsigned long long moves = Unit::positionMoves();
    if (!sameList(units)) {
        _count = n;
        _firstUnit = n ? units[0] : nullptr;
        _lastUnit = n ? units[n - 1] : nullptr;
        _lastSerial = _lastUnit ? _lastUnit->serial : 0;
        _moves = moves;
        readWhole(units);
        return;
    }
    if (_moves == moves) return;
    const unsigned long long readAt = _moves;
    _moves = moves;
    for (size_t i = 0; i < n; ++i) {
        const Unit* u = units[i];
        if (u->lastMove() <= readAt) continue;
        Entry& e = _entries[i];
        if (e.unit != u) {
            // Not the list it seemed: read it whole.
            readWhole(units);
            return;
        }
        // Refiled here rather than by a call: some forty walkers a frame.
        e.x = u->getPosition().x;
        e.y = u->getOriginPosition().y;
        const int slot = slotOf(e.y);
        if (slot == e.slot) continue;
        unlink(i);
        link(i, slot);
    }
}

void UnitPlaceIndex::readWhole(const engine::RefVector<Unit>& units) {
    const size_t n = units.size();
    _entries.resize(n);
    _head.fill(-1);
    // From the back, so that each slot lists its units in list order.
    for (size_t i = n; i-- > 0;) {
        Unit* u = units[i];
        Entry& e = _entries[i];
        e.x = u->getPosition().x;
        e.y = u->getOriginPosition().y;
        e.unit = u;
        e.next = -1;
        e.slot = slotOf(e.y);
        if (e.slot < 0) continue;
        int& head = _head[static_cast<size_t>(e.slot)];
        e.next = head;
        head = static_cast<int>(i);
    }
}

void UnitPlaceIndex::unlink(size_t i) {
    Entry& e = _entries[i];
    if (e.slot < 0) return;
    int* at = &_head[static_cast<size_t>(e.slot)];
    while (*at >= 0 && static_cast<size_t>(*at) != i) at = &_entries[static_cast<size_t>(*at)].next;
    if (*at >= 0) *at = e.next;
    e.next = -1;
    e.slot = -1;
}

void UnitPlaceIndex::link(size_t i, int slot) {
    Entry& e = _entries[i];
    e.slot = slot;
    e.next = -1;
    if (slot < 0) return;
    // In list order: after every entry of a lower index.
    int* at = &_head[static_cast<size_t>(slot)];
    while (*at >= 0 && static_cast<size_t>(*at) < i) at = &_entries[static_cast<size_t>(*at)].next;
    e.next = *at;
    *at = static_cast<int>(i);
}
