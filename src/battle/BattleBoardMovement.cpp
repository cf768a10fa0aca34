#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/BattleBoard.h"
#include "battle/DamageObject.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/Animate.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"

using engine::Vec2;

namespace {

constexpr float kHalfW = 60.0f;
constexpr float kHalfH = 30.0f;
constexpr float kStepLength = 180.0f;
constexpr float kMinStepSeconds = 1.0f / 60.0f;
constexpr float kPi = 3.14159265358979323846f;

struct Diamond {
    Vec2 l, b, r, t;
};

float yOnLine(const Vec2& a, const Vec2& b, float x) { return a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x); }

// Strictly inside: a point on an edge belongs to no tile.
bool inside(const Diamond& d, const Vec2& p) {
    return p.y > yOnLine(d.l, d.b, p.x) && p.y > yOnLine(d.b, d.r, p.x) && p.y < yOnLine(d.r, d.t, p.x) &&
           p.y < yOnLine(d.t, d.l, p.x);
}

Diamond diamondAround(const Vec2& c) {
    return {c + Vec2(-kHalfW, 0), c + Vec2(0, -kHalfH), c + Vec2(kHalfW, 0), c + Vec2(0, kHalfH)};
}

// The walk test pulls the outer edges of the plain field inward.
Diamond walkDiamond(const MapTile* tile, const Vec2& c) {
    Diamond d = diamondAround(c);
    if (tile->column == 0) {
        d.l += Vec2(20, 10);
        d.b += Vec2(20, 10);
    }
    if (tile->column == 23) {
        d.r += Vec2(-20, -10);
        d.t += Vec2(-20, -10);
    }
    if (tile->row == 2) {
        d.b += Vec2(-20, 10);
        d.r += Vec2(-20, 10);
    }
    if (tile->row == 9) {
        d.l += Vec2(20, -10);
        d.t += Vec2(20, -10);
    }
    return d;
}

bool isPlain(const MapTile* tile) { return tile && tile->tileKind == TilePlain; }

// The slot of a point, by the bits of its coordinates, in a table of 2^bits
// slots that keeps answers per point.
constexpr size_t pointSlot(std::uint32_t x, std::uint32_t y, int bits) {
    return ((x * 0x9E3779B1u) ^ (y * 0x85EBCA77u)) >> (32 - bits);
}

// Inline: the overlap searches ask it per walker.
[[gnu::always_inline]] inline bool inOverlapBox(const Vec2& box, const Vec2& p) {
    return engine::Rect(box.x - 30.0f, box.y - 7.0f, 60.0f, 15.0f).containsPoint(p);
}

// A unit that can stand in another's way: living, on the board and on a plain
// tile, and not the one asking.
[[gnu::always_inline]] inline bool inTheWay(const Unit* u, const Unit* self) {
    return u != self && u->alive && present(u) && isPlain(u->tile);
}

// Whether a walker standing at x (origin y) takes the spot p. Height first:
// at a wall the waiting units share one x. The box lies well within this band.
[[gnu::always_inline]] inline bool takesSpot(const Vec2& p, float x, float originY) {
    if (originY < p.y - 8.0f || originY > p.y + 9.0f) return false;
    return std::fabs(x - p.x) <= 30.0f && inOverlapBox(p, Vec2(x, originY));
}

// Direction codes a step may try around a goal, by the tile's place. A walk
// asks for them at every step, so they come without an allocation.
struct DirectionCodes {
    int code[8];
    size_t count;
};

DirectionCodes directionCodes(const MapTile* tile) {
    const int c = tile->column;
    const int r = tile->row;
    if (c == 0) {
        if (r <= 3) return {{3, 4, 5}, 3};
        if (r <= 9) return {{3, 4, 5, 6, 7}, 5};
        return {{5, 6, 7}, 3};
    }
    if (c >= 23) {
        if (r <= 3) return {{1, 2, 3}, 3};
        if (r <= 9) return {{0, 1, 2, 3, 7}, 5};
        return {{0, 1, 7}, 3};
    }
    return {{0, 1, 2, 3, 4, 5, 6, 7}, 8};
}

const Vec2 kCodeSteps[8] = {{0, -6}, {-15, -3}, {-30, 0}, {-15, 3}, {0, 6}, {15, 3}, {30, 0}, {15, -3}};


// Where a point lies on the grid, in cells (column, row) as reals. q is
// relative to the tiles' own origin.
struct GridPlace {
    float column, row;
};
GridPlace gridPlace(const Vec2& q) {
    const float u = q.x / kHalfW;
    const float v = (q.y + 720.0f) / kHalfH;
    return {(u + v) / 2.0f, (v - u) / 2.0f};
}

// Diamonds of a grid do not overlap, so only the cell a point rounds to and its
// eight neighbours can hold it.
template <class Visit>
void forCellsAround(const Vec2& q, Visit visit) {
    const GridPlace g = gridPlace(q);
    const int c0 = static_cast<int>(std::lround(g.column));
    const int r0 = static_cast<int>(std::lround(g.row));
    for (int r = r0 - 1; r <= r0 + 1; ++r)
        for (int c = c0 - 1; c <= c0 + 1; ++c) visit(c, r);
}

