#pragma once

#include <array>
#include <string>
#include <vector>

// The 41 castles: name text, owner in a new campaign, specialty (the castle
// ability the castle itself grants) and neighbours. The world-map statics
// forward here.
class CastleMap {
public:
    static constexpr int kCastleCount = 41;
    static constexpr int kMaxNeighbours = 5;
    static constexpr int kNameTextBase = 10694;  // name text = base + castleNo

    struct Row {
        int firstOwner;  // NationId; 0 neutral
        int specialty;   // CastleAbilityId
        std::array<int, kMaxNeighbours> neighbours;  // CastleNos, 0 = unused
    };
    // Castle n at n - 1.
    static const std::array<Row, kCastleCount> kRows;

    static bool isCastleNo(int castleNo) { return castleNo >= 1 && castleNo <= kCastleCount; }

    // Localized name; empty outside 1..41.
    static std::string getCastleName(int castleNo);
    // 0 outside 1..41.
    static int getCastleNameTextId(int castleNo);
    // Neighbour CastleNos in table order; empty outside 1..41.
    static std::vector<int> getCastleConnectInfo(int castleNo);
    // Specialty; 0 outside 1..41.
    static int getCastlePowerValue(int castleNo);
    // Owner in a new campaign; 0 (neutral) outside 1..41 too.
    static int getFirstOwner(int castleNo);
};
