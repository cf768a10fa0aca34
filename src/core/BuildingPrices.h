#pragma once

// Prices of the eight building kinds (1100..1400 unit lines, 2001 defence,
// 3001 ether, 4001 market, 5001 pub). An upgrade is priced by the level the
// building will have after it. Any other kind costs nothing. The castle
// screen's statics and the world map's batch upgrade forward here.
class BuildingPrices {
public:
    struct Row {
        int kind;
        int newFunds;
        int newOrbs;
        int upgradeFundsBase;  // + 64 x L
        int upgradeOrbsBase;   // + L / 2
    };
    static constexpr int kKindCount = 8;
    static const Row kRows[kKindCount];

    static int getBuildWarFundsCost(int kind);
    static int getBuildOrbsCost(int kind);
    static int getUpgradeWarFundsCost(int kind, int level);
    static int getUpgradeOrbsCost(int kind, int level);
};