// The cells of forCellsAround in its order, less those whose diamond, where
// the grid puts it, lies clearly off the point: they cannot hold it. A cell
// for which mustAsk is true is visited anyway.
template <class MustAsk, class Visit>
void forCellsNear(const Vec2& q, MustAsk mustAsk, Visit visit) {
    const GridPlace g = gridPlace(q);
    forCellsAround(q, [&](int c, int r) {
        const bool near = std::fabs(g.row - static_cast<float>(r)) < 0.51f &&
                          std::fabs(g.column - static_cast<float>(c)) < 0.51f;
        if (near || mustAsk(c, r)) visit(c, r);
    });
}

// The cell a point rounds to, as forCellsAround finds it. Clear when the point
// lies well inside that cell's diamond: then no diamond of another cell on the
// grid can hold it, whatever the float sums of the edge tests.
struct Cell {
    int column, row;
    bool clear;
    GridPlace place;
};

// The integer nearest to a, when a is within 0.49 of it.
bool nearInteger(float a, int& n) {
    if (!(std::fabs(a) < 1.0e6f)) return false;
    const int t = static_cast<int>(a);
    const float f = a - static_cast<float>(t);
    n = f >= 0.5f ? t + 1 : f <= -0.5f ? t - 1 : t;
    return std::fabs(a - static_cast<float>(n)) < 0.49f;
}

Cell cellOf(const Vec2& q) {
    const GridPlace g = gridPlace(q);
    Cell cell{0, 0, false, g};
    cell.clear = nearInteger(g.column, cell.column) && nearInteger(g.row, cell.row);
    return cell;
}

Vec2 gridSpot(int column, int row) {
    return {kHalfW * static_cast<float>(column - row), kHalfH * static_cast<float>(column + row) - 720.0f};
}

// A tile whose walk test is its whole diamond: no outer edge of the field.
bool unpulled(const MapTile* t) { return t->column != 0 && t->column != 23 && t->row != 2 && t->row != 9; }

// The walk test of a flat tile on its own spot for a point well inside its
// cell (g in cells): 1 inside, -1 outside, 0 too near a pulled edge to say.
// A pull moves an outer edge a third of a cell inward along the cell's axis,
// so inside is a sixth of a cell inward of the cell's middle on that side.
int pulledSide(const MapTile* t, const GridPlace& g) {
    constexpr float kInward = 1.0f / 6.0f;
    constexpr float kMargin = 0.01f;  // far above the edge tests' rounding
    const float dc = g.column - static_cast<float>(t->column);
    const float dr = g.row - static_cast<float>(t->row);
    float least = 1.0f;  // the point's least distance inside a pulled edge
    if (t->column == 0) least = std::min(least, dc + kInward);
    if (t->column == 23) least = std::min(least, kInward - dc);
    if (t->row == 2) least = std::min(least, dr + kInward);
    if (t->row == 9) least = std::min(least, kInward - dr);
    return least > kMargin ? 1 : least < -kMargin ? -1 : 0;
}

bool onGrid(int column, int row) {
    return column >= 0 && column < BattleBoard::kColumns && row >= 0 && row < BattleBoard::kRows;
}

}  // namespace

const BattleBoard::GridShape& BattleBoard::readGridShape() const {
    if (++gridReadings == 0) {
        anyTileAnswers.fill(AnyTileAnswer{});
        gridReadings = 1;
    }
    const size_t n = tiles.size();
    grid.count = n;
    grid.first = n ? tiles[0] : nullptr;
    grid.last = n ? tiles[n - 1] : nullptr;
    grid.byX.resize(n);
    for (size_t i = 0; i < n; ++i) grid.byX[i] = static_cast<int>(i);
    std::stable_sort(grid.byX.begin(), grid.byX.end(),
                     [this](int a, int b) { return tiles[static_cast<size_t>(a)]->centre.x < tiles[static_cast<size_t>(b)]->centre.x; });
    grid.regular = n == static_cast<size_t>(kTileCount);
    for (size_t i = 0; grid.regular && i < n; ++i) {
        const MapTile* t = tiles[i];
        const int c = static_cast<int>(i) % kColumns;
        const int r = static_cast<int>(i) / kColumns;
        grid.regular = t->column == c && t->row == r && t->basePos == gridSpot(c, r);
    }
    if (!grid.regular) return grid;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            GridShape::Visit& visit = grid.visits[static_cast<size_t>(r * kColumns + c)];
            visit.count = 0;
            for (int rr = r - 1; rr <= r + 1; ++rr)
                for (int cc = c - 1; cc <= c + 1; ++cc) {
                    if (!onGrid(cc, rr)) continue;
                    const int index = rr * kColumns + cc;
                    if ((cc == c && rr == r) || tiles[static_cast<size_t>(index)]->height != 0.0f)
                        visit.index[visit.count++] = static_cast<short>(index);
                }
        }
    return grid;
}

MapTile* BattleBoard::tileOnGrid(int column, int row) const {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return nullptr;
    const size_t at = static_cast<size_t>(row * kColumns + column);
    if (tiles.size() == static_cast<size_t>(kTileCount)) {
        MapTile* t = tiles.at(at);
        if (t->column == column && t->row == row) return t;
    }
    for (MapTile* t : tiles)
        if (t->column == column && t->row == row) return t;
    return nullptr;
}

