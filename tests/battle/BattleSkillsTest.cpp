/*
 * Checks the skills of the battle board in three layers: the static table that maps class and
 * skill to an effect and its timing, the search that fills a caster's targets, and the casts
 * themselves as frames run. A typical test sets classId, currentSkill and target on the shared
 * caster, calls the search where the skill needs one, starts the action and steps time to just
 * before or after the expected moment. Results are read from hit points, buffs, opacity, positions
 * and recorded sounds. Random draws are scripted or checked by range, so no result hangs on a
 * lucky draw.
 */
#include <algorithm>
#include <set>

#include "FightFixture.h"
#include "battle/BattleScene.h"
#include "battle/BuffObj.h"
#include "battle/DamageObject.h"
#include "engine/2d/Sprite.h"
#include "battle/SkillActionTable.h"

namespace fight_test {
namespace {

using engine::Vec2;
using Effect = SkillActionTable::Effect;

// Gives each test a quiet fight with one player unit of class 1 as the caster. Tests turn it into
// another class by writing classId, which leaves the rest of the unit as it was placed.
class SkillsTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        ASSERT_TRUE(quietFight());
        // Far above what a test can play, so the sound counts below follow the number of shots and
        // not the limit.
        board->soundLimit = 100000;
        caster = putAt(1, TeamPlayer, centreOf(8, 5));
    }
    Unit* caster = nullptr;

    // A set, since the tests care who was picked and not in which order; it also hides a unit
    // listed twice.
    std::set<Unit*> targetsOf(Unit* u) const {
        std::set<Unit*> s;
        for (Unit* t : u->skillTargets) s.insert(t);
        return s;
    }
};

