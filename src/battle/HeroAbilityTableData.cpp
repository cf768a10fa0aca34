/*
 * Holds one row per hero ability, which HeroAbilityTable::find reaches by position, as id minus
 * 1001. The rows must stay in id order without gaps: id 1021 is read from index 20, and its id
 * field is not compared.
 */
#include "battle/BuffObj.h"
#include "battle/HeroAbilityTable.h"

namespace hero_ability_data {

using T = AbilityTargets;
using E = AbilityEffect;
constexpr int kTicks = HeroAbilityTable::kBuffTicks;

// A const array is private to its file by default, so extern is needed for find to link to it. The
// bound fixes 27 entries: with a row left out, the later ones would shift and the last would be
// filled with defaults, without a compile error.
extern const HeroBattleAbility kAbilities[HeroAbilityTable::kLastId - HeroAbilityTable::kFirstId + 1] = {
    {1001, T::Enemies, 100, E::Meteor, 0, 0},
    {1002, T::Enemies, 100, E::Prominence, 0, 0},
    {1003, T::Enemies, 100, E::Earthquake, 0, 0},
    {1004, T::Enemies, 100, E::Frozen, 0, 0},
    {1005, T::Enemies, 100, E::Lightning, 0, 0},
    {1006, T::Allies, 100, E::ShieldUp, BuffProtect, 5},
    {1007, T::None, 100, E::FreeCost, 0, HeroAbilityTable::kTimedSeconds},
    {1008, T::Enemies, 50, E::Shock, 0, 0},
    {1009, T::Enemies, 100, E::Shock, 0, 0},
    {1010, T::Enemies, 100, E::Charm, 0, 0},
    {1011, T::Enemies, 50, E::Buff, BuffDontAtt, kTicks},
    {1012, T::Enemies, 100, E::Buff, BuffDontAtt, kTicks},
    {1013, T::Enemies, 50, E::Buff, BuffDontMov, kTicks},
    {1014, T::Enemies, 100, E::Buff, BuffDontMov, kTicks},
    {1015, T::Allies, 100, E::Buff, BuffAttUp, kTicks},
    {1016, T::Allies, 100, E::Buff, BuffDefUp, kTicks},
    {1017, T::Allies, 100, E::Buff, BuffSpeedUp, kTicks},
    {1018, T::Allies, 100, E::Buff, BuffCriUp, kTicks},
    {1019, T::Allies, 100, E::FullHeal, 0, 0},
    {1020, T::DeadAllies, 100, E::Rebirth, 0, 0},
    {1021, T::Walls, 100, E::CannonBarrage, 0, 0},
    {1022, T::Enemies, 100, E::InstantDeath, 0, 0},
    {1023, T::None, 100, E::EtherDisappear, 0, 0},
    {1024, T::None, 100, E::EtherBoost, 0, 3},
    {1025, T::None, 100, E::EtherBoost, 0, 5},
    {1026, T::Allies, 100, E::Buff, BuffIgnDef, kTicks},
    {1027, T::Allies, 100, E::Buff, BuffIgnCastle, kTicks},
};

}  // namespace hero_ability_data