MapTile* BattleBoard::getTileAtXY(int column, int row) const { return tileOnGrid(column, row); }

// The lifted rows are tried at each lift; the tile created first wins, as a
// walk over every tile would find it.
MapTile* BattleBoard::getCurrentTileAtPos(const Vec2& p, bool shifted) const { return tileAtPos(p, shifted, false); }

bool BattleBoard::isOnAnyTile(const Vec2& p) const {
    gridShape();  // a new tile list is a new reading
    const std::uint32_t x = std::bit_cast<std::uint32_t>(p.x);
    const std::uint32_t y = std::bit_cast<std::uint32_t>(p.y);
    const std::uint32_t ox = std::bit_cast<std::uint32_t>(boardOffset.x);
    const std::uint32_t oy = std::bit_cast<std::uint32_t>(boardOffset.y);
    AnyTileAnswer& a = anyTileAnswers[pointSlot(x, y, std::countr_zero(anyTileAnswers.size()))];
    if (a.reading == gridReadings && a.x == x && a.y == y && a.offsetX == ox && a.offsetY == oy) return a.onTile;
    const bool onTile = tileAtPos(p, false, true) != nullptr;
    a = {x, y, ox, oy, gridReadings, onTile};
    return onTile;
}

MapTile* BattleBoard::tileAtPos(const Vec2& p, bool shifted, bool anyWillDo) const {
    const Vec2 shift = boardOffset + (shifted ? lastBoardPos : Vec2::ZERO);
    const bool regular = gridShape().regular;
    MapTile* best = nullptr;
    int bestIndex = kTileCount;
    for (float height : {0.0f, 3.0f, 6.0f}) {
        // Whether there is a tile at all: the first lift that holds one says so.
        if (anyWillDo && best) return best;
        const Vec2 q = p - shift - Vec2(0.0f, height * MapTile::kHeightLift);
        const Cell cell = cellOf(q);
        if (regular && cell.clear) {
            // Tiles of this height on their own spots: only the cell's own can hold p.
            if (!onGrid(cell.column, cell.row)) continue;
            const int index = cell.row * kColumns + cell.column;
            MapTile* t = tiles[static_cast<size_t>(index)];
            // Well inside the cell is inside its diamond.
            if (t->height == height && index < bestIndex) {
                best = t;
                bestIndex = index;
            }
            continue;
        }
        const auto ask = [&](int c, int r) {
            MapTile* t = tileOnGrid(c, r);
            const int index = r * kColumns + c;
            if (!t || t->height != height || index >= bestIndex) return;
            if (inside(diamondAround(t->centre + shift), p)) {
                best = t;
                bestIndex = index;
            }
        };
        if (regular)
            forCellsNear(q, [](int, int) { return false; }, ask);
        else
            forCellsAround(q, ask);
    }
    return best;
}

MapTile* BattleBoard::movingInsideTileCheck(const Vec2& p) const {
    const GridShape& shape = gridShape();
    if (!shape.regular) {
        int index = -1;
        return walkTileOnGrid(p, shape, index);
    }
    const std::uint32_t key = pointAnswersKey();
    const std::uint32_t x = std::bit_cast<std::uint32_t>(p.x);
    const std::uint32_t y = std::bit_cast<std::uint32_t>(p.y);
    WalkAnswer& a = walkAnswers[pointSlot(x, y, std::countr_zero(walkAnswers.size()))];
    if (a.key == key && a.x == x && a.y == y) return a.tile >= 0 ? tiles[static_cast<size_t>(a.tile)] : nullptr;
    int index = -1;
    MapTile* t = walkTileOnGrid(p, shape, index);
    a = {x, y, key, static_cast<short>(t ? index : -1)};
    return t;
}

std::uint32_t BattleBoard::pointAnswersKey() const {
    const std::uint32_t ox = std::bit_cast<std::uint32_t>(boardOffset.x);
    const std::uint32_t oy = std::bit_cast<std::uint32_t>(boardOffset.y);
    if (walkAnswersKey == 0 || walkAnswersReading != gridReadings || walkAnswersOffsetX != ox ||
        walkAnswersOffsetY != oy) {
        if (++walkAnswersKey == 0) {
            walkAnswers.fill(WalkAnswer{});
            nearAnswers.fill(WalkAnswer{});
            walkAnswersKey = 1;
        }
        walkAnswersReading = gridReadings;
        walkAnswersOffsetX = ox;
        walkAnswersOffsetY = oy;
    }
    return walkAnswersKey;
}