TEST_F(SkillsTest, TableDispatchSlotDelayAndCirclePerClassAndSkill) {
    struct Row {
        int c, k;
        bool built;
        Effect effect;
        int slot;
        float delay, mainDelay;
        bool circle;
    };
    // Columns are class, skill, whether the board has the action, effect, animation slot, the two
    // delays in seconds and the circle flag. Skill 9 of class 2 shows the fallback: the lookup
    // still answers with the class's Arrow timing, but the slot is 0 and hasSkillAction is false,
    // so a row coming back does not prove that the skill exists.
    const Row rows[] = {
        {1, 1, true, Effect::Hit, 1, 0.01f, 0.15f, false},
        {1, 2, true, Effect::Hit, 1, 0.01f, 0.15f, false},  // own action: the search
        {9, 3, true, Effect::Hit, 3, 0.01f, 0.15f, false},  // own action: the rush
        {8, 3, true, Effect::Hit, 1, 0.01f, 0.15f, false},  // own action: the fire wall
        {80, 1, true, Effect::Hit, 0, 0.01f, 0.15f, false},  // own action: shining
        {4, 2, true, Effect::Steal, 1, 0.3f, 0.15f, false},
        {71, 1, true, Effect::Hide, 0, 0.5f, 0.15f, false},
        {2, 1, true, Effect::Arrow, 1, 0.5f, 0.15f, false},
        {3, 2, true, Effect::Bolt, 0, 0.3f, 0.15f, false},
        {3, 4, true, Effect::Volley, 1, 0.3f, 0.15f, false},
        {4, 1, true, Effect::Dust, 1, 0.3f, 0.15f, false},
        {4, 3, true, Effect::Charm, 2, 0.3f, 0.15f, false},
        {15, 1, true, Effect::SunkenSkill, 1, 0.4f, 0.15f, false},
        {15, 2, true, Effect::SucksBlood, 2, 0.4f, 0.15f, false},
        {15, 4, true, Effect::SucksBlood, 1, 0.4f, 0.15f, false},
        {23, 2, true, Effect::Charm, 2, 0.3f, 0.15f, true},
        {53, 1, true, Effect::SucksBlood, 0, 0.4f, 0.15f, false},
        {61, 1, true, Effect::Charm, 0, 0.3f, 0.15f, false},
        {63, 1, true, Effect::FireMultiBall, 0, 0.5f, 0.5f, false},
        {77, 1, true, Effect::Darkness, 0, 0.4f, 0.15f, false},
        {78, 1, true, Effect::VolcanoImpact, 0, 0.5f, 0.5f, false},
        {5, 1, true, Effect::HealImpact, 1, 0.5f, 0.15f, true},
        {5, 2, true, Effect::Gathering, 1, 0.4f, 0.15f, true},
        {6, 3, true, Effect::DefenseUp, 3, 0.4f, 0.15f, false},
        {7, 1, true, Effect::BulletCharge, 1, 0.3f, 0.15f, false},
        {7, 3, true, Effect::Bullet, 0, 0.3f, 0.15f, false},
        {8, 1, true, Effect::Lightning, 0, 0.5f, -1.0f, true},
        {10, 2, true, Effect::Knife, 1, 0.5f, 0.15f, false},
        {11, 4, true, Effect::Bottle, 0, 0.3f, 0.5f, false},
        {12, 1, true, Effect::SelfHeal, 1, 0.5f, 0.15f, false},
        {12, 3, true, Effect::HeadShot, 3, 0.4f, 0.15f, false},
        {13, 2, true, Effect::CannonSlug, 0, 0.3f, 1.0f, false},
        {13, 4, true, Effect::CarpetBombing, 0, 0.3f, 1.0f, false},
        {69, 1, true, Effect::CannonSlug, 0, 0.3f, 1.0f, false},
        {16, 2, true, Effect::KnifeAround, 1, 0.5f, 0.15f, false},
        {16, 4, true, Effect::Hit, 1, 0.01f, 0.15f, false},
        {17, 2, true, Effect::CureImpact, 1, 0.5f, 0.15f, true},
        {18, 2, true, Effect::CureAndAttUp, 1, 0.4f, 0.15f, true},
        {19, 1, true, Effect::SetMine, 1, 0.4f, 0.15f, false},
        {19, 2, true, Effect::Turret, 1, 0.4f, 0.15f, false},
        {19, 4, true, Effect::CastleMachine, 1, 0.4f, 0.15f, false},
        {14, 3, true, Effect::Undead, 1, 0.5f, 0.15f, true},
        {24, 3, true, Effect::Decoys, 1, 0.4f, 0.15f, false},
        {91, 1, true, Effect::Minion, 0, 0.4f, 0.15f, false},
        {20, 3, true, Effect::SummonCard, 1, 0.2f, 2.0f, true},
        {21, 2, true, Effect::CureAndHealImpact, 4, 0.4f, 0.15f, true},
        {22, 2, true, Effect::Hit, 4, 0.5f, 0.15f, false},
        {23, 3, true, Effect::RebirthImpact, 1, 0.4f, 0.15f, true},
        {25, 1, true, Effect::Earthquake, 1, 0.01f, 1.0f, true},
        {86, 1, true, Effect::Meteor, 0, 0.01f, 1.0f, false},
        {55, 1, true, Effect::Arrow, 0, 0.5f, 0.15f, false},
        {58, 1, true, Effect::Hit, 0, 0.5f, 0.15f, false},
        {59, 1, true, Effect::SelfHeal, 0, 1.5f, 0.15f, false},
        {65, 1, true, Effect::ShockEnergy, 1, 0.5f, 0.15f, false},
        {75, 1, true, Effect::HeadShot, 0, 0.4f, 0.15f, false},
        {79, 1, true, Effect::AllShieldUp, 0, 0.4f, 0.15f, false},
        {87, 1, true, Effect::Hit, 0, 0.01f, 0.15f, false},
        {101, 1, true, Effect::Hit, 0, 0.01f, 0.15f, false},
        // A skill the class lacks takes the plain-hit row.
        {6, 4, true, Effect::Hit, 1, 0.01f, 0.15f, false},
        {2, 9, false, Effect::Arrow, 0, 0.5f, 0.15f, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "class " << r.c << " skill " << r.k);
        const auto& a = SkillActionTable::actionOf(r.c, r.k);
        // EXPECT and not ASSERT, so one wrong row does not hide the others; the trace above names
        // the row that failed.
        EXPECT_EQ(a.effect, r.effect);
        EXPECT_FLOAT_EQ(a.delay, r.delay);
        EXPECT_FLOAT_EQ(a.mainDelay, r.mainDelay);
        EXPECT_EQ(a.circle, r.circle);
        EXPECT_EQ(SkillActionTable::animationSlot(r.c, r.k), r.slot);
        EXPECT_EQ(board->hasSkillAction(r.c, r.k), r.built);
    }
}

