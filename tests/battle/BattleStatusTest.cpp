/*
 * Exercises the battle board's status effects by calling its buff, charm, freeze, cure, heal,
 * bottle and ground object methods directly on hand-placed units, then reading back unit fields
 * and child nodes. Two player units and an enemy stand on a quiet board, and the tests reshape
 * them through class, team, hp or hidden flags before the call. Where a duration matters, time
 * moves through pairs of half second timeEvent calls, one pair per battle tick. Chance is pinned
 * by scripting the shared random source before the call that draws from it, and recorded draws
 * expose the bands that were rolled.
 */
#include "FightFixture.h"
#include "battle/BattleScene.h"
#include "battle/BuffObj.h"
#include "battle/DamageObject.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"

namespace fight_test {
namespace {

using engine::Vec2;

// Three units one tile apart in a row, so that the ally and the enemy are both close to the
// caster. They are placed as class 1, and tests that need another class overwrite classId
// afterwards.
class StatusTest : public FightTest {
protected:
    // The base fixture has to run first, since the board comes from it. A failed assertion here
    // ends SetUp before the units are placed, and the test body is then skipped.
    void SetUp() override {
        FightTest::SetUp();
        ASSERT_TRUE(quietFight());
        caster = putAt(1, TeamPlayer, centreOf(8, 5));
        ally = putAt(1, TeamPlayer, centreOf(9, 5));
        enemy = putAt(1, TeamEnemy, centreOf(10, 5));
    }
    // The result follows the order of the buffs container, so comparing it with a list checks
    // which buffs exist and also the order in which they were added.
    std::vector<int> types(Unit* u) const {
        std::vector<int> out;
        for (BuffObj* b : u->buffs) out.push_back(b->buffType);
        return out;
    }
    // Looks at direct children of the board and not at those of the units, so a particle attached
    // to a unit would not be counted.
    size_t particlesOnBoard() const {
        size_t n = 0;
        for (engine::Node* c : board->getChildren())
            if (dynamic_cast<engine::ParticleSystem*>(c)) ++n;
        return n;
    }
    Unit* caster = nullptr;
    Unit* ally = nullptr;
    Unit* enemy = nullptr;
};

TEST_F(StatusTest, ExtendingKeepsTheLargerTicksWithoutASecondEffect) {
    board->drawBuffUnit(ally, BuffPoison, 8);
    // Counted after the first poison, so its own effect is part of the baseline and any growth
    // later comes from an extension.
    const size_t particles = particlesOnBoard();
    EXPECT_EQ(ally->bodySprite->getColor(), engine::Color3B(0, 255, 0));
    // The green tint is wiped by hand. If an extension tinted the sprite again, the final colour
    // check would see green instead of white.
    ally->bodySprite->setColor(engine::Color3B::WHITE);
    // A shorter duration must not cut the running one: 5 against 8 leaves 8, while the later 12
    // replaces it. Durations are not summed either, or the first extension would give 13.
    board->drawBuffUnit(ally, BuffPoison, 5);
    EXPECT_EQ(board->getBuffObject(ally, BuffPoison)->remainTicks, 8);
    board->drawBuffUnit(ally, BuffPoison, 12);
    EXPECT_EQ(board->getBuffObject(ally, BuffPoison)->remainTicks, 12);
    EXPECT_EQ(ally->buffs.size(), 1u);
    EXPECT_EQ(particlesOnBoard(), particles);  // no second particle
    EXPECT_EQ(ally->bodySprite->getColor(), engine::Color3B::WHITE);  // no second tint

    // speedUp multiplies once; its removal restores the base whatever happened since.
    ally->speed = ally->baseSpeed = 10;
    board->drawBuffUnit(ally, BuffSpeedUp, 5);
    board->drawBuffUnit(ally, BuffSpeedUp, 5);
    // One application takes 10 to 16, a factor of 1.6. A second multiplication would have given
    // about 25.
    EXPECT_EQ(ally->speed, 16);
    // A foreign change to the speed shows how removal works: it copies baseSpeed back. Dividing
    // the current 3 by the factor would end near 1 instead of 10.
    ally->speed = 3;
    board->removeBuffUnit(ally, BuffSpeedUp);
    EXPECT_EQ(ally->speed, 10);
}

TEST_F(StatusTest, IconsPopInByCountAndRelayoutOverTheRemainingBuffs) {
    // The three buffs fill indexes 0, 1 and 2 in this order. On arrival an icon's x depends on how
    // many buffs were there before it.
    for (int t : {BuffAttUp, BuffDefUp, BuffCriUp}) board->drawBuffUnit(ally, t, 5);
    const BuffObj* third = ally->buffs.at(2);
    EXPECT_EQ(third->iconSprite->getParent(), ally);
    EXPECT_FLOAT_EQ(third->iconSprite->getPositionX(), 50.0f);  // 10 x 2 + 30
    EXPECT_EQ(third->iconSprite->getLocalZOrder(), 12);
    // Removing the first buff shifts the others down one index, and the relayout places them at 30
    // and 50, which is 20 per index rather than the 10 used on arrival.
    board->removeBuffUnit(ally, BuffAttUp);
    ASSERT_EQ(types(ally), (std::vector<int>{BuffDefUp, BuffCriUp}));
    EXPECT_FLOAT_EQ(ally->buffs.at(0)->iconSprite->getPositionX(), 30.0f);
    EXPECT_FLOAT_EQ(ally->buffs.at(1)->iconSprite->getPositionX(), 50.0f);  // j counts the remaining
    // This is the same icon as third. Its x is 50 before and after, so the step from 12 to 13 in z
    // order is what shows that the relayout touched it.
    EXPECT_EQ(ally->buffs.at(1)->iconSprite->getLocalZOrder(), 13);
    // A hidden enemy's new icon is invisible.
    enemy->hidden = true;
    board->drawBuffUnit(enemy, BuffAttUp, 5);
    EXPECT_EQ(enemy->buffs.at(0)->iconSprite->getOpacity(), 0);
}

TEST_F(StatusTest, BuffsLandOnlyOnFightersUpTo101) {
    for (int c : {ClassCastleMachine, ClassDecoy, ClassTurret, ClassHeroCaster, ClassBlank}) {
        SCOPED_TRACE(c);
        Unit* u = putAt(1, TeamPlayer, centreOf(11, 6));
        // The class is changed after placement, so the unit is otherwise an ordinary one and
        // classId alone decides the refusal.
        u->classId = c;
        board->drawBuffUnit(u, BuffAttUp, 5);
        EXPECT_TRUE(u->buffs.empty());
        // Back to class 1 first, so that removeUnit handles the unit as the class it was placed
        // with.
        u->classId = 1;
        board->removeUnit(u);
    }
    board->drawBuffUnit(board->castleUnit, BuffAttUp, 5);
    EXPECT_TRUE(board->castleUnit->buffs.empty());
}

TEST_F(StatusTest, CharmAt79And80ForThePriestAnd29And30OtherwiseBossesNever) {
    startFight();
    Unit* priest = putAt(1, TeamPlayer, centreOf(7, 5));
    priest->classId = 23;
    struct Case {
        int charmerClass, draw, targetClass;
        bool flips;
        int ticks;
    };
    // Class 23 succeeds on draws below 80 and holds for 10 ticks, class 20 on draws below 30 for 5
    // ticks. The pairs 79/80 and 29/30 sit on both sides of each limit. In the last row a draw of
    // 0 would pass either limit, so the target's class 90 is what refuses the charm.
    const Case cases[] = {
        {23, 79, 1, true, 10}, {23, 80, 1, false, 0}, {20, 29, 1, true, 5},
        {20, 30, 1, false, 0}, {23, 0, 90, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.charmerClass << " draw " << c.draw << " target " << c.targetClass);
        Unit* t = putAt(1, TeamEnemy, centreOf(11, 7));
        t->classId = c.targetClass;
        priest->classId = c.charmerClass;
        // charmUnit gets null as its first argument and finds the charmer through the target's
        // currentAttMeUnit, so this must be set before the call.
        t->currentAttMeUnit = priest;
        engine::Random::shared().script({static_cast<double>(c.draw)});
        board->charmUnit(nullptr, t);
        EXPECT_EQ(t->team, c.flips ? TeamPlayer : TeamEnemy);
        if (c.flips) {
            EXPECT_EQ(board->getBuffObject(t, BuffCharm)->remainTicks, c.ticks);
            // The ticks are read before this call because removal takes the buff away. Removal
            // also has to give the unit its old team back.
            board->removeBuffUnit(t, BuffCharm);
            EXPECT_EQ(t->team, TeamEnemy);
        }
        t->classId = 1;
        board->removeUnit(t);
    }
    // Not while the battle is not running.
    battle->battleState = BattleCounting;
    enemy->currentAttMeUnit = priest;
    board->charmUnit(nullptr, enemy);
    EXPECT_EQ(enemy->team, TeamEnemy);
}

TEST_F(StatusTest, APriestsCharmFlipsForTenTicksAndBack) {
    startFight();
    Unit* priest = putAt(1, TeamPlayer, centreOf(7, 5));
    priest->classId = 23;
    enemy->currentAttMeUnit = priest;
    // Pins the charm's draw to 0, well below the priest's limit of 80. The script is followed by a
    // fallback because the ticks below may draw more numbers.
    engine::Random::shared().script({0}, engine::ScriptEnd::FallBack);
    board->charmUnit(nullptr, enemy);
    ASSERT_EQ(enemy->team, TeamPlayer);
    // A fresh search sees it on the player's side.
    EXPECT_EQ(board->getNearTarget(caster, true) == enemy || board->getNearTarget(caster, true) == ally, true);
    // Each pass is one battle tick made of two half seconds. Nine passes leave one of the ten
    // charm ticks, so the unit is still on the player's side, and the tenth ends it.
    for (int i = 0; i < 9; ++i) board->timeEvent(0.5f), board->timeEvent(0.5f);
    EXPECT_EQ(enemy->team, TeamPlayer);
    board->timeEvent(0.5f);
    board->timeEvent(0.5f);
    EXPECT_EQ(enemy->team, TeamEnemy);
}

TEST_F(StatusTest, FreezeShockAndHealsThaw) {
    // Protected: never frozen.
    board->drawBuffUnit(ally, BuffProtect, 5);
    ASSERT_NE(ally->auraSprite, nullptr);
    board->icingUnit(ally);
    EXPECT_EQ(ally->specialState, SpecialNone);
    board->removeBuffUnit(ally, BuffProtect);
    EXPECT_EQ(ally->auraSprite, nullptr);

    board->icingUnit(ally);
    EXPECT_EQ(ally->specialState, SpecialFrozen);
    EXPECT_EQ(ally->specialStateTicks, 5);
    EXPECT_FALSE(ally->canAct);
    EXPECT_EQ(ally->bodySprite->getColor(), engine::Color3B(0, 216, 255));
    // No tick passes between the freeze and this call, so the thaw comes from the heal and not
    // from the five ticks running out. The tint and canAct are restored with it.
    board->healingProcessUnit(ally, -1);
    EXPECT_EQ(ally->specialState, SpecialNone);
    EXPECT_TRUE(ally->canAct);
    EXPECT_EQ(ally->bodySprite->getColor(), engine::Color3B::WHITE);

    // Shock replaces the freeze and ends on a heal too.
    board->icingUnit(ally);
    // The unit is still frozen here. The shock must take over the state instead of being refused,
    // and it brings an aura that the heal below removes again.
    board->shockUnit(ally);
    EXPECT_EQ(ally->specialState, SpecialShocked);
    EXPECT_NE(ally->auraSprite, nullptr);
    board->healingProcessUnit(ally, -1);
    EXPECT_EQ(ally->specialState, SpecialNone);
    EXPECT_EQ(ally->auraSprite, nullptr);
    EXPECT_EQ(ally->aiPhase, 1);
}

TEST_F(StatusTest, ATurretFreezesWithoutOverlayAndThawsAfterFiveTicksOrAHeal) {
    startFight();
    engine::RefPtr<Unit> turret = putTurret(TeamPlayer, centreOf(9, 6));
    ASSERT_TRUE(turret);
    turret->alive = true;
    turret->canAct = true;
    // Makes sure the case is the intended one: with no overlay sprite, both freezing and thawing
    // have to work on a null iceOverlay.
    ASSERT_EQ(turret->iceOverlay, nullptr);
    board->icingUnit(turret.get());
    EXPECT_EQ(turret->specialState, SpecialFrozen);
    // Five ticks of two half seconds use up the five freeze ticks exactly.
    for (int i = 0; i < 5; ++i) board->timeEvent(0.5f), board->timeEvent(0.5f);
    EXPECT_EQ(turret->specialState, SpecialNone);
    EXPECT_TRUE(turret->canAct);
    board->icingUnit(turret.get());
    board->healingProcessUnit(turret.get(), -1);
    EXPECT_EQ(turret->specialState, SpecialNone);
}

TEST_F(StatusTest, CureClearsEveryAdjacentDebuffOfPlayerClassesOnly) {
    // Three debuffs stand next to each other, then a blessing, then one more debuff. A loop that
    // erased index 0 and moved on to index 1 would skip the blind buff, which has just slid into
    // index 0.
    for (int t : {BuffPoison, BuffBlind, BuffDontMov, BuffAttUp, BuffDontAtt}) board->drawBuffUnit(ally, t, 5);
    Unit* monster = putAt(1, TeamPlayer, centreOf(9, 6));
    board->drawBuffUnit(monster, BuffPoison, 5);
    // Class 60 falls outside the classes that a cure reaches, so this unit keeps its poison
    // although it is on the caster's team and in the target list.
    monster->classId = 60;
    caster->skillTargets.pushBack(ally);
    caster->skillTargets.pushBack(monster);
    board->cureImpact(nullptr, caster);
    EXPECT_EQ(types(ally), std::vector<int>{BuffAttUp});
    EXPECT_EQ(ally->bodySprite->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(types(monster), std::vector<int>{BuffPoison});
    EXPECT_EQ(effectsPlayed("sound/se_cure.wav"), 1u);

    // Cure and both blessings.
    board->drawBuffUnit(ally, BuffPoison, 5);
    caster->skillTargets.clear();
    caster->skillTargets.pushBack(ally);
    // The attack blessing survived the first cure, so it is extended in place while the defence
    // one is appended. That gives two buffs in this order, not three.
    board->cureAndAttUp(nullptr, caster);
    EXPECT_EQ(types(ally), (std::vector<int>{BuffAttUp, BuffDefUp}));
    // Cure and heal: half the maximum.
    ally->hp = 1;
    board->cureAndHealImpact(nullptr, caster);
    EXPECT_EQ(ally->hp, 1 + ally->maxHp / 2);
    caster->skillTargets.clear();
}

TEST_F(StatusTest, BlessingsReachOnlyLivingMembersOfTheCastersTeam) {
    caster->skillTargets.pushBack(ally);
    // The enemy is put in the target list on purpose: the impact methods have to filter by team
    // themselves and cannot rely on the list.
    caster->skillTargets.pushBack(enemy);
    board->defenseUp(nullptr, caster);
    board->attackUp(nullptr, caster);
    board->allShieldUp(nullptr, caster);
    EXPECT_EQ(types(ally), (std::vector<int>{BuffDefUp, BuffAttUp, BuffProtect}));
    EXPECT_TRUE(enemy->buffs.empty());
    EXPECT_EQ(effectsPlayed("sound/se_recovery1.wav"), 2u);
    caster->skillTargets.clear();
}

TEST_F(StatusTest, RebirthGatesAndTheBottleSoundAlways) {
    // This one meets all conditions: dead, wait ticks left, body still there, a player class.
    // Speed 1 and opacity 40 are leftovers that a revival must reset. Each of the next three units
    // breaks one condition: body gone, class 60, or no ticks left.
    Unit* dead = putAt(1, TeamPlayer, centreOf(9, 7));
    dead->alive = false;
    dead->hp = 0;
    dead->remainTicks = 10;
    dead->speed = 1;
    dead->bodySprite->setOpacity(40);
    Unit* gone = putAt(1, TeamPlayer, centreOf(9, 8));
    gone->alive = false;
    gone->remainTicks = 10;
    gone->bodyGone = true;
    Unit* monster = putAt(1, TeamPlayer, centreOf(10, 8));
    monster->classId = 60;
    monster->alive = false;
    monster->remainTicks = 10;
    Unit* over = putAt(1, TeamPlayer, centreOf(10, 7));
    over->alive = false;
    over->remainTicks = 0;
    for (Unit* u : {dead, gone, monster, over, ally}) board->rebirthBottleImpact(caster, u);
    EXPECT_TRUE(dead->alive);
    EXPECT_EQ(dead->hp, dead->maxHp / 3);
    EXPECT_EQ(dead->speed, dead->baseSpeed);
    EXPECT_EQ(dead->bodySprite->getOpacity(), 255);
    EXPECT_FALSE(gone->alive);
    EXPECT_FALSE(monster->alive);
    EXPECT_FALSE(over->alive);
    EXPECT_EQ(ally->hp, ally->maxHp);
    // At most two of the five targets gain anything, so a third play shows that the bottle sounds
    // for a refused target too.
    EXPECT_EQ(effectsPlayed("sound/se_recovery2.wav"), 3u);  // the window plays three of five
}

TEST_F(StatusTest, BulletLadderClimbsToFiveAndHolds) {
    const int expected[] = {BuffBulletLevel1, BuffBulletLevel2, BuffBulletLevel3, BuffBulletLevel4, BuffBulletLevel5};
    for (int want : expected) {
        // Each call swaps the present level for the next one, so the unit holds a single bullet
        // buff throughout and its ticks start again at 10.
        board->updatBulletCharge(nullptr, caster);
        ASSERT_EQ(types(caster), std::vector<int>{want});
        EXPECT_EQ(caster->buffs.at(0)->remainTicks, 10);
    }
    board->updatBulletCharge(nullptr, caster);
    EXPECT_EQ(types(caster), std::vector<int>{BuffBulletLevel5});
    // At the top level there is nothing to climb to. The sixth call keeps level 5 and sets its
    // ticks to 100 instead of 10.
    EXPECT_EQ(caster->buffs.at(0)->remainTicks, 100);
}

TEST_F(StatusTest, HealsRollTheirBandsAndSelfHealsRemoveTheirParticle) {
    engine::Random::shared().setRecording(true);
    caster->matt = 100;
    ally->hp = 1;
    caster->skillTargets.pushBack(ally);
    // The heal drops the fraction: 75.9 becomes 75, and 1 + 75 gives 76. The band checked below is
    // 0.5 to 1.2 times matt, which is 50 to 120 for 100.
    engine::Random::shared().script({75.9}, engine::ScriptEnd::Fail);
    board->healImpact(nullptr, caster);
    EXPECT_EQ(ally->hp, 76);
    const auto& d = engine::Random::shared().draws().back();
    EXPECT_DOUBLE_EQ(d.low, 50.0);
    EXPECT_NEAR(d.high, 120.0, 1e-4);
    caster->skillTargets.clear();

    // Drain heals the last damage and forgets it.
    ally->hp = 1;
    // The amount comes from lastDamage, 1 + 30 = 31. Clearing it afterwards keeps the same damage
    // from being drained twice.
    ally->lastDamage = 30;
    board->bloodHeal(nullptr, ally);
    EXPECT_EQ(ally->hp, 31);
    EXPECT_EQ(ally->lastDamage, 0);

    // Self heal: a third, the particle goes even for a unit already gone.
    ally->hp = 1;
    // The reference keeps the particle alive once the board lets go of it, so its parent can still
    // be read.
    engine::RefPtr<engine::ParticleSystem> p(engine::ParticleSystemQuad::create("particle/healingEffect.plist"));
    ASSERT_TRUE(p);
    board->addChild(p.get());
    board->stopHealingWithEnd(p.get(), ally);
    EXPECT_EQ(ally->hp, 1 + ally->maxHp / 3);
    EXPECT_EQ(p->getParent(), nullptr);
    engine::RefPtr<engine::ParticleSystem> q(engine::ParticleSystemQuad::create("particle/healingEffect.plist"));
    board->addChild(q.get());
    board->removeUnit(enemy);
    board->stopHealingWithEnd(q.get(), enemy);
    EXPECT_EQ(q->getParent(), nullptr);
}

TEST_F(StatusTest, BlindAndTheIceBottle) {
    engine::RefPtr<engine::Sprite> dust(engine::Sprite::create("effect/smokeEff.png"));
    // Without the image dust stays null, and blindUnit must then still apply the buff.
    if (dust) board->addChild(dust.get());
    board->blindUnit(dust.get(), enemy);
    if (dust) {
        EXPECT_EQ(dust->getParent(), nullptr);
    }
    EXPECT_EQ(types(enemy), std::vector<int>{BuffBlind});

    // A hidden thrower shows itself and doubles its base: [140, 260] of att 100.
    caster->att = 100;
    caster->hidden = true;
    engine::Random::shared().setRecording(true);
    // Enough hp to survive the doubled hit, since the state after it is what gets checked.
    ally->hp = ally->maxHp = 100000;
    board->icingBottleImpact(caster, ally);
    EXPECT_EQ(ally->specialState, SpecialFrozenHit);  // frozen, then the hit
    bool doubled = false;
    // Other draws may be recorded as well, so the list is searched for the doubled band. Undoubled
    // it would be 70 to 130.
    for (const auto& d : engine::Random::shared().draws())
        if (d.low == 140.0 && d.high == 260.0) doubled = true;
    EXPECT_TRUE(doubled);
    // Not on oneself.
    board->icingBottleImpact(caster, caster);
    EXPECT_EQ(caster->specialState, SpecialNone);
    board->miracleBottleImpact(caster, enemy);
    EXPECT_EQ(types(enemy), (std::vector<int>{BuffBlind, BuffAttUp, BuffDefUp, BuffSpeedUp}));
    board->protectBottleImpact(caster, ally);
    EXPECT_EQ(board->getBuffObject(ally, BuffProtect)->remainTicks, 8);
}

// --- ground objects and auras ---

TEST_F(StatusTest, FireMergesWithin15AndRaisesItsPower) {
    const Vec2 at = centreOf(8, 7);
    board->makeFireObject(at, 3, 1, false);
    ASSERT_EQ(board->damageObjects.size(), 1u);
    DamageObject* fire = board->damageObjects.at(0);
    ASSERT_NE(fire->fireSprite, nullptr);
    EXPECT_FLOAT_EQ(fire->fireSprite->getScale(), 1.5f);
    // Both axes are off by 15, about 21 in a straight line, yet the fires merge: the limit applies
    // per axis and includes 15. The result has 6 ticks and power 2, so neither value is summed to
    // 9 or 3.
    board->makeFireObject(at + Vec2(15, -15), 6, 2, false);
    ASSERT_EQ(board->damageObjects.size(), 1u);
    EXPECT_EQ(fire->lifeTicks, 6);
    EXPECT_EQ(fire->power, 2);
    EXPECT_FLOAT_EQ(fire->fireSprite->getScale(), 2.0f);
    // At 16 on one axis the limit is passed and a second object appears. The last argument lifts
    // its sprite by 3000 in z order.
    board->makeFireObject(at + Vec2(16, 0), 4, 1, true);
    ASSERT_EQ(board->damageObjects.size(), 2u);
    DamageObject* raised = board->damageObjects.at(1);
    EXPECT_EQ(raised->fireSprite->getLocalZOrder(), static_cast<int>(3001.0f - at.y) + 3000);
    EXPECT_EQ(fire->team, 0);
}

TEST_F(StatusTest, MinesAreSeenOnlyByTheirSideAndAurasByTeam) {
    // A mine is laid at its owner's goalPos, not where the owner stands.
    caster->goalPos = centreOf(8, 8);
    enemy->goalPos = centreOf(10, 8);
    board->setMine(nullptr, caster);
    board->setMine(nullptr, enemy);
    ASSERT_EQ(board->damageObjects.size(), 2u);
    DamageObject* ours = board->damageObjects.at(0);
    DamageObject* theirs = board->damageObjects.at(1);
    EXPECT_EQ(ours->lifeTicks, 30);
    EXPECT_EQ(ours->team, TeamPlayer);
    EXPECT_EQ(ours->groundSprite->getOpacity(), 180);
    // The enemy's mine does have a sprite, which is merely fully transparent until the mine is
    // revealed.
    EXPECT_EQ(theirs->groundSprite->getOpacity(), 0);
    EXPECT_FALSE(theirs->revealed);
    EXPECT_EQ(ours->groundSprite->getLocalZOrder(), static_cast<int>(3000.0f - caster->goalPos.y - 24.0f));

    board->drawBuffEffect(ally, BuffProtect);
    EXPECT_EQ(ally->auraSprite->getOpacity(), 130);
    enemy->hidden = true;
    board->drawBuffEffect(enemy, BuffProtect);
    EXPECT_EQ(enemy->auraSprite->getOpacity(), 0);
    // The enemy is still hidden, yet the shock aura is visible at 180 where the protection aura
    // was at 0.
    board->drawBuffEffect(enemy, EffectShock);
    EXPECT_EQ(enemy->auraSprite->getOpacity(), 180);
    // One aura at a time.
    size_t auras = 0;
    // Counts the current aura plus any other sprite at z order 5. An old aura left behind when the
    // shock replaced it would make this 2.
    for (engine::Node* c : enemy->getChildren())
        if (c == enemy->auraSprite) ++auras;
        else if (c->getLocalZOrder() == 5 && dynamic_cast<engine::Sprite*>(c)) ++auras;
    EXPECT_EQ(auras, 1u);
}

TEST_F(StatusTest, GatheringSendsOneBallPerMemberSixHundredthsApart) {
    startFight();
    // With no ether and a gain rate of 1, playerEther directly shows what the balls have brought.
    battle->playerEther = 0;
    battle->etherGainRate = 1;
    ally->alive = false;  // dead members get theirs too
    engine::RefPtr<engine::ParticleSystem> p(engine::ParticleSystemQuad::create("particle/gatherEther.plist"));
    if (p) board->addChild(p.get());
    board->stopGatheringWithEnd(p.get(), caster);
    if (p) {
        EXPECT_EQ(p->getParent(), nullptr);
    }
    // One frame is enough for the first ball alone, so the value is 1 or 2. The following twenty
    // frames leave time for the second.
    stepFrames(1);
    const int afterFirst = battle->playerEther;
    EXPECT_GE(afterFirst, 1);
    EXPECT_LE(afterFirst, 2);
    stepFrames(20);
    // The caster and the ally: two balls of 1..2.
    EXPECT_GE(battle->playerEther, 2);
    EXPECT_LE(battle->playerEther, 4);
    EXPECT_GT(battle->playerEther, afterFirst);
}

}  // namespace
}  // namespace fight_test
