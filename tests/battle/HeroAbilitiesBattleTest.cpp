/*
 * Casts hero abilities by id through heroBattleAbilityProcess and checks what they leave on units,
 * ether, particles and sounds. The ability table is checked first without a battle; the other
 * tests start a fight and then cast on it. Status abilities and spells run from parameter tables
 * keyed by ability id. Random draws are scripted, or seeded where a spell takes many, and have to
 * be set before the cast, because the order in which draws are consumed is part of what is
 * checked. Units placed by the fixture are split into allies, visible enemies and one hidden enemy
 * that must stay untouched.
 */
#include <gtest/gtest.h>

#include "FightFixture.h"
#include "battle/BuffObj.h"
#include "battle/HeroAbilityTable.h"
#include "engine/2d/Label.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "support/NodeFinder.h"

namespace {

using fight_test::FightTest;

// Both edges of the table are pinned: 1000 and 1028 give null, and the 27 ids between them each
// find their own row.
TEST(HeroAbilityRules, TableAndDraws) {
    EXPECT_EQ(HeroAbilityTable::find(1000), nullptr);
    EXPECT_EQ(HeroAbilityTable::find(1028), nullptr);
    for (int id = 1001; id <= 1027; ++id) ASSERT_EQ(HeroAbilityTable::find(id)->id, id);
    EXPECT_EQ(HeroAbilityTable::find(1011)->percent, 50);
    EXPECT_EQ(HeroAbilityTable::find(1011)->buffType, BuffDontAtt);
    EXPECT_EQ(HeroAbilityTable::find(1006)->amount, 5);
    EXPECT_EQ(HeroAbilityTable::find(1027)->buffType, BuffIgnCastle);
    // The comparison is inclusive, so a chance of 100 keeps even the highest draw of 0..100 and
    // such an ability can't lose a target.
    EXPECT_TRUE(HeroAbilityTable::keepsTarget(50, 50));
    EXPECT_FALSE(HeroAbilityTable::keepsTarget(51, 50));
    EXPECT_TRUE(HeroAbilityTable::keepsTarget(100, 100));
    // The last argument is the draw. At 19 the damage is 530, 30 more than the 500 hit points, so
    // the target dies; at 20 it is 0. Classes 89 and 93 get 0 even at the best draw.
    EXPECT_EQ(HeroAbilityTable::instantDeathDamage(1, 500, 19), 530);
    EXPECT_EQ(HeroAbilityTable::instantDeathDamage(1, 500, 20), 0);
    EXPECT_EQ(HeroAbilityTable::instantDeathDamage(89, 500, 0), 0);
    EXPECT_EQ(HeroAbilityTable::instantDeathDamage(93, 500, 0), 0);
    // Only the side decides here: 1021 is refused when the player defends, while 1022 stays usable
    // in the same situation.
    EXPECT_FALSE(HeroAbilityTable::usableInBattle(1021, SidePlayerDefends));
    EXPECT_TRUE(HeroAbilityTable::usableInBattle(1021, SidePlayerAttacks));
    EXPECT_TRUE(HeroAbilityTable::usableInBattle(1022, SidePlayerDefends));
}

TEST_F(FightTest, EtherBoostsAndFreeCost) {
    ASSERT_NE(quietFight(), nullptr);
    startFight();
    board->heroBattleAbilityProcess(1024);
    EXPECT_EQ(battle->etherGainRate, 3);
    EXPECT_EQ(battle->etherBoostSeconds, 30);
    EXPECT_EQ(dynamic_cast<engine::Label*>(battle->etherBoostLabel)->getString(), DataManager::getInstance()->getLocalStringData(10030));
    // Time has to pass before the second boost. Otherwise the countdown would still stand at 30
    // and the check below could not tell a restart from a timer left alone.
    stepSeconds(5.0f);
    board->heroBattleAbilityProcess(1025);
    EXPECT_EQ(battle->etherGainRate, 5);
    EXPECT_EQ(battle->etherBoostSeconds, 30) << "restarted with the new rate";
    EXPECT_EQ(dynamic_cast<engine::Label*>(battle->etherBoostLabel)->getString(), DataManager::getInstance()->getLocalStringData(10031));
    // The boost multiplies the player's gain only: 10 at rate 5 gives 50, while the enemy's 10
    // stays 10.
    battle->drawEtherBall(10, {}, TeamPlayer);
    battle->drawEtherBall(10, {}, TeamEnemy);
    EXPECT_EQ(battle->playerEther, 50);
    EXPECT_EQ(battle->enemyEther, 10);
    board->heroBattleAbilityProcess(1007);
    EXPECT_TRUE(battle->costFree);
    EXPECT_EQ(battle->costFreeSeconds, 30);
    const int before = battle->playerEther;
    // Ids just outside the table are ignored: neither the ether nor the running boost changes.
    board->heroBattleAbilityProcess(1000);
    board->heroBattleAbilityProcess(1028);
    EXPECT_EQ(battle->playerEther, before);
    EXPECT_EQ(battle->etherGainRate, 5);
}

TEST_F(FightTest, EtherDisappearHalvesTheEnemysEther) {
    ASSERT_NE(quietFight(), nullptr);
    startFight();
    // An odd amount shows the rounding: 4001 / 2 gives 2000 taken, so 2001 remain.
    battle->enemyEther = 4001;
    board->heroBattleAbilityProcess(1023);
    EXPECT_EQ(battle->enemyEther, 4001) << "taken when the number has shown";
    EXPECT_NE(testing_support::findLabelWithText("-2000"), nullptr);
    stepSeconds(1.3f);
    EXPECT_EQ(battle->enemyEther, 2001);
    // Ether spent meanwhile: never below nothing.
    board->heroBattleAbilityProcess(1023);
    // The loss was fixed at the cast, 2001 / 2 = 1000. Taking that from the 300 left would give
    // -700, so the result is held at 0.
    battle->enemyEther = 300;
    stepSeconds(1.3f);
    EXPECT_EQ(battle->enemyEther, 0);
}

TEST_F(FightTest, BarrageInADefenceOnlySounds) {
    ASSERT_NE(quietFight(), nullptr);
    startFight();
    // The child count is taken before the cast, so an unchanged count afterwards shows that no
    // ball was added to the board.
    const size_t children = board->getChildrenCount();
    board->heroBattleAbilityProcess(1021);
    EXPECT_EQ(effectsPlayed("sound/se_gunShot.wav"), 1u);
    EXPECT_EQ(board->getChildrenCount(), children);
}

TEST_F(FightTest, BarrageThrowsThreeBallsAtEachWallSegment) {
    newCampaign();
    castle(2).clearGarrison();
    // The barrage needs a battle in which the player attacks, so this test hands one over instead
    // of using the quiet fight.
    handOver(SidePlayerAttacks, 0, 2, 0);
    ASSERT_NE(setUpFight(), nullptr);
    startFight();
    size_t segments = 0;
    for (Unit* w : board->wallUnits)
        if (w && w->isExistUnit() && w->alive && w->classId < ClassBlank) ++segments;
    // Without this check a wall missing from the start would lower the expected number of balls,
    // and the test would still pass.
    ASSERT_EQ(segments, board->wallUnits.size()) << "every wall stands";
    // Balls are recognised by their scale of 3 alone. The tests below therefore compare with the
    // count before the cast, so another sprite of that scale does no harm.
    auto balls = [this] {
        size_t n = 0;
        for (engine::Node* c : board->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(c); s && s->getScale() == 3.0f) ++n;
        return n;
    };
    const size_t before = balls();
    board->heroBattleAbilityProcess(1021);
    EXPECT_EQ(balls() - before, 3 * segments);
    EXPECT_EQ(effectsPlayed("sound/se_gunShot.wav"), 1u);
    // A wall's damage goes to the castle.
    int hp = board->castleUnit->hp;
    // Castle and walls are added up, so the loss shows in the sum whichever of them carries it.
    for (Unit* w : board->wallUnits) hp += w->hp;
    stepSeconds(4.5f);
    EXPECT_EQ(balls(), before) << "all landed";
    int after = board->castleUnit->hp;
    for (Unit* w : board->wallUnits) after += w->hp;
    EXPECT_LT(after, hp) << "the walls took the blasts";
}

TEST_F(FightTest, InstantDeathByHero) {
    ASSERT_NE(quietFight(), nullptr);
    startFight();
    Unit* a = putAt(1, TeamEnemy, centreOf(12, 6));
    Unit* b = putAt(1, TeamEnemy, centreOf(13, 6));
    ASSERT_TRUE(a && b);
    a->maxHp = a->hp = 500;
    b->maxHp = b->hp = 500;
    // Only the first draw, the one that decides the kill, is scripted; later draws of the hit fall
    // back to the generator. The script is set again before the second call so that its 20 is the
    // first value that call reads.
    engine::Random::shared().script({19}, engine::ScriptEnd::FallBack);
    board->instantDeathByHero(a);
    engine::Random::shared().script({20}, engine::ScriptEnd::FallBack);
    board->instantDeathByHero(b);
    EXPECT_FALSE(a->alive) << "a draw of 19 kills";
    EXPECT_EQ(b->hp, 500) << "20 misses";
}


// Two allies, three visible enemies and a hidden one, idle on a quiet field;
// draws are scripted and any draw beyond the script fails.
class HeroAbilityTest : public FightTest {
protected:
    // The fight is started before the units are placed. The hidden enemy is kept out of the
    // enemies list, so loops over that list cover visible enemies only and the hidden one is
    // checked separately.
    void SetUp() override {
        FightTest::SetUp();
        ASSERT_NE(quietFight(), nullptr);
        startFight();
        for (int r : {4, 6}) allies.push_back(putAt(1, TeamPlayer, centreOf(6, r)));
        for (int r : {3, 5, 7}) enemies.push_back(putAt(1, TeamEnemy, centreOf(16, r)));
        hidden = putAt(1, TeamEnemy, centreOf(21, 10));
        for (Unit* u : allies) ASSERT_NE(u, nullptr);
        for (Unit* u : enemies) ASSERT_NE(u, nullptr);
        ASSERT_NE(hidden, nullptr);
        hidden->hidden = true;
    }
    // The hero caster's spells would kill plain units at once.
    void toughEnemies() {
        for (Unit* u : enemies) u->maxHp = u->hp = 1000000;
        hidden->maxHp = hidden->hp = 1000000;
    }
    void script(std::vector<double> draws) { engine::Random::shared().script(std::move(draws), engine::ScriptEnd::Fail); }
    // Together with the failing script end this fixes the number of draws exactly: one too many
    // fails in the generator, one too few leaves a value here.
    void expectScriptUsed() { EXPECT_EQ(engine::Random::shared().scriptRemaining(), 0u); }
    // A missing buff reads as 0 ticks, so one comparison covers both whether the status is there
    // and how long it lasts.
    int ticksOf(Unit* u, int type) const {
        BuffObj* b = board->getBuffObject(u, type);
        return b ? b->remainTicks : 0;
    }
    // Counts emitters that are direct children of the board, matched by their file; one attached
    // to a unit would not be counted.
    size_t particles(const std::string& file) const {
        size_t n = 0;
        for (engine::Node* c : board->getChildren())
            if (auto* p = dynamic_cast<engine::ParticleSystem*>(c); p && p->getFile() == file) ++n;
        return n;
    }
    std::vector<Unit*> allies;
    std::vector<Unit*> enemies;
    Unit* hidden = nullptr;
};

// The status abilities by id: which side is drawn for, one draw of 0..100 per
// candidate (kept when at most the chance), and who ends with the status.
struct StatusCase {
    int id;
    std::vector<double> draws;  // one per candidate: the enemies, or the allies
    std::vector<bool> enemiesHit;
    std::vector<bool> alliesHit;
    int buffType;  // 0: shock
    // Ticks left straight after the cast, before any time has passed.
    int ticks;
};

class StatusAbilityTest : public HeroAbilityTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(StatusAbilityTest, ReachesItsSetOnly) {
    const StatusCase& c = GetParam();
    // One value per candidate also proves which side is drawn for: two values fit the allies,
    // three the visible enemies, and a draw for the hidden enemy would run past the script.
    script(c.draws);
    board->heroBattleAbilityProcess(c.id);
    expectScriptUsed();
    auto has = [&](Unit* u) {
        // Shock is not a buff. It lives in the unit's special state with its own tick counter, and
        // it must also stop the unit from acting.
        return c.buffType ? ticksOf(u, c.buffType) == c.ticks
                          : u->specialState == SpecialShocked && u->specialStateTicks == c.ticks && !u->canAct;
    };
    for (size_t i = 0; i < enemies.size(); ++i) EXPECT_EQ(has(enemies[i]), c.enemiesHit[i]) << "enemy " << i;
    for (size_t i = 0; i < allies.size(); ++i) EXPECT_EQ(has(allies[i]), c.alliesHit[i]) << "ally " << i;
    EXPECT_FALSE(has(hidden)) << "hidden enemies are never drawn for";
    EXPECT_TRUE(hidden->buffs.empty());
}

// For 1011 the draws 50, 51, 0 hit the first and third enemy, since 51 is above its chance of 50.
// Rows made up of 100s show a chance of 100, because the highest possible draw still keeps its
// target. 1013 moves the miss to other positions, so a result tied to the order of the enemies
// would fail.
INSTANTIATE_TEST_SUITE_P(
    ById, StatusAbilityTest,
    testing::Values(StatusCase{1006, {100, 100}, {false, false, false}, {true, true}, BuffProtect, 5},
                    StatusCase{1008, {50, 51, 0}, {true, false, true}, {false, false}, 0, 5},
                    StatusCase{1009, {100, 100, 100}, {true, true, true}, {false, false}, 0, 5},
                    StatusCase{1011, {50, 51, 0}, {true, false, true}, {false, false}, BuffDontAtt, 10},
                    StatusCase{1012, {100, 100, 100}, {true, true, true}, {false, false}, BuffDontAtt, 10},
                    StatusCase{1013, {51, 50, 100}, {false, true, false}, {false, false}, BuffDontMov, 10},
                    StatusCase{1014, {100, 100, 100}, {true, true, true}, {false, false}, BuffDontMov, 10},
                    StatusCase{1015, {100, 100}, {false, false, false}, {true, true}, BuffAttUp, 10},
                    StatusCase{1016, {100, 100}, {false, false, false}, {true, true}, BuffDefUp, 10},
                    StatusCase{1017, {100, 100}, {false, false, false}, {true, true}, BuffSpeedUp, 10},
                    StatusCase{1018, {100, 100}, {false, false, false}, {true, true}, BuffCriUp, 10},
                    StatusCase{1026, {100, 100}, {false, false, false}, {true, true}, BuffIgnDef, 10},
                    StatusCase{1027, {100, 100}, {false, false, false}, {true, true}, BuffIgnCastle, 10}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::to_string(info.param.id); });

TEST_F(HeroAbilityTest, ShieldAndShockSoundOnce) {
    script({100, 100});
    board->heroBattleAbilityProcess(1006);
    // The sound belongs to the cast, not to each target: two shielded allies give one sound but
    // two particle effects.
    EXPECT_EQ(effectsPlayed("sound/se_protect.wav"), 1u);
    EXPECT_EQ(particles("particle/buffImpact.plist"), 2u);
    script({100, 100, 100});
    board->heroBattleAbilityProcess(1009);
    EXPECT_EQ(effectsPlayed("sound/se_spark.wav"), 1u);
}

// 1011 with ten visible enemies: each draw decides alone.
TEST_F(HeroAbilityTest, DontAttackHalfOfTenEnemies) {
    // Rows 0 to 6 of column 20. These seven come after the hidden enemy on the board, yet ten
    // draws are enough for ten visible enemies, so skipping it must not shift the later draws.
    for (int r = 0; r < 7; ++r) enemies.push_back(putAt(1, TeamEnemy, centreOf(20, r % 12)));
    ASSERT_EQ(enemies.size(), 10u);
    std::vector<double> draws = {0, 100, 50, 51, 25, 75, 49, 99, 1, 60};
    script(draws);
    board->heroBattleAbilityProcess(1011);
    expectScriptUsed();
    for (size_t i = 0; i < enemies.size(); ++i)
        EXPECT_EQ(ticksOf(enemies[i], BuffDontAtt), draws[i] <= 50 ? 10 : 0) << "enemy " << i;
    EXPECT_TRUE(hidden->buffs.empty());
}

// 1010 leaves each target's last attacker as it was: a priest's target has
// 80 % for 10 ticks, any other 30 % for 5.
TEST_F(HeroAbilityTest, CharmFollowsTheLastAttacker) {
    Unit* priest = putAt(23, TeamPlayer, centreOf(8, 5));
    ASSERT_NE(priest, nullptr);
    enemies[2]->currentAttMeUnit = priest;
    enemies[1]->currentAttMeUnit = allies[0];
    // The set (three draws of 0..100), then one charm draw of 0..99 each.
    script({100, 100, 100, 29, 30, 79});
    // The charm draws are read in enemy order. 29 is under 30 and passes, 30 is not and fails, and
    // 79 is under the priest's 80. This test is strict, unlike the choice of targets, where a draw
    // equal to the chance is kept.
    board->heroBattleAbilityProcess(1010);
    expectScriptUsed();
    EXPECT_EQ(ticksOf(enemies[0], BuffCharm), 5);
    // A charmed unit changes its team, so code that sorts units by side sees it as the player's
    // until the charm ends.
    EXPECT_EQ(enemies[0]->team, TeamPlayer);
    EXPECT_EQ(ticksOf(enemies[1], BuffCharm), 0) << "30 fails the 30 % chance";
    EXPECT_EQ(enemies[1]->team, TeamEnemy);
    EXPECT_EQ(ticksOf(enemies[2], BuffCharm), 10) << "the priest's 80 %";
    EXPECT_EQ(enemies[2]->team, TeamPlayer);
    EXPECT_EQ(enemies[2]->currentAttMeUnit, priest);
    EXPECT_EQ(enemies[0]->currentAttMeUnit, nullptr);
}

TEST_F(HeroAbilityTest, FullHealOfTheLivingAllies) {
    for (Unit* u : allies) u->hp = 1;
    // A wounded enemy serves as the control: a heal that ignored the side would raise its hit
    // points.
    enemies[0]->hp = 1;
    script({100, 100});
    board->heroBattleAbilityProcess(1019);
    expectScriptUsed();
    for (Unit* u : allies) EXPECT_EQ(u->hp, u->maxHp);
    EXPECT_EQ(enemies[0]->hp, 1);
    EXPECT_EQ(particles("particle/healingEffect.plist"), 2u);
    EXPECT_EQ(effectsPlayed("sound/se_heal.wav"), 1u);
    stepSeconds(0.3f);
    // An emitter that has already left the board passes too; only one that is still emitting
    // fails.
    for (engine::Node* c : board->getChildren()) {
        auto* p = dynamic_cast<engine::ParticleSystem*>(c);
        if (p && p->getFile() == "particle/healingEffect.plist") {
            EXPECT_FALSE(p->isActive()) << "stopped after 0.2 s";
        }
    }
}

TEST_F(HeroAbilityTest, FullHealWithNoLivingAllyOnlySounds) {
    for (Unit* u : allies) {
        u->alive = false;
        u->hp = 0;
    }
    // An empty script forbids draws altogether: the dead are not candidates for the heal, so
    // nothing may be drawn for them.
    script({});
    board->heroBattleAbilityProcess(1019);
    EXPECT_EQ(particles("particle/healingEffect.plist"), 0u);
    EXPECT_EQ(effectsPlayed("sound/se_heal.wav"), 1u);
    for (Unit* u : allies) EXPECT_FALSE(u->alive);
}

// 1020: the dead allies rise and are healed whole; no heal sound.
TEST_F(HeroAbilityTest, RebirthRaisesAndHealsTheDeadAllies) {
    Unit* dead = allies[0];
    dead->alive = false;
    dead->hp = 0;
    dead->remainTicks = 10;
    Unit* gone = allies[1];
    gone->alive = false;
    gone->hp = 0;
    gone->remainTicks = 10;
    // This flag is what sets this ally apart from the one that rises; alive, hp and remainTicks
    // are the same for both.
    gone->bodyGone = true;
    enemies[0]->alive = false;
    enemies[0]->hp = 0;
    enemies[0]->remainTicks = 10;
    // Raising the dead draws for nobody, unlike the full heal, which takes one draw per living
    // ally.
    script({});
    board->heroBattleAbilityProcess(1020);
    EXPECT_TRUE(dead->alive);
    EXPECT_EQ(dead->hp, dead->maxHp) << "raised at a third, then healed whole";
    EXPECT_FALSE(gone->alive) << "a body that is gone stays";
    EXPECT_FALSE(enemies[0]->alive) << "enemies are not raised";
    EXPECT_EQ(effectsPlayed("sound/se_recovery2.wav"), 1u);
    EXPECT_EQ(effectsPlayed("sound/se_heal.wav"), 0u);
    // One effect, for the ally that rose; the body that is gone and the dead enemy get none.
    EXPECT_EQ(particles("particle/healingEffect.plist"), 1u);
}

TEST_F(HeroAbilityTest, RebirthWithNoDeadAllyOnlySounds) {
    // With a single hit point each, a heal that wrongly reached the living would show at once.
    for (Unit* u : allies) u->hp = 1;
    script({});
    board->heroBattleAbilityProcess(1020);
    EXPECT_EQ(effectsPlayed("sound/se_recovery2.wav"), 1u);
    EXPECT_EQ(particles("particle/healingEffect.plist"), 0u);
    for (Unit* u : allies) EXPECT_EQ(u->hp, 1) << "the living are not healed";
}

// 1022 on every visible enemy: a draw of 19 kills, 20 misses, a giant boss
// always misses; the hidden enemy is never tried.
TEST_F(HeroAbilityTest, InstantDeathOnEveryVisibleEnemy) {
    // The class is changed after placing, so this unit stands as an ordinary one does and only the
    // class check can spare it.
    enemies[2]->classId = 90;
    for (Unit* u : enemies) u->maxHp = u->hp = 500;
    hidden->maxHp = hidden->hp = 500;
    // The set, then per target the draw and the hit that follows even a miss
    // (its sound, reaction and blood).
    std::vector<double> draws = {100, 100, 100};
    // Five values per target: the kill draw, then four that the hit consumes. With the three
    // selection draws that makes 18. The boss gets a kill draw of 0, which would kill an ordinary
    // unit, so its survival comes from its class.
    for (double r : {19, 20, 0}) draws.insert(draws.end(), {r, 1, 1, 3, 0});
    script(draws);
    board->heroBattleAbilityProcess(1022);
    expectScriptUsed();
    EXPECT_FALSE(enemies[0]->alive) << "19 kills";
    EXPECT_EQ(enemies[1]->hp, 500) << "20 misses";
    EXPECT_TRUE(enemies[2]->alive) << "a giant boss is never killed";
    EXPECT_EQ(enemies[2]->hp, 500);
    EXPECT_EQ(hidden->hp, 500);
    for (Unit* u : allies) EXPECT_TRUE(u->alive);
}

// The area spells through the hero caster: every visible enemy is struck, the
// hidden one never; the lightning's shock and the freezing follow the hero
// caster's rules.
struct SpellCase {
    int id;
    float seconds;  // until every strike has landed
    // Whether each struck enemy ends up frozen; in the table below that is 1004 alone.
    bool freezes;
};

class SpellAbilityTest : public HeroAbilityTest, public testing::WithParamInterface<SpellCase> {
protected:
    // The allies are bodies, so only the spell hurts anyone.
    void castOnToughEnemies(int id) {
        for (Unit* u : allies) {
            u->alive = false;
            u->hp = 0;
        }
        // A million hit points let the enemies survive every strike, so their special state can
        // still be read afterwards.
        toughEnemies();
        // The spells are seeded instead of scripted: the draws repeat from run to run without the
        // test having to list them.
        engine::Random::shared().seed(16);
        board->heroBattleAbilityProcess(id);
    }
};

TEST_P(SpellAbilityTest, StrikesTheVisibleEnemies) {
    const SpellCase& c = GetParam();
    castOnToughEnemies(c.id);
    // Read straight after the cast, when the targets have been chosen but slower spells have not
    // struck yet.
    EXPECT_EQ(board->heroUnit->skillTargets.size(), enemies.size()) << "the visible enemies, all kept";
    stepSeconds(c.seconds);
    for (size_t i = 0; i < enemies.size(); ++i) {
        EXPECT_LT(enemies[i]->hp, enemies[i]->maxHp) << "enemy " << i;
        // Either frozen state counts, since a frozen enemy may be in the second one by the time it
        // is read.
        const bool frozen = enemies[i]->specialState == SpecialFrozen || enemies[i]->specialState == SpecialFrozenHit;
        EXPECT_EQ(frozen, c.freezes) << "enemy " << i;
    }
    EXPECT_EQ(hidden->hp, hidden->maxHp);
    EXPECT_NE(hidden->specialState, SpecialFrozen);
    // Both flags must have dropped by the end of the wait; one left set would mean that the spell
    // is still running.
    EXPECT_FALSE(board->earthquakeRunning);
    EXPECT_FALSE(board->meteorRunning);
}

INSTANTIATE_TEST_SUITE_P(ById, SpellAbilityTest,
                         testing::Values(SpellCase{1001, 3.0f, false}, SpellCase{1002, 3.5f, false},
                                         SpellCase{1003, 3.5f, false}, SpellCase{1004, 0.5f, true},
                                         SpellCase{1005, 0.1f, false}),
                         [](const testing::TestParamInfo<SpellCase>& info) { return std::to_string(info.param.id); });

// A spell under way when the fight ends strikes no more: the meteor that lands,
// the rocks and flames still to fall, the ice balls in flight.
class DelayedSpellTest : public SpellAbilityTest {};

TEST_P(DelayedSpellTest, StrikesNoMoreOnceTheFightIsOver) {
    const SpellCase& c = GetParam();
    castOnToughEnemies(c.id);
    // The cast is made while the fight still runs; then the state leaves the running one and the
    // abilities are ended. The wait is as long as the strikes need in the test above, so unchanged
    // hit points mean they were cancelled, not merely late.
    battle->battleState = BattleCounting;
    board->endHeroAbilities();
    stepSeconds(c.seconds);
    for (size_t i = 0; i < enemies.size(); ++i) {
        EXPECT_EQ(enemies[i]->hp, enemies[i]->maxHp) << "enemy " << i;
        EXPECT_EQ(enemies[i]->specialState, SpecialNone) << "enemy " << i;
    }
}

// The lightning strikes at once, so it has nothing under way.
INSTANTIATE_TEST_SUITE_P(ById, DelayedSpellTest,
                         testing::Values(SpellCase{1001, 3.0f, false}, SpellCase{1002, 3.5f, false},
                                         SpellCase{1003, 3.5f, false}, SpellCase{1004, 0.5f, true}),
                         [](const testing::TestParamInfo<SpellCase>& info) { return std::to_string(info.param.id); });

// The hero caster's lightning shocks each struck enemy whose draw of 0..10 is above 3.
TEST_F(HeroAbilityTest, LightningShocksByItsDraw) {
    toughEnemies();
    engine::Random::shared().seed(5);
    // Recording has to be on before the cast, or the shock draws would be missing from the list
    // read below.
    engine::Random::shared().setRecording(true);
    board->heroBattleAbilityProcess(1005);
    std::vector<int> shockDraws;
    // Shock draws are picked out by kind and range, an integer of 0..10, and keep the order in
    // which the enemies were struck.
    for (const engine::DrawRecord& d : engine::Random::shared().draws())
        if (d.kind == engine::DrawKind::Int && d.low == 0 && d.high == 10) shockDraws.push_back(static_cast<int>(d.result));
    // Guards the pairing by index: another draw with the same range would shift the values against
    // the enemies.
    ASSERT_EQ(shockDraws.size(), enemies.size());
    bool some = false, none = false;
    for (size_t i = 0; i < enemies.size(); ++i) {
        EXPECT_EQ(enemies[i]->specialState == SpecialShocked, shockDraws[i] > 3) << "enemy " << i;
        (shockDraws[i] > 3 ? some : none) = true;
    }
    // Without both outcomes the loop would prove only half of the rule. A change in the draws made
    // before these can alter what the seed gives, and then another seed is needed.
    EXPECT_TRUE(some && none) << "the seed gives a shock and a miss";
}

}  // namespace