// One crowd serves all the cases: enemies near the target and near the caster, a hidden enemy,
// allies near and far, and a dead unit on each side. Each search must pick its own subset, so
// moving a unit can change several expected sets at once.
TEST_F(SkillsTest, SearchTableFillsTargetsByClassAndSkill) {
    Unit* target = putAt(1, TeamEnemy, centreOf(10, 5));
    Unit* nearTarget = putAt(1, TeamEnemy, target->getPosition() + Vec2(40, 0));
    Unit* hiddenEnemy = putAt(1, TeamEnemy, caster->getPosition() + Vec2(30, 10));
    hiddenEnemy->hidden = true;
    Unit* closeEnemy = putAt(1, TeamEnemy, caster->getPosition() + Vec2(-40, 0));
    Unit* ally = putAt(1, TeamPlayer, caster->getPosition() + Vec2(0, 40));
    Unit* farAlly = putAt(1, TeamPlayer, centreOf(2, 9));
    Unit* deadAlly = putAt(1, TeamPlayer, centreOf(3, 9));
    deadAlly->alive = false;
    // Dead with ticks remaining is the state in which class 23 skill 3 finds a unit to revive. The
    // dead enemy below is in the same state, so that row also proves that the search goes by side.
    deadAlly->remainTicks = 10;
    Unit* deadEnemy = putAt(1, TeamEnemy, centreOf(12, 9));
    deadEnemy->alive = false;
    deadEnemy->remainTicks = 10;

    struct Case {
        int c, k;
        std::set<Unit*> expected;
        bool result, volley, self;
    };
    const std::set<Unit*> allEnemies{target, nearTarget, closeEnemy};
    const std::set<Unit*> allAllies{caster, ally, farAlly};
    const Case cases[] = {
        {5, 1, {target}, true, false, false},
        {8, 1, {target, nearTarget}, true, false, false},
        {12, 2, {closeEnemy}, true, false, false},  // the hidden one is not seen
        {6, 3, {ally, caster}, true, false, false},
        {25, 1, allEnemies, true, false, false},
        {20, 1, allAllies, true, false, false},
        {23, 3, {deadAlly}, true, false, false},
        {3, 4, allEnemies, true, true, false},  // within 360; not the hidden one
        {7, 1, {}, true, false, true},
        {2, 1, {}, true, false, false},  // keeps its target
    };
    // Nothing is scripted here, so draws fall back to the generator; the rows hold whatever it
    // gives.
    engine::Random::shared().script({}, engine::ScriptEnd::FallBack);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.c << " skill " << c.k);
        caster->classId = c.c;
        caster->currentSkill = c.k;
        caster->target = target;
        // An impossible leftover: the search has to write 1 for a volley and 0 otherwise, and a 7
        // that survives shows that it did not touch the field. The other fields are set again each
        // round because a search may change them, as class 7 does when it makes the caster its own
        // target.
        caster->multiShot = 7;
        EXPECT_EQ(board->skillSearchTarget(caster), c.result);
        EXPECT_EQ(targetsOf(caster), c.expected);
        EXPECT_EQ(caster->multiShot, c.volley ? 1 : 0);
        if (c.volley) {
            EXPECT_EQ(caster->shotsLeft, 4);
        }
        EXPECT_EQ(caster->target, c.self ? caster : target);
    }
    // A search that finds nobody refuses the cast.
    caster->classId = 8;
    caster->currentSkill = 1;
    // With a target this same skill took the target and its neighbour; without one it has no
    // centre to gather around.
    caster->target = nullptr;
    EXPECT_FALSE(board->skillSearchTarget(caster));
    // Cannoneer 4: the n nearest, n drawn in 10..12.
    caster->classId = 13;
    caster->currentSkill = 4;
    // The draw asks for ten, but four living enemies are on the field, so all four come back. The
    // hidden one is among them, unlike in the volley above, and the dead one is not.
    engine::Random::shared().script({10});
    EXPECT_TRUE(board->skillSearchTarget(caster));
    EXPECT_EQ(targetsOf(caster), (std::set<Unit*>{target, nearTarget, closeEnemy, hiddenEnemy}));
}

