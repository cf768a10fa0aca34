#pragma once

// What each class does with each of its skills: the target search, the effect
// callback with its delay, the main delay and the animation slot.
class SkillActionTable {
public:
    enum class Search {
        Keep,              // the current target stays
        Volley,            // multiShot 1, four shots, enemies within 360
        CurrentTarget,     // the current target alone
        AlliesNearTarget,  // allies (the caster included) nearer than n x 90 to the target
        EnemiesNearTarget,
        EnemiesAround,     // enemies within n x 90 of the caster
        AlliesAroundAndSelf,
        NearestEnemies,    // the n nearest, n drawn in 10..12
        AllEnemies,
        AllAllies,
        DeadAllies,
        Self,              // the caster becomes its own target
    };

    enum class Effect {
        Pending,  // an effect of an action not built yet: the row is never chosen
        Hit,
        Arrow,
        Bolt,
        Volley,
        Bullet,
        Knife,
        KnifeAround,
        Bottle,
        HeadShot,
        HealImpact,
        Gathering,
        DefenseUp,
        AttackUp,
        BulletCharge,
        CureImpact,
        ProtectImpact,
        RebirthImpact,
        CureAndAttUp,
        CureAndHealImpact,
        AllShieldUp,
        SelfHeal,
        SetMine,
        Hide,
        Steal,
        // area spells
        Lightning,
        Frozen,
        FrozenAndIceBreath,
        Earthquake,
        Prominences,
        Meteor,
        CannonSlug,
        CarpetBombing,
        // spells on units
        Dust,
        Charm,
        Darkness,
        SunkenSkill,
        SucksBlood,
        ShockEnergy,
        FireMultiBall,
        VolcanoImpact,
        // summons and the summoner's cards
        Turret,
        BattleMachine,
        CastleMachine,
        Minion,
        Undead,
        Decoys,
        SummonCard,
    };

    struct SearchRow {
        int classId;
        int skill;  // 0: every skill
        Search search;
        int n;
    };

    struct ActionRow {
        int classId;
        int skill;  // 0: every skill
        Effect effect;
        float delay;      // x f, from the cast start
        float mainDelay;  // x f, between the animation and the idle; negative: none
        bool circle;
    };

    static const SearchRow& searchOf(int classId, int skill);
    static const ActionRow& actionOf(int classId, int skill);
    // 0: the normal attack animation; 1..4: the skill slots.
    static int animationSlot(int classId, int skill);
    // The dispatch sends these to their own actions instead of the common cast.
    static bool hasOwnAction(int classId, int skill);
};
