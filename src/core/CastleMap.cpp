/*
 * Answers questions about a castle number from its kRows entry, checking isCastleNo before any
 * indexing because castle n sits at n - 1. Names come from DataManager's string table in the
 * current language.
 */
#include "core/CastleMap.h"

#include "core/DataManager.h"

std::string CastleMap::getCastleName(int castleNo) {
    if (!isCastleNo(castleNo)) return std::string();
    return DataManager::getInstance()->getLocalStringData(kNameTextBase + castleNo);
}

int CastleMap::getCastleNameTextId(int castleNo) {
    return isCastleNo(castleNo) ? kNameTextBase + castleNo : 0;
}

// Unused entries are skipped, so the result can be shorter than kMaxNeighbours.
std::vector<int> CastleMap::getCastleConnectInfo(int castleNo) {
    std::vector<int> neighbours;
    if (!isCastleNo(castleNo)) return neighbours;
    for (int n : kRows[castleNo - 1].neighbours)
        if (n != 0) neighbours.push_back(n);
    return neighbours;
}

int CastleMap::getCastlePowerValue(int castleNo) {
    return isCastleNo(castleNo) ? kRows[castleNo - 1].specialty : 0;
}

int CastleMap::getFirstOwner(int castleNo) {
    return isCastleNo(castleNo) ? kRows[castleNo - 1].firstOwner : 0;
}