TEST_F(SkillsTest, RegistKeepsByPercentAndTheAliveDrawDropsTheDead) {
    Unit* a = putAt(1, TeamEnemy, centreOf(10, 5));
    Unit* b = putAt(1, TeamEnemy, centreOf(10, 6));
    Unit* c = putAt(1, TeamEnemy, centreOf(10, 7));
    // One draw per enemy in the order they were placed, kept when it is at or below the
    // percentage: 50 keeps a, 51 drops b, 0 keeps c.
    engine::Random::shared().script({50, 51, 0});
    board->allTeamUnitRegist(caster, false, 50);
    EXPECT_EQ(targetsOf(caster), (std::set<Unit*>{a, c}));
    a->alive = false;
    // The dead leave the list before the pick, so index 0 now means c and not a. When c dies too
    // the list empties and the answer is null.
    engine::Random::shared().script({0});
    EXPECT_EQ(board->getTargetAliveUnit(caster), c);
    EXPECT_EQ(targetsOf(caster), std::set<Unit*>{c});
    c->alive = false;
    EXPECT_EQ(board->getTargetAliveUnit(caster), nullptr);
    EXPECT_TRUE(caster->skillTargets.empty());
    (void)b;
}

TEST_F(SkillsTest, APlainHitLandsAfterItsDelayAndTheCastEnds) {
    Unit* target = putAt(1, TeamEnemy, caster->getPosition() + Vec2(60, 0));
    // Enough hit points to outlive the blow, so the test sees damage and not a death.
    target->hp = target->maxHp = 100000;
    caster->currentSkill = 1;
    caster->target = target;
    board->skillSearchTarget(caster);
    board->toSkillAction(caster, caster);
    EXPECT_EQ(caster->actionState, ActionCasting);
    EXPECT_EQ(caster->frameCounter, 0);
    // The table gives this skill a delay of 0.01 s, so a tenth of a second is ample for the blow
    // to land.
    run(0.1f);
    EXPECT_LT(target->hp, target->maxHp);
    run(2.0f);
    // The end of a cast drops the target and puts the unit back in phase 1, where it looks for its
    // next action.
    EXPECT_EQ(caster->target, nullptr);
    EXPECT_EQ(caster->aiPhase, 1);
    EXPECT_NE(caster->actionState, ActionCasting);
}

TEST_F(SkillsTest, MissilesLaunchAtTheirTimeAndTheVolleyFiresFourBolts) {
    Unit* target = putAt(1, TeamEnemy, caster->getPosition() + Vec2(200, 0));
    target->hp = target->maxHp = 100000;
    caster->classId = 2;
    caster->currentSkill = 1;
    caster->target = target;
    engine::AudioEngine::clearRequests();
    // No search is needed first: class 2 skill 1 keeps the target it already has. Its delay is 0.5
    // s, so the checks at 0.45 s and 0.55 s close in on the shot from both sides.
    board->toSkillAction(caster, caster);
    run(0.45f);
    EXPECT_EQ(effectsPlayed("sound/se_bowShot.wav"), 0u);
    run(0.1f);
    EXPECT_EQ(effectsPlayed("sound/se_bowShot.wav"), 1u);
    run(2.0f);

    // The scout's volley: three shots and a final cast.
    caster->classId = 3;
    caster->currentSkill = 4;
    caster->target = target;
    // The search is what loads shotsLeft with 4, so it must run before the action. The three shots
    // count it down to 1 and the final cast leaves it there, which makes four bow sounds in all.
    ASSERT_TRUE(board->skillSearchTarget(caster));
    engine::AudioEngine::clearRequests();
    board->toSkillAction(caster, caster);
    run(5.0f);
    EXPECT_EQ(effectsPlayed("sound/se_bowShot.wav"), 4u);
    EXPECT_EQ(caster->shotsLeft, 1);
    EXPECT_EQ(caster->aiPhase, 1);
}

