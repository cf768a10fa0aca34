#pragma once

#include <vector>

#include "core/UnitTempObj.h"

// One castle of the campaign; owns its garrison.
struct CastleObj {
    static constexpr int kSlots = 8;

    int nation = 0;
    int ether = 0;
    int durability = 0;
    int towerLevel = 0;
    int castleNo = 0;
    int truceDays = 0;
    int buildLayers[kSlots] = {};
    int buildLevels[kSlots] = {};
    int buildDays[kSlots] = {};
    std::vector<UnitTempObj*> garrison;

    CastleObj() = default;
    // The arrays are copied when given, zero otherwise.
    CastleObj(int nation, int castleNo, int ether, int durability, int towerLevel, int truceDays,
              const int* layers = nullptr, const int* levels = nullptr, const int* days = nullptr);
    CastleObj(const CastleObj&) = delete;
    CastleObj& operator=(const CastleObj&) = delete;
    ~CastleObj() { clearGarrison(); }

    int getMaxDurability() const;
    int getEtherLabLV() const;
    // After a change of owner: buildings gone (day counters kept), garrison gone.
    void resetBuildObject();
    void clearGarrison();
};
