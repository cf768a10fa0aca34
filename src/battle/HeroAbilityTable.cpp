/*
 * Finds an ability's row by its id and works out the damage of an instant-death attempt.
 */
#include "battle/HeroAbilityTable.h"

#include "battle/Unit.h"

namespace hero_ability_data {
extern const HeroBattleAbility kAbilities[HeroAbilityTable::kLastId - HeroAbilityTable::kFirstId + 1];
}

const HeroBattleAbility* HeroAbilityTable::find(int abilityId) {
    if (abilityId < kFirstId || abilityId > kLastId) return nullptr;
    return &hero_ability_data::kAbilities[abilityId - kFirstId];
}

int HeroAbilityTable::instantDeathDamage(int classId, int maxHp, int draw) {
    if (Unit::isGiantBoss(classId) || draw > 19) return 0;
    // With 200 maximum HP, a draw of 19 gives 230.
    return maxHp + 30;
}
