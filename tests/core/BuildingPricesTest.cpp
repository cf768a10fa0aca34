/*
 * Pins the war funds and orbs asked for building and upgrading. The table gives upgrade prices at
 * levels 1 and 30, which shows both the base and the growth: for kind 1100, 800 + 64 x L gives 864
 * and 2720. Further tests cover rounding, unknown kinds and extreme levels.
 */
#include <climits>

#include <gtest/gtest.h>

#include "core/BuildingPrices.h"

namespace {

struct PriceCase {
    int kind;
    int newFunds, newOrbs;
    int upgradeFunds30, upgradeOrbs30;  // L = 30
    int upgradeFunds1, upgradeOrbs1;    // L = 1
};

const PriceCase kCases[] = {
    {1100, 2200, 34, 2720, 27, 864, 12},
    {1200, 2000, 32, 2670, 25, 814, 10},
    {1300, 1800, 28, 2820, 23, 964, 8},
    {1400, 2500, 40, 2920, 29, 1064, 14},
    {2001, 3000, 32, 2520, 25, 664, 10},
    {3001, 2800, 32, 2520, 25, 664, 10},
    {4001, 3200, 30, 3120, 25, 1264, 10},
    {5001, 2400, 24, 0, 0, 0, 0},
};

TEST(BuildingPrices, EveryKindByTable) {
    for (const PriceCase& c : kCases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(BuildingPrices::getBuildWarFundsCost(c.kind), c.newFunds);
        EXPECT_EQ(BuildingPrices::getBuildOrbsCost(c.kind), c.newOrbs);
        EXPECT_EQ(BuildingPrices::getUpgradeWarFundsCost(c.kind, 30), c.upgradeFunds30);
        EXPECT_EQ(BuildingPrices::getUpgradeOrbsCost(c.kind, 30), c.upgradeOrbs30);
        EXPECT_EQ(BuildingPrices::getUpgradeWarFundsCost(c.kind, 1), c.upgradeFunds1);
        EXPECT_EQ(BuildingPrices::getUpgradeOrbsCost(c.kind, 1), c.upgradeOrbs1);
    }
}

TEST(BuildingPrices, OrbsUseIntegerHalfOfTheLevel) {
    // Level 29 halves to 14, the same as level 28, so both cost 26 orbs; the price grows only at
    // even levels.
    EXPECT_EQ(BuildingPrices::getUpgradeOrbsCost(1100, 29), 12 + 14);
    EXPECT_EQ(BuildingPrices::getUpgradeOrbsCost(1100, 28), 12 + 14);
    EXPECT_EQ(BuildingPrices::getUpgradeOrbsCost(1100, 2), 13);
}

TEST(BuildingPrices, UnknownKindsCostNothing) {
    // 1101 and 2002 lie next to real kinds: a kind must match exactly, not fall into a range.
    for (int kind : {0, -1, 1000, 1101, 1500, 2000, 2002, 6001, 9999}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(BuildingPrices::getBuildWarFundsCost(kind), 0);
        EXPECT_EQ(BuildingPrices::getBuildOrbsCost(kind), 0);
        EXPECT_EQ(BuildingPrices::getUpgradeWarFundsCost(kind, 10), 0);
        EXPECT_EQ(BuildingPrices::getUpgradeOrbsCost(kind, 10), 0);
    }
}

TEST(BuildingPrices, HugeLevelSaturatesInsteadOfWrapping) {
    // 64 times such a level does not fit an int, so the price stops at the end of the range.
    EXPECT_EQ(BuildingPrices::getUpgradeWarFundsCost(1100, INT_MAX), INT_MAX);
    EXPECT_EQ(BuildingPrices::getUpgradeWarFundsCost(1100, INT_MIN), INT_MIN);
}

}  // namespace
