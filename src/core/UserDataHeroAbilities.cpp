/*
 * Works out what a castle gains from its own specialty and from the player's heroes standing in
 * it. The level queries start with the specialty's bonus, then add one group bonus for each hero
 * in getHeroListInCastle, so several heroes stack. The action point sale and the two master checks
 * look at the heroes alone. Nothing is stored: each call reads the hero list and HeroTable again,
 * so a moved hero counts at once.
 */
#include <algorithm>

#include "core/BuildLines.h"
#include "core/CastleMap.h"
#include "core/HeroTable.h"
#include "core/UserData.h"

namespace {

// Hero skills and castle specialties share these codes. Market, defense and ether are groups of
// three consecutive codes, which groupBonus relies on.
enum CastleAbility {
    CastleMarket1 = 2001,
    CastleDefense1 = 2004,
    CastleDefense3 = 2006,
    CastleEther1 = 2007,
    CastleAPSale1 = 2023,
    CastleAPSale2 = 2024,
    CastleAPSale3 = 2025,
    CastleBuildMaster = 2026,
    CastleExchangeMaster = 2027,
};

// Bonus of a castle ability in a group of three (first, first + 1, first + 2
// give 1, 2, 3); 0 outside the group.
int groupBonus(int ability, int first) {
    // With first 2004, ability 2006 gives step 2 and bonus 3, while 2007 gives step 3 and so 0.
    int step = ability - first;
    return step >= 0 && step <= 2 ? step + 1 : 0;
}

}  // namespace

// A castle's own specialty counts like one hero holding that code, so every
// query below is: specialty bonus + the bonuses of the player's heroes there.

int UserData::addMarketLevelByHero(int castleNo) const {
    int level = CastleMap::getCastlePowerValue(castleNo) == CastleMarket1 ? 1 : 0;
    for (int heroId : getHeroListInCastle(castleNo))
        level += groupBonus(HeroTable::castleSkill(heroId), CastleMarket1);
    return level;
}

int UserData::addDefenseLevelByHero(int castleNo) const {
    // The specialty compared here is the third code of the defense group, hence 3 rather than 1.
    int level = CastleMap::getCastlePowerValue(castleNo) == CastleDefense3 ? 3 : 0;
    for (int heroId : getHeroListInCastle(castleNo))
        level += groupBonus(HeroTable::castleSkill(heroId), CastleDefense1);
    return level;
}

int UserData::addEtherLevelByHero(int castleNo) const {
    int level = CastleMap::getCastlePowerValue(castleNo) == CastleEther1 ? 1 : 0;
    for (int heroId : getHeroListInCastle(castleNo))
        level += groupBonus(HeroTable::castleSkill(heroId), CastleEther1);
    return level;
}

int UserData::addUnitLevelByHero(int castleNo, int classId) const {
    int first = BuildLines::getLineFirstSpecialty(BuildLines::getLineOfClass(classId));
    // A class whose line has no specialty must stop here, since groupBonus with first 0 would
    // count skill codes 0 to 2.
    if (first == 0) return 0;
    int level = CastleMap::getCastlePowerValue(castleNo) == first ? 1 : 0;
    for (int heroId : getHeroListInCastle(castleNo))
        level += groupBonus(HeroTable::castleSkill(heroId), first);
    return level;
}

int UserData::getEffectAPSalePointInCastle(int castleNo, int ap) const {
    float factor = 1.0f;
    for (int heroId : getHeroListInCastle(castleNo)) {
        switch (HeroTable::castleSkill(heroId)) {
            case CastleAPSale1: factor -= 0.1f; break;
            case CastleAPSale2: factor -= 0.2f; break;
            case CastleAPSale3: factor -= 0.3f; break;
            default: break;
        }
    }
    // The cast drops the fraction: 12 points with one CastleAPSale2 hero give 9.6, so 9.
    return static_cast<int>(static_cast<float>(ap) * factor);
}

bool UserData::isEffectBuildMasterInCastle(int castleNo) const {
    std::vector<int> heroes = getHeroListInCastle(castleNo);
    return std::any_of(heroes.begin(), heroes.end(),
                       [](int id) { return HeroTable::castleSkill(id) == CastleBuildMaster; });
}

bool UserData::isEffectExchangeMasterInCastle(int castleNo) const {
    std::vector<int> heroes = getHeroListInCastle(castleNo);
    return std::any_of(heroes.begin(), heroes.end(),
                       [](int id) { return HeroTable::castleSkill(id) == CastleExchangeMaster; });
}
