/*
 * Puts units and ground objects on a quiet board and calls the board's own steps by hand, to check
 * what one tick, one target search and one action step each do. A test first calls fight(), which
 * builds battle and board and sets the running state. It then adds inert units with still() and
 * gives them just the rows, phase or buffs it is about. From there timeEvent drives the clock,
 * buffs, ground objects and bodies, searchingTargetProcess takes a unit from phase 1 to 2, and
 * actionDoingProcess from phase 2 into an attack. Speed 0.5 is used where each call must count.
 */
#include "FightFixture.h"
#include "battle/BuffObj.h"
#include "battle/DamageObject.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Random.h"

namespace fight_test {
namespace {

using engine::Vec2;

class LoopTest : public FightTest {
protected:
    // At speed 1.0 every other timeEvent call is skipped, at 0.5 none is, so tests that count
    // ticks one by one pass 0.5. The state is set by hand because a fight that is not running does
    // not tick.
    void fight(float speed = 1.0f) {
        ASSERT_TRUE(quietFight(speed));
        battle->battleState = BattleRunning;
    }
    // Pushes the buff straight into the unit's list, with no skill or hit involved. The RefPtr
    // holds the object until the list has it.
    static void give(Unit* u, int buffType, int ticks = 5) {
        engine::RefPtr<BuffObj> b(BuffObj::create(buffType, ticks));
        u->buffs.pushBack(b.get());
    }
    // A unit that does nothing by itself: every macro row empty, off the AI.
    Unit* still(int classId, int team, const Vec2& at) {
        // Zeroed rows give a search nothing to fire, and phase 3 is neither the searching phase
        // (1) nor the acting one (2). Tests that want an action fill row 0 and set the phase
        // themselves afterwards.
        Unit* u = putAt(classId, team, at);
        for (int i = 0; i < Unit::kMacroRows; ++i) u->macroConditions[i] = u->macroProcesses[i] = 0;
        u->aiPhase = 3;
        return u;
    }
    // Counts calls, not clock seconds: at speed 1.0 it takes tick(2) to move the clock by one.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) board->timeEvent(0.5f);
    }
};

TEST_F(LoopTest, TheClockSkipsEveryOtherCallAtNormalSpeedOnly) {
    for (float speed : {1.0f, 0.5f}) {
        SCOPED_TRACE(speed);
        // The last fight leaves the scene tree before the next one is built, so that one fight is
        // up at a time.
        if (battle) battle->removeFromParent();
        fight(speed);
        board->timeEvent(0.5f);
        // The clock starts at 600. At 1.0 the first call is the skipped one, so it still reads 600
        // and drops to 599 on the second; at 0.5 both calls count, giving 599 and 598.
        EXPECT_EQ(board->battleClock, speed == 1.0f ? 600 : 599);
        board->timeEvent(0.5f);
        EXPECT_EQ(board->battleClock, speed == 1.0f ? 599 : 598);
    }
    battle->removeFromParent();
    fight(1.0f);
    tick(2);
    EXPECT_EQ(battle->timeLabel->getString(), "09 : 59");
    // The label stands at 599 seconds here (9 minutes 59), and at two calls a second 1198 calls
    // bring it to exactly 0.
    tick(2 * 599);
    EXPECT_EQ(board->battleClock, 0);
    EXPECT_EQ(battle->timeLabel->getString(), "00 : 00");
    // Not running: no tick at all.
    battle->battleState = BattleCounting;
    tick(4);
    EXPECT_EQ(board->battleClock, 0);
    // Scheduled as the start closure does: two calls a second.
    battle->removeFromParent();
    fight(1.0f);
    startFight();
    // Three seconds make six calls, of which three count: 600 - 3 = 597.
    stepSeconds(3.0f);
    EXPECT_EQ(board->battleClock, 597);
}

TEST_F(LoopTest, CostFreeTimeAndTheEtherBoostRunOut) {
    fight(0.5f);
    // A time of n lasts n ticks and ends on the one after. The boost, at 1, still holds after the
    // first tick and is back to rate 1 after the second; the free cost, at 2, holds through the
    // second and ends on the third.
    battle->costFreeSeconds = 2;
    battle->etherBoostSeconds = 1;
    battle->etherGainRate = 3;
    tick();
    EXPECT_TRUE(battle->costFree);
    EXPECT_TRUE(battle->costFreeLabel->isVisible());
    EXPECT_EQ(battle->etherGainRate, 3);
    tick();
    EXPECT_TRUE(battle->costFree);
    EXPECT_EQ(battle->etherGainRate, 1);
    EXPECT_FALSE(battle->etherBoostLabel->isVisible());
    tick();
    EXPECT_FALSE(battle->costFree);
    EXPECT_FALSE(battle->costFreeLabel->isVisible());
}

TEST_F(LoopTest, AMineHurtsEveryEnemyInReachOnceAndGoes) {
    fight(0.5f);
    const Vec2 at = centreOf(8, 5);
    // Offsets in y weigh double, as the distance for the unit called away shows: (0, 30) counts as
    // 60 and is out of reach, while (-20, 5) counts as about 22 and is hit.
    Unit* a = still(1, TeamPlayer, at + Vec2(10, 0));
    Unit* b = still(1, TeamPlayer, at + Vec2(-20, 5));
    Unit* friendOfMine = still(1, TeamEnemy, at);
    Unit* away = still(1, TeamPlayer, at + Vec2(0, 30));  // true distance 60
    // The RefPtr keeps the mine alive after the board has dropped it, so that its removed flag can
    // still be read below.
    engine::RefPtr<DamageObject> mine(DamageObject::create(DamageMine, 5, TeamEnemy, 1, at));
    board->damageObjects.pushBack(mine.get());
    a->level = b->level = 2;
    // The victim's level: [56, 104] for level 2.
    engine::Random::shared().setRecording(true);
    tick();
    EXPECT_LT(a->hp, a->maxHp);
    EXPECT_LT(b->hp, b->maxHp);
    EXPECT_EQ(friendOfMine->hp, friendOfMine->maxHp);
    EXPECT_EQ(away->hp, away->maxHp);
    EXPECT_EQ(board->damageObjects.size(), 0u);
    EXPECT_TRUE(mine->removed);
    bool levelled = false;
    // The damage itself is random, so lost hp would not tell which level was used. The bounds of
    // the recorded draws do.
    for (const auto& d : engine::Random::shared().draws())
        if (d.low == 56.0 && d.high == 104.0) levelled = true;
    EXPECT_TRUE(levelled);
}

TEST_F(LoopTest, BurningGroundHurtsBothSidesHealsFireLoversAndKillsThroughTheDeathPath) {
    fight(0.5f);
    const Vec2 at = centreOf(8, 5);
    Unit* mine = still(1, TeamPlayer, at);
    Unit* theirs = still(1, TeamEnemy, at + Vec2(20, 0));
    Unit* lover = still(1, TeamEnemy, at + Vec2(-20, 0));
    lover->trait = TraitHealedByFire;
    // Starts 50 below full, so that healing has room to show.
    lover->hp = lover->maxHp - 50;
    Unit* doomed = still(1, TeamEnemy, at + Vec2(0, 10));
    // With 1 hp left the first burn kills. The dying action checked below shows that the death was
    // played out and that more than the alive flag changed.
    doomed->hp = 1;
    doomed->direction = 0;
    // Made with 0 where the mine has TeamEnemy: the fire belongs to neither side and burns both.
    engine::RefPtr<DamageObject> fire(DamageObject::create(DamageBurningGround, 3, 0, 1, at));
    board->damageObjects.pushBack(fire.get());
    tick();
    EXPECT_LT(mine->hp, mine->maxHp);
    EXPECT_LT(theirs->hp, theirs->maxHp);
    EXPECT_GT(lover->hp, lover->maxHp - 50);
    EXPECT_FALSE(doomed->alive);
    EXPECT_EQ(doomed->actionState, ActionDying);
    EXPECT_EQ(board->damageObjects.size(), 1u);
    tick(2);
    EXPECT_EQ(board->damageObjects.size(), 0u);  // three ticks of life
}

TEST_F(LoopTest, BuffsExpireAfterTheirTicksAndALethalPoisonTickIsSafe) {
    fight(0.5f);
    Unit* u = still(1, TeamPlayer, centreOf(8, 5));
    // Three ticks of life: still there after the second tick, gone after the third.
    give(u, BuffAttUp, 3);
    give(u, 150, 1);  // a marker above the icon types never runs out here
    tick(2);
    EXPECT_TRUE(board->isBuffCheckUnit(u, BuffAttUp));
    tick();
    EXPECT_FALSE(board->isBuffCheckUnit(u, BuffAttUp));
    EXPECT_TRUE(board->isBuffCheckUnit(u, 150));
    Unit* victim = still(1, TeamPlayer, centreOf(10, 5));
    victim->hp = 1;
    give(victim, BuffPoison, 5);
    // The poison kills while the unit's buffs are being worked through, and the death empties that
    // same list. The second buff behind the poison gives the walk something left to go on to.
    give(victim, BuffDefUp, 5);
    tick();
    EXPECT_FALSE(victim->alive);
    EXPECT_EQ(victim->buffs.size(), 0u);
}

TEST_F(LoopTest, BodiesAreHiddenAfterTwentyFiveTicksAndThenOver) {
    fight(0.5f);
    Unit* u = still(1, TeamPlayer, centreOf(8, 5));
    // Damage equal to the hp left kills the unit and starts its body's count at 25.
    u->setDamage(u->hp);
    ASSERT_EQ(u->remainTicks, 25);
    tick(24);
    EXPECT_FALSE(u->bodyGone);
    tick();
    EXPECT_TRUE(u->bodyGone);
    EXPECT_EQ(u->bodySprite->getOpacity(), 0);
    tick(30);  // never counted again
    EXPECT_TRUE(u->bodyGone);
    // The count ran down to hide the body and was then put back to 25. Had the 30 further ticks
    // still counted, the value would be lower.
    EXPECT_EQ(u->remainTicks, 25);
    EXPECT_FALSE(board->isBody(u));
}

// Approach and retreat share one threshold: both fire from 90 upwards and not at 89. Approach
// measures to the current target, and a target not yet taken passes at the distance used here;
// retreat measures to goalPos.
TEST_F(LoopTest, PhaseOneRowTable) {
    fight(0.5f);
    struct Case {
        const char* what;
        int process;
        float distance;  // from the unit to its goal or target
        bool currentTarget;
        bool fires;
    };
    const Case cases[] = {
        {"attack", 20101, 300, false, true},
        {"stay never fires", 20104, 300, false, false},
        {"approach a new target", 20103, 300, false, true},
        {"approach the current target at 90", 20103, 90, true, true},
        {"approach the current target at 89", 20103, 89, true, false},
        {"retreat while 90 from the goal", 20102, 90, true, true},
        {"retreat within 89 of the goal", 20102, 89, true, false},
        {"an unbuilt skill row is passed over", 20201, 300, false, false},
        {"an unknown process never fires", 20999, 300, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unit* u = still(1, TeamPlayer, centreOf(8, 5));
        Unit* foe = still(1, TeamEnemy, centreOf(8, 5) + Vec2(c.distance, 0));
        u->macroConditions[0] = 10102;
        u->macroProcesses[0] = c.process;
        u->macroConditions[1] = 10104;  // a second row the scan reaches when the first does not fire
        u->macroProcesses[1] = 20104;
        if (c.currentTarget) u->target = foe;
        // The goal lies exactly as far off as the foe, so the one distance in a case serves both
        // gates.
        u->goalPos = u->getPosition() + Vec2(c.distance, 0);
        u->aiPhase = 1;
        board->searchingTargetProcess(u);
        // Phase 2 alone proves nothing: a search in which no row fires also ends there, with
        // ruleIndex 10 and a wall or blank as target. Row and target must match too.
        const bool fired = u->aiPhase == 2 && u->ruleIndex == 0 && u->target == foe;
        EXPECT_EQ(fired, c.fires);
        // Both leave the board, or the next case's search for the nearest enemy could find this
        // foe.
        board->removeUnit(u);
        board->removeUnit(foe);
    }
}

// Rows that repeat a search: each random pick draws anew, and a later row of
// another search (or of the first again, after another) gets its own answer.
TEST_F(LoopTest, RowsRepeatingASearchEachGetTheirOwnAnswer) {
    fight(0.5f);
    struct Row {
        int condition, process;
    };
    constexpr int kPassed = 20999;  // never fires: the scan goes on
    struct Case {
        const char* what;
        std::vector<Row> rows;
        // One for each row with condition 10101; the nearest (10102) and farthest (10103) searches
        // draw nothing.
        size_t draws;  // random picks the scan makes
        bool farthest;  // the firing row finds the far foe, else the near one
    };
    const Case cases[] = {
        {"three random picks, then the nearest", {{10101, kPassed}, {10101, kPassed}, {10101, kPassed}, {10102, 20101}}, 3, false},
        {"random picks between nearest rows", {{10102, kPassed}, {10101, kPassed}, {10102, kPassed}, {10101, 20101}}, 2, true},
        {"nearest twice, then the farthest", {{10102, kPassed}, {10102, kPassed}, {10103, 20101}}, 0, true},
        {"nearest, farthest, nearest again", {{10102, kPassed}, {10103, kPassed}, {10102, 20101}}, 0, false},
        {"farthest, then nearest twice", {{10103, kPassed}, {10102, kPassed}, {10102, 20101}}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unit* u = still(1, TeamPlayer, centreOf(8, 5));
        // Added near first, then far, so that a scripted draw of 1 picks the second of the two.
        Unit* nearFoe = still(1, TeamEnemy, centreOf(8, 5) + Vec2(200, 0));
        Unit* farFoe = still(1, TeamEnemy, centreOf(8, 5) + Vec2(500, 0));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            u->macroConditions[i] = c.rows[i].condition;
            u->macroProcesses[i] = c.rows[i].process;
        }
        // Each pick takes the far foe of the two (board order: near, far).
        engine::Rand48::shared().script(std::vector<std::int64_t>(c.draws, 1));
        u->aiPhase = 1;
        board->searchingTargetProcess(u);
        // An empty script shows that each random row drew for itself; an answer reused from an
        // earlier row would leave a value behind. With rows nearest, random, nearest, random, two
        // draws are made and the second, firing, gives the far foe.
        EXPECT_EQ(engine::Rand48::shared().scriptRemaining(), 0u);
        EXPECT_EQ(u->aiPhase, 2);
        // Just the last row has a process that fires, so four rows must end at index 3.
        EXPECT_EQ(u->ruleIndex, static_cast<int>(c.rows.size()) - 1);
        EXPECT_EQ(u->target, c.farthest ? farFoe : nearFoe);
        board->removeUnit(u);
        board->removeUnit(nearFoe);
        board->removeUnit(farFoe);
    }
}

TEST_F(LoopTest, NothingToDoMarchesOnTheRowsWallOrTheBlanks) {
    fight(0.5f);
    // The two end rows and the two on either side of the middle. The wall index is the row less 2,
    // so rows 2 to 9 map to 0 to 7; the defender's blank changes between rows 5 and 6.
    for (int row : {2, 5, 6, 9}) {
        Unit* attacker = still(1, TeamPlayer, centreOf(4, row));
        attacker->attackSide = true;
        attacker->tile = board->getTileAtXY(4, row);
        attacker->aiPhase = 1;
        board->searchingTargetProcess(attacker);
        EXPECT_EQ(attacker->target, board->wallUnits.at(static_cast<size_t>(row - 2))) << row;
        // An index past the macro rows, marking that no row was chosen.
        EXPECT_EQ(attacker->ruleIndex, 10);
        EXPECT_EQ(attacker->aiPhase, 2);
        Unit* defender = still(1, TeamEnemy, centreOf(20, row));
        defender->attackSide = false;
        defender->tile = board->getTileAtXY(20, row);
        defender->aiPhase = 1;
        board->searchingTargetProcess(defender);
        EXPECT_EQ(defender->target, row < 6 ? board->blankUnits[1] : board->blankUnits[0]) << row;
        board->removeUnit(attacker);
        board->removeUnit(defender);
    }
    // The row of the recorded tile, whatever the position says.
    Unit* drifted = still(1, TeamPlayer, centreOf(4, 7));
    drifted->attackSide = true;
    drifted->tile = board->getTileAtXY(4, 3);
    // Still in phase 3 from still(), yet the call picks a target: it is the caller that goes by
    // the phase. Tile row 3 gives wall 1, where the position in row 7 would give wall 5.
    board->searchingTargetProcess(drifted);
    EXPECT_EQ(drifted->target, board->wallUnits.at(1));
}

// Each blocked case differs from one that attacks in a single condition. With speed 5 the wait is
// 15 - 5 = 10 frames, so a counter of 9 is held back and 10 attacks. Class 1 reaches 80 but not
// 100; the archer has a near limit as well, refusing 80 and accepting 90.
TEST_F(LoopTest, PhaseTwoAttackGates) {
    fight(1.0f);
    struct Case {
        const char* what;
        int classId;
        float distance;
        int frameCounter;
        int buff;
        int targetState;
        bool blocked;  // another unit on the attacker
        bool attacks;
    };
    const Case cases[] = {
        {"in reach, ready", 1, 80, 100, 0, 0, false, true},
        {"out of reach", 1, 100, 100, 0, 0, false, false},
        {"not yet ready at x1", 1, 80, 9, 0, 0, false, false},
        {"ready at 15 - speed", 1, 80, 10, 0, 0, false, true},
        {"dontAtt", 1, 80, 100, BuffDontAtt, 0, false, false},
        {"frozen target", 1, 80, 100, 0, SpecialFrozen, false, false},
        {"standing on another", 1, 80, 100, 0, 0, true, false},
        {"archer too close", 2, 80, 100, 0, 0, false, false},
        {"archer at 90", 2, 90, 100, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unit* u = still(c.classId, TeamPlayer, centreOf(8, 5));
        Unit* foe = still(1, TeamEnemy, centreOf(8, 5) + Vec2(c.distance, 0));
        u->speed = 5;
        u->frameCounter = c.frameCounter;
        u->target = foe;
        u->macroProcesses[0] = 20101;
        // Sets up by hand what a search would have left behind: the row that fired, its target and
        // phase 2.
        u->ruleIndex = 0;
        u->aiPhase = 2;
        if (c.buff) give(u, c.buff);
        foe->specialState = c.targetState;
        Unit* other = c.blocked ? still(1, TeamPlayer, u->getPosition() + Vec2(5, 0)) : nullptr;
        board->actionDoingProcess(u);
        EXPECT_EQ(u->aiPhase == 3 && u->actionState == ActionAttacking, c.attacks);
        for (Unit* x : {u, foe, other})
            if (x) board->removeUnit(x);
    }
}

TEST_F(LoopTest, FrameCountersStopAtAThousandAndTheAttackLandsAfterItsDelay) {
    fight(1.0f);
    startFight();
    Unit* u = putAt(1, TeamPlayer, centreOf(8, 5));
    Unit* foe = putAt(1, TeamEnemy, centreOf(8, 5) + Vec2(70, 0));
    for (Unit* x : {u, foe}) {
        for (int i = 0; i < Unit::kMacroRows; ++i) x->macroConditions[i] = x->macroProcesses[i] = 0;
        x->canAct = true;
    }
    foe->canAct = false;  // stands and takes it
    // Ten frames from 995 would give 1005; the counter stops at 1000.
    u->frameCounter = 995;
    u->aiPhase = 3;
    stepFrames(10);
    EXPECT_EQ(u->frameCounter, 1000);
    u->macroConditions[0] = 10102;
    u->macroProcesses[0] = 20101;
    u->aiPhase = 1;
    const int hp = foe->hp;
    // Enough to go from the search through phase 2 into the attack, which sets the counter back to
    // 0.
    stepFrames(2);
    EXPECT_EQ(u->actionState, ActionAttacking);
    EXPECT_EQ(u->frameCounter, 0);
    // The hit comes after the attack has begun, so hp is read only once this delay has passed.
    stepSeconds(0.45f);
    EXPECT_LT(foe->hp, hp);
    stepSeconds(1.0f);
    EXPECT_EQ(u->target, foe);  // found again by its row after the attack ended
}

}  // namespace
}  // namespace fight_test
