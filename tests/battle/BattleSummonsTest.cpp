/*
 * Checks how casters bring new units onto the battle board and how the summoner's cards play out
 * over time. A summon is started either by a full cast through toSkillAction or by calling the
 * impact method itself, and the tests then look at the unit list, the serial counter, the turret
 * count and the pending removals that the board shares between these methods. Corpses, turrets and
 * phantoms are followed until they are consumed, destroyed or expired. The card tests hold
 * references to sprites and units, because delayed actions may drop them while time is advanced.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "FightFixture.h"
#include "battle/BattleScene.h"
#include "battle/DamageObject.h"
#include "battle/SummonTable.h"
#include "engine/2d/Director.h"
#include "engine/2d/Sprite.h"

namespace fight_test {
namespace {

using engine::RefPtr;
using engine::Vec2;

class SummonsTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        ASSERT_TRUE(quietFight());
        // High enough that the sound limit does not swallow plays, so tests can compare exact
        // counts.
        board->soundLimit = 100000;
    }

    // The units on the board that a caster brought, in board order.
    std::vector<Unit*> broughtBy(const Unit* caster) const {
        std::vector<Unit*> found;
        for (Unit* u : board->units)
            if (u->ownerUnit == caster) found.push_back(u);
        return found;
    }

    // Recounts from the unit list, independently of board->turretCount, so the two can be
    // compared. The alive test matters because a fallen turret can stay in the list.
    int livingTurrets() const {
        int n = 0;
        for (Unit* u : board->units)
            if (u->classId == ClassTurret && u->alive && u->isExistUnit()) ++n;
        return n;
    }

    // A corpse with its body still on the field.
    Unit* corpseAt(const Vec2& at, int level) {
        Unit* c = putAt(1, TeamPlayer, at);
        c->level = level;
        c->alive = false;
        c->hp = 0;
        c->remainTicks = 10;
        return c;
    }

    // The log keeps its lines between calls, so a test that expects an exact number clears it
    // first.
    static size_t warningsContaining(const std::string& fragment) {
        size_t n = 0;
        for (const auto& line : engine::Log::lines())
            if (line.level == engine::LogLevel::Warning && line.text.find(fragment) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(SummonsTest, MinionPairsAndZerosAndTheUndeadBySkill) {
    const int minions[][2] = {{73, 53}, {74, 59}, {89, 87}, {90, 88}, {91, 75}, {92, 85}, {93, 86}};
    for (const auto& m : minions) EXPECT_EQ(SummonTable::minionOf(m[0]), m[1]) << m[0];
    // Includes direct neighbours of the mapped classes, such as 72 and 94, and two classes that
    // are minions themselves, 75 and 88. Being a minion does not give a class one of its own.
    for (int c : {-1, 0, 14, 72, 75, 80, 88, 94, 201}) EXPECT_EQ(SummonTable::minionOf(c), 0) << c;
    const int undead[][2] = {{1, 54}, {2, 59}, {3, 63}, {0, 0}, {4, 0}, {-1, 0}};
    for (const auto& u : undead) EXPECT_EQ(SummonTable::undeadOf(u[0]), u[1]) << u[0];
}

// Every summon of a cast, through the class table's effect: its class, level,
// serial and the fields it takes from the caster.
TEST_F(SummonsTest, EachCastGivesItsSummonWithTheCastersSideAndTheNextSerial) {
    struct Case {
        int casterClass, skill, summonClass, level;
    };
    // The two levels differ so that a summon's level tells where it came from: 7 means the caster,
    // 3 the corpse.
    const int casterLevel = 7;
    const int corpseLevel = 3;
    const Case cases[] = {
        {19, 2, ClassTurret, casterLevel},
        {19, 3, ClassBattleMachine, casterLevel},
        {73, 1, 53, casterLevel},
        {74, 1, 59, casterLevel},
        {89, 1, 87, casterLevel},
        {93, 1, 86, casterLevel},
        {14, 1, 54, corpseLevel},
        {14, 2, 59, corpseLevel},
        {14, 3, 63, corpseLevel},
        {24, 3, ClassDecoy, 1},  // the smaller of the caster's level and 1
    };
    // The enemy side casts, so that every copied field differs from a default.
    Unit* caster = putAt(1, TeamEnemy, centreOf(12, 5));
    ASSERT_FALSE(caster->attackSide);
    caster->level = casterLevel;
    Unit* foe = putAt(1, TeamPlayer, centreOf(8, 5));
    // The foe must outlast all casts in the loop, as it is the shared target of every case but the
    // necromancer's.
    foe->hp = foe->maxHp = 1000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.casterClass << " skill " << c.skill);
        caster->classId = c.casterClass;
        caster->currentSkill = c.skill;
        caster->skillTargets.clear();
        // Class 14 needs a corpse as its target, and a fresh one each time because raising uses
        // the body up.
        caster->target = c.casterClass == 14 ? corpseAt(caster->getPosition() + Vec2(-90, 20), corpseLevel) : foe;
        // Read before the cast, since the summon takes this number and the counter then moves on
        // by one.
        const int serial = board->nextSerial;
        const int turrets = board->turretCount;
        board->toSkillAction(caster, caster);
        run(1.0f);

        Unit* s = nullptr;
        // Found by serial rather than by owner, so that a missing or wrong ownerUnit fails its own
        // check below instead of hiding the summon.
        for (Unit* u : board->units)
            if (u->serial == serial) s = u;
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(board->nextSerial, serial + 1);
        EXPECT_EQ(s->classId, c.summonClass);
        EXPECT_EQ(s->level, c.level);
        EXPECT_EQ(s->team, TeamEnemy);
        EXPECT_FALSE(s->attackSide);
        EXPECT_EQ(s->ownerUnit, caster);
        EXPECT_TRUE(s->onBoard);
        EXPECT_EQ(s->getParent(), board);
        // Depth follows the y position: the higher a unit stands, the lower its z order and the
        // further back it is drawn.
        EXPECT_EQ(s->getLocalZOrder(), static_cast<int>(3000.0f - s->getPositionY()));
        EXPECT_EQ(s->tile, board->getCurrentTileAtPos(s->getPosition(), false));
        EXPECT_EQ(s->macroConditions[0], 10102);
        EXPECT_EQ(s->macroProcesses[0], 20101);
        // The summon gets a single rule in row 0. The remaining rows must be zero, so no rule of
        // the caster leaks into it.
        for (int i = 1; i < Unit::kMacroRows; ++i) {
            EXPECT_EQ(s->macroConditions[i], 0);
            EXPECT_EQ(s->macroProcesses[i], 0);
        }
        EXPECT_EQ(board->turretCount, turrets + (c.summonClass == ClassTurret ? 1 : 0));
        if (c.summonClass == ClassDecoy) {
            EXPECT_EQ(s->remainTicks, 4);
        }
        // For these two classes the place depends on the caster alone. The other summons are
        // placed with regard to a corpse or an enemy.
        if (c.casterClass == 19 || c.casterClass == 73) {
            EXPECT_EQ(s->getPosition(), BattleBoard::sidePointOf(caster));
        }
        // Cleared away so that the next case starts without this summon on the field.
        board->removeUnit(s);
    }
}

TEST_F(SummonsTest, AMinionCasterWithoutMinionAndAnUnknownUndeadSkillBringNothingWithOneWarning) {
    Unit* caster = putAt(1, TeamEnemy, centreOf(12, 5));
    caster->target = corpseAt(caster->getPosition() + Vec2(-90, 20), 2);
    const size_t before = board->units.size();
    const int serial = board->nextSerial;
    engine::Log::clear();
    // Class 75 has no entry in the minion table, so the lookup yields 0 and the summon stops with
    // a warning.
    caster->classId = 75;
    board->recallMop(caster, caster);
    EXPECT_EQ(warningsContaining("no minion"), 1u);
    caster->classId = 14;
    // The corpse is valid here, so skill 4, which maps to 0, is the reason for the refusal.
    // Nothing may be used up on the way: no serial, no pending removal, and the corpse keeps its
    // 10 ticks.
    board->makeUndeadImpact(caster, 4);
    EXPECT_EQ(warningsContaining("raises nothing"), 1u);
    EXPECT_EQ(board->units.size(), before);
    EXPECT_EQ(board->nextSerial, serial);
    EXPECT_EQ(board->pendingRemoval.size(), 0u);
    EXPECT_EQ(caster->target->remainTicks, 10);
}

TEST_F(SummonsTest, ACastleMachineReplacesTheMountAndStaysOffTheBoard) {
    Unit* meister = putAt(19, TeamPlayer, centreOf(8, 5));
    meister->level = 12;
    const size_t before = board->units.size();
    const int serial = board->nextSerial;
    board->makeCastleMachine(meister, meister);
    ASSERT_NE(meister->mountUnit, nullptr);
    // Holds the first machine beyond its replacement. It also keeps its address occupied, so the
    // later comparison of pointers cannot match by reuse of the memory.
    RefPtr<Unit> first(meister->mountUnit);
    EXPECT_TRUE(meister->mounted);
    EXPECT_EQ(first->classId, ClassCastleMachine);
    EXPECT_EQ(first->serial, meister->serial);  // the rider's, no new serial
    EXPECT_EQ(first->level, 12);
    EXPECT_EQ(first->team, TeamPlayer);
    EXPECT_FALSE(first->isExistUnit());
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(board->units.size(), before);
    EXPECT_EQ(board->nextSerial, serial);
    EXPECT_EQ(meister->target, nullptr);
    EXPECT_EQ(meister->aiPhase, 1);

    board->makeCastleMachine(meister, meister);
    ASSERT_NE(meister->mountUnit, nullptr);
    EXPECT_NE(meister->mountUnit, first.get());
    stepFrames(1);  // the creation's autorelease is over
    EXPECT_EQ(first->getReferenceCount(), 1u);  // only this test holds the old one
    // A dead meister builds nothing.
    Unit* second = meister->mountUnit;
    // The refusal must come before the present mount is dropped, otherwise a dead rider would lose
    // its machine.
    meister->alive = false;
    board->makeCastleMachine(meister, meister);
    EXPECT_EQ(meister->mountUnit, second);
}

TEST_F(SummonsTest, TwelveEnemiesOnPlainGroundGiveTheTenNearestPhantoms) {
    Unit* guard = putAt(24, TeamPlayer, centreOf(8, 6));
    guard->level = 30;
    const Vec2 g = guard->getPosition();
    std::vector<Unit*> enemies;
    // Twelve on plain ground, the farthest first in board order; two are dropped.
    for (int i = 11; i >= 0; --i) {
        // Distances run from 540 for i = 11 down to 100 for i = 0, in steps of 40.
        Unit* e = putAt(1, TeamEnemy, g + Vec2(100.0f + 40.0f * static_cast<float>(i), 0.0f));
        ASSERT_EQ(e->tile->tileKind, TilePlain);
        enemies.push_back(e);
    }
    // This dead enemy and the ally below are only 60 away, nearer than any real candidate. If
    // either were counted it would take one of the ten places and change the offsets.
    Unit* dead = putAt(1, TeamEnemy, g + Vec2(0, 60));
    dead->alive = false;
    Unit* ally = putAt(1, TeamPlayer, g + Vec2(0, -60));
    const int serial = board->nextSerial;
    const size_t before = board->units.size();
    board->decoyAttack(guard, guard);

    const std::vector<Unit*> phantoms = broughtBy(guard);
    ASSERT_EQ(phantoms.size(), 10u);
    EXPECT_EQ(board->units.size(), before + 10);
    // Twelve phantoms are created and ranked before two are discarded, so the serial counter moves
    // by 12 while the board grows by 10.
    EXPECT_EQ(board->nextSerial, serial + 12);  // every candidate took a serial
    std::vector<int> offsets;
    for (Unit* p : phantoms) {
        EXPECT_EQ(p->classId, ClassDecoy);
        EXPECT_EQ(p->level, 1);
        EXPECT_EQ(p->remainTicks, 4);
        ASSERT_NE(p->bodySprite, nullptr);
        EXPECT_EQ(p->bodySprite->getOpacity(), 120);
        EXPECT_NEAR(p->getPositionY(), g.y, 0.01f);
        // A phantom stands at its enemy's distance less 180, so 100 gives -80 and 460 gives 280.
        // Rounding removes the small float error before the integer comparison.
        offsets.push_back(static_cast<int>(std::lround(p->getPositionX() - g.x)));
    }
    // 180 short of each enemy (100 .. 540 away): the closest lands 80 behind the
    // guard; of the twelve, those at 320 and 360 from the guard are dropped.
    std::sort(offsets.begin(), offsets.end());
    EXPECT_EQ(offsets, (std::vector<int>{-80, -40, 0, 40, 80, 120, 160, 200, 240, 280}));
    (void)dead;
    (void)ally;

    // Four battle ticks, then the phantoms are gone.
    battle->battleState = BattleRunning;
    auto tick = [&] {
        board->timeEvent(0.5f);
        board->timeEvent(0.5f);
    };
    // The phantoms start with 4 ticks. After three they still have one and must be visible, and
    // the fourth hides and kills them.
    for (int t = 0; t < 3; ++t) tick();
    for (Unit* p : phantoms) EXPECT_FALSE(p->bodyGone);
    tick();
    for (Unit* p : phantoms) {
        EXPECT_TRUE(p->bodyGone);
        EXPECT_FALSE(p->alive);
    }
}

TEST_F(SummonsTest, ANecromancerRaisesAFreshCorpseOnceAndNeverAHiddenBody) {
    Unit* necro = putAt(1, TeamEnemy, centreOf(12, 5));
    necro->classId = 14;
    Unit* corpse = corpseAt(necro->getPosition() + Vec2(-90, 20), 5);
    const int removed = board->removedUnitCount;
    necro->target = corpse;
    board->makeUndeadImpact(necro, 1);
    // Set again so that the second attempt has the same corpse as target whatever the first one
    // did to the field. It must fail because the body is used up, not for want of a target.
    necro->target = corpse;
    board->makeUndeadImpact(necro, 2);  // the same frame: the body is consumed
    const std::vector<Unit*> raised = broughtBy(necro);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0]->classId, 54);
    EXPECT_EQ(raised[0]->getPosition(), corpse->getPosition());
    EXPECT_EQ(raised[0]->level, 5);
    // Zero ticks mark the corpse as consumed at once, while its removal from the board waits in
    // pendingRemoval until the next frame. That mark is what blocks a second raise or a revival in
    // between.
    EXPECT_EQ(corpse->remainTicks, 0);
    EXPECT_EQ(board->pendingRemoval.size(), 1u);
    // Nor can it be revived before it goes.
    board->rebirthUnit(corpse);
    EXPECT_FALSE(corpse->alive);

    // The next frame takes the corpse off the board, so a reference is needed to look at it
    // afterwards.
    RefPtr<Unit> heldCorpse(corpse);
    stepFrames(1);
    EXPECT_FALSE(board->units.contains(corpse));
    EXPECT_EQ(corpse->getParent(), nullptr);
    EXPECT_FALSE(corpse->isExistUnit());
    EXPECT_EQ(board->removedUnitCount, removed + 1);
    EXPECT_EQ(board->pendingRemoval.size(), 0u);
    // The removal also clears the target of the unit that pointed at the corpse, so no pointer to
    // it stays behind there.
    EXPECT_EQ(necro->target, nullptr);

    // A body the tick has hidden, and a living unit, are never raised.
    Unit* hidden = corpseAt(necro->getPosition() + Vec2(-90, -20), 5);
    // Hides the body while wait ticks remain. The corpse therefore passes the tick condition, and
    // bodyGone alone has to stop the raise.
    board->removeWaitAndHide(hidden);
    ASSERT_TRUE(hidden->bodyGone);
    ASSERT_GT(hidden->remainTicks, 0);
    Unit* living = putAt(1, TeamPlayer, necro->getPosition() + Vec2(-180, 0));
    for (Unit* t : {hidden, living}) {
        necro->target = t;
        board->makeUndeadImpact(necro, 1);
    }
    EXPECT_EQ(broughtBy(necro).size(), 1u);
    EXPECT_EQ(board->pendingRemoval.size(), 0u);
    stepFrames(1);
    EXPECT_TRUE(board->units.contains(hidden));
    EXPECT_EQ(board->removedUnitCount, removed + 1);
}

TEST_F(SummonsTest, AMeisterWithFiveTurretsBuildsNoSixthUntilOneFalls) {
    battle->battleState = BattleRunning;  // the AI step, without the tick
    battle->playerEther = 9999;
    Unit* meister = putAt(19, TeamPlayer, centreOf(4, 2));
    meister->level = 99;
    // Wipes the rules that came with the unit, so that rule 0, set just below, is the only one
    // that can choose the turret.
    for (int i = 0; i < Unit::kMacroRows; ++i) meister->macroConditions[i] = meister->macroProcesses[i] = 0;
    meister->macroConditions[0] = 10102;  // the nearest enemy
    meister->macroProcesses[0] = 20202;   // skill 2, the turret
    Unit* foe = putAt(1, TeamEnemy, centreOf(20, 6));
    foe->hp = foe->maxHp = 1000000;

    // Five turrets well away from the meister.
    std::vector<Unit*> turrets;
    const Vec2 spots[] = {centreOf(14, 9), centreOf(16, 9), centreOf(18, 9), centreOf(14, 11), centreOf(18, 11)};
    for (const Vec2& at : spots) {
        // setTurret builds at the caster's goalPos, so moving that point places all five without
        // moving the meister.
        meister->goalPos = at;
        board->setTurret(meister, meister);
        // A new unit is appended to the list, so the last entry is the turret just built.
        turrets.push_back(board->units.at(board->units.size() - 1));
    }
    ASSERT_EQ(board->turretCount, 5);
    ASSERT_EQ(livingTurrets(), 5);
    // The meister stands well away from the turrets, so it is the cap of five that forbids
    // building here.
    ASSERT_FALSE(board->isAbleMeisterMakeObject(meister->getPosition()));

    // With the cap reached, rule 0 matches its condition but its skill cannot be used. The search
    // must pass over it rather than start a cast that builds nothing.
    board->searchingTargetProcess(meister);
    EXPECT_NE(meister->currentSkill, 2);
    EXPECT_NE(meister->ruleIndex, 0);

    // One falls: the count follows, and the rule fires again.
    board->damageProcessUnit(turrets[2], turrets[2]->hp);
    EXPECT_EQ(board->turretCount, 4);
    EXPECT_EQ(livingTurrets(), 4);
    // Puts the meister back to where it looks for a target, without anything left from the first
    // search.
    meister->aiPhase = 1;
    meister->target = nullptr;
    board->searchingTargetProcess(meister);
    EXPECT_EQ(meister->currentSkill, 2);
    EXPECT_EQ(meister->ruleIndex, 0);
    board->toSkillAction(meister, meister);
    run(1.0f);
    EXPECT_EQ(board->turretCount, 5);
    EXPECT_EQ(livingTurrets(), 5);
    EXPECT_EQ(broughtBy(meister).size(), 6u);  // the fallen one's body stays
}

TEST_F(SummonsTest, ATurretBurntOnTheGroundLowersTheCount) {
    battle->battleState = BattleRunning;
    Unit* meister = putAt(19, TeamPlayer, centreOf(8, 5));
    for (const Vec2& at : {centreOf(12, 5), centreOf(12, 9)}) {
        meister->goalPos = at;
        board->setTurret(meister, meister);
    }
    ASSERT_EQ(board->turretCount, 2);
    Unit* burnt = broughtBy(meister).front();
    // With 1 hp left, a single tick on the fire is deadly.
    burnt->hp = 1;
    // The fire belongs to the enemy and lies exactly at the turret's origin, with ticks to spare
    // for the one battle tick that follows.
    RefPtr<DamageObject> fire(DamageObject::create(DamageBurningGround, 3, TeamEnemy, 1, burnt->getOriginPosition()));
    board->damageObjects.pushBack(fire.get());
    board->timeEvent(0.5f);
    board->timeEvent(0.5f);  // one battle tick at normal speed
    EXPECT_FALSE(burnt->alive);
    EXPECT_TRUE(burnt->bodyGone);
    // Death by ground damage runs inside the tick and not through a direct damageProcessUnit call
    // from the test, and it must lower the count just the same.
    EXPECT_EQ(board->turretCount, 1);
    EXPECT_EQ(livingTurrets(), 1);
}

TEST_F(SummonsTest, ADeadOrMissingCasterSummonsNothing) {
    Unit* caster = putAt(19, TeamPlayer, centreOf(8, 5));
    caster->goalPos = centreOf(9, 5);
    caster->alive = false;
    const size_t before = board->units.size();
    board->setTurret(caster, caster);
    board->makeBattleMachine(caster, caster);
    // The class is changed to suit each summon, so every call would be valid for a living caster
    // and the alive flag is what stops it.
    caster->classId = 73;
    board->recallMop(caster, caster);
    caster->classId = 24;
    board->decoyAttack(caster, caster);
    board->setTurret(nullptr, nullptr);
    board->recallMop(nullptr, nullptr);
    board->makeUndeadImpact(nullptr, 1);
    board->decoyAttack(nullptr, nullptr);
    board->makeCastleMachine(nullptr, nullptr);
    EXPECT_EQ(board->units.size(), before);
    EXPECT_EQ(board->turretCount, 0);
}


// --- the summoner's cards ---------------------------------------------------------------------

class SummonCardTest : public SummonsTest {
protected:
    void SetUp() override {
        SummonsTest::SetUp();
        summoner = putAt(20, TeamPlayer, centreOf(8, 5));
        ally = putAt(1, TeamPlayer, centreOf(8, 7));
        // With 1 hp out of 100000 even a small heal is visible, which is what healed() relies on.
        ally->hp = 1;
        ally->maxHp = 100000;
    }
    // The card effect: a healed ally, for the fairy.
    bool healed() const { return ally->hp > 1; }
    // The show's sprites have no names, so they are recognised by their exact z order. The first
    // match among the board's direct children is returned.
    engine::Sprite* spriteAtZ(int z) const {
        for (engine::Node* n : board->getChildren())
            if (n->getLocalZOrder() == z)
                if (auto* s = dynamic_cast<engine::Sprite*>(n)) return s;
        return nullptr;
    }
    Unit* summoner = nullptr;
    Unit* ally = nullptr;
};

TEST_F(SummonCardTest, TheEffectComesOneSecondTimesTheSpeedFactorAfterTheShowBegins) {
    for (float f : {1.0f, 0.5f}) {
        SCOPED_TRACE(testing::Message() << "speed factor " << f);
        DataManager::getInstance()->battleSpeedFactor = f;
        ally->hp = 1;
        summoner->skillTargets.clear();
        summoner->skillTargets.pushBack(ally);
        const Vec2 point = summoner->getPosition() + Vec2(0, 200);
        engine::AudioEngine::clearRequests();
        board->showSummonCardEffect(summoner, 1, point);
        EXPECT_EQ(effectsPlayed("sound/se_flame.wav"), 1u);
        // Both sprites get their z order from the show's point and differ by one, which is enough
        // to tell them apart.
        engine::Sprite* card = spriteAtZ(static_cast<int>(5010.0f - point.y));
        engine::Sprite* back = spriteAtZ(static_cast<int>(5011.0f - point.y));
        ASSERT_NE(card, nullptr);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(card->getOpacity(), 0);
        EXPECT_FLOAT_EQ(back->getScaleX(), 0.0f);
        // Keeps the background alive after the board drops it, so its missing parent can be
        // checked.
        RefPtr<engine::Sprite> heldBack(back);
        // At 60 frames a second the effect is due after 60 frames for factor 1 and 30 for factor
        // 0.5. The first stretch stops just before, at 58 or 29, and the second ends just after,
        // at 63 or 32.
        stepFrames(static_cast<int>(58.0f * f));
        EXPECT_FALSE(healed());
        EXPECT_EQ(back->getParent(), board);
        stepFrames(static_cast<int>(4.0f * f) + 1);
        EXPECT_TRUE(healed());
        EXPECT_EQ(back->getParent(), nullptr);  // the background goes with the effect
        // Lets the rest of the show finish, so its sprites are not mistaken for those of the next
        // round.
        run(1.0f);
    }
}

TEST_F(SummonCardTest, AKilledSummonerStillGetsItsCardAndARemovedOneDoesNot) {
    struct Case {
        const char* name;
        bool kill, remove, effect;
    };
    const Case cases[] = {
        {"alive", false, false, true},
        {"killed during the show", true, false, true},
        {"removed from the board", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* s = putAt(20, TeamPlayer, centreOf(10, 5));
        ally->hp = 1;
        s->skillTargets.pushBack(ally);
        board->showSummonCardEffect(s, 1, s->getPosition() + Vec2(0, 200));
        // Half a second falls inside the show, and the 0.6 that follow carry it past the one
        // second mark where the effect fires. Killing leaves the summoner on the board and the
        // effect still comes, while removal cancels it.
        run(0.5f);
        if (c.kill) board->damageProcessUnit(s, s->hp);
        if (c.kill) {
            ASSERT_FALSE(s->alive);
        }
        if (c.remove) board->removeUnit(s);
        run(0.6f);
        EXPECT_EQ(healed(), c.effect);
    }
}

TEST_F(SummonCardTest, ASummonersCastShowsItsCardAndTheShibaAndKirinStrikeAtItsEnd) {
    Unit* foe = putAt(1, TeamEnemy, centreOf(12, 5));
    foe->hp = foe->maxHp = 100000;
    engine::Random::shared().script({}, engine::ScriptEnd::FallBack);
    const struct {
        int kind;
        const char* sound;
    } cards[] = {{2, "sound/se_snow.wav"}, {3, "sound/se_spark.wav"}};
    for (const auto& c : cards) {
        SCOPED_TRACE(testing::Message() << "card " << c.kind);
        summoner->currentSkill = c.kind;
        summoner->target = foe;
        // The search fills in the targets for the current skill and has to succeed before the cast
        // is started.
        ASSERT_TRUE(board->skillSearchTarget(summoner));
        const int hp = foe->hp;
        engine::AudioEngine::clearRequests();
        board->toSkillAction(summoner, summoner);
        // The strike is due at 0.2 + 1.0 = 1.2 seconds. At 1.15 its sound must not have been
        // requested yet, and at 1.25 it must have been requested once.
        run(1.15f);  // the show starts 0.2 into the cast
        EXPECT_EQ(effectsPlayed("sound/se_flame.wav"), 1u);
        EXPECT_EQ(effectsPlayed(c.sound), 0u);
        run(0.1f);
        EXPECT_EQ(effectsPlayed(c.sound), 1u);
        run(1.0f);
        EXPECT_LT(foe->hp, hp);
        EXPECT_EQ(summoner->actionState, ActionCasting);  // busy for the animation plus 2.0
        // At 2.25 seconds the summoner is still casting. Two more seconds bring it to 4.25, which
        // is beyond the busy time.
        run(2.0f);
        EXPECT_NE(summoner->actionState, ActionCasting);
        // Removes any ice left on the foe, so the second card meets an unfrozen target.
        board->removeIce(foe);
    }
}

TEST_F(SummonCardTest, TheDragonFliesInAndBreathesOnTheTargets) {
    Unit* foe = putAt(1, TeamEnemy, centreOf(12, 5));
    foe->hp = foe->maxHp = 100000;
    summoner->skillTargets.pushBack(foe);
    // Skips the show and calls its end directly, so the times below count from the dragon's start.
    board->endShowCardEffUnit(summoner, 4);
    engine::Sprite* dragon = spriteAtZ(8100);
    ASSERT_NE(dragon, nullptr);
    RefPtr<engine::Sprite> held(dragon);  // it removes itself
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // It starts outside the visible area, beyond the upper right corner, and fully transparent.
    EXPECT_EQ(dragon->getPosition(), Vec2(visible.width + 1800.0f, visible.height + 1400.0f));
    EXPECT_EQ(dragon->getOpacity(), 0);
    EXPECT_FLOAT_EQ(dragon->getScale(), 2.0f);
    // The breath falls between 0.38 and 0.43 seconds. It empties the summoner's target list at
    // that moment, and the damage may land later.
    run(0.38f);
    EXPECT_EQ(summoner->skillTargets.size(), 1u);
    run(0.05f);
    EXPECT_TRUE(summoner->skillTargets.empty());  // the breath took them
    run(2.0f);
    EXPECT_LT(foe->hp, foe->maxHp);
    EXPECT_EQ(dragon->getParent(), nullptr);
}

TEST_F(SummonCardTest, ABoardTornDownMidShowRunsNoLaterEffectAndLeaksNothing) {
    // The ally goes down with the board, so a reference is needed to read its hp at the end.
    RefPtr<Unit> heldAlly(ally);
    summoner->skillTargets.pushBack(ally);
    board->showSummonCardEffect(summoner, 1, summoner->getPosition() + Vec2(0, 200));
    board->endShowCardEffUnit(summoner, 4);  // the dragon in flight as well
    run(0.3f);
    board->removeFromParent();
    // The fixture's pointer must not outlive the board that was just taken down.
    board = nullptr;
    // Longer than the second after which the card would have healed, so an hp of 1 proves that the
    // pending action died with the board.
    run(2.0f);
    EXPECT_EQ(heldAlly->hp, 1);
}

TEST_F(SummonCardTest, AnUnknownCardShowsNothingWithOneWarning) {
    const size_t children = board->getChildren().size();
    engine::Log::clear();
    engine::AudioEngine::clearRequests();
    board->showSummonCardEffect(summoner, 5, summoner->getPosition());
    // Kinds 5 and 0 lie just outside the cards 1 to 4. Both entry points check the kind for
    // themselves and log one warning each, which makes two.
    board->endShowCardEffUnit(summoner, 0);
    EXPECT_EQ(warningsContaining("no summon card"), 2u);
    EXPECT_EQ(board->getChildren().size(), children);
    EXPECT_EQ(effectsPlayed("sound/se_flame.wav"), 0u);
}

}  // namespace
}  // namespace fight_test
