#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/Unit.h"
#include "engine/base/RefVector.h"

// Where the board's units stand, in bands of height. A move files again only
// the units moved since the last reading; a list that is not the one read last
// is read whole. A body that is over stands on no band: no question finds it.
// Units waiting at a wall ask every frame whether another stands on them; they
// share nearly one x, so only their heights tell them apart. A question reads a
// band or two of kept places instead of every unit.
class UnitPlaceIndex {
public:
    // The list must only ever grow at its end and lose units by removal, as
    // the board's does; a unit's tile is set before it first moves on the list.
    // Whether the places read last are those of the units now.
    bool isCurrent(const engine::RefVector<Unit>& units) const {
        return _moves == Unit::positionMoves() && sameList(units);
    }
    // Reads again what moved. live holds the indexes of the units that are not
    // over, in ascending order, none left out; only those are looked at while
    // liveKey stands: it must change whenever live loses a unit or one that is
    // over moves.
    void reread(const engine::RefVector<Unit>& units, const std::vector<std::uint32_t>& live,
                unsigned long long liveKey);

    // The unit of lowest list index, as a pass in list order would find it
    // first, whose x is within 30 of x, whose origin y lies in [yLow, yHigh]
    // and that passes fits (unit, x, origin y), with the place as read at the
    // last refresh; null when none does. The bounds must be finite.
    template <class Fits>
    Unit* first(float x, float yLow, float yHigh, Fits fits) const {
        if (_entries.empty()) return nullptr;
        size_t best = _entries.size();
        const int from = bandOf(yLow - 1.0f);
        const int to = std::min(bandOf(yHigh + 1.0f), from + kSlots - 1);
        for (int b = from; b <= to; ++b) {
            // A slot lists its units in list order: its first fit is its best.
            for (int i = _head[static_cast<size_t>(b & (kSlots - 1))]; i >= 0 && static_cast<size_t>(i) < best;
                 i = _entries[static_cast<size_t>(i)].next) {
                const Entry& e = _entries[static_cast<size_t>(i)];
                if (near(e, x, yLow, yHigh) && fits(e.unit, e.x, e.y)) {
                    best = static_cast<size_t>(i);
                    break;
                }
            }
        }
        return best < _entries.size() ? _entries[best].unit : nullptr;
    }

    // How many units the places were read for: no question visits more.
    size_t size() const { return _entries.size(); }

    // Every unit whose x lies within xReach of x and whose origin y within
    // yReach of y, as visit(unit, x, origin y); in no set order; each once.
    template <class Visit>
    void forEachNear(float x, float y, float xReach, float yReach, Visit visit) const {
        if (_entries.empty()) return;
        const int from = bandOf(y - yReach - 1.0f);
        const int to = std::min(bandOf(y + yReach + 1.0f), from + kSlots - 1);
        for (int b = from; b <= to; ++b)
            for (int i = _head[static_cast<size_t>(b & (kSlots - 1))]; i >= 0; i = _entries[static_cast<size_t>(i)].next) {
                const Entry& e = _entries[static_cast<size_t>(i)];
                if (std::fabs(e.x - x) <= xReach && std::fabs(e.y - y) <= yReach) visit(e.unit, e.x, e.y);
            }
    }

    // Some unit that first would accept, not always the first; null when none.
    // Entry hint is asked first, and is set to the entry found by the scan.
    template <class Fits>
    Unit* any(float x, float yLow, float yHigh, int& hint, Fits fits) const {
        if (hint >= 0 && static_cast<size_t>(hint) < _entries.size()) {
            const Entry& e = _entries[static_cast<size_t>(hint)];
            if (near(e, x, yLow, yHigh) && fits(e.unit, e.x, e.y)) return e.unit;
        }
        if (_entries.empty()) return nullptr;
        const int from = bandOf(yLow - 1.0f);
        const int to = std::min(bandOf(yHigh + 1.0f), from + kSlots - 1);
        for (int b = from; b <= to; ++b)
            for (int i = _head[static_cast<size_t>(b & (kSlots - 1))]; i >= 0; i = _entries[static_cast<size_t>(i)].next) {
                const Entry& e = _entries[static_cast<size_t>(i)];
                if (near(e, x, yLow, yHigh) && fits(e.unit, e.x, e.y)) {
                    hint = i;
                    return e.unit;
                }
            }
        return nullptr;
    }

    // The test every question makes of a place (x, origin y) before its own,
    // with the same margins: a unit whose place passes it and the question's
    // own test is an answer of any() once the places are current.
    static bool nearPlace(float ex, float ey, float x, float yLow, float yHigh) {
        return std::fabs(ex - x) <= 30.0f && ey >= yLow - 1.0f && ey <= yHigh + 1.0f;
    }

private:
    struct Entry {
        float x;  // the position's x, which is also the origin's
        float y;  // the origin's y
        int next;  // the next entry of the same band slot, in list order; -1 at its end
        int slot;  // the band slot it is filed in; -1 when on none
        Unit* unit;
    };
    static constexpr int kSlots = 128;  // bands of 16 points, folded onto the slots
    static constexpr float kBandHeight = 16.0f;

    // Monotone in y; far places share the end bands.
    static int bandOf(float y) {
        const float c = std::clamp(y, -1.0e6f, 1.0e6f) + 1048576.0f;
        return static_cast<int>(c * (1.0f / kBandHeight));
    }
    // The kept places are exact, the bounds a caller's own float sums: a
    // margin of one point keeps every unit the caller's test could accept.
    static bool near(const Entry& e, float x, float yLow, float yHigh) { return nearPlace(e.x, e.y, x, yLow, yHigh); }

    // The same count with the same first and last unit is the same list.
    bool sameList(const engine::RefVector<Unit>& units) const {
        const size_t n = units.size();
        if (n != _count) return false;
        if (n == 0) return true;
        const Unit* last = units[n - 1];
        return units[0] == _firstUnit && last == _lastUnit && last->serial == _lastSerial;
    }
    void readWhole(const engine::RefVector<Unit>& units);
    void unlink(size_t i);
    void link(size_t i, int slot);
    // A unit that is over is never found (every question asks for the living),
    // nor ever alive again: it stands on no band, so that the questions do not
    // pass over the dead of the whole battle.
    static int slotOf(const Unit* u, float y) {
        return std::isfinite(y) && !u->isOver() ? bandOf(y) & (kSlots - 1) : -1;
    }

    unsigned long long _moves = ~0ull;
    // The live key the places of the units left out were read under; ~0: none.
    unsigned long long _liveKey = ~0ull;
    size_t _count = 0;
    const Unit* _firstUnit = nullptr;
    const Unit* _lastUnit = nullptr;
    int _lastSerial = 0;
    // Entries in list order; a unit whose origin is not finite stands on no
    // band and is never found.
    std::vector<Entry> _entries;
    std::array<int, kSlots> _head{};  // first entry of each slot
    std::vector<std::uint32_t> _moved;  // a reading's moved units, by list index
};