TEST_F(SkillsTest, SupportCastsReachTheirTargets) {
    Unit* ally = putAt(1, TeamPlayer, caster->getPosition() + Vec2(0, 40));
    ally->hp = 1;
    // Warrior 3: defence for the group.
    caster->classId = 6;
    caster->currentSkill = 3;
    ASSERT_TRUE(board->skillSearchTarget(caster));
    board->toSkillAction(caster, caster);
    run(0.5f);
    EXPECT_NE(board->getBuffObject(ally, BuffDefUp), nullptr);
    EXPECT_NE(board->getBuffObject(caster, BuffDefUp), nullptr);
    // Lets the cast finish before the same unit becomes another class; a cast still running would
    // mix with the next one.
    run(1.0f);
    // Temple knight 1 heals itself by a third.
    caster->classId = 12;
    caster->currentSkill = 1;
    caster->hp = 1;
    ASSERT_TRUE(board->skillSearchTarget(caster));
    board->toSkillAction(caster, caster);
    run(0.6f);
    // Integer division, so a maximum of 100 would heal 33 and end at 34. The heal comes at 0.5 s,
    // and starting from 1 keeps it clear of the maximum.
    EXPECT_EQ(caster->hp, 1 + caster->maxHp / 3);
    run(1.5f);
    // Healer 2 gathers ether.
    caster->classId = 5;
    caster->currentSkill = 2;
    battle->playerEther = 0;
    // The bounds of 2 to 4 below are for a gain rate of 1.
    battle->etherGainRate = 1;
    ASSERT_TRUE(board->skillSearchTarget(caster));
    board->toSkillAction(caster, caster);
    run(1.0f);
    EXPECT_GE(battle->playerEther, 2);
    EXPECT_LE(battle->playerEther, 4);
}

TEST_F(SkillsTest, ACasterGoneMidCastRunsNoEffectAndTeardownLeaksNothing) {
    Unit* target = putAt(1, TeamEnemy, caster->getPosition() + Vec2(200, 0));
    caster->classId = 2;
    caster->currentSkill = 1;
    caster->target = target;
    board->toSkillAction(caster, caster);
    // Removed before the 0.5 s delay is over, so the arrow is still pending; the second run goes
    // well past that time and must stay silent.
    board->removeUnit(caster);
    engine::AudioEngine::clearRequests();
    run(1.0f);
    EXPECT_EQ(effectsPlayed("sound/se_bowShot.wav"), 0u);
    // The old pointer is dead after removeUnit, so a fresh caster takes its place.
    caster = putAt(1, TeamPlayer, centreOf(8, 5));
    caster->currentSkill = 1;
    caster->target = target;
    board->toSkillAction(caster, caster);
    board->removeFromParent();  // torn down mid-cast
    // The fixture must not reach for a board that has left the scene. The frames that follow pass
    // the moment at which the pending hit would have landed.
    board = nullptr;
    run(1.0f);
}

