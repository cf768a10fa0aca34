/*
 * Checks which tile a touch point belongs to, and what a drop does to the board, the serials, the
 * macros, the smoke, the sounds and the ether label. The drops come from a table whose rows give
 * start, target and the whole board expected afterwards. The parameterised test plays the gesture
 * on a board holding A and O and compares a snapshot from board() with the row. A last test uses
 * the same fixture for a tap near a tile's edge and for a diagonal move.
 */
#include <map>
#include <utility>

#include "FormationFixture.h"

namespace army_test {
namespace {

using engine::Vec2;
using testing_support::touch;
using engine::TouchPhase;

// --- the grid's hit test ------------------------------------------------------------

struct HitCase {
    const char* what;
    Vec2 point;
    int column, row;  // -1: no tile
};

class FormationHitTest : public FormationTest {};

TEST_F(FormationHitTest, EnlargedDiamondsOfTheOuterTiles) {
    open();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // Each centre must hit its own tile before the margins around the outer tiles are
            // probed.
            MapTile* t = screen->getCurrentTileAtPos(tileCentre(x, y));
            ASSERT_NE(t, nullptr) << x << "," << y;
            EXPECT_EQ(t, screen->getCurrentTileAtXY(x, y)) << x << "," << y;
        }
    // The points come in pairs that enclose a limit: left of (0, 1), x = 310 still hits and x =
    // 260 doesn't, so the edge of the margin lies between them.
    const HitCase cases[] = {
        {"left of (0,1), inside the enlarged margin only", {310, 140}, 0, 1},
        {"further left of (0,1)", {260, 140}, -1, -1},
        {"right of (2,1), inside the enlarged margin only", {660, 270}, 2, 1},
        {"further right of (2,1)", {690, 270}, -1, -1},
        {"top-left edge of (0,2)", {240, 220}, 0, 2},
        {"just beyond it", {230, 230}, -1, -1},
        {"below the front corner, in its margin", {480, 40}, 0, 0},
        {"further below", {480, 20}, -1, -1},
    };
    for (const HitCase& c : cases) {
        MapTile* t = screen->getCurrentTileAtPos(c.point);
        if (c.column < 0) {
            EXPECT_EQ(t, nullptr) << c.what;
        } else {
            EXPECT_EQ(t, screen->getCurrentTileAtXY(c.column, c.row)) << c.what;
        }
    }
    // Columns run from 0 to 2, so 3 is the first one outside. The line after it asks for the unit
    // on a null tile and expects null.
    EXPECT_EQ(screen->getCurrentTileAtXY(3, 0), nullptr);
    EXPECT_EQ(screen->getContainsUnitAtTile(nullptr), nullptr);
}

// --- drops --------------------------------------------------------------------------------

enum class From { Strip, Board };
// In the test body Free is tile (0, 0), Occupied is O's tile (2, 1) and NoTile is a point off the
// grid.
enum class To { Free, Occupied, NoTile };

// What is compared of a unit; of its macro, only the first row.
struct Placed {
    int classId;
    int serial;
    int condition0;
    int process0;
};
using Tiles = std::map<std::pair<int, int>, Placed>;

struct DropCase {
    const char* name;
    From from;
    To to;
    // False for a tap: the finger goes up where it came down, and the target has no effect.
    bool moved;
    // The complete board, keyed by column and row: the sizes are compared too, so a unit on a tile
    // not listed here fails the case.
    Tiles after;
    // Puffs and their sound are counted apart because replacing a unit makes a puff without the
    // sound.
    int smoke;
    int smokeSounds;
    int equipSounds;
};
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

// Board 1: a soldier A (serial 1001, 10103 -> 20102) on (1, 1) and an archer
// O (1002, 10101 -> 20103) on (2, 1). The strip card is the healer's (class 5),
// whose first pick gets serial 1003 and the default row 10102 -> 20101.
const Placed kA{1, 1001, 10103, 20102};
const Placed kO{2, 1002, 10101, 20103};
const Placed kNew{5, 1003, 10102, 20101};
// A card dropped on O brings its own class and default macro row but takes over O's serial 1002,
// so 1003 isn't used.
const Placed kNewKeepingO{5, 1002, 10102, 20101};

// A strip card let go off the grid goes up in smoke, even on a mere tap, as it has no tile to
// return to. A board unit vanishes like that only when dragged off the grid; a tap puts it back
// without smoke or sound.
const DropCase kDrops[] = {
    {"strip to a free tile", From::Strip, To::Free, true, {{{1, 1}, kA}, {{2, 1}, kO}, {{0, 0}, kNew}}, 0, 0, 1},
    {"strip onto O replaces it", From::Strip, To::Occupied, true, {{{1, 1}, kA}, {{2, 1}, kNewKeepingO}}, 1, 0, 1},
    {"strip off the grid", From::Strip, To::NoTile, true, {{{1, 1}, kA}, {{2, 1}, kO}}, 1, 1, 0},
    {"strip tapped", From::Strip, To::NoTile, false, {{{1, 1}, kA}, {{2, 1}, kO}}, 1, 1, 0},
    {"board to a free tile", From::Board, To::Free, true, {{{0, 0}, kA}, {{2, 1}, kO}}, 0, 0, 1},
    {"board onto O swaps", From::Board, To::Occupied, true, {{{2, 1}, kA}, {{1, 1}, kO}}, 0, 0, 1},
    {"board off the grid", From::Board, To::NoTile, true, {{{2, 1}, kO}}, 1, 1, 0},
    {"board tapped", From::Board, To::Free, false, {{{1, 1}, kA}, {{2, 1}, kO}}, 0, 0, 0},
};

class FormationDropTest : public FormationTest, public testing::WithParamInterface<DropCase> {
protected:
    void SetUp() override {
        FormationTest::SetUp();
        setClassLevel(5, 3);
        // Both units are stored before open() so that the screen starts with them; the expected
        // boards count on A having serial 1001 and O 1002.
        store(1, 1, 1, 1, {10103}, {20102});
        store(1, 2, 2, 1, {10101}, {20103});
        open();
    }

