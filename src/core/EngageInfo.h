#pragma once

// A pending attack on a castle; {-99, -99} means none.
struct engageInfo {
    int targetIndex = -99;
    int attackerIndex = -99;
    bool operator==(const engageInfo& o) const {
        return targetIndex == o.targetIndex && attackerIndex == o.attackerIndex;
    }
};
