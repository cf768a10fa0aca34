/*
 * Answers lookups in the constant hero rows; the per-hero accessors go through get or isHeroId, so
 * the id check stays in one place.
 */
#include "core/HeroTable.h"

int HeroRecord::routeLength() const {
    // The bound is tested before the read, so a full route stops at six. Anything after the first
    // 0 is ignored.
    int n = 0;
    while (n < kMaxRoute && route[n] != 0) ++n;
    return n;
}

const HeroRecord* HeroTable::get(int heroId) {
    return isHeroId(heroId) ? &kRows[heroId - 1] : nullptr;
}

int HeroTable::firstRouteCastle(int heroId) {
    const HeroRecord* row = get(heroId);
    return row ? row->route[0] : 0;
}

std::vector<int> HeroTable::routeCastles(int heroId) {
    const HeroRecord* row = get(heroId);
    if (!row) return {};
    return std::vector<int>(row->route.begin(), row->route.begin() + row->routeLength());
}

int HeroTable::castleSkill(int heroId) {
    const HeroRecord* row = get(heroId);
    return row ? row->castleSkill : 0;
}

int HeroTable::activeSkill(int heroId) {
    const HeroRecord* row = get(heroId);
    return row ? row->activeSkill : 0;
}

int HeroTable::nameTextId(int heroId) {
    return kNameTextBase + (isHeroId(heroId) ? heroId : 1);
}

int HeroTable::activeAbilityCost(int abilityId) {
    // 1001 maps to 0 and 1027 to 26; 1028 gives 27 and is rejected.
    int i = abilityId - kActiveAbilityFirst;
    return i >= 0 && i < kActiveAbilityCount ? kActiveAbilityCosts[i] : 0;
}
