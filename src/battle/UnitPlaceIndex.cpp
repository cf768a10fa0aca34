#include "battle/UnitPlaceIndex.h"

#include "battle/Unit.h"

void UnitPlaceIndex::refresh(const engine::RefVector<Unit>& units) {
    const size_t n = units.size();
    const Unit* firstUnit = n ? units[0] : nullptr;
    const Unit* lastUnit = n ? units[n - 1] : nullptr;
    const int lastSerial = lastUnit ? lastUnit->serial : 0;
    // Units join at the end and leave by removal: the same count with the same
    // last unit is the same list.
    if (_moves == Unit::positionMoves() && _count == n && _firstUnit == firstUnit && _lastUnit == lastUnit &&
        _lastSerial == lastSerial)
        return;
    _moves = Unit::positionMoves();
    _count = n;
    _firstUnit = firstUnit;
    _lastUnit = lastUnit;
    _lastSerial = lastSerial;

    _entries.resize(n);
    _head.fill(-1);
    // From the back, so that each slot lists its units in list order.
    for (size_t i = n; i-- > 0;) {
        Unit* u = units[i];
        const engine::Vec2& p = u->getPosition();
        Entry& e = _entries[i];
        e.x = p.x;
        e.y = u->getOriginPosition().y;
        e.unit = u;
        e.next = -1;
        if (!std::isfinite(e.y)) continue;
        int& head = _head[static_cast<size_t>(bandOf(e.y) & (kSlots - 1))];
        e.next = head;
        head = static_cast<int>(i);
    }
}
