/*
 * Price table by building kind; the columns follow the field order of Row, so reordering those
 * fields would silently shift prices.
 */
#include "core/BuildingPrices.h"

const BuildingPrices::Row BuildingPrices::kRows[kKindCount] = {
    {1100, 2200, 34, 800, 12},
    {1200, 2000, 32, 750, 10},
    {1300, 1800, 28, 900, 8},
    {1400, 2500, 40, 1000, 14},
    {2001, 3000, 32, 600, 10},
    {3001, 2800, 32, 600, 10},
    {4001, 3200, 30, 1200, 10},
    {5001, 2400, 24, 0, 0},  // never upgraded
};