TEST_F(SkillsTest, HideOpacityByTeamAndASoldiersSearchRevealsWithin270) {
    Unit* assassin = putAt(1, TeamEnemy, caster->getPosition() + Vec2(100, 0));
    assassin->classId = 16;
    // A buff icon and an aura have to exist before the unit hides, since hiding must fade them
    // along with the body and the reveal must bring back each one's own opacity: 255 for the body,
    // 180 for the icon, 130 for the aura.
    board->drawBuffUnit(assassin, BuffAttUp, 5);
    board->drawBuffEffect(assassin, BuffProtect);
    // Hiding also moves the unit to its goal, so the assassin ends 120 from the caster, still
    // inside the search range.
    assassin->goalPos = assassin->getPosition() + Vec2(20, 0);
    board->hideUnit(nullptr, assassin);
    EXPECT_TRUE(assassin->hidden);
    EXPECT_EQ(assassin->specialState, SpecialHidden);
    EXPECT_EQ(assassin->specialStateTicks, 5);
    EXPECT_EQ(assassin->bodySprite->getOpacity(), 0);
    EXPECT_EQ(assassin->buffs.at(0)->iconSprite->getOpacity(), 0);
    EXPECT_EQ(assassin->auraSprite->getOpacity(), 0);
    EXPECT_EQ(assassin->getPosition(), assassin->goalPos);
    Unit* ninja = putAt(1, TeamPlayer, centreOf(5, 8));
    ninja->classId = 10;
    board->hideUnit(nullptr, ninja);
    // The player's own hidden unit stays faintly visible at 80, where the enemy's goes to 0.
    EXPECT_EQ(ninja->bodySprite->getOpacity(), 80);
    EXPECT_EQ(ninja->hpBar ? ninja->hpBar->getOpacity() : 255, 255);

    // Ten beyond the range of 270, so it must stay hidden.
    Unit* farHidden = putAt(1, TeamEnemy, caster->getPosition() + Vec2(280, 0));
    board->hideUnit(nullptr, farHidden);
    Unit* enemyMiner = putAt(1, TeamEnemy, centreOf(12, 8));
    // A mine is laid at the goal and not where the miner stands, so one unit lays both: 100 from
    // the caster, inside the range, and 300, outside it. They enter damageObjects in that order.
    enemyMiner->goalPos = caster->getPosition() + Vec2(-100, 0);
    board->setMine(nullptr, enemyMiner);
    enemyMiner->goalPos = caster->getPosition() + Vec2(-300, 0);
    board->setMine(nullptr, enemyMiner);
    DamageObject* nearMine = board->damageObjects.at(0);
    DamageObject* farMine = board->damageObjects.at(1);

    caster->classId = 1;
    board->toSearchHiddenAction(caster, caster);
    // The reveal falls between 0.4 s and 0.6 s; the first check proves that it is not immediate.
    run(0.4f);
    EXPECT_TRUE(assassin->hidden);
    run(0.2f);
    EXPECT_FALSE(assassin->hidden);
    EXPECT_EQ(assassin->bodySprite->getOpacity(), 255);
    EXPECT_EQ(assassin->buffs.at(0)->iconSprite->getOpacity(), 180);
    EXPECT_EQ(assassin->auraSprite->getOpacity(), 130);
    EXPECT_TRUE(farHidden->hidden);
    EXPECT_TRUE(ninja->hidden);  // one of its own
    EXPECT_TRUE(nearMine->revealed);
    EXPECT_EQ(nearMine->groundSprite->getOpacity(), 180);
    EXPECT_FALSE(farMine->revealed);
    EXPECT_EQ(caster->aiPhase, 1);
}

TEST_F(SkillsTest, TheftsAdd20To50WhateverTheSideAndSelfHealsAFifth) {
    Unit* victim = putAt(1, TeamPlayer, caster->getPosition() + Vec2(60, 0));
    Unit* thief = putAt(1, TeamEnemy, caster->getPosition() + Vec2(120, 0));
    thief->classId = 4;
    thief->target = victim;
    caster->target = thief;
    board->stolenFunds = 0;
    // Two thefts of 20 to 50 add up to 40 to 100, but a sum in that range could come from other
    // bounds too. The recorded draws settle it: exactly two must have had the limits 20 and 50.
    engine::Random::shared().setRecording(true);
    board->stealMoney(nullptr, thief);
    board->stealMoney(nullptr, caster);
    EXPECT_GE(board->stolenFunds, 40);
    EXPECT_LE(board->stolenFunds, 100);
    int bounded = 0;
    for (const auto& d : engine::Random::shared().draws())
        if (d.low == 20.0 && d.high == 50.0) ++bounded;
    EXPECT_EQ(bounded, 2);
    // A thief whose target has gone takes nothing and must not fail on the null.
    thief->target = nullptr;
    const int before = board->stolenFunds;
    board->stealMoney(nullptr, thief);
    EXPECT_EQ(board->stolenFunds, before);

    caster->hp = 1;
    board->toSelfHealingAction(caster, caster);
    run(0.6f);
    // The fifth is taken in float and then cut off, so a maximum of 104 would add 20. An integer
    // division by 5 can differ from this at some values.
    EXPECT_EQ(caster->hp, 1 + static_cast<int>(static_cast<float>(caster->maxHp) * 0.2f));
}

