/*
 * Looks up build and upgrade prices by building kind in kRows; a kind without a row costs 0 in
 * each getter, and the pub has no upgrade price.
 */
#include "core/BuildingPrices.h"

#include <cstdint>

#include "core/SaturatingMath.h"

namespace {
constexpr int kPubKind = 5001;
constexpr int kFundsPerLevel = 64;

const BuildingPrices::Row* findRow(int kind) {
    for (const BuildingPrices::Row& row : BuildingPrices::kRows)
        if (row.kind == kind) return &row;
    return nullptr;
}
}  // namespace

int BuildingPrices::getBuildWarFundsCost(int kind) {
    const Row* row = findRow(kind);
    return row ? row->newFunds : 0;
}

int BuildingPrices::getBuildOrbsCost(int kind) {
    const Row* row = findRow(kind);
    return row ? row->newOrbs : 0;
}

// Raising a 1100 building to level 5 costs 800 + 64 x 5 = 1120.
int BuildingPrices::getUpgradeWarFundsCost(int kind, int level) {
    const Row* row = findRow(kind);
    if (!row || kind == kPubKind) return 0;
    // A level from a save can be anywhere in the int range: saturate, never wrap.
    return SaturatingMath::clampToInt(row->upgradeFundsBase + static_cast<int64_t>(kFundsPerLevel) * level);
}

int BuildingPrices::getUpgradeOrbsCost(int kind, int level) {
    const Row* row = findRow(kind);
    if (!row || kind == kPubKind) return 0;
    // Integer division: level 5 adds 2, so kind 1100 costs 14. Halving leaves room for the small
    // base, so the sum fits an int without clamping.
    return row->upgradeOrbsBase + level / 2;
}
