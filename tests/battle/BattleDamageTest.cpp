#include "FightFixture.h"
#include "battle/BuffObj.h"

namespace fight_test {
namespace {

using engine::Vec2;

class DamageTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        ASSERT_TRUE(quietFight());
        attacker = putAt(1, TeamEnemy, centreOf(8, 5));
        target = putAt(1, TeamPlayer, centreOf(9, 5));
    }
    static void give(Unit* u, int buffType) {
        engine::RefPtr<BuffObj> b(BuffObj::create(buffType, 5));
        u->buffs.pushBack(b.get());
    }
    // Plain stats so that the numbers read off directly.
    void plain(Unit* u, int def, int ratio) {
        u->def = def;
        u->mdef = def;
        u->ratio = ratio;
        u->trait = TraitNone;
        u->mounted = false;
    }
    Unit* attacker = nullptr;
    Unit* target = nullptr;
};

TEST_F(DamageTest, DefenceTable) {
    struct Case {
        const char* what;
        int def, targetRatio, attackerRatio;
        int targetClass;  // 0: a unit
        int buffOnAttacker, buffOnTarget, trait;
        int damage, expected;
    };
    const Case cases[] = {
        {"no defence", 0, 1, 1, 0, 0, 0, 0, 100, 100},
        {"defence 50", 50, 1, 1, 0, 0, 0, 0, 100, 50},
        {"cap 70", 70, 1, 1, 0, 0, 0, 0, 100, 30},
        {"ratio bonus 30 + 6 x 2", 20, 3, 1, 0, 0, 0, 0, 100, 38},
        {"attUp doubles", 50, 1, 1, 0, BuffAttUp, 0, 0, 100, 100},
        {"defUp: 2.5 x the defence", 20, 1, 1, 0, 0, BuffDefUp, 0, 100, 50},
        {"defence 95 caps at 70", 95, 1, 1, 0, 0, 0, 0, 100, 30},
        {"heavy armour caps at 90", 95, 1, 1, 0, 0, 0, TraitHeavyArmour, 100, 10},
        {"floor 1", 70, 1, 1, 0, 0, 0, 0, 1, 1},
        {"castle, ratio 3: 9 %", 0, 1, 3, ClassCastle, 0, 0, 0, 1000, 90},
        {"castle, ratio 12 caps at 8: 64 %", 0, 1, 12, ClassCastle, 0, 0, 0, 1000, 640},
        {"ignCastle: a unit's rule", 50, 1, 3, ClassCastle, BuffIgnCastle, 0, 0, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unit* a = putAt(1, TeamEnemy, centreOf(8, 7));
        Unit* t = c.targetClass == ClassCastle ? board->castleUnit : putAt(1, TeamPlayer, centreOf(12, 7));
        plain(a, 0, c.attackerRatio);
        plain(t, c.def, c.targetRatio);
        t->trait = c.trait;
        if (c.buffOnAttacker) give(a, c.buffOnAttacker);
        if (c.buffOnTarget) give(t, c.buffOnTarget);
        // Above 70 the block draw comes first: 499 never blocks.
        engine::Random::shared().script({499}, engine::ScriptEnd::FallBack);
        EXPECT_EQ(board->defSubDamage(a, t, c.damage), c.expected);
        t->buffs.clear();
        board->removeUnit(a);
        if (t != board->castleUnit) board->removeUnit(t);
    }
    // Team 1 deals 1.25 times.
    plain(target, 0, 1);
    plain(attacker, 0, 1);
    EXPECT_EQ(board->defSubDamage(target, attacker, 100), 125);
}

TEST_F(DamageTest, BlockChanceAtDefence200And320) {
    plain(attacker, 0, 1);
    for (const auto& [def, threshold] : {std::pair{200, 130}, std::pair{320, 250}, std::pair{400, 250}}) {
        plain(target, def, 1);
        engine::Random::shared().script({static_cast<double>(threshold - 1)});
        EXPECT_EQ(board->defSubDamage(attacker, target, 100), 1) << def;
        engine::Random::shared().script({static_cast<double>(threshold)});
        EXPECT_EQ(board->defSubDamage(attacker, target, 100), 30) << def;  // the 70 cap
    }
    // Blind: a quarter of the hits deal 1.
    plain(target, 0, 1);
    give(attacker, BuffBlind);
    engine::Random::shared().script({0});
    EXPECT_EQ(board->defSubDamage(attacker, target, 100), 1);
    engine::Random::shared().script({1});
    EXPECT_EQ(board->defSubDamage(attacker, target, 100), 100);
}

TEST_F(DamageTest, DamageBranchesProtectWallTurretAndEther) {
    plain(attacker, 0, 1);
    plain(target, 0, 1);
    battle->etherGainRate = 3;
    // A plain hit: hp, ether of the victim's side (2 x rate for team 1), number.
    const int hp = target->hp;
    board->damageProcessUnit(attacker, target, 10);
    EXPECT_EQ(target->hp, hp - 10);  // team 2 attacker: no factor; def 0
    EXPECT_EQ(battle->playerEther, 6);
    EXPECT_EQ(target->currentAttMeUnit, attacker);
    // Protected: nothing lands, no ether, the buff stays.
    give(target, BuffProtect);
    board->damageProcessUnit(attacker, target, 10);
    EXPECT_EQ(target->hp, hp - 10);
    EXPECT_EQ(battle->playerEther, 6);
    EXPECT_TRUE(board->isBuffCheckUnit(target, BuffProtect));
    // A wall passes its damage to the castle, whose target becomes the attacker.
    Unit* wall = board->wallUnits.at(3);
    const int wallHp = wall->hp;
    const int castleHp = board->castleUnit->hp;
    board->damageProcessUnit(attacker, wall, 10);
    EXPECT_EQ(wall->hp, wallHp);
    EXPECT_LT(board->castleUnit->hp, castleHp);
    EXPECT_EQ(board->castleUnit->target, attacker);
    // A turret reached by a hit reaction is destroyed, the count never below 0.
    Unit* turret = putAt(1, TeamPlayer, centreOf(11, 5));
    turret->classId = ClassTurret;
    board->turretCount = 0;
    turret->currentAttMeUnit = attacker;
    board->toDamageAction(turret, turret);
    EXPECT_FALSE(turret->alive);
    EXPECT_EQ(board->turretCount, 0);
}

TEST_F(DamageTest, KillRewardIsPaidOnceWithTheBoost) {
    battle->etherGainRate = 3;
    attacker->ratio = 5;
    attacker->hp = 1;
    attacker->direction = 0;
    board->toDieProcess(attacker);
    board->toDieProcess(attacker);
    stepFrames(10);
    board->toIdleAction(attacker, attacker);
    stepFrames(10);
    EXPECT_EQ(battle->playerEther, 15);
    EXPECT_EQ(effectsPlayed("sound/se_soldierDie.wav"), 1u);
}

TEST_F(DamageTest, HeadShotThresholds) {
    struct Case {
        int shooterClass, draw;
        bool kills;
    };
    const Case cases[] = {{7, 39, true}, {7, 40, false}, {12, 49, true}, {12, 50, false}, {ClassHeroCaster, 4, true},
                          {ClassHeroCaster, 5, false}, {3, 0, false}};
    for (const Case& c : cases) {
        Unit* shooter = putAt(1, TeamEnemy, centreOf(6, 7));
        Unit* victim = putAt(1, TeamPlayer, centreOf(12, 7));
        shooter->classId = c.shooterClass;
        shooter->target = victim;
        engine::Random::shared().script({static_cast<double>(c.draw)}, engine::ScriptEnd::FallBack);
        board->headShot(shooter);
        EXPECT_EQ(victim->alive, !c.kills) << c.shooterClass << " " << c.draw;
        shooter->classId = 1;
        board->removeUnit(shooter);
        board->removeUnit(victim);
    }
    // A giant boss is never head-shot.
    Unit* shooter = putAt(7, TeamEnemy, centreOf(6, 7));
    Unit* boss = putAt(90, TeamPlayer, centreOf(12, 7));
    shooter->target = boss;
    engine::Random::shared().script({0}, engine::ScriptEnd::FallBack);
    board->headShot(shooter);
    EXPECT_EQ(boss->hp, boss->maxHp);
}

TEST_F(DamageTest, AttackImpactClassEffectsAndTheCriticalDraw) {
    plain(target, 0, 1);
    attacker->att = 100;
    attacker->critical = 10;
    // Roll 100, then the critical draw 10 (not below 10): soldier skill 1 doubles.
    engine::Random::shared().script({100.0, 10.0}, engine::ScriptEnd::FallBack);
    const int hp = target->maxHp = target->hp = 10000;
    board->attackImpact(attacker, target, 1);
    EXPECT_EQ(target->hp, hp - 200);
    // Critical: 2.5 times.
    engine::Random::shared().script({100.0, 9.0}, engine::ScriptEnd::FallBack);
    board->attackImpact(attacker, target, 0);
    EXPECT_EQ(target->hp, hp - 200 - 250);
    // Absent units: nothing.
    board->attackImpact(attacker, nullptr, 0);
}

// The attack's two timed calls hold the units until they fire, then let go: a
// target taken off the board meanwhile is still there for the hit to look at.
TEST_F(DamageTest, TheAttacksCallsHoldBothUnitsUntilTheyFire) {
    engine::RefPtr<Unit> watchAttacker(attacker);
    engine::RefPtr<Unit> watchTarget(target);
    attacker->bodySprite->stopAllActions();  // its entrance holds it too
    stepFrames(1);                           // and the pool, until the frame ends
    const auto attackerAlone = attacker->getReferenceCount();
    attacker->target = target;
    board->toAttackAction(attacker, attacker);
    EXPECT_GT(attacker->getReferenceCount(), attackerAlone);
    board->removeUnit(target);
    const auto targetPending = target->getReferenceCount();
    EXPECT_GT(targetPending, 1u) << "nothing but the test holds the target of a pending hit";
    const int hp = target->hp;
    stepSeconds(2.0f);
    EXPECT_EQ(target->hp, hp);  // off the board: the hit finds nothing to hurt
    EXPECT_EQ(target->getReferenceCount(), 1u);
    EXPECT_EQ(attacker->getReferenceCount(), attackerAlone);
    EXPECT_EQ(attacker->actionState, ActionIdle);
}

}  // namespace
}  // namespace fight_test
