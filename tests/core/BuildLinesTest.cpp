#include <set>

#include <gtest/gtest.h>

#include "core/BuildLines.h"

namespace {

struct LineCase {
    int kind;
    std::vector<int> classes;  // by ordinal 1..
};

const LineCase kLines[] = {
    {1100, {1, 6, 9, 12, 15, 18, 21, 22, 24}},
    {1200, {2, 3, 7, 13, 19}},
    {1300, {4, 10, 16}},
    {1400, {5, 8, 11, 14, 17, 20, 23, 25}},
};

TEST(BuildLines, EveryClassHasOneSlotIdThatMapsBack) {
    std::set<int> classes;
    std::set<int> slots;
    for (const LineCase& line : kLines) {
        for (size_t i = 0; i < line.classes.size(); ++i) {
            int c = line.classes[i];
            SCOPED_TRACE(c);
            int slot = BuildLines::getbuildLayerIndex(1100, c);
            EXPECT_EQ(slot, line.kind + static_cast<int>(i) + 1);
            EXPECT_EQ(BuildLines::getClassIDByLayer(slot), c);
            EXPECT_EQ(BuildLines::getbuildIndexByLayer(slot), line.kind);
            EXPECT_EQ(BuildLines::getLineOfClass(c), line.kind);
            classes.insert(c);
            slots.insert(slot);
        }
    }
    // Twenty-five distinct classes with 1 and 25 at the ends leave no gap.
    EXPECT_EQ(classes.size(), 25u);
    EXPECT_EQ(*classes.begin(), 1);
    EXPECT_EQ(*classes.rbegin(), 25);
    EXPECT_EQ(slots.size(), 25u);
}

TEST(BuildLines, LayerIndexIgnoresTheKindBelow2001) {
    EXPECT_EQ(BuildLines::getbuildLayerIndex(1100, 5), 1401);
    EXPECT_EQ(BuildLines::getbuildLayerIndex(0, 5), 1401);
    EXPECT_EQ(BuildLines::getbuildLayerIndex(2000, 22), 1108);
    EXPECT_EQ(BuildLines::getbuildLayerIndex(3001, 5), 3001);
    EXPECT_EQ(BuildLines::getbuildLayerIndex(2001, 0), 2001);
    EXPECT_EQ(BuildLines::getbuildLayerIndex(0, 26), 0);
    EXPECT_EQ(BuildLines::getbuildLayerIndex(1100, 0), 0);
    EXPECT_EQ(BuildLines::getbuildLayerIndex(1100, -3), 0);
}

TEST(BuildLines, SlotIdsThatAreNoUnitBuilding) {
    struct Case {
        int slot;
        int line;
        int classId;
    };
    // 1110, 1206, 1304 and 1409 are one past the end of their lines, and 1100 is place 0. Ids such
    // as 2001 are a line of their own without a class.
    for (Case c : {Case{0, 0, 0}, Case{1100, 0, 0}, Case{1110, 0, 0}, Case{1206, 0, 0}, Case{1304, 0, 0},
                   Case{1409, 0, 0}, Case{1500, 0, 0}, Case{-1101, 0, 0}, Case{2000, 0, 0},
                   Case{2001, 2001, 0}, Case{3001, 3001, 0}, Case{4001, 4001, 0}, Case{5001, 5001, 0},
                   Case{1108, 1100, 22}, Case{1303, 1300, 16}}) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(BuildLines::getbuildIndexByLayer(c.slot), c.line);
        EXPECT_EQ(BuildLines::getClassIDByLayer(c.slot), c.classId);
    }
}

TEST(BuildLines, LineOfOtherClassesIsNone) {
    for (int c : {0, 26, 51, 101, -1}) EXPECT_EQ(BuildLines::getLineOfClass(c), 0) << c;
    EXPECT_EQ(BuildLines::getLineFirstSpecialty(1100), 2010);
    EXPECT_EQ(BuildLines::getLineFirstSpecialty(1200), 2013);
    EXPECT_EQ(BuildLines::getLineFirstSpecialty(1300), 2016);
    EXPECT_EQ(BuildLines::getLineFirstSpecialty(1400), 2019);
    EXPECT_EQ(BuildLines::getLineFirstSpecialty(2001), 0);
}

}  // namespace