// index: the tile's place in tiles, on a regular grid.
MapTile* BattleBoard::walkTileOnGrid(const Vec2& p, const GridShape& shape, int& index) const {
    const Vec2 q = p - boardOffset;
    const Cell cell = cellOf(q);
    if (shape.regular && cell.clear && onGrid(cell.column, cell.row)) {
        // A flat neighbour on its own spot cannot hold a point well inside
        // this cell: only the cell and its lifted neighbours are asked.
        const GridShape::Visit& visit = shape.visits[static_cast<size_t>(cell.row * kColumns + cell.column)];
        const int own = cell.row * kColumns + cell.column;
        for (int k = 0; k < visit.count; ++k) {
            MapTile* t = tiles[static_cast<size_t>(visit.index[k])];
            if (!isPlain(t)) continue;
            // Well inside the cell is inside its whole diamond, and clearly
            // on one side of a pulled edge is on that side of it.
            index = visit.index[k];
            if (index == own && t->height == 0.0f) {
                if (unpulled(t)) return t;
                const int side = pulledSide(t, cell.place);
                if (side > 0) return t;
                if (side < 0) continue;
            }
            if (inside(walkDiamond(t, t->centre + boardOffset), p)) return t;
        }
        return nullptr;
    }
    MapTile* found = nullptr;
    const auto ask = [&](int c, int r) {
        if (found) return;
        MapTile* t = tileOnGrid(c, r);
        if (!isPlain(t)) return;
        if (inside(walkDiamond(t, t->centre + boardOffset), p)) {
            found = t;
            index = r * kColumns + c;
        }
    };
    if (shape.regular) {
        // A lifted tile is not where the grid puts a flat one: always asked.
        forCellsNear(q, [&](int c, int r) { return onGrid(c, r) && tiles[static_cast<size_t>(r * kColumns + c)]->height != 0.0f; }, ask);
    } else {
        forCellsAround(q, ask);
    }
    return found;
}

// The nearest plain tile's centre, the first in tile order among equals, as a
// walk over every tile finds it. The walk goes outward along x from p and
// stops where x alone puts every further tile farther than the best.
Vec2 BattleBoard::getBestNearTilePos(const Vec2& p) const {
    const std::vector<int>& byX = gridShape().byX;
    const std::uint32_t key = pointAnswersKey();
    const std::uint32_t px = std::bit_cast<std::uint32_t>(p.x);
    const std::uint32_t py = std::bit_cast<std::uint32_t>(p.y);
    WalkAnswer& kept = nearAnswers[pointSlot(px, py, std::countr_zero(nearAnswers.size()))];
    if (kept.key == key && kept.x == px && kept.y == py)
        return kept.tile >= 0 ? tiles[static_cast<size_t>(kept.tile)]->centre + boardOffset : p;
    const size_t n = byX.size();
    const auto xOf = [&](size_t k) { return (tiles[static_cast<size_t>(byX[k])]->centre + boardOffset).x; };
    float best = 10000.0f;
    int bestIndex = -1;
    Vec2 at = p;
    const auto visit = [&](size_t k) {
        const int i = byX[k];
        MapTile* t = tiles[static_cast<size_t>(i)];
        if (!isPlain(t)) return;
        const Vec2 c = t->centre + boardOffset;
        const float d = c.distance(p);
        if (d < best || (d == best && bestIndex >= 0 && i < bestIndex)) {
            best = d;
            bestIndex = i;
            at = c;
        }
    };
    // The distance is at least the x apart, less a rounding far below this margin.
    const auto beyond = [&](float dx) { return std::fabs(dx) > best * 1.00001f; };
    size_t lo = 0, hi = n;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (xOf(mid) < p.x)
            lo = mid + 1;
        else
            hi = mid;
    }
    size_t right = lo, left = lo;
    for (bool more = true; more;) {
        more = false;
        if (right < n) {
            if (beyond(xOf(right) - p.x)) {
                right = n;
            } else {
                visit(right++);
                more = true;
            }
        }
        if (left > 0) {
            if (beyond(xOf(left - 1) - p.x)) {
                left = 0;
            } else {
                visit(--left);
                more = true;
            }
        }
    }
    if (bestIndex < 0x8000) kept = {px, py, key, static_cast<short>(bestIndex)};
    return at;
}

Unit* BattleBoard::getExistUnitAtCurUnit(Unit* unit) const { return unitOnUnit(unit, nullptr); }

bool BattleBoard::isUnitAtCurUnit(Unit* unit) const { return unit && unitOnUnit(unit, &unit->overlapHint); }

Unit* BattleBoard::unitOnUnit(Unit* unit, int* hint) const {
    if (!present(unit)) return nullptr;
    const Vec2 box(unit->getOriginPosition().x, unit->getPositionY());
    const auto fits = [&](Unit* u) {
        return inTheWay(u, unit) && inOverlapBox(box, u->getOriginPosition());
    };
    if (!std::isfinite(box.x) || !std::isfinite(box.y)) {
        for (Unit* u : units)
            if (std::fabs(u->getPositionX() - box.x) <= 30.0f && fits(u)) return u;
        return nullptr;
    }
    // The kept place is the unit's own, read just now: the box first, the unit
    // only for what stands inside it.
    const auto fitsAt = [&](Unit* u, float x, float originY) {
        return inOverlapBox(box, Vec2(x, originY)) && inTheWay(u, unit);
    };
    const float yLow = box.y - 7.0f;
    const float yHigh = box.y + 8.0f;
    if (hint) {
        // The unit found last time, where it stands now: while it still stands
        // on this one, the kept places need not be brought up to date to say
        // so (units waiting at a wall ask every frame, and mostly it does).
        if (*hint >= 0 && static_cast<size_t>(*hint) < units.size()) {
            Unit* last = units[static_cast<size_t>(*hint)];
            const float x = last->getPosition().x;
            const float originY = last->getOriginPosition().y;
            if (UnitPlaceIndex::nearPlace(x, originY, box.x, yLow, yHigh) && fitsAt(last, x, originY)) return last;
        }
        refreshPlaces();
        return unitPlaces.any(box.x, yLow, yHigh, *hint, fitsAt);
    }
    refreshPlaces();
    return unitPlaces.first(box.x, yLow, yHigh, fitsAt);
}

