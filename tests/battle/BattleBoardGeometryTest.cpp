#include <cmath>
#include <random>

#include "BoardFixture.h"
#include "battle/DamageObject.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInterval.h"

namespace board_test {
namespace {

using engine::Vec2;

// The plain walk over every tile in creation order, as the rules state it.
MapTile* linearTileAt(const BattleBoard& b, const Vec2& p, bool shifted) {
    for (MapTile* t : b.tiles) {
        const Vec2 c = t->centre + b.boardOffset + (shifted ? b.lastBoardPos : Vec2::ZERO);
        const float dx = p.x - c.x, dy = p.y - c.y;
        if (dy > -30 - 0.5f * dx && dy > -30 + 0.5f * dx && dy < 30 - 0.5f * dx && dy < 30 + 0.5f * dx) return t;
    }
    return nullptr;
}

TEST_F(BoardTest, TileUnderAPointMatchesTheWalkOverAllTiles) {
    ASSERT_TRUE(quietBoard());
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> x(-1800, 3300), y(-200, 2400);
    for (int i = 0; i < 20000; ++i) {
        const Vec2 p(x(rng), y(rng));
        ASSERT_EQ(board->getCurrentTileAtPos(p, false), linearTileAt(*board, p, false)) << p.x << "," << p.y;
        const Vec2 q = p + board->lastBoardPos;
        ASSERT_EQ(board->getCurrentTileAtPos(q, true), linearTileAt(*board, q, true));
    }
    // Corners and edges belong to no tile; a lifted castle tile wins over the
    // plain one it overlaps only when created first.
    const Vec2 c = centreOf(5, 5);
    for (const Vec2& edge : {c + Vec2(-60, 0), c + Vec2(0, 30), c + Vec2(30, 15), c + Vec2(-30, -15)})
        EXPECT_EQ(board->getCurrentTileAtPos(edge, false), nullptr);
    EXPECT_EQ(board->getCurrentTileAtPos(c, false), board->getTileAtXY(5, 5));
}

// Whether a point is on a tile is kept per point; each answer follows the
// board's offset and its tile list as a fresh lookup does.
TEST_F(BoardTest, OnAnyTileFollowsTheOffsetAndTheTileList) {
    ASSERT_TRUE(quietBoard());
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(centreOf(0, 11).x - 100, centreOf(25, 0).x + 100),
        y(centreOf(0, 0).y - 60, centreOf(25, 11).y + 60);
    std::vector<Vec2> points;
    for (int r = 0; r < BattleBoard::kRows; ++r)
        for (int c = 0; c < BattleBoard::kColumns; ++c) {
            points.push_back(centreOf(c, r));
            points.push_back(centreOf(c, r) + Vec2(60.0f, 0.0f));  // a corner
        }
    for (int i = 0; i < 2000; ++i) points.push_back(Vec2(x(rng), y(rng)));
    const Vec2 offset = board->boardOffset;
    const Vec2 over = offset + Vec2(60.0f, 0.0f);  // half a cell over: the middles become corners
    size_t on = 0, changed = 0;
    for (const Vec2& p : points) {
        // Each point asked twice (the second answer is the kept one) under
        // one offset, then at once under the other, and back.
        for (const Vec2& o : {offset, over, offset}) {
            board->boardOffset = o;
            const bool expected = linearTileAt(*board, p, false) != nullptr;
            ASSERT_EQ(board->isOnAnyTile(p), expected) << p.x << "," << p.y;
            ASSERT_EQ(board->isOnAnyTile(p), expected) << p.x << "," << p.y;
            if (o == offset) on += expected ? 1 : 0;
        }
        board->boardOffset = over;
        const bool shifted = linearTileAt(*board, p, false) != nullptr;
        board->boardOffset = offset;
        changed += shifted != (linearTileAt(*board, p, false) != nullptr) ? 1 : 0;
    }
    EXPECT_GT(on, points.size() / 4);
    EXPECT_GT(changed, points.size() / 4);
    // A tile out of the list: the point on it is on none at once.
    const Vec2 gone = centreOf(5, 5);
    ASSERT_TRUE(board->isOnAnyTile(gone));
    board->tiles.eraseObject(board->getTileAtXY(5, 5));
    EXPECT_FALSE(board->isOnAnyTile(gone));
    for (const Vec2& p : points) ASSERT_EQ(board->isOnAnyTile(p), linearTileAt(*board, p, false) != nullptr);
}

// The walk test over every plain tile in creation order: strictly inside the
// tile's diamond with the outer edges of the field pulled in.
MapTile* linearWalkTileAt(const BattleBoard& b, const Vec2& p) {
    for (MapTile* t : b.tiles) {
        if (t->tileKind != TilePlain) continue;
        const Vec2 c = t->centre + b.boardOffset;
        Vec2 v[4] = {c + Vec2(-60, 0), c + Vec2(0, -30), c + Vec2(60, 0), c + Vec2(0, 30)};  // l, b, r, t
        if (t->column == 0) v[0] += Vec2(20, 10), v[1] += Vec2(20, 10);
        if (t->column == 23) v[2] += Vec2(-20, -10), v[3] += Vec2(-20, -10);
        if (t->row == 2) v[1] += Vec2(-20, 10), v[2] += Vec2(-20, 10);
        if (t->row == 9) v[0] += Vec2(20, -10), v[3] += Vec2(20, -10);
        bool in = true;
        for (int i = 0; i < 4 && in; ++i) {
            const Vec2 e = v[(i + 1) % 4] - v[i], d = p - v[i];
            in = e.x * d.y - e.y * d.x > 0.0f;  // left of each edge, counter-clockwise
        }
        if (in) return t;
    }
    return nullptr;
}

// The nearest plain tile's centre over every tile in creation order; the
// first of equals, and the point itself when none is nearer than 10000.
Vec2 linearNearTilePos(const BattleBoard& b, const Vec2& p) {
    float best = 10000.0f;
    Vec2 at = p;
    for (MapTile* t : b.tiles) {
        if (t->tileKind != TilePlain) continue;
        const Vec2 c = t->centre + b.boardOffset;
        if (c.distance(p) < best) {
            best = c.distance(p);
            at = c;
        }
    }
    return at;
}

// The lookups answer as the walks over all tiles do, also after the tile
// list changed under them.
TEST_F(BoardTest, WalkTestMatchesTheWalkOverAllTilesAlsoAfterTheListChanged) {
    ASSERT_TRUE(quietBoard());
    std::mt19937 rng(11);
    // The field's box and a margin around it.
    std::uniform_real_distribution<float> x(centreOf(0, 9).x - 100, centreOf(23, 2).x + 100),
        y(centreOf(0, 2).y - 60, centreOf(23, 9).y + 60);
    const auto compare = [&](int count) {
        size_t walkable = 0;
        for (int i = 0; i < count; ++i) {
            const Vec2 p(x(rng), y(rng));
            MapTile* expected = linearWalkTileAt(*board, p);
            ASSERT_EQ(board->movingInsideTileCheck(p), expected) << p.x << "," << p.y;
            ASSERT_EQ(board->getCurrentTileAtPos(p, false), linearTileAt(*board, p, false)) << p.x << "," << p.y;
            ASSERT_EQ(board->getBestNearTilePos(p), linearNearTilePos(*board, p)) << p.x << "," << p.y;
            if (expected) ++walkable;
        }
        EXPECT_GT(walkable, static_cast<size_t>(count / 4));
    };
    compare(20000);
    // Near the castle's columns and the tower rows, where lifted tiles border the field.
    std::uniform_real_distribution<float> nearCastle(-40.0f, 40.0f);
    for (int r = 1; r <= 10; ++r)
        for (int i = 0; i < 200; ++i) {
            const Vec2 p = centreOf(23, r) + Vec2(nearCastle(rng), nearCastle(rng));
            ASSERT_EQ(board->movingInsideTileCheck(p), linearWalkTileAt(*board, p)) << p.x << "," << p.y;
        }
    // Along the field's pulled outer edges (a sixth of a cell inward of the
    // cell's middle), on both sides of each and close to it.
    std::uniform_real_distribution<float> along(-0.45f, 0.45f), across(-0.04f, 0.04f);
    std::uniform_int_distribution<int> rimColumn(0, 23), rimRow(2, 9), side(0, 3);
    for (int i = 0; i < 8000; ++i) {
        const int s = side(rng);
        const int c = s == 0 ? 0 : s == 1 ? 23 : rimColumn(rng);
        const int r = s == 2 ? 2 : s == 3 ? 9 : rimRow(rng);
        const float inward = 1.0f / 6.0f + across(rng);
        const float dc = s == 0 ? -inward : s == 1 ? inward : along(rng);
        const float dr = s == 2 ? -inward : s == 3 ? inward : along(rng);
        const Vec2 p = centreOf(c, r) + Vec2(60.0f * (dc - dr), 30.0f * (dc + dr));
        ASSERT_EQ(board->movingInsideTileCheck(p), linearWalkTileAt(*board, p)) << c << "," << r << " " << dc << "," << dr;
    }
    // Far off the field, the nearest tile is on its rim; equals go to the
    // tile created first.
    std::uniform_real_distribution<float> farX(-6000, 6000), farY(-4000, 4000);
    for (int i = 0; i < 2000; ++i) {
        const Vec2 p(farX(rng), farY(rng));
        ASSERT_EQ(board->getBestNearTilePos(p), linearNearTilePos(*board, p)) << p.x << "," << p.y;
    }
    const Vec2 between = (centreOf(5, 5) + centreOf(6, 6)) * 0.5f;
    EXPECT_EQ(board->getBestNearTilePos(between), centreOf(5, 5));
    EXPECT_EQ(board->getBestNearTilePos(Vec2(1.0e9f, 0.0f)), Vec2(1.0e9f, 0.0f));
    // One tile out of the list: every later tile sits one place earlier.
    board->tiles.eraseObject(board->getTileAtXY(5, 5));
    compare(20000);
    EXPECT_EQ(board->getBestNearTilePos(between), centreOf(6, 6));
    EXPECT_EQ(board->movingInsideTileCheck(centreOf(6, 5)), board->getTileAtXY(6, 5));
}

// The walk test and the nearest tile keep their answers per point; each
// follows the board's offset and a new tile list of the same shape as a
// fresh walk does.
TEST_F(BoardTest, WalkTestFollowsTheOffsetAndANewTileList) {
    ASSERT_TRUE(quietBoard());
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> x(centreOf(0, 9).x - 100, centreOf(23, 2).x + 100),
        y(centreOf(0, 2).y - 60, centreOf(23, 9).y + 60);
    std::vector<Vec2> points;
    for (int r = 1; r <= 10; ++r)
        for (int c = 0; c < BattleBoard::kColumns; ++c) {
            points.push_back(centreOf(c, r));
            points.push_back(centreOf(c, r) + Vec2(50.0f, 0.0f));  // near a corner
        }
    for (int i = 0; i < 3000; ++i) points.push_back(Vec2(x(rng), y(rng)));
    const Vec2 offset = board->boardOffset;
    const Vec2 over = offset + Vec2(60.0f, 0.0f);  // half a cell over: the middles become corners
    size_t walkable = 0, changed = 0;
    for (const Vec2& p : points) {
        // Twice under one offset (the second answer is the kept one), then at
        // once under the other, and back.
        for (const Vec2& o : {offset, over, offset}) {
            board->boardOffset = o;
            MapTile* expected = linearWalkTileAt(*board, p);
            ASSERT_EQ(board->movingInsideTileCheck(p), expected) << p.x << "," << p.y;
            ASSERT_EQ(board->movingInsideTileCheck(p), expected) << p.x << "," << p.y;
            const Vec2 nearest = linearNearTilePos(*board, p);
            ASSERT_EQ(board->getBestNearTilePos(p), nearest) << p.x << "," << p.y;
            ASSERT_EQ(board->getBestNearTilePos(p), nearest) << p.x << "," << p.y;
            if (o == offset) walkable += expected ? 1 : 0;
        }
        board->boardOffset = over;
        MapTile* shifted = linearWalkTileAt(*board, p);
        board->boardOffset = offset;
        changed += shifted != linearWalkTileAt(*board, p) ? 1 : 0;
    }
    EXPECT_GT(walkable, points.size() / 4);
    EXPECT_GT(changed, points.size() / 4);
    // The same grid built anew, its first tile and a plain tile of the field
    // new, the plain one now water: its points are walkable no more.
    const Vec2 wet = centreOf(5, 5);
    ASSERT_EQ(board->movingInsideTileCheck(wet), board->getTileAtXY(5, 5));
    ASSERT_EQ(board->getBestNearTilePos(wet), wet);
    std::vector<engine::RefPtr<MapTile>> kept;
    for (MapTile* t : board->tiles) kept.emplace_back(t);
    const auto copyOf = [](const MapTile* t) {
        engine::RefPtr<MapTile> copy(MapTile::create(t->basePos, t->column, t->row, t->height));
        copy->tileKind = t->tileKind;
        return copy;
    };
    const size_t wetIndex = 5 * BattleBoard::kColumns + 5;
    ASSERT_EQ(kept[wetIndex].get(), board->getTileAtXY(5, 5));
    kept[0] = copyOf(kept[0].get());
    kept[wetIndex] = copyOf(kept[wetIndex].get());
    kept[wetIndex]->tileKind = TileWater;
    board->tiles.clear();
    for (const auto& t : kept) board->tiles.pushBack(t.get());
    EXPECT_EQ(board->movingInsideTileCheck(wet), nullptr);
    EXPECT_NE(board->getBestNearTilePos(wet), wet);
    for (const Vec2& p : points) {
        ASSERT_EQ(board->movingInsideTileCheck(p), linearWalkTileAt(*board, p)) << p.x << "," << p.y;
        ASSERT_EQ(board->getBestNearTilePos(p), linearNearTilePos(*board, p)) << p.x << "," << p.y;
    }
}

// The overlap test over every unit in list order, as the rules state it.
Unit* linearUnitOn(const BattleBoard& b, Unit* unit) {
    const Vec2 box(unit->getOriginPosition().x, unit->getPositionY());
    for (Unit* u : b.units) {
        if (std::fabs(u->getPositionX() - box.x) > 30.0f) continue;
        if (u == unit || !u->alive || !u->isExistUnit() || !u->tile || u->tile->tileKind != TilePlain) continue;
        if (engine::Rect(box.x - 30.0f, box.y - 7.0f, 60.0f, 15.0f).containsPoint(u->getOriginPosition())) return u;
    }
    return nullptr;
}

// A crowd of n around a wall, the sides taking turns, put by put(team, at).
template <class Put, class Rng>
std::vector<Unit*> crowdAt(Put put, const Vec2& wall, int n, float xSpread, float ySpread, Rng& rng) {
    std::uniform_real_distribution<float> dx(-xSpread, xSpread), dy(-ySpread, ySpread);
    std::vector<Unit*> crowd;
    for (int i = 0; i < n; ++i)
        if (Unit* u = put(i % 2 ? TeamPlayer : TeamEnemy, wall + Vec2(dx(rng), dy(rng)))) crowd.push_back(u);
    return crowd;
}

// Both overlap questions of every unit of a crowd, against the walk over every
// unit, with the count of questions and of answers that found a unit.
struct CrowdAnswers {
    size_t asked = 0, found = 0;
    void askEvery(const BattleBoard& board, const std::vector<Unit*>& crowd, int round) {
        for (Unit* asker : crowd) {
            Unit* expected = linearUnitOn(board, asker);
            ASSERT_EQ(board.isUnitAtCurUnit(asker), expected != nullptr) << "round " << round;
            ASSERT_EQ(board.getExistUnitAtCurUnit(asker), expected) << "round " << round;
            ++asked;
            if (expected) ++found;
        }
    }
    // The crowd is dense enough that both answers come up often.
    void expectBothAnswers() const {
        EXPECT_GT(found, asked / 10);
        EXPECT_LT(found, asked - asked / 10);
    }
};

// The search keeps the units' places between questions: every move, death,
// arrival and removal in between must show in the next answer.
TEST_F(BoardTest, UnitStandingOnAUnitMatchesTheWalkOverAllUnits) {
    ASSERT_TRUE(quietBoard());
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> column(3, 8), row(3, 8), pick(0, 1 << 20);
    std::uniform_real_distribution<float> jitter(-25.0f, 25.0f);
    const auto somewhere = [&] {
        return centreOf(column(rng), row(rng)) + Vec2(jitter(rng), jitter(rng) * 0.3f);
    };
    for (int i = 0; i < 40; ++i) ASSERT_NE(putAt(1, i % 2 ? TeamPlayer : TeamEnemy, somewhere()), nullptr);
    // Several on one x, as at a wall, where only their heights differ.
    for (int i = 0; i < 12; ++i)
        ASSERT_NE(putAt(1, TeamEnemy, centreOf(7, 5) + Vec2(0.0f, static_cast<float>(i % 6) * 9.0f - 20.0f)), nullptr);
    size_t found = 0;
    for (int round = 0; round < 600; ++round) {
        const size_t n = board->units.size();
        Unit* asker = board->units.at(static_cast<size_t>(pick(rng)) % n);
        Unit* expected = linearUnitOn(*board, asker);
        ASSERT_EQ(board->getExistUnitAtCurUnit(asker), expected) << "round " << round;
        // The loop's question, which first asks where it found one last time.
        ASSERT_EQ(board->isUnitAtCurUnit(asker), expected != nullptr) << "round " << round;
        if (expected) ++found;
        // Between two questions: a unit moves, or falls, or a new one arrives,
        // or one leaves the board.
        Unit* other = board->units.at(static_cast<size_t>(pick(rng)) % n);
        switch (round % 5) {
            case 0: other->setPosition(expected && round % 10 == 0 ? asker->getPosition() : somewhere()); break;
            case 1: other->setPositionX(other->getPositionX() + jitter(rng)); break;
            case 2: other->alive = !other->alive; break;
            case 3:
                if (round % 20 == 3) {
                    ASSERT_NE(putAt(1, TeamPlayer, asker->getPosition()), nullptr);
                }
                break;
            case 4:
                if (other != asker && n > 30) board->removeUnit(other);
                break;
        }
    }
    // The field is crowded enough that both answers come up.
    EXPECT_GT(found, 20u);
    EXPECT_LT(found, 580u);
}

// Units that join or leave the list without moving change the answer,
// although no unit moved in between.
TEST_F(BoardTest, UnitStandingOnAUnitFollowsTheListWithoutAMove) {
    ASSERT_TRUE(quietBoard());
    Unit* asker = putAt(1, TeamPlayer, centreOf(12, 4));
    engine::RefPtr<Unit> onIt(putAt(1, TeamEnemy, centreOf(12, 4) + Vec2(5.0f, 2.0f)));
    ASSERT_TRUE(putAt(1, TeamEnemy, centreOf(4, 7)));
    engine::RefPtr<Unit> spare(putAt(1, TeamEnemy, centreOf(4, 5)));
    engine::RefPtr<Unit> spare2(putAt(1, TeamEnemy, centreOf(6, 5)));
    ASSERT_TRUE(asker && onIt && spare && spare2);
    // Both questions: which unit, and the loop's whether, which asks first
    // where it found one the last time.
    const auto expectOn = [&](Unit* expected) {
        EXPECT_EQ(board->getExistUnitAtCurUnit(asker), expected);
        EXPECT_EQ(board->isUnitAtCurUnit(asker), expected != nullptr);
    };
    board->units.eraseObject(spare.get());
    board->units.eraseObject(spare2.get());
    expectOn(onIt.get());
    // Out of the middle, still standing there.
    board->units.eraseObject(onIt.get());
    expectOn(nullptr);
    board->units.pushBack(onIt.get());
    expectOn(onIt.get());
    board->units.pushBack(spare.get());
    expectOn(onIt.get());
    // One out of the middle and one in at the end: the same count.
    board->units.eraseObject(onIt.get());
    board->units.pushBack(spare2.get());
    expectOn(nullptr);
    board->units.pushBack(onIt.get());
    expectOn(onIt.get());
    board->removeUnit(onIt.get());
    expectOn(nullptr);
}

// Only the units moved since the last question are filed again: after any
// batch of moves in a crowd (within a band, across bands, onto another unit,
// off the field and back) every unit's answer is still the walk's.
TEST_F(BoardTest, UnitStandingOnAUnitFollowsEachMoveInACrowd) {
    ASSERT_TRUE(quietBoard());
    std::mt19937 rng(11);
    const Vec2 wall = centreOf(7, 5);
    std::uniform_real_distribution<float> dx(-12.0f, 12.0f), dy(-150.0f, 150.0f);
    const std::vector<Unit*> crowd = crowdAt([&](int team, const Vec2& at) { return putAt(1, team, at); }, wall, 30,
                                             12.0f, 150.0f, rng);
    ASSERT_EQ(crowd.size(), 30u);
    std::uniform_int_distribution<size_t> pick(0, crowd.size() - 1);
    std::uniform_int_distribution<int> batch(1, 6);
    CrowdAnswers answers;
    for (int round = 0; round < 200; ++round) {
        ASSERT_NO_FATAL_FAILURE(answers.askEvery(*board, crowd, round));
        const int moves = batch(rng);
        for (int m = 0; m < moves; ++m) {
            Unit* u = crowd[pick(rng)];
            switch ((round + m) % 4) {
                case 0: u->setPosition(wall + Vec2(dx(rng), dy(rng))); break;
                case 1: u->setPositionY(u->getPositionY() + dx(rng)); break;
                case 2: u->setPosition(crowd[pick(rng)]->getPosition() + Vec2(0.0f, dx(rng))); break;
                case 3:
                    u->setPositionY(std::isfinite(u->getPositionY()) ? INFINITY : wall.y + dy(rng));
                    break;
            }
        }
    }
    answers.expectBothAnswers();
}

// Bodies hidden for good leave the kept places: the living behind them in a
// crowd, the bodies that move after they went over, and those hidden without a
// move must all answer as the walk over every unit does.
TEST_F(BoardTest, UnitStandingOnAUnitFollowsTheCrowdAsItsBodiesGoOver) {
    ASSERT_TRUE(quietBoard());
    std::mt19937 rng(17);
    const Vec2 wall = centreOf(7, 5);
    std::uniform_real_distribution<float> dx(-10.0f, 10.0f), dy(-120.0f, 120.0f);
    const std::vector<Unit*> crowd = crowdAt([&](int team, const Vec2& at) { return putAt(1, team, at); }, wall, 40,
                                             10.0f, 120.0f, rng);
    ASSERT_EQ(crowd.size(), 40u);
    std::uniform_int_distribution<size_t> pick(0, crowd.size() - 1);
    CrowdAnswers answers;
    size_t over = 0;
    for (int round = 0; round < 120; ++round) {
        ASSERT_NO_FATAL_FAILURE(answers.askEvery(*board, crowd, round));
        Unit* u = crowd[pick(rng)];
        switch (round % 4) {
            case 0:
                // Hidden for good where it fell, as the tick hides a body.
                if (u->alive) {
                    board->removeWaitAndHide(u);
                    ++over;
                }
                break;
            case 1: u->setPosition(wall + Vec2(dx(rng), dy(rng))); break;  // living or over
            case 2: u->setPositionY(u->getPositionY() + dx(rng)); break;
            case 3: crowd[pick(rng)]->setPosition(u->getPosition() + Vec2(0.0f, dx(rng) * 0.5f)); break;
        }
    }
    EXPECT_GT(over, 15u);
    answers.expectBothAnswers();
}

TEST_F(BoardTest, WalkableFieldPullsItsOuterEdgesIn) {
    ASSERT_TRUE(quietBoard());
    struct Case {
        int column, row;
        Vec2 offset;
        bool walkable;
    };
    const Case cases[] = {
        // Each pulled edge: a point inside the tile's diamond but outside the
        // pulled one, then one inside both.
        {5, 5, {-30, -5}, true}, {0, 5, {-30, -5}, false}, {0, 5, {-20, 5}, true},  // column 0
        {23, 5, {30, 5}, false}, {23, 5, {20, -5}, true},                         // column 23
        {5, 2, {20, -5}, false}, {5, 2, {0, 5}, true},                            // row 2
        {5, 9, {-20, 5}, false}, {5, 9, {0, -5}, true},                           // row 9
        {0, 2, {0, 0}, true},    {5, 1, {0, 0}, false}, {24, 5, {0, 0}, false},
    };
    for (const Case& c : cases) {
        const Vec2 p = board->getTileAtXY(c.column, c.row)->centre + board->boardOffset + c.offset;
        EXPECT_EQ(board->movingInsideTileCheck(p) != nullptr, c.walkable) << c.column << "," << c.row;
    }
    // Off the field: the nearest plain tile's centre.
    EXPECT_EQ(board->getBestNearTilePos(centreOf(5, 1) + Vec2(0, 1)), centreOf(6, 2));
}

TEST_F(BoardTest, TrueDistanceCountsHeightTwiceAndNeverGoesBelowOne) {
    EXPECT_FLOAT_EQ(BattleBoard::trueDistance({0, 0}, {30, 20}), 50.0f);
    EXPECT_FLOAT_EQ(BattleBoard::trueDistance({1, 1}, {1, 1}), 1.0f);
}

TEST_F(BoardTest, NextStepApproachesRetreatsOrStepsBackFromTheTarget) {
    ASSERT_TRUE(quietBoard());
    // Off the tile centre, so that no end point falls on a diamond's edge.
    const Vec2 at = centreOf(8, 5) + Vec2(0, 10);
    struct Case {
        int range;
        int process;
        Vec2 target;  // relative to the unit
        Vec2 step;    // expected end point, relative
    };
    const Case cases[] = {
        {1, 20101, {600, 0}, {180, 0}},   // far: 180 toward it
        {1, 20101, {60, 0}, {-60, 0}},    // nearer than its range: back by the 60 it is off
        {4, 20101, {200, 0}, {-100, 0}},  // archer at 200 inside 360: back by 200 x 180 / 360
        {1, 20103, {100, 0}, {100, 0}},   // approach stops at the target
    };
    for (const Case& c : cases) {
        Unit* u = putAt(1, TeamPlayer, at);
        Unit* t = putAt(1, TeamEnemy, at + c.target);
        u->range = c.range;
        u->macroProcesses[0] = c.process;
        u->ruleIndex = 0;
        u->target = t;
        t->alive = c.process != 20103;  // so the goal point itself is free
        const Vec2 goal = board->resultGoalPos(u);
        EXPECT_NEAR(goal.x, (at + c.step).x, 0.01) << c.range << " " << c.process;
        EXPECT_NEAR(goal.y, (at + c.step).y, 0.01);
        board->removeUnit(u);
        board->removeUnit(t);
    }
}

TEST_F(BoardTest, FreePointSearchShufflesWithTheSystemGeneratorAndFallsBack) {
    ASSERT_TRUE(quietBoard());
    const Vec2 goal = centreOf(8, 5);
    MapTile* tile = board->getTileAtXY(8, 5);
    // A unit 20 to the left takes the goal and codes 0..4; 5, 6 and 7 are free.
    Unit* blocker = putAt(1, TeamPlayer, goal - Vec2(20, 0));
    ASSERT_TRUE(blocker);
    // Seven swaps for eight codes; every draw 0 gives the order 7, 0, 1, ..., 6.
    engine::Rand48::shared().script({0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(board->bestEmptyPostion(goal, goal, tile, 3), goal + Vec2(15, -3));  // code 7
    engine::Rand48::shared().script({0, 0, 0, 0, 0, 6, 7});  // order 5, 0, 1, 2, 3, 4, 6, 7
    EXPECT_EQ(board->bestEmptyPostion(goal, goal, tile, 3), goal + Vec2(15, 3));
    // Left column: only the three inward codes are tried, two swaps.
    const Vec2 left = centreOf(0, 2);
    putAt(1, TeamPlayer, left - Vec2(20, 0));
    engine::Rand48::shared().script({0, 0});
    EXPECT_EQ(board->bestEmptyPostion(left, left, board->getTileAtXY(0, 2), 3), left + Vec2(15, 3));
    EXPECT_EQ(engine::Rand48::shared().scriptRemaining(), 0u);
    // No tile or depth 0: the nearest tile's centre.
    EXPECT_EQ(board->bestEmptyPostion(goal, goal, nullptr, 3), goal);
    // A revealed mine blocks like a unit; a hidden one does not.
    board->removeUnit(blocker);
    engine::RefPtr<DamageObject> mine(DamageObject::create(DamageMine, 3, TeamEnemy, 1, goal));
    board->damageObjects.pushBack(mine.get());
    EXPECT_FALSE(board->isExistUnitAndObjAtCurPosition(goal));
    mine->revealed = true;
    EXPECT_TRUE(board->isExistUnitAndObjAtCurPosition(goal));
    EXPECT_TRUE(board->isAbleMeisterMakeObject(goal + Vec2(230, 110)));
    EXPECT_FALSE(board->isAbleMeisterMakeObject(goal + Vec2(250, 0)));
}

// The step's end of a walker approaching its target, and its goal by
// resultGoalPos and by the same search over every unit under the same draws.
struct GoalBothWays {
    Vec2 q, goal, expected;
};
GoalBothWays goalBothWays(BattleBoard& board, Unit* walker) {
    engine::Rand48& rand = engine::Rand48::shared();
    const Vec2 b = walker->getOriginPosition();
    const Vec2 c = walker->target->getOriginPosition();
    GoalBothWays r;
    r.q = b + (c - b) * std::min(1.0f, 180.0f / BattleBoard::trueDistance(b, c));
    rand.clearDraws();
    rand.setRecording(true);
    r.goal = board.resultGoalPos(walker);
    rand.setRecording(false);
    std::vector<int64_t> draws;
    for (const engine::DrawRecord& d : rand.draws()) draws.push_back(static_cast<int64_t>(d.result));
    // The walker out of its own way.
    const bool alive = walker->alive;
    walker->alive = false;
    rand.script(draws);
    MapTile* tile = board.movingInsideTileCheck(r.q);
    r.expected = board.bestEmptyPostion(b, r.q, tile ? tile : board.movingInsideTileCheck(b), 3);
    EXPECT_EQ(rand.scriptRemaining(), 0u);
    rand.stopScript();
    walker->alive = alive;
    return r;
}

// A step's goal search reads the walkers near its goal once; it answers as
// the same search over every unit does, under the same draws, in a crowd.
TEST_F(BoardTest, GoalSearchAmongWalkersAnswersAsTheSearchOverAllUnits) {
    ASSERT_TRUE(quietBoard());
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dx(-45.0f, 45.0f), dy(-20.0f, 20.0f), crowdY(-36.0f, 36.0f);
    std::uniform_int_distribution<int> column(4, 12), row(3, 8), crowdSize(4, 30);
    size_t moved = 0;
    for (int round = 0; round < 300; ++round) {
        Unit* walker = putAt(1, TeamPlayer, centreOf(column(rng), row(rng)) + Vec2(dx(rng), dy(rng) * 0.2f));
        Unit* target = putAt(1, TeamEnemy, walker->getPosition() + Vec2(600.0f, 0.0f));
        ASSERT_TRUE(walker && target);
        walker->macroProcesses[0] = 20103;  // approach: the step ends 180 toward the target
        walker->ruleIndex = 0;
        walker->target = target;
        const Vec2 b = walker->getOriginPosition();
        const Vec2 c = target->getOriginPosition();
        const Vec2 q = b + (c - b) * std::min(1.0f, 180.0f / BattleBoard::trueDistance(b, c));
        std::vector<Unit*> crowd;
        for (int i = crowdSize(rng); i > 0; --i) crowd.push_back(putAt(1, i % 2 ? TeamPlayer : TeamEnemy, q + Vec2(dx(rng), crowdY(rng))));
        if (round % 3 == 0) crowd.back()->alive = false;  // a body blocks nothing

        const GoalBothWays r = goalBothWays(*board, walker);
        EXPECT_EQ(r.goal, r.expected) << "round " << round;
        if (r.goal != q) ++moved;
        for (Unit* u : crowd) board->removeUnit(u);
        board->removeUnit(walker);
        board->removeUnit(target);
    }
    // Crowded enough that most goals had to move aside.
    EXPECT_GT(moved, 150u);
}

// A step whose end no walker takes still steps aside from a revealed mine
// there; a hidden one, or one out of the end's box, changes nothing.
TEST_F(BoardTest, GoalSearchStepsAsideFromARevealedMineAtTheStepsEnd) {
    ASSERT_TRUE(quietBoard());
    struct Case {
        Vec2 offset;  // of the mine from the step's end
        bool revealed;
        bool aside;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, true, true},   {{0.0f, 0.0f}, false, false}, {{25.0f, 5.0f}, true, true},
        {{-29.0f, -6.0f}, true, true}, {{40.0f, 0.0f}, true, false}, {{0.0f, 12.0f}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << ", " << c.offset.y << (c.revealed ? " revealed" : " hidden"));
        // The step's end lies well inside the tile two to the right.
        Unit* walker = putAt(1, TeamPlayer, centreOf(6, 5) - Vec2(60.0f, 0.0f));
        Unit* target = putAt(1, TeamEnemy, walker->getPosition() + Vec2(600.0f, 0.0f));
        ASSERT_TRUE(walker && target);
        walker->macroProcesses[0] = 20103;
        walker->ruleIndex = 0;
        walker->target = target;
        const Vec2 b = walker->getOriginPosition();
        const Vec2 q = b + (target->getOriginPosition() - b) * std::min(1.0f, 180.0f / BattleBoard::trueDistance(b, target->getOriginPosition()));
        ASSERT_NE(board->movingInsideTileCheck(q), nullptr);
        engine::RefPtr<DamageObject> mine(DamageObject::create(DamageMine, 3, TeamEnemy, 1, q + c.offset));
        mine->revealed = c.revealed;
        board->damageObjects.pushBack(mine.get());
        const GoalBothWays r = goalBothWays(*board, walker);
        EXPECT_EQ(r.goal, r.expected);
        EXPECT_EQ(r.goal != q, c.aside);
        board->damageObjects.eraseObject(mine.get());
        board->removeUnit(walker);
        board->removeUnit(target);
    }
}

// The same crowd walks between two searches: each search reads the places
// they moved to, not those of the search before.
TEST_F(BoardTest, GoalSearchFollowsWalkersThatMovedSinceTheLastSearch) {
    ASSERT_TRUE(quietBoard());
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> dx(-45.0f, 45.0f), crowdY(-36.0f, 36.0f);
    std::uniform_int_distribution<int> column(4, 12), row(3, 8);
    Unit* walker = putAt(1, TeamPlayer, centreOf(8, 5));
    Unit* target = putAt(1, TeamEnemy, centreOf(14, 5));
    ASSERT_TRUE(walker && target);
    walker->macroProcesses[0] = 20103;
    walker->ruleIndex = 0;
    walker->target = target;
    std::vector<Unit*> crowd;
    for (int i = 0; i < 24; ++i) crowd.push_back(putAt(1, i % 2 ? TeamPlayer : TeamEnemy, centreOf(8, 5)));
    size_t moved = 0;
    for (int round = 0; round < 200; ++round) {
        walker->setPosition(centreOf(column(rng), row(rng)) + Vec2(dx(rng) * 0.5f, 0.0f));
        target->setPosition(walker->getPosition() + Vec2(600.0f, 0.0f));
        const Vec2 q = walker->getPosition() + Vec2(180.0f, 0.0f);
        // Most of the crowd walks to the step's end; the rest stays behind.
        for (Unit* u : crowd)
            if (rng() % 4 != 0) u->setPosition(q + Vec2(dx(rng), crowdY(rng)));
        const GoalBothWays r = goalBothWays(*board, walker);
        EXPECT_EQ(r.goal, r.expected) << "round " << round;
        if (r.goal != r.q) ++moved;
    }
    EXPECT_GT(moved, 100u);
}

// The same step from the same place, again and again, while the crowd at its
// end comes and goes: a search asks the same points as the one before, and
// must answer them from the crowd as it stands now.
TEST_F(BoardTest, GoalSearchOfTheSameStepFollowsTheCrowdFromSearchToSearch) {
    ASSERT_TRUE(quietBoard());
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> dx(-45.0f, 45.0f), crowdY(-30.0f, 30.0f);
    // The step ends on the middle of tile (9, 4).
    Unit* walker = putAt(1, TeamPlayer, centreOf(9, 4) - Vec2(180.0f, 0.0f));
    Unit* target = putAt(1, TeamEnemy, centreOf(9, 4) + Vec2(420.0f, 0.0f));
    ASSERT_TRUE(walker && target);
    walker->macroProcesses[0] = 20103;
    walker->ruleIndex = 0;
    walker->target = target;
    const Vec2 q = walker->getPosition() + Vec2(180.0f, 0.0f);
    const Vec2 away = centreOf(3, 9);
    std::vector<Unit*> crowd;
    for (int i = 0; i < 16; ++i) crowd.push_back(putAt(1, i % 2 ? TeamPlayer : TeamEnemy, away));
    size_t free = 0, moved = 0;
    for (int round = 0; round < 240; ++round) {
        // In turn: everyone off, a thin crowd, a thick one on the step's end,
        // and one just below it, which blocks it but not the spot 6 above.
        const int kind = round % 4;
        const unsigned stay = kind == 1 ? 3u : 1u;
        for (Unit* u : crowd)
            u->setPosition((kind == 1 || kind == 2) && rng() % stay == 0 ? q + Vec2(dx(rng), crowdY(rng))
                                                                         : away + Vec2(dx(rng), 0.0f));
        if (kind == 3) crowd[round % crowd.size()]->setPosition(q - Vec2(0.0f, 5.0f));
        const GoalBothWays r = goalBothWays(*board, walker);
        EXPECT_EQ(r.goal, r.expected) << "round " << round;
        (r.goal == r.q ? free : moved) += 1;
    }
    EXPECT_GT(free, 40u);
    EXPECT_GT(moved, 50u);
}

TEST_F(BoardTest, EveryCandidateTakenRecursesThreeLevelsThenTakesTheTile) {
    ASSERT_TRUE(quietBoard());
    const Vec2 goal = centreOf(8, 5);
    // Crowd the goal so that every candidate of every level is occupied.
    for (int dx = -90; dx <= 90; dx += 10)
        for (int dy = -24; dy <= 24; dy += 6) putAt(1, TeamPlayer, goal + Vec2(static_cast<float>(dx), static_cast<float>(dy)));
    engine::Rand48::shared().setRecording(true);
    const Vec2 p = board->bestEmptyPostion(goal, goal, board->getTileAtXY(8, 5), 3);
    // 3 levels x (7 swaps + 1 pick), then the nearest tile centre.
    EXPECT_EQ(engine::Rand48::shared().draws().size(), 24u);
    EXPECT_TRUE(board->movingInsideTileCheck(p));
}

TEST_F(BoardTest, KnockBackAndCutStayOnTheField) {
    ASSERT_TRUE(quietBoard());
    const Vec2 a = centreOf(8, 5);
    const Vec2 to = a + Vec2(90, 0);
    const Vec2 k = board->knuckbackPosAtStart(a, to);
    EXPECT_NEAR(k.x - a.x, 270.0f, 0.01f);  // 180 beyond
    // Toward the water the point is pulled back by tenths: 60 of 100 is the
    // first on the field.
    const Vec2 row3 = centreOf(5, 3);
    const Vec2 down = board->cutPosAtStart(row3, row3 + Vec2(0, -100), 1.0f);
    EXPECT_NEAR(down.y - row3.y, -60.0f, 0.01f);
    EXPECT_EQ(down.x, row3.x);
    const Vec2 edge = centreOf(5, 2);
    // Equal points, or running out of tries: the start itself.
    EXPECT_EQ(board->cutPosAtStart(a, a, 1.0f), a);
    const Vec2 off = centreOf(5, 1);
    EXPECT_EQ(board->cutPosAtStart(edge, off + Vec2(0, -400), 0.05f), edge);
    EXPECT_EQ(board->cutPosAtStart(edge, off, -0.5f), edge);
    // From off the field any point is taken.
    EXPECT_EQ(board->cutPosAtStart(off, off + Vec2(10, 0), 1.0f), off + Vec2(10, 0));
}

TEST_F(BoardTest, ArrowAngles) {
    struct Case {
        Vec2 a, b;
        float angle;
    };
    const Case cases[] = {
        {{0, 0}, {10, 10}, 315}, {{0, 0}, {10, -10}, 45},  {{0, 0}, {-10, 10}, 225}, {{0, 0}, {-10, -10}, 135},
        {{0, 0}, {10, 0}, 360},  {{0, 0}, {-10, 0}, 180},  {{0, 0}, {0, 0}, 0},      {{0, 0}, {0, 10}, 270},
    };
    for (const Case& c : cases) EXPECT_NEAR(BattleBoard::getArrowAngle(c.a, c.b), c.angle, 1e-3) << c.b.x << "," << c.b.y;
}

TEST_F(BoardTest, DepthRules) {
    ASSERT_TRUE(quietBoard());
    Unit* plain = putAt(1, TeamPlayer, centreOf(8, 5));
    EXPECT_EQ(board->unitDepth(plain), static_cast<int>(3000 - plain->getPositionY()));
    plain->actionState = ActionDying;
    EXPECT_EQ(board->unitDepth(plain), static_cast<int>(3000 - plain->getPositionY() - 100));
    plain->actionState = ActionIdle;
    plain->tile = board->getTileAtXY(10, 0);
    EXPECT_EQ(board->unitDepth(plain), static_cast<int>(3000 - plain->getPositionY() + 3011));
    plain->actionState = ActionDying;
    EXPECT_EQ(board->unitDepth(plain), static_cast<int>(3000 - plain->getPositionY() + 2911));
    Unit* giant = putAt(90, TeamEnemy, centreOf(12, 5));
    board->unitTaginfoMoving(giant);
    EXPECT_EQ(giant->getLocalZOrder(), static_cast<int>(3000 - giant->getPositionY() + 80));
    EXPECT_EQ(giant->shadowSprite->getPosition(), giant->getPosition() - Vec2(0, 80));
    giant->hp = giant->maxHp / 2;
    board->updateUnitHpBar(giant);
    EXPECT_FLOAT_EQ(giant->hpBar->getTextureRect().size.width, 40.0f * giant->hp / giant->maxHp);
}

TEST_F(BoardTest, WalkingStepsAreAtMost180AndTimedBySpeedAndFactor) {
    for (float speed : {1.0f, 0.5f}) {
        SCOPED_TRACE(speed);
        if (board) board->removeFromParent();
        ASSERT_TRUE(quietBoard(2, speed));
        Unit* u = putAt(1, TeamPlayer, centreOf(3, 5));
        u->goalPos = centreOf(20, 5);
        u->macroProcesses[0] = 20102;
        u->range = 1;
        const Vec2 start = u->getPosition();
        board->toMoveAction(u, u);
        EXPECT_EQ(u->actionState, ActionMoving);
        EXPECT_FLOAT_EQ(u->walkFrameDelay, 0.065f * speed);
        const float seconds = (1.25f - (u->speed - 5) * 0.0875f) * speed;  // one full step of 180
        const int frames = static_cast<int>(std::ceil(seconds * 60.0f - 1e-3f));
        stepFrames(frames);
        EXPECT_NEAR(BattleBoard::trueDistance(start, u->getPosition()), 180.0f, 0.5f);
        // Not before its time.
        EXPECT_EQ(u->actionState, ActionMoving);
    }
    // A speed that makes the duration negative still takes one frame a step.
    Unit* fast = putAt(1, TeamPlayer, centreOf(3, 7));
    fast->speed = 20;
    fast->goalPos = centreOf(20, 7);
    fast->macroProcesses[0] = 20102;
    const Vec2 start = fast->getPosition();
    board->toMoveAction(fast, fast);
    EXPECT_EQ(fast->getPosition(), start);
    stepFrames(1);
    EXPECT_NEAR(BattleBoard::trueDistance(start, fast->getPosition()), 180.0f, 0.5f);
}

TEST_F(BoardTest, DeathSlidesOnceAndIdleLeavesADyingUnitAlone) {
    ASSERT_TRUE(quietBoard());
    Unit* u = putAt(1, TeamPlayer, centreOf(8, 5));
    Unit* other = putAt(1, TeamEnemy, centreOf(10, 5));
    other->target = u;
    other->aiPhase = 2;
    u->direction = 0;
    const Vec2 body = u->bodySprite->getPosition();
    board->toDieProcess(u);
    board->toDieProcess(u);  // a second call changes nothing
    EXPECT_FALSE(u->alive);
    EXPECT_EQ(u->actionState, ActionDying);
    EXPECT_EQ(other->target, nullptr);
    EXPECT_EQ(other->aiPhase, 1);
    const size_t running = u->bodySprite->getNumberOfRunningActions();
    board->toIdleAction(u, u);  // leaves the slide and the death to come alone
    EXPECT_EQ(u->bodySprite->getNumberOfRunningActions(), running);
    stepFrames(7);
    EXPECT_EQ(u->bodySprite->getNumberOfRunningActions(), running - 1);
    EXPECT_EQ(u->bodySprite->getPosition(), body + Vec2(50, 25));
    // Never faced: no slide, the wait the same.
    Unit* still = putAt(1, TeamPlayer, centreOf(8, 7));
    still->direction = -1;
    const Vec2 stillBody = still->bodySprite->getPosition();
    board->toDieProcess(still);
    const size_t stillRunning = still->bodySprite->getNumberOfRunningActions();
    stepFrames(7);
    EXPECT_EQ(still->bodySprite->getPosition(), stillBody);
    EXPECT_EQ(still->bodySprite->getNumberOfRunningActions(), stillRunning - 1);
}

TEST_F(BoardTest, RemovalCleansEveryReferrerOnceAndFadesFirst) {
    ASSERT_TRUE(quietBoard());
    Unit* gone = putAt(1, TeamPlayer, centreOf(8, 5));
    Unit* a = putAt(1, TeamEnemy, centreOf(10, 5));
    a->target = gone;
    a->currentAttMeUnit = gone;
    a->ownerUnit = gone;
    a->skillTargets.pushBack(gone);
    gone->skillTargets.pushBack(gone);  // holds itself
    board->castleUnit->target = gone;
    board->wallUnits.at(0)->currentAttMeUnit = gone;
    board->heroUnit->skillTargets.pushBack(gone);
    const size_t before = board->units.size();
    engine::RefPtr<Unit> held(gone);
    board->removingUnit(gone);
    EXPECT_FALSE(gone->alive);
    EXPECT_TRUE(gone->onBoard);
    stepSeconds(0.7f);
    EXPECT_EQ(board->units.size(), before - 1);
    EXPECT_EQ(board->removedUnitCount, 1);
    EXPECT_EQ(a->target, nullptr);
    EXPECT_EQ(a->currentAttMeUnit, nullptr);
    EXPECT_EQ(a->ownerUnit, nullptr);
    EXPECT_EQ(a->skillTargets.size(), 0u);
    EXPECT_EQ(board->castleUnit->target, nullptr);
    EXPECT_EQ(board->wallUnits.at(0)->currentAttMeUnit, nullptr);
    EXPECT_EQ(board->heroUnit->skillTargets.size(), 0u);
    // A second removal of the same unit removes nothing more.
    board->removeUnit(gone);
    EXPECT_EQ(board->removedUnitCount, 1);
    EXPECT_FALSE(gone->onBoard);
    EXPECT_EQ(gone->getParent(), nullptr);
}

TEST_F(BoardTest, CameraDragsElasticallyCoastsBackGlidesAndZooms) {
    ASSERT_TRUE(quietBoard());
    // Elastic drag: past the right edge by half the view, half follows.
    board->setPosition(480, 0);
    board->lastBoardPos = board->getPosition();
    board->touchMoveCheck(Vec2(10, 0));
    EXPECT_FLOAT_EQ(board->getPositionX(), 485.0f);
    EXPECT_EQ(board->scrollVelocity, Vec2(-10, 0));
    board->setPosition(1000, 0);
    board->touchMoveCheck(Vec2(10, 0));
    EXPECT_FLOAT_EQ(board->getPositionX(), 1000.0f);  // a full width past: factor 0
    // Released: it coasts back toward the edge and stops.
    board->touchEndCheck(Vec2::ZERO);
    EXPECT_EQ(board->touchState, 2);
    stepFrames(1);
    EXPECT_LT(board->getPositionX(), 1000.0f);
    ASSERT_TRUE(stepUntil([&] { return board->touchState == 0; }, 2000));
    EXPECT_NEAR(board->getPositionX(), 0.0f, 5.0f);
    // Glide: ends once both axes are within 40, never oscillating for ever.
    board->focusPos = centreOf(12, 5);
    board->focusMoving = true;
    ASSERT_TRUE(stepUntil([&] { return !board->focusMoving; }, 2000));
    const Vec2 target = Vec2(480, 320) - board->focusPos;
    EXPECT_LE(std::fabs(board->lastBoardPos.x - target.x), 40.0f + 40.0f);
    EXPECT_LE(std::fabs(board->lastBoardPos.y - target.y), 20.0f + 20.0f);
    // Zoom by 0.03 a move, clamped.
    board->pinchDistance = 100;
    for (int i = 0; i < 30; ++i) board->pinchZoom(100.0f + static_cast<float>(i + 1));
    EXPECT_FLOAT_EQ(board->getScale(), 1.2f);
    for (int i = 0; i < 40; ++i) board->pinchZoom(50.0f - static_cast<float>(i));
    EXPECT_FLOAT_EQ(board->getScale(), 0.6f);
    // Locked: touches do nothing.
    board->inputLocked = true;
    EXPECT_FALSE(board->touchBeganCheck(Vec2(10, 10)));
    EXPECT_FALSE(board->touchMoveCheck(Vec2(10, 10)));
    EXPECT_FALSE(board->touchEndCheck(Vec2(10, 10)));
}

TEST_F(BoardTest, TouchPutsTheCursorOnPlainTilesOnly) {
    ASSERT_TRUE(quietBoard());
    const Vec2 screen = centreOf(6, 4) + board->lastBoardPos;
    EXPECT_TRUE(board->touchBeganCheck(screen));
    EXPECT_EQ(board->tileCursor->getPosition(), centreOf(6, 4));
    board->touchBeganCheck(centreOf(6, 1) + board->lastBoardPos);
    EXPECT_EQ(board->tileCursor->getPosition(), Vec2(-999, -999));
}

}  // namespace
}  // namespace board_test
