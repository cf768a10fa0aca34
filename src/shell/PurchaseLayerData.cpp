/*
 * Fixed tables that packArt indexes with pack - 1, so row order is pack order: code 1004 takes the
 * fourth War Funds row, priced at $49.99.
 */
#include "shell/PurchaseLayer.h"

const std::array<PackArt, 5> kFundsPackArt = {{
    {"paidCoin_1.png", "bonusCoin_1.png", "USD $0.99"},
    {"paidCoin_5.png", "bonusCoin_5.png", "USD $4.99"},
    {"paidCoin_10.png", "bonusCoin_10.png", "USD $9.99"},
    {"paidCoin_50.png", "bonusCoin_50.png", "USD $49.99"},
    {"paidCoin_100.png", "bonusCoin_100.png", "USD $99.99"},
}};

// Read for category 2, so code 2002 gives the $4.99 row.
const std::array<PackArt, 5> kOrbsPackArt = {{
    {"paidOrb_1.png", "bonusOrb_1.png", "USD $0.99"},
    {"paidOrb_5.png", "bonusOrb_5.png", "USD $4.99"},
    {"paidOrb_10.png", "bonusOrb_10.png", "USD $9.99"},
    {"paidOrb_50.png", "bonusOrb_50.png", "USD $49.99"},
    {"paidOrb_100.png", "bonusOrb_100.png", "USD $99.99"},
}};
