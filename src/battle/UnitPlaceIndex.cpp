#include "battle/UnitPlaceIndex.h"

void UnitPlaceIndex::reread(const engine::RefVector<Unit>& units, const std::vector<std::uint32_t>& live,
                            unsigned long long liveKey) {
    const size_t n = units.size();
    const unsigned long long moves = Unit::positionMoves();
    if (!sameList(units)) {
        _count = n;
        _firstUnit = n ? units[0] : nullptr;
        _lastUnit = n ? units[n - 1] : nullptr;
        _lastSerial = _lastUnit ? _lastUnit->serial : 0;
        _moves = moves;
        _liveKey = liveKey;
        readWhole(units);
        return;
    }
    if (_moves == moves) return;
    const unsigned long long readAt = _moves;
    _moves = moves;
    // Refiled here rather than by a call: some forty walkers a frame.
    auto refile = [&](size_t i) {
        const Unit* u = units[i];
        Entry& e = _entries[i];
        // Not the list it seemed: read it whole.
        if (e.unit != u) return false;
        e.x = u->getPosition().x;
        e.y = u->getOriginPosition().y;
        const int slot = slotOf(u, e.y);
        if (slot != e.slot) {
            unlink(i);
            link(i, slot);
        }
        return true;
    };
    auto reread = [&](size_t i) { return units[i]->lastMove() <= readAt || refile(i); };
    // The units left out of live have not moved since the last reading while
    // the key stands: the dead of the battle are not looked at again.
    if (liveKey == _liveKey) {
        // In ascending order: the last is the greatest.
        if (!live.empty() && live.back() >= n) return readWhole(units);
        // The moved first, without a branch per unit: some of the living
        // moved, in no order a branch could learn.
        _moved.resize(live.size());
        size_t m = 0;
        for (const std::uint32_t i : live) {
            _moved[m] = i;
            m += units[i]->lastMove() > readAt ? 1 : 0;
        }
        for (size_t k = 0; k < m; ++k)
            if (!refile(_moved[k])) return readWhole(units);
        return;
    }
    _liveKey = liveKey;
    for (size_t i = 0; i < n; ++i) {
        if (!reread(i)) return readWhole(units);
        // Gone over without a move: off its band from now on.
        if (_entries[i].slot >= 0 && units[i]->isOver()) unlink(i);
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
        e.slot = slotOf(u, e.y);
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