TEST_F(SkillsTest, WarpArrivalsAt300_45_30And0) {
    struct Case {
        float d;  // true distance along x
        float expectedX;  // arrival, relative to the caster
    };
    // The warp stops 45 short of the target on the near side: 300 gives 255 and 45 gives no move.
    // At 30 the unit steps back 15 to keep that gap. At 0 there is no direction to back off in, so
    // it stays.
    const Case cases[] = {{300, 255}, {45, 0}, {30, -15}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        Unit* u = putAt(1, TeamPlayer, centreOf(6, 5));
        u->classId = 22;
        u->currentSkill = 1;
        Unit* t = putAt(1, TeamEnemy, u->getPosition() + Vec2(c.d, 0));
        t->hp = t->maxHp = 100000;
        u->target = t;
        const Vec2 start = u->getPosition();
        board->toWarpAttack(u, u);
        EXPECT_NEAR(u->getPositionX() - start.x, c.expectedX, 0.5f);
        run(0.1f);
        EXPECT_EQ(u->actionState, ActionCasting);  // it strikes
        // Lets the strike end before both units go, so each distance starts with a clean pair.
        run(1.5f);
        board->removeUnit(u);
        board->removeUnit(t);
    }
}

TEST_F(SkillsTest, AWarpMoveEndsIdleSoTheGuardWalksOnToItsTarget) {
    // The walk after the warp comes from the macro, which needs the fight to be running.
    startFight();
    Unit* t = putAt(1, TeamEnemy, caster->getPosition() + Vec2(360, 0));
    t->hp = t->maxHp = 100000;
    // The target stands still, so a shorter distance can only come from the caster.
    t->canAct = false;
    caster->classId = 24;
    caster->currentSkill = 1;
    caster->target = t;
    caster->canAct = true;
    caster->setResetMacro();  // attack the nearest enemy
    board->toWarpMove(caster, caster);
    run(0.7f);
    const float landed = BattleBoard::trueDistance(caster->getOriginPosition(), t->getOriginPosition());
    EXPECT_LT(landed, 200.0f);
    EXPECT_NE(caster->actionState, ActionCasting);
    // Two tiles short is beyond a sword's reach: the macro walks it the rest.
    run(3.0f);
    EXPECT_LT(BattleBoard::trueDistance(caster->getOriginPosition(), t->getOriginPosition()), landed - 20.0f);
    EXPECT_LT(t->hp, t->maxHp);
}

// Two rushes with one pair. In the first the target stands 450 away: three steps of 90 take 0.6 s
// and leave 180, which is near enough to strike. In the second it keeps moving off, so the limit
// on steps has to end the rush.
TEST_F(SkillsTest, RushStepsBy90UntilWithin180AndGivesUpAfter34Steps) {
    Unit* t = putAt(1, TeamEnemy, caster->getPosition() + Vec2(450, 0));
    t->hp = t->maxHp = 100000;
    caster->classId = 9;
    caster->currentSkill = 3;
    caster->target = t;
    const Vec2 start = caster->getPosition();
    board->toRushSkillAction(caster, caster);
    EXPECT_EQ(caster->actionState, ActionMoving);
    run(0.2f);
    EXPECT_NEAR(caster->getPositionX() - start.x, 90.0f, 8.0f);  // one step; the next may have begun
    run(0.61f);  // 270 run, 180 left: the strike
    run(0.1f);
    EXPECT_LT(t->hp, t->maxHp);
    run(1.0f);
    EXPECT_EQ(caster->aiPhase, 1);
    EXPECT_EQ(caster->target, nullptr);

    // A target that keeps its distance: 34 steps, then the rusher idles.
    t->hp = t->maxHp;
    caster->target = t;
    board->toRushSkillAction(caster, caster);
    int steps = 0;
    // The cap of 60 keeps a rush that never gives up from hanging the test.
    for (int i = 0; i < 60 && caster->actionState == ActionMoving; ++i) {
        // Put back to 450 before each step, the target is still about 360 away after it, twice the
        // striking distance.
        t->setPosition(caster->getPosition() + Vec2(450, 0));
        run(0.2f);
        ++steps;
    }
    EXPECT_NE(caster->actionState, ActionMoving);
    // The loop counts slices of 0.2 s and not the board's own steps, so frame rounding may add a
    // few; hence a range of 34 to 37.
    EXPECT_GE(steps, 34);
    EXPECT_LE(steps, 37);
    EXPECT_EQ(t->hp, t->maxHp);
}

}  // namespace
}  // namespace fight_test