Unit* BattleBoard::getExistUnitAtCurPosition(const Vec2& p) const {
    for (Unit* u : units) {
        // The origin only differs from the position in height: x first.
        if (std::fabs(u->getPositionX() - p.x) > 30.0f) continue;
        if (!inTheWay(u, plannedUnit)) continue;
        if (inOverlapBox(p, u->getOriginPosition())) return u;
    }
    return nullptr;
}

namespace {
// Where the units that can block a step stand, taken once per goal search: the
// search asks about a dozen spots around one goal, and nothing moves meanwhile.
struct Occupancy {
    const BattleBoard* board = nullptr;
    struct Spot {
        float x;  // the position's x, for the same first test as the full search
        Vec2 origin;
    };
    // The first spotCount hold the walkers of this search; room for every
    // unit on the index, so that gathering needs no growth test per walker.
    std::vector<Spot> spots;
    size_t spotCount = 0;
    // The spot that blocked the last question: the next spot asked lies a
    // step away, and is mostly blocked by the same walker.
    size_t lastBlocker = 0;
    // The answers for the points asked already, by their exact bits: a third
    // of the points the search asks it asked before (a taken spot and the
    // steps around it), and nothing moves meanwhile. -1: not asked yet.
    struct Known {
        std::uint32_t x = 0, y = 0;
        std::uint32_t search = 0;  // the search it belongs to
        signed char walkable = -1, blocked = -1;
    };
    static constexpr size_t kKnownSlots = 128;
    std::array<Known, kKnownSlots> known{};
    std::uint32_t search = 0;
    void newSearch() {
        if (++search == 0) {
            known.fill(Known{});
            search = 1;
        }
    }
    // The entry of p, new when p was not asked yet in this search; null when full.
    Known* find(const Vec2& p) {
        const std::uint32_t x = std::bit_cast<std::uint32_t>(p.x);
        const std::uint32_t y = std::bit_cast<std::uint32_t>(p.y);
        const size_t h = pointSlot(x, y, std::countr_zero(kKnownSlots));
        for (size_t i = 0; i < kKnownSlots; ++i) {
            Known& k = known[(h + i) & (kKnownSlots - 1)];
            if (k.search != search) {
                k = {x, y, search, -1, -1};
                return &k;
            }
            if (k.x == x && k.y == y) return &k;
        }
        return nullptr;
    }
};
Occupancy* gOccupancy = nullptr;

// Holds the occupancy of the walkers near x for the length of one goal search.
class OccupancyScope {
public:
    OccupancyScope(const BattleBoard* board, const UnitPlaceIndex& places, const Unit* walker, const Vec2& at,
                   const Vec2& reach)
        : _previous(gOccupancy) {
        static Occupancy shared;
        _own = _previous == &shared ? std::make_unique<Occupancy>() : nullptr;
        Occupancy& o = _own ? *_own : shared;
        o.board = board;
        if (o.spots.size() < places.size()) o.spots.resize(places.size());
        size_t count = 0;
        o.lastBlocker = 0;
        o.newSearch();
        // The same tests as getExistUnitAtCurPosition, less the spot's own. A
        // unit whose place is not finite blocks no finite spot.
        places.forEachNear(at.x, at.y, reach.x, reach.y, [&](Unit* u, float x, float originY) {
            if (!inTheWay(u, walker)) return;
            o.spots[count++] = {x, Vec2(x, originY)};
        });
        o.spotCount = count;
        gOccupancy = &o;
    }
    ~OccupancyScope() { gOccupancy = _previous; }
    OccupancyScope(const OccupancyScope&) = delete;
    OccupancyScope& operator=(const OccupancyScope&) = delete;

private:
    Occupancy* _previous;
    std::unique_ptr<Occupancy> _own;
};
}  // namespace

bool BattleBoard::isExistUnitAndObjAtCurPosition(const Vec2& p) const {
    if (gOccupancy && gOccupancy->board == this) {
        Occupancy& o = *gOccupancy;
        const auto blocks = [&p](const Occupancy::Spot& s) { return takesSpot(p, s.x, s.origin.y); };
        // Only whether some walker blocks counts: the last blocker first.
        if (o.lastBlocker < o.spotCount && blocks(o.spots[o.lastBlocker])) return true;
        for (size_t i = 0; i < o.spotCount; ++i)
            if (blocks(o.spots[i])) {
                o.lastBlocker = i;
                return true;
            }
    } else if (getExistUnitAtCurPosition(p)) {
        return true;
    }
    return isMineAtPosition(p);
}

