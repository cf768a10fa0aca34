/*
 * Builds a castle from campaign values, derives its durability limit and ether lab level from the
 * building slots, and frees the garrison it owns. Slot s is described by the same index in
 * buildLayers, buildLevels and buildDays. Both level sums also take in a hero bonus from UserData
 * when a campaign is loaded.
 */
#include "core/CastleObj.h"

#include <algorithm>

#include "core/UserData.h"

namespace {
void copyOrZero(int (&dst)[CastleObj::kSlots], const int* src) {
    if (src)
        std::copy(src, src + CastleObj::kSlots, dst);
    else
        std::fill(dst, dst + CastleObj::kSlots, 0);
}

// The heroes' bonus needs the campaign; a castle outside one gets none.
int defenseBonus(int castleNo) {
    return UserData::hasInstance() ? UserData::getInstance()->addDefenseLevelByHero(castleNo) : 0;
}

int etherBonus(int castleNo) {
    return UserData::hasInstance() ? UserData::getInstance()->addEtherLevelByHero(castleNo) : 0;
}
}  // namespace

CastleObj::CastleObj(int nation_, int castleNo_, int ether_, int durability_, int towerLevel_, int truceDays_,
                     const int* layers, const int* levels, const int* days)
    : nation(nation_),
      ether(ether_),
      durability(durability_),
      towerLevel(towerLevel_),
      castleNo(castleNo_),
      truceDays(truceDays_) {
    copyOrZero(buildLayers, layers);
    copyOrZero(buildLevels, levels);
    copyOrZero(buildDays, days);
}

// The hero bonus counts once per defence building, not once per castle. Levels 3 and 4 with bonus
// 1 sum to 9, and 282.34 x 9 cut to 2541 gives 5541.
int CastleObj::getMaxDurability() const {
    int bonus = defenseBonus(castleNo);
    int sum = 0;
    for (int s = 0; s < kSlots; ++s)
        if (buildLayers[s] == BuildingDefense) sum += buildLevels[s] + bonus;
    // Single precision on purpose: the double product truncates one lower for
    // every multiple of 50.
    float extra = 282.34f * static_cast<float>(sum);
    return 3000 + static_cast<int>(extra);
}

int CastleObj::getEtherLabLV() const {
    int bonus = etherBonus(castleNo);
    int sum = 0;
    for (int s = 0; s < kSlots; ++s)
        if (buildLayers[s] == BuildingEther) sum += buildLevels[s] + bonus;
    return sum;
}

void CastleObj::resetBuildObject() {
    std::fill(buildLayers, buildLayers + kSlots, 0);
    std::fill(buildLevels, buildLevels + kSlots, 0);
    clearGarrison();
}

void CastleObj::clearGarrison() {
    for (UnitTempObj* u : garrison) delete u;
    // Emptying the list matters: the destructor calls this again, and pointers left behind would
    // be deleted twice.
    garrison.clear();
}
