#pragma once

// What each hero battle ability aims at and which status it gives; the board
// carries the abilities out from this table.
enum class AbilityTargets {
    None,        // acts on the battle screen only
    Enemies,     // living, visible units not of the player's team, each kept with a chance
    Allies,      // the player's living units
    DeadAllies,  // the player's dead units
    Walls,       // the eight wall segments
};

enum class AbilityEffect {
    Meteor,
    Prominence,
    Earthquake,
    Frozen,
    Lightning,
    ShieldUp,
    FreeCost,
    Shock,
    Charm,
    Buff,
    FullHeal,
    Rebirth,
    CannonBarrage,
    InstantDeath,
    EtherDisappear,
    EtherBoost,
};

struct HeroBattleAbility {
    int id = 0;
    AbilityTargets targets = AbilityTargets::None;
    int percent = 100;  // chance of each enemy to be kept, 0..100
    AbilityEffect effect = AbilityEffect::Buff;
    int buffType = 0;  // BuffType, for AbilityEffect::Buff
    int amount = 0;    // buff ticks, or the ether-gain rate of a boost
};

class HeroAbilityTable {
public:
    static constexpr int kFirstId = 1001;
    static constexpr int kLastId = 1027;
    static constexpr int kBuffTicks = 10;
    static constexpr int kTimedSeconds = 30;  // free cost and ether boosts, in battle ticks

    // Null for ids outside 1001..1027.
    static const HeroBattleAbility* find(int abilityId);
    // An enemy is kept in a p % target set when a draw of 0..100 is at most p.
    static bool keepsTarget(int draw, int percent) { return draw <= percent; }
    // Damage of an instant-death attempt with the draw r of 0..100: the giant
    // bosses and draws above 19 miss (0).
    static int instantDeathDamage(int classId, int maxHp, int draw);
    // The barrage hits only the walls of a castle the player attacks: its
    // card is of no use in a defence.
    static bool usableInBattle(int abilityId, int battleSide) { return abilityId != 1021 || battleSide == 0; }
    // Text id of the ether-boost indicator for a rate.
    static int boostTextId(int rate) { return rate >= 5 ? 10031 : 10030; }
};