bool BattleBoard::isMineAtPosition(const Vec2& p) const {
    for (DamageObject* o : damageObjects)
        if (o->objectKind == DamageMine && o->revealed && inOverlapBox(p, o->objectPos)) return true;
    return false;
}

bool BattleBoard::isAbleMeisterMakeObject(const Vec2& p) const {
    const engine::Rect area(p.x - 240.0f, p.y - 120.0f, 480.0f, 240.0f);
    for (DamageObject* o : damageObjects)
        if (o->objectKind == DamageMine && area.containsPoint(o->objectPos)) return true;
    for (Unit* u : units)
        if (u->classId == ClassTurret && u->alive && present(u) && area.containsPoint(u->getPosition())) return true;
    return false;
}

Vec2 BattleBoard::resultGoalPos(Unit* unit) {
    if (!present(unit)) return Vec2::ZERO;
    const int rule = unit->ruleIndex;
    const int process = rule == 10 ? 20101 : (rule >= 0 && rule < Unit::kMacroRows ? unit->macroProcesses[rule] : 0);
    const Vec2 b = unit->getOriginPosition();
    const bool toTarget = process == 20101 || process == 20103 || (process >= 20201 && process <= 20300);
    const Vec2 c = toTarget && unit->target ? unit->target->getOriginPosition() : unit->goalPos;
    const float d = trueDistance(b, c);
    Vec2 q;
    if (process == 20103) {
        q = b + (c - b) * std::min(1.0f, kStepLength / d);
    } else {
        const float reach = static_cast<float>(unit->range) * kRangeUnit;
        const float f = std::min(1.0f, kStepLength / std::max(d, reach));
        q = d >= reach ? b + (c - b) * f : b - (c - b) * f;
    }
    MapTile* tile = movingInsideTileCheck(q);
    const bool qWalkable = tile != nullptr;
    if (!tile) tile = movingInsideTileCheck(b);
    // A walker would otherwise find its own goal taken by itself and never stop.
    plannedUnit = unit;
    constexpr int kDepth = 3;
    // Every spot the search asks about lies within one step per level of q,
    // and a unit blocks a spot within 30 of it across and 7 below or 8 above
    // it: the others need not be read.
    static const Vec2 reach = [] {
        Vec2 step;
        for (const Vec2& s : kCodeSteps) step = Vec2(std::max(step.x, std::fabs(s.x)), std::max(step.y, std::fabs(s.y)));
        return Vec2(30.0f + step.x * kDepth + 1.0f, 8.0f + step.y * kDepth + 1.0f);
    }();
    refreshPlaces();
    // Most steps end on q itself: when it is free, the index answers for it
    // (the same test as the search's first question) and no walkers are
    // gathered for the search.
    const bool qAsked = qWalkable && std::isfinite(q.x) && std::isfinite(q.y);
    if (qAsked) {
        int hint = -1;
        const auto blocks = [&](Unit* u, float x, float originY) {
            return takesSpot(q, x, originY) && inTheWay(u, unit);
        };
        if (!unitPlaces.any(q.x, q.y - 8.0f, q.y + 9.0f, hint, blocks) && !isMineAtPosition(q)) {
            plannedUnit = nullptr;
            return q;
        }
    }
    const OccupancyScope occupancy(this, unitPlaces, unit, q, reach);
    // The search asks first about q, whose walk test was just made; when the
    // index was asked about q too, q is taken: the same walkers, the same test.
    if (Occupancy::Known* k = gOccupancy->find(q)) {
        k->walkable = qWalkable ? 1 : 0;
        if (qAsked) k->blocked = 1;
    }
    const Vec2 goal = bestEmptyPostion(b, q, tile, kDepth);
    plannedUnit = nullptr;
    return goal;
}

Vec2 BattleBoard::bestEmptyPostion(const Vec2& from, const Vec2& goal, MapTile* tile, int depth) {
    // Within a goal search each point is asked once.
    Occupancy* o = gOccupancy && gOccupancy->board == this ? gOccupancy : nullptr;
    const auto walkable = [&](const Vec2& p, Occupancy::Known* k) {
        if (!k) return isWalkable(p);
        if (k->walkable < 0) k->walkable = isWalkable(p) ? 1 : 0;
        return k->walkable > 0;
    };
    const auto blocked = [&](const Vec2& p, Occupancy::Known* k) {
        if (!k) return isExistUnitAndObjAtCurPosition(p);
        if (k->blocked < 0) k->blocked = isExistUnitAndObjAtCurPosition(p) ? 1 : 0;
        return k->blocked > 0;
    };
    {
        Occupancy::Known* k = o ? o->find(goal) : nullptr;
        if (!blocked(goal, k) && walkable(goal, k)) return goal;
    }
    if (!tile || depth <= 0) return getBestNearTilePos(goal);

    DirectionCodes codes = directionCodes(tile);
    engine::Rand48& rand = engine::Rand48::shared();
    for (size_t i = 1; i < codes.count; ++i)
        std::swap(codes.code[i], codes.code[static_cast<size_t>(rand.next()) % (i + 1)]);
    Vec2 taken[8];
    size_t takenCount = 0;
    for (size_t i = 0; i < codes.count; ++i) {
        const Vec2 candidate = goal + kCodeSteps[codes.code[i]];
        Occupancy::Known* k = o ? o->find(candidate) : nullptr;
        if (!walkable(candidate, k)) continue;
        if (!blocked(candidate, k)) return candidate;
        taken[takenCount++] = candidate;
    }
    if (takenCount == 0) {
        if (MapTile* under = movingInsideTileCheck(goal)) return under->centre + boardOffset;
        return getBestNearTilePos(goal);
    }
    const Vec2 next = taken[static_cast<size_t>(rand.next()) % takenCount];
    return bestEmptyPostion(from, next, tile, depth - 1);
}