    // Reads each unit's tile from the unit itself, so formationTile must be set for every unit in
    // the list.
    Tiles board() const {
        Tiles out;
        for (Unit* u : screen->currentBoard->units)
            out[{u->formationTile->column, u->formationTile->row}] =
                Placed{u->classId, u->serial, u->macroConditions[0], u->macroProcesses[0]};
        return out;
    }

    // Works out the total from the units now on the board, as an independent check on the number
    // the label shows.
    int etherSum() const {
        int sum = 0;
        for (Unit* u : screen->currentBoard->units) sum += campaign->getUsingEtherValue(u->classId, 1);
        return sum;
    }
};

TEST_P(FormationDropTest, UnitsSerialsMacrosSmokeAndSounds) {
    const DropCase& c = GetParam();
    const Vec2 start = c.from == From::Strip ? cardPoint(5) : tileCentre(1, 1);
    Vec2 end = c.to == To::Free ? dropPointFor(0, 0) : c.to == To::Occupied ? dropPointFor(2, 1) : Vec2(150, 60);
    if (!c.moved) end = start;
    // Taken before the gesture, so that a swap can be shown to move this very object rather than
    // make a copy.
    Unit* o = unitAt(2, 1);

    if (c.moved) {
        dragPath(start, end);
    } else {
        touch(TouchPhase::Began, 1, start);
        touch(TouchPhase::Ended, 1, start);
    }

    EXPECT_EQ(screen->dragUnit, nullptr);
    const Tiles now = board();
    ASSERT_EQ(now.size(), c.after.size());
    for (const auto& [tile, want] : c.after) {
        SCOPED_TRACE(testing::Message() << "tile " << tile.first << "," << tile.second);
        ASSERT_TRUE(now.count(tile));
        const Placed& got = now.at(tile);
        EXPECT_EQ(got.classId, want.classId);
        EXPECT_EQ(got.serial, want.serial);
        EXPECT_EQ(got.condition0, want.condition0);
        EXPECT_EQ(got.process0, want.process0);
    }
    // Smoke is counted before the 0.7 s step at the end, after which no puff is left.
    EXPECT_EQ(int(smokes()), c.smoke);
    EXPECT_EQ(int(soundsPlayed("sound/se_smoke.wav")), c.smokeSounds);
    EXPECT_EQ(int(soundsPlayed("sound/se_equip.wav")), c.equipSounds);
    EXPECT_EQ(screen->currentBoard->etherLabel->getString(), std::to_string(etherSum()));

    if (c.from == From::Board && c.to == To::Occupied) {
        // O is the same unit, jumping over to A's old tile in 0.2 s.
        EXPECT_EQ(unitAt(1, 1), o);
        stepSeconds(0.25f);
        // tileCentre gives touch coordinates, while a unit's x on the board is smaller by
        // kCentreX.
        EXPECT_EQ(o->getPosition(), tileCentre(1, 1) - Vec2(kCentreX, 0));
        // y grows upwards, so units lower on the screen get the higher order and are drawn in
        // front: y = 200 gives 800.
        EXPECT_EQ(o->getLocalZOrder(), int(1000 - o->getPositionY()));
    }
    if (c.from == From::Board && !c.moved) {
        EXPECT_EQ(screen->screenMode, FormationScene::ModeDetails);
        EXPECT_EQ(screen->shownUnit, unitAt(1, 1));
    }
    stepSeconds(0.7f);
    EXPECT_EQ(smokes(), 0u);  // the puff removes itself
}

INSTANTIATE_TEST_SUITE_P(Drops, FormationDropTest, testing::ValuesIn(kDrops),
                         [](const testing::TestParamInfo<DropCase>& info) {
                             std::string name = info.param.name;
                             // Test names may hold only letters, digits and underscores, so "strip
                             // tapped" becomes "strip_tapped". The cast is needed because isalnum
                             // is undefined for negative char values.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// A tap on a unit on an edge tile, where the carried point lands off the grid,
// still puts it back; so does a drag whose components cancel.
TEST_F(FormationDropTest, TapsAlwaysPutABoardUnitBack) {
    // (240, 220) is on (0, 2); (230, 230), where its carried unit would land, on no tile.
    ASSERT_EQ(screen->getCurrentTileAtPos({230, 230}), nullptr);
    // Serial 1777 is far from the fixture's 1001 and 1002, so the check below can't mistake
    // another unit for this one.
    screen->currentBoard->addNewUnit(8, 1777, nullptr, nullptr,
                                     screen->getCurrentTileAtXY(0, 2));
    touch(TouchPhase::Began, 1, {240, 220});
    ASSERT_NE(screen->dragUnit, nullptr);
    touch(TouchPhase::Ended, 1, {240, 220});
    ASSERT_NE(unitAt(0, 2), nullptr);
    EXPECT_EQ(unitAt(0, 2)->serial, 1777);
    EXPECT_EQ(smokes(), 0u);

    // (15, -15): the carried unit never follows, and the drop is a tap.
    const Vec2 a = tileCentre(1, 1);
    touch(TouchPhase::Began, 2, a);
    stepFrames(1);
    touch(TouchPhase::Moved, 2, a + Vec2(15, -15));
    // 15 + (-15) = 0, so the unit stays at its lifting offset of (-10, 10) from the first touch
    // instead of going on to (5, -5). The same offset takes (240, 220) to (230, 230) above.
    EXPECT_EQ(screen->dragUnit->getPosition(), a + Vec2(-10, 10));
    stepFrames(1);
    touch(TouchPhase::Ended, 2, a + Vec2(15, -15));
    ASSERT_NE(unitAt(1, 1), nullptr);
    EXPECT_EQ(unitAt(1, 1)->serial, 1001);
    EXPECT_EQ(screen->shownUnit, unitAt(1, 1));
}

}  // namespace
}  // namespace army_test
