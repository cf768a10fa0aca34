#pragma once

// One formation's card state on the deployment strip, for the player's and
// the enemy's formations alike.
struct CastingInfo {
    int formationIndex = 0;
    int cardIndex = 0;  // player records only
    int charge = 0;
    int shownCharge = 0;
    int chargeTarget = 0;
    int cost = 0;
    bool ready = false;
    bool empty = false;  // player records only
};