float BattleBoard::resultMoveSpeed(Unit* unit, const Vec2& goal) const {
    if (!unit) return 0.0f;
    const float d = trueDistance(unit->getOriginPosition(), goal);
    return (1.25f - static_cast<float>(unit->speed - 5) * 0.0875f) * d / kStepLength;
}

namespace {
// The body animation of a kind, from the machine the unit rides when mounted.
engine::Animation* bodyAnimation(Unit* unit, int kind) {
    Unit* source = unit->mounted && unit->mountUnit ? unit->mountUnit : unit;
    const bool front = unit->direction == 0 || unit->direction == 3;
    return front ? source->frontAnims[kind] : source->backAnims[kind];
}

void loopBody(Unit* unit, int kind, float delay) {
    if (!unit->bodySprite) return;
    unit->bodySprite->stopAllActions();
    unit->bodySprite->setFlippedX(unit->direction > 1);
    engine::Animation* animation = bodyAnimation(unit, kind);
    if (!animation) return;
    animation->setDelayPerUnit(delay);
    unit->bodySprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
}
}  // namespace

void BattleBoard::toMoveAction(engine::Node*, Unit* unit) {
    if (!present(unit) || unit->classId >= ClassBlank) return;
    unit->stopAllActions();
    if (!unit->canAct) return;
    const float f = dataManager->battleSpeedFactor;
    const Vec2 goal = resultGoalPos(unit);
    const float duration = resultMoveSpeed(unit, goal);
    unit->setDirection(goal);
    const float walkDelay = Unit::kFrameDelay * f;
    if (unit->direction != unit->animDirection || unit->actionState != ActionMoving || unit->walkFrameDelay != walkDelay)
        loopBody(unit, Unit::AnimWalk, walkDelay);
    unit->walkFrameDelay = walkDelay;
    unit->actionState = ActionMoving;
    unit->animDirection = unit->direction;

    const bool far = trueDistance(unit->getOriginPosition(), goal) > 5.0f;
    // A step never finishes within the frame it starts in, however fast the unit.
    const float seconds = std::max(duration * f, kMinStepSeconds);
    unit->runAction(engine::Sequence::create(
        engine::MoveTo::create(seconds, goal), engine::CallFuncN::create([this, far](engine::Node* node) {
            auto* u = static_cast<Unit*>(node);
            if (far && u->alive)
                toMoveAction(node, u);
            else
                toIdleAction(node, u);
        })));
    unit->aiPhase = 1;
}

Vec2 BattleBoard::cutPosAtStart(const Vec2& from, const Vec2& to, float t) const {
    if (from == to || from.distance(to) < 1.0f) return from;
    const bool fromOnField = isWalkable(from);
    // Each try comes 0.1 of the way nearer; at t <= 0 it is the start itself.
    for (; t > 0.0f; t -= 0.1f) {
        const Vec2 p = from + (to - from) * t;
        if (!fromOnField || isWalkable(p)) return p;
    }
    return from;
}

Vec2 BattleBoard::knuckbackPosAtStart(const Vec2& from, const Vec2& to) const {
    if (from == to) return from;
    const float d = trueDistance(from, to);
    return cutPosAtStart(from, to, (d + kStepLength) / d);
}

float BattleBoard::getArrowAngle(const Vec2& a, const Vec2& b) {
    if (a == b) return 0.0f;
    const float f = std::atan((b.y - a.y) / (b.x - a.x)) * 180.0f / kPi;
    if (b.y < a.y && a.x < b.x) return -f;
    if (b.y == a.y) return a.x > b.x ? 180.0f : 360.0f - f;
    if (a.x > b.x) return 360.0f - (f + 180.0f);
    return 360.0f - f;
}

void BattleBoard::updateUnitHpBar(Unit* unit) {
    if (!present(unit) || !unit->hpBar) return;
    if (unit == castleUnit || unit->classId == ClassWall || unit->classId == ClassBlank) return;
    const float ratio = unit->maxHp > 0 ? static_cast<float>(unit->hp) / static_cast<float>(unit->maxHp) : 0.0f;
    unit->hpBar->setTextureRect(engine::Rect(0.0f, 0.0f, std::max(0.0f, ratio * 40.0f), 4.0f));
}

