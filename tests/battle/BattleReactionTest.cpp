/*
 * These tests hand units a hit through toDamageAction, or land a cannon ball, and check the
 * resulting action state, position or hit points. The fixture sets the battle running and then
 * places units with cleared macros, so what moves or hurts them comes from the call under test.
 * The hitting unit is passed through the victim's currentAttMeUnit, which must be set before the
 * call, since both arguments are the victim itself.
 */
#include "FightFixture.h"
#include "engine/2d/Sprite.h"

namespace fight_test {
namespace {

using engine::Vec2;

class ReactionTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        ASSERT_TRUE(quietFight(0.5f));
        battle->battleState = BattleRunning;
    }
    Unit* still(int classId, int team, const Vec2& at) {
        Unit* u = putAt(classId, team, at);
        // The chained assignment zeroes both macro arrays, row by row, so no scripted order
        // competes with the reaction.
        for (int i = 0; i < Unit::kMacroRows; ++i) u->macroConditions[i] = u->macroProcesses[i] = 0;
        u->aiPhase = 3;
        return u;
    }
};

TEST_F(ReactionTest, HitReactionsIgnoreBusyUnitsSlideAndPull) {
    Unit* attacker = still(1, TeamEnemy, centreOf(8, 5));
    struct Case {
        const char* what;
        int victimState;
        int attackerSkill;
        bool reacts;
    };
    const Case cases[] = {{"idle reacts", ActionIdle, 0, true},
                          {"attacking ignores a normal hit", ActionAttacking, 0, false},
                          {"attacking reacts to a skill", ActionAttacking, 1, true},
                          {"casting ignores every hit", ActionCasting, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unit* victim = still(1, TeamPlayer, centreOf(10, 5));
        victim->actionState = c.victimState;
        victim->currentAttMeUnit = attacker;
        attacker->currentSkill = c.attackerSkill;
        board->toDamageAction(victim, victim);
        EXPECT_EQ(victim->actionState == ActionHit, c.reacts);
        // The next case places its victim on the same tile, so this one has to leave the board
        // first.
        board->removeUnit(victim);
    }
    // The last case left skill 1 on the attacker, and the knock-back should start from a normal
    // hit.
    attacker->currentSkill = 0;
    // Knock-back: the victim slides to the knock-back point in 0.2 x f.
    Unit* victim = still(1, TeamPlayer, centreOf(8, 5) + Vec2(90, 0));
    victim->knockbackPending = 1;
    victim->currentAttMeUnit = attacker;
    // Read the target before the hit, because it depends on the victim's position, which the slide
    // changes.
    const Vec2 to = board->knuckbackPosAtStart(attacker->getPosition(), victim->getPosition());
    board->toDamageAction(victim, victim);
    EXPECT_EQ(victim->knockbackPending, 0);
    // Taking 0.5 from SetUp as f gives 0.1 s, or 6 frames at 60 a second; the seventh is slack.
    stepFrames(7);
    EXPECT_EQ(victim->getPosition(), to);
    // Pull: to the attacker plus one tile step of its facing.
    Unit* puller = still(22, TeamEnemy, centreOf(14, 5));
    puller->currentSkill = 2;
    puller->direction = 3;
    Unit* pulled = still(1, TeamPlayer, centreOf(17, 5));
    pulled->currentAttMeUnit = puller;
    board->toDamageAction(pulled, pulled);
    EXPECT_EQ(pulled->actionState, ActionMoving);
    stepFrames(4);
    // Facing 3 makes the tile step (60, -30), so the unit ends next to the puller, not on it.
    EXPECT_EQ(pulled->getPosition(), puller->getPosition() + Vec2(60, -30));
}

TEST_F(ReactionTest, GiantBossesAreNeverKnockedBackAndDieThroughTheDeathPath) {
    Unit* attacker = still(1, TeamEnemy, centreOf(8, 5));
    Unit* boss = still(90, TeamPlayer, centreOf(10, 5));
    battle->battleState = BattleCounting;  // no AI walks it away meanwhile
    boss->knockbackPending = 1;
    boss->currentAttMeUnit = attacker;
    const Vec2 at = boss->getPosition();
    board->toDamageAction(boss, boss);
    stepFrames(20);
    EXPECT_EQ(boss->getPosition(), at);
    // The flag stays set, whereas the ordinary unit's hit above clears it.
    EXPECT_EQ(boss->knockbackPending, 1);
    // Damage equal to the remaining hit points leaves none, so the same call now leads to dying.
    boss->setDamage(boss->hp);
    board->toDamageAction(boss, boss);
    EXPECT_EQ(boss->actionState, ActionDying);
}

TEST_F(ReactionTest, CannonBlastReachAndVictimCap) {
    Unit* shooter = still(13, TeamPlayer, centreOf(4, 5));
    const Vec2 point = centreOf(12, 5);
    std::vector<Unit*> near, far;
    // The six stand at x offsets -50, -30, -10, 10, 30 and 50, all inside the radius of 90, so the
    // cap alone limits the hits; the unit at 95 tests the radius.
    for (int i = 0; i < 6; ++i) near.push_back(still(1, TeamEnemy, point + Vec2(-50.0f + 20.0f * i, 0)));
    far.push_back(still(1, TeamEnemy, point + Vec2(95, 0)));
    engine::RefPtr<engine::Node> ball(engine::Node::create());
    ball->setPosition(point);
    // Kind 0: radius 90 and at most 1..4 victims (the draw says 3).
    engine::Random::shared().script({3}, engine::ScriptEnd::FallBack);
    board->cannonImpact(ball.get(), shooter, 0);
    int hit = 0;
    for (Unit* u : near) hit += u->hp < u->maxHp;
    EXPECT_EQ(hit, 3);
    EXPECT_EQ(far.front()->hp, far.front()->maxHp);
    EXPECT_EQ(near.front()->hp < near.front()->maxHp, true);  // in board order
}

}  // namespace
}  // namespace fight_test