void BattleBoard::toIdleAction(engine::Node* node, Unit* unit) {
    if (!present(unit) || unit->classId >= ClassBlank) return;
    if (unit->classId == ClassTurret) {
        toIdleTurretAction(node, unit);
        return;
    }
    // A unit in its death sequence is left to it.
    if (unit->actionState == ActionDying && !unit->alive) return;
    if (unit->bodySprite) unit->bodySprite->stopAllActions();
    unit->stopAllActions();
    unit->actionState = ActionIdle;
    if (!unit->canAct) return;
    unitTaginfoMoving(unit);
    if (!unit->alive) {
        toDieProcess(unit);
        return;
    }
    loopBody(unit, Unit::AnimIdle, Unit::kFrameDelay * dataManager->battleSpeedFactor);
    unit->aiPhase = 1;
    if (unit->bodySprite && unit->bodySprite->getScaleX() < 1.0f) unit->bodySprite->setScale(1.0f, 1.0f);
}

void BattleBoard::toIdleTurretAction(engine::Node*, Unit* unit) {
    if (!present(unit)) return;
    if (unit->bodySprite) unit->bodySprite->stopAllActions();
    unit->stopAllActions();
    unit->actionState = ActionIdle;
    constexpr int kSetOfDirection[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    const int dir = unit->direction;
    if (unit->bodySprite && dir >= 0 && dir < 8) {
        unit->bodySprite->setFlippedX(dir > 4);
        if (engine::Animation* idle = unit->turretAnims[kSetOfDirection[dir]]) {
            idle->setDelayPerUnit(Unit::kFrameDelay * dataManager->battleSpeedFactor);
            unit->bodySprite->runAction(engine::RepeatForever::create(engine::Animate::create(idle)));
        }
    }
    unit->frameCounter = 0;
}

void BattleBoard::toDieProcess(Unit* unit) {
    if (!present(unit) || unit->classId >= ClassBlank) return;
    // One death, one sequence: a unit already dying is left to it.
    if (unit->actionState == ActionDying) return;
    unit->alive = false;
    removeAllTarget(unit);
    removeAllBuffUnit(unit);
    removeUnitSpecailState(unit);
    unit->actionState = ActionDying;
    unitTaginfoMoving(unit);
    const float f = dataManager->battleSpeedFactor;
    Vec2 slide;
    switch (unit->direction) {
    case 0: slide = Vec2(50, 25); break;
    case 1: slide = Vec2(50, -25); break;
    case 2: slide = Vec2(-50, -25); break;
    case 3: slide = Vec2(-50, 25); break;
    default: break;  // never faced anyone: no slide, the same wait
    }
    engine::RefPtr<Unit> held(unit);
    auto die = engine::CallFunc::create([this, held] {
        if (present(held.get())) toDieAction(held.get());
    });
    engine::Node* runner = unit->bodySprite ? static_cast<engine::Node*>(unit->bodySprite) : unit;
    runner->runAction(engine::Sequence::create(engine::MoveBy::create(0.1f * f, slide), die));
}

void BattleBoard::clearReferencesTo(Unit* referrer, Unit* gone) {
    if (!referrer) return;
    if (referrer->target == gone) {
        referrer->target = nullptr;
        referrer->aiPhase = 1;
    }
    if (referrer->ownerUnit == gone) referrer->ownerUnit = nullptr;
    if (referrer->currentAttMeUnit == gone) referrer->currentAttMeUnit = nullptr;
    while (referrer->skillTargets.eraseObject(gone)) {
    }
}

void BattleBoard::removeAllTarget(Unit* unit) {
    if (!unit) return;
    engine::RefPtr<Unit> keep(unit);
    unit->ownerUnit = nullptr;
    for (Unit* r : units) clearReferencesTo(r, unit);
    for (Unit* w : wallUnits) clearReferencesTo(w, unit);
    for (Unit* other : {castleUnit, heroUnit, blankUnits[0], blankUnits[1]}) clearReferencesTo(other, unit);
}

void BattleBoard::removeUnit(Unit* unit) {
    if (!present(unit) || unit->classId > 600) return;
    engine::RefPtr<Unit> keep(unit);
    ++removedUnitCount;
    ++unitRemovals;
    ++liveChanges;
    unit->alive = false;
    removeAllTarget(unit);
    removeAllBuffUnit(unit);
    removeUnitSpecailState(unit);
    unit->skillTargets.clear();
    unit->onBoard = false;
    if (unit->shadowSprite && unit->shadowSprite->getParent() == this) removeChild(unit->shadowSprite);
    if (unit->getParent() == this) removeChild(unit);
    units.eraseObject(unit);
}

void BattleBoard::removingUnit(Unit* unit) {
    if (!present(unit) || unit->classId > 600) return;
    unit->alive = false;
    engine::RefPtr<Unit> held(unit);
    auto remove = engine::CallFunc::create([this, held] { removeUnit(held.get()); });
    const float seconds = 0.6f * dataManager->battleSpeedFactor;
    if (unit->bodySprite)
        unit->bodySprite->runAction(engine::Sequence::create(engine::FadeOut::create(seconds), remove));
    else
        unit->runAction(engine::Sequence::create(engine::DelayTime::create(seconds), remove));
}

void BattleBoard::removeSpr(engine::Node* node) {
    if (node && node->getParent() == this) removeChild(node);
}

void BattleBoard::unitDieSound(int classId) { playEffectSound(dieSoundOfClass(classId)); }
