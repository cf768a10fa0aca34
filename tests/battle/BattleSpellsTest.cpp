/*
 * Casts the battle board's area and ranged spells one at a time, advances the clock in small steps
 * and checks hp, unit states, child nodes and running flags just before and just after a moment
 * that matters. The board, the shared random generator and the audio request log carry state
 * between steps. Scripts, recording and log clearing are therefore set up before the cast whose
 * effects they measure. A recorded draw is recognised by its bounds: a damage roll spans 70% to
 * 130% of its power, so a matt of 100 shows up as a draw from 70 to 130. Cases that share one test
 * remove their units before the next case runs.
 */
#include <vector>

#include "FightFixture.h"
#include "battle/BuffObj.h"
#include "battle/DamageObject.h"
#include "battle/SkillActionTable.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/Texture.h"

namespace fight_test {
namespace {

using engine::Vec2;

// Puts a single player caster on a quiet board. The spell functions are mostly called directly,
// with skillTargets filled by hand, so a test picks its targets without going through target
// search; the tests that start from toSkillAction search first.
class SpellsTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        ASSERT_TRUE(quietFight());
        // Raised far above what a test plays, so that counts of requested effects aren't cut short
        // by a limit.
        board->soundLimit = 100000;
        caster = putAt(1, TeamPlayer, centreOf(8, 5));
        // A round matt keeps the expected rolls easy to read: 70 to 130 at single power, 140 to
        // 260 at double.
        caster->matt = 100;
    }

    // An enemy that survives anything the tests throw at it.
    Unit* enemyAt(const Vec2& at) {
        Unit* u = putAt(1, TeamEnemy, at);
        // Huge hp keeps the unit alive, and zero defences let even a small hit show as hp below
        // maxHp. Both fields are set together because the tests use maxHp as the undamaged value.
        u->hp = u->maxHp = 1000000;
        u->def = u->mdef = 0;
        return u;
    }
    // Looks only at the board's direct children, so an effect attached to a unit or nested deeper
    // isn't counted.
    std::vector<engine::ParticleSystem*> particles(const std::string& file) const {
        std::vector<engine::ParticleSystem*> out;
        for (engine::Node* n : board->getChildren())
            if (auto* p = dynamic_cast<engine::ParticleSystem*>(n); p && p->getFile() == file) out.push_back(p);
        return out;
    }
    // Sprites are told apart by texture path, again among direct children only. The null check is
    // needed because a sprite may have no texture.
    std::vector<engine::Sprite*> sprites(const std::string& path) const {
        std::vector<engine::Sprite*> out;
        for (engine::Node* n : board->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(n); s && s->getTexture() && s->getTexture()->getPath() == path)
                out.push_back(s);
        return out;
    }
    // The recorded draws between two bounds.
    static std::vector<engine::DrawRecord> drawsWithin(double low, double high) {
        // Draws are matched by the range asked for, not by the result. The tolerance of 0.01
        // absorbs float error, for instance when 130 is computed as 100 times 1.3. Two kinds of
        // draw with the same bounds can't be told apart, so tests pick powers whose ranges differ.
        std::vector<engine::DrawRecord> out;
        for (const auto& d : engine::Random::shared().draws())
            if (std::abs(d.low - low) < 0.01 && std::abs(d.high - high) < 0.01) out.push_back(d);
        return out;
    }
    // Tests may replace this with another unit, and must do so after removing the original from
    // the board.
    Unit* caster = nullptr;
};

// Isolates the shock roll by killing the caster first, so no damage roll mixes with the scripted
// values. Each case uses new targets, since a shocked state would otherwise leak into the next
// one.
TEST_F(SpellsTest, LightningShocksAbove3Of0To10ForItsShockingCastersOnly) {
    struct Case {
        int classId, skill;
        bool shocking;
    };
    const Case cases[] = {
        {82, 1, true},   // cockatrice
        {20, 3, true},   // summoner's third card
        {501, 0, true},  // the hero caster
        {8, 1, false},   // a sorcerer never shocks
        {20, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.classId << " skill " << c.skill);
        std::vector<Unit*> targets;
        for (int i = 0; i < 4; ++i) targets.push_back(enemyAt(centreOf(11 + i, 5)));
        targets[3]->canAct = false;  // already out: never shocked again
        // A dead caster deals nothing, so the only draws are the shocks.
        caster->classId = c.classId;
        caster->currentSkill = c.skill;
        caster->alive = false;
        caster->skillTargets.clear();
        for (Unit* t : targets) caster->skillTargets.pushBack(t);
        // One value per target, in list order. The 3 fails because the shock needs more than 3,
        // the 4 is the smallest whole number that passes, and the last 10 goes to the unit that
        // can't act. That value is drawn too, as the empty script below shows, but has no effect.
        if (c.shocking) engine::Random::shared().script({3, 4, 10, 10});
        engine::AudioEngine::clearRequests();
        board->drawLightning(caster, caster);
        EXPECT_EQ(engine::Random::shared().scriptRemaining(), 0u);
        // For a shocking caster the draws 3, 4, 10, 10 give no, yes, yes, no; the last is no
        // because canAct is false. For the others all four are no.
        const bool expected[4] = {false, c.shocking, c.shocking, false};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(targets[static_cast<size_t>(i)]->specialState == SpecialShocked, expected[i]) << "target " << i;
            EXPECT_EQ(targets[static_cast<size_t>(i)]->hp, 1000000);
        }
        EXPECT_EQ(effectsPlayed("sound/se_spark.wav"), 1u);
        for (Unit* t : targets) board->removeUnit(t);
        engine::Random::shared().stopScript();
    }
}

// Uses a caster that doesn't shock, so the draws are damage rolls alone.
TEST_F(SpellsTest, LightningStrikesEveryLivingTargetWithARollOfMatt) {
    Unit* a = enemyAt(centreOf(11, 5));
    Unit* b = enemyAt(centreOf(12, 6));
    Unit* dead = enemyAt(centreOf(12, 4));
    dead->alive = false;
    caster->classId = 8;
    caster->currentSkill = 1;
    for (Unit* t : {a, b, dead}) caster->skillTargets.pushBack(t);
    engine::Random::shared().setRecording(true);
    board->drawLightning(caster, caster);
    // Two rolls for three listed targets: the dead one is skipped before its damage is rolled, not
    // merely left unhurt.
    EXPECT_EQ(drawsWithin(70, 130).size(), 2u);
    EXPECT_LT(a->hp, a->maxHp);
    EXPECT_LT(b->hp, b->maxHp);
    EXPECT_EQ(dead->hp, dead->maxHp);
    // No draw from 0 to 10 means the shock chance isn't even rolled for this caster, rather than
    // rolled and lost.
    EXPECT_TRUE(drawsWithin(0, 10).empty());
}

// Freezing is decided by the caster's class, then by the target's magic immunity, and for some
// classes by a draw where 0 freezes and 1 doesn't. Damage is dealt in every case, immune targets
// included.
TEST_F(SpellsTest, FreezeByCasterClassTraitAndDraw) {
    struct Case {
        int classId;
        int trait;            // of the target
        std::vector<double> freezeDraw;  // the 0..1 choice, when one is made
        bool frozen;
    };
    const Case cases[] = {
        {8, 0, {}, true},     // sorcerer
        {68, 0, {}, true},    // snow man
        {501, 0, {}, true},   // hero caster
        {20, 0, {0}, true},   // summoner, choice 0
        {20, 0, {1}, false},  // summoner, choice 1
        {84, 0, {0}, true},   // chimera
        {84, 0, {1}, false},
        {25, 0, {}, false},   // anyone else: only the damage
        {8, TraitMagicImmune, {}, false},
        {20, TraitMagicImmune, {}, false},  // no choice is drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.classId << " trait " << c.trait);
        Unit* t = enemyAt(centreOf(11, 5));
        t->trait = c.trait;
        caster->classId = c.classId;
        caster->currentSkill = 2;
        engine::Random::shared().setRecording(true);
        engine::Random::shared().clearDraws();
        // The script holds at most the freeze choice. With FallBack the damage roll can still be
        // drawn once the script is used up, or straight away when it is empty.
        engine::Random::shared().script(c.freezeDraw, engine::ScriptEnd::FallBack);
        board->attackIceImpact(t, caster);
        // Either frozen state counts, because the same impact also deals damage.
        EXPECT_EQ(t->specialState == SpecialFrozen || t->specialState == SpecialFrozenHit, c.frozen);
        // Compares the number of choices, not just the outcome. An immune target of the summoner
        // must cause no draw at all, which the unfrozen result alone wouldn't show.
        EXPECT_EQ(drawsWithin(0, 1).size(), c.freezeDraw.size());
        // The damage: a roll of matt.
        EXPECT_EQ(drawsWithin(70, 130).size(), 1u);
        EXPECT_LT(t->hp, t->maxHp);
        engine::Random::shared().stopScript();
        board->removeUnit(t);
    }
}

// Hiding the caster doubles the power of the impact, and the attack itself ends the hiding.
TEST_F(SpellsTest, AHiddenFreezerHitsTwiceAsHardAndIsRevealed) {
    Unit* t = enemyAt(centreOf(11, 5));
    caster->classId = 8;
    board->hideUnit(nullptr, caster);
    ASSERT_TRUE(caster->hidden);
    engine::Random::shared().setRecording(true);
    board->attackIceImpact(t, caster);
    // Matt 100 doubled is 200, and 70% to 130% of 200 is 140 to 260.
    EXPECT_EQ(drawsWithin(140, 260).size(), 1u);
    EXPECT_FALSE(caster->hidden);
    // Nobody freezes himself, nor a dead unit.
    board->attackIceImpact(caster, caster);
    EXPECT_NE(caster->specialState, SpecialFrozen);
    Unit* dead = enemyAt(centreOf(12, 5));
    dead->alive = false;
    board->attackIceImpact(dead, caster);
    EXPECT_EQ(dead->specialState, SpecialNone);
}

// Follows a full cast through target search and skill action, then checks both ways out of the
// frozen state: time and healing. The turret is held by a RefPtr so the test's pointer stays valid
// throughout.
TEST_F(SpellsTest, ASorcerersFreezeReachesATurretWhichThawsAfterFiveTicksOrAHeal) {
    startFight();
    engine::RefPtr<Unit> turret = putTurret(TeamEnemy, centreOf(11, 5));
    ASSERT_TRUE(turret);
    turret->hp = turret->maxHp = 1000000;
    turret->mdef = turret->def = 0;
    caster->classId = 8;
    caster->currentSkill = 2;
    caster->target = turret.get();
    ASSERT_TRUE(board->skillSearchTarget(caster));
    board->toSkillAction(caster, caster);
    run(0.75f);
    // The ball lands between 0.75 and 0.85 after the action starts; these two checks bracket that
    // moment.
    EXPECT_EQ(turret->specialState, SpecialNone);  // the ball is still flying
    run(0.1f);
    EXPECT_TRUE(turret->specialState == SpecialFrozen || turret->specialState == SpecialFrozenHit);
    EXPECT_FALSE(turret->canAct);
    EXPECT_LT(turret->hp, turret->maxHp);
    // A frozen turret gets no ice overlay, although its state and canAct change as for other
    // units.
    EXPECT_EQ(turret->iceOverlay, nullptr);
    // The comma operator runs both calls on each pass, so this is ten half-second steps, five
    // seconds in all.
    for (int i = 0; i < 5; ++i) board->timeEvent(0.5f), board->timeEvent(0.5f);
    EXPECT_EQ(turret->specialState, SpecialNone);
    EXPECT_TRUE(turret->canAct);
    board->attackIceImpact(turret.get(), caster);
    EXPECT_NE(turret->specialState, SpecialNone);
    // The turret is frozen anew above because the first freeze has already run out. The heal must
    // then clear it at once, with no time event in between.
    board->healingProcessUnit(turret.get(), -1);
    EXPECT_EQ(turret->specialState, SpecialNone);
}

// One cast does two things at different times: the breath particle appears first, and the freeze
// reaches the target later.
TEST_F(SpellsTest, TheSnowMansCastFreezesAndBreathesTowardItsTarget) {
    Unit* t = enemyAt(caster->getPosition() + Vec2(200, 0));
    caster->classId = 68;
    caster->currentSkill = 1;
    caster->target = t;
    ASSERT_TRUE(board->skillSearchTarget(caster));
    ASSERT_TRUE(board->hasSkillAction(68, 1));
    board->toSkillAction(caster, caster);
    run(0.55f);
    const auto breaths = particles("particle/iceBreath.plist");
    ASSERT_EQ(breaths.size(), 1u);
    // The angle is measured from the breath's own position, not the caster's, to a point 24 above
    // the target's position.
    EXPECT_NEAR(breaths[0]->getRotation(), BattleBoard::getArrowAngle(breaths[0]->getPosition(), t->getPosition() + Vec2(0, 24)),
                0.01f);
    run(0.4f);
    EXPECT_NE(t->specialState, SpecialNone);
    EXPECT_EQ(t->currentAttMeUnit, caster);
}

// The target list is emptied during the call, while the damage comes later, so the pending burns
// can't rely on skillTargets still holding their units.
TEST_F(SpellsTest, TheBreathBurnsEveryLivingTargetAndClearsTheList) {
    Unit* a = enemyAt(centreOf(11, 5));
    Unit* b = enemyAt(centreOf(12, 6));
    Unit* dead = enemyAt(centreOf(12, 4));
    dead->alive = false;
    for (Unit* t : {a, b, dead}) caster->skillTargets.pushBack(t);
    engine::RefPtr<engine::Sprite> dragon(engine::Sprite::create());
    dragon->setPosition(Vec2(900, 700));
    engine::AudioEngine::clearRequests();
    engine::Random::shared().setRecording(true);
    board->breathStart(dragon.get(), caster);
    EXPECT_TRUE(caster->skillTargets.empty());
    EXPECT_EQ(effectsPlayed("sound/se_meteorBomb.wav"), 1u);
    const auto breath = particles("particle/dragonBreath.plist");
    ASSERT_EQ(breath.size(), 1u);
    // The breath starts at a fixed offset from the dragon, 250 to the left and 180 down: (900,
    // 700) becomes (650, 520).
    EXPECT_EQ(breath[0]->getPosition(), Vec2(650, 520));
    // One burnt patch for each living target; the dead one gets neither a patch nor an attacker.
    EXPECT_EQ(sprites("effect/fireGround.png").size(), 2u);
    EXPECT_EQ(a->currentAttMeUnit, caster);
    EXPECT_EQ(dead->currentAttMeUnit, nullptr);
    run(0.45f);
    // Still unhurt at 0.45, because no burn lands before the 0.5 fade is over.
    EXPECT_EQ(a->hp, a->maxHp);
    run(0.6f);  // 0.5 fade and at most 0.5 wait
    EXPECT_LT(a->hp, a->maxHp);
    EXPECT_LT(b->hp, b->maxHp);
    EXPECT_EQ(dead->hp, dead->maxHp);
    // The breath rolls at one and a half times matt: 100 becomes 150, and 70% to 130% of that is
    // 105 to 195.
    EXPECT_EQ(drawsWithin(105, 195).size(), 2u);
    for (engine::Sprite* decal : sprites("effect/fireGround.png")) EXPECT_EQ(decal->getOpacity(), 255);
    run(8.0f);
    EXPECT_TRUE(sprites("effect/fireGround.png").empty());
}

// Covers delayed callbacks that outlive what they refer to: first the caster goes while its ball
// is in flight, then the whole board goes while a ball and a breath are pending.
TEST_F(SpellsTest, ACasterRemovedBeforeTheBallLandsAndATornDownBoardLeaveNoLaterEffect) {
    Unit* t = enemyAt(centreOf(11, 5));
    caster->classId = 8;
    caster->currentSkill = 2;
    caster->skillTargets.pushBack(t);
    board->drawFrozen(caster, caster);
    board->removeUnit(caster);
    run(0.5f);
    EXPECT_EQ(t->specialState, SpecialNone);
    EXPECT_EQ(t->hp, t->maxHp);
    // The first caster has been removed from the board, so a new one is needed for the second
    // half.
    caster = putAt(1, TeamPlayer, centreOf(8, 5));
    caster->classId = 8;
    caster->skillTargets.pushBack(t);
    board->drawFrozen(caster, caster);
    // A null dragon is passed on purpose; the call has to cope with it.
    board->breathStart(nullptr, caster);
    board->removeFromParent();
    // The test must not touch the board after it leaves its parent. The run that follows has no
    // expectations: it passes if the callbacks still pending do no harm.
    board = nullptr;
    run(3.0f);
}


// Ties three counts together: rains per living target, rocks rolled, and hp lost by the castle.
TEST_F(SpellsTest, AnEarthquakeRainsRocksOnEachTargetAndEveryRockChipsTheCastle) {
    std::vector<Unit*> targets = {enemyAt(centreOf(11, 5)), enemyAt(centreOf(13, 7)), enemyAt(centreOf(15, 4))};
    Unit* dead = enemyAt(centreOf(12, 9));
    dead->alive = false;
    caster->classId = ClassWizard;
    caster->currentSkill = 1;
    caster->matt = 130;  // power 20
    for (Unit* t : targets) caster->skillTargets.pushBack(t);
    caster->skillTargets.pushBack(dead);
    Unit* castle = board->castleUnit;
    ASSERT_NE(castle, nullptr);
    ASSERT_FALSE(board->wallUnits.empty());
    // Enough hp that the castle absorbs all the chips, so its loss can be compared exactly with
    // the number of rocks.
    castle->hp = castle->maxHp = 1000000;
    engine::Random::shared().setRecording(true);
    board->drawEarthquake(caster, caster);
    EXPECT_TRUE(board->earthquakeRunning);
    EXPECT_EQ(particles("particle/smokeEffect.plist").size(), 3u);
    EXPECT_EQ(targets[1]->currentAttMeUnit, caster);
    run(0.55f);
    EXPECT_EQ(sprites("effect/rockSpr.png").size(), 3u);  // one rain per target
    run(2.0f);
    EXPECT_FALSE(board->earthquakeRunning);
    run(1.5f);
    EXPECT_TRUE(sprites("effect/rockSpr.png").empty());
    for (Unit* t : targets) EXPECT_LT(t->hp, t->maxHp);
    EXPECT_EQ(dead->hp, dead->maxHp);
    // Power 20 rolls between 14 and 26, so counting those draws counts the rocks that hit. Six is
    // two for each of the three living targets.
    const size_t rocks = drawsWithin(14, 26).size();
    EXPECT_GE(rocks, 6u);
    // Each rock's tenth (1 or 2) reaches the castle as the least damage there is.
    EXPECT_EQ(castle->maxHp - castle->hp, static_cast<int>(rocks));
}

// Runs the three spells with a dead caster, a dead target and both alive. A dead caster stops all
// three. A dead target stops the quake and the prominences, but the meteor still falls, because
// its landing place doesn't depend on a target.
TEST_F(SpellsTest, TheQuakeAndMeteorFlagsClearAtOnceWhenTheSpellIsSkipped) {
    enum Spell { Quake, Prominences, Meteor };
    struct Case {
        Spell spell;
        bool casterAlive, targetAlive;
        bool flagAfterCast;
    };
    const Case cases[] = {
        {Quake, false, true, false},       {Quake, true, false, false},       {Quake, true, true, true},
        {Prominences, false, true, false}, {Prominences, true, false, false}, {Prominences, true, true, true},
        {Meteor, false, true, false},      {Meteor, true, false, true},       {Meteor, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spell " << c.spell << " caster " << c.casterAlive << " target " << c.targetAlive);
        Unit* t = enemyAt(centreOf(11, 5));
        t->alive = c.targetAlive;
        caster->alive = c.casterAlive;
        caster->skillTargets.clear();
        caster->skillTargets.pushBack(t);
        // Both flags start false, so the value read after the cast comes from this case's spell
        // and not from an earlier one.
        board->earthquakeRunning = board->meteorRunning = false;
        if (c.spell == Quake) board->drawEarthquake(caster, caster);
        if (c.spell == Prominences) board->drawProminences(caster, caster);
        if (c.spell == Meteor) board->drawMeteor(caster, caster);
        // The prominences share the earthquake's flag; only the meteor has its own.
        bool& flag = c.spell == Meteor ? board->meteorRunning : board->earthquakeRunning;
        EXPECT_EQ(flag, c.flagAfterCast);
        // Longer than the meteor's fall of about 2.5, so both flags must be down whichever spell
        // was cast.
        run(2.6f);
        EXPECT_FALSE(board->earthquakeRunning);
        EXPECT_FALSE(board->meteorRunning);
        // Gives the remaining effects time to finish before the target is removed for the next
        // case.
        run(1.0f);
        caster->alive = true;
        board->removeUnit(t);
    }
}

// The flag goes up when the skill action starts, before the spell function runs. If the caster is
// lost in between, the spell never gets to lower it, so both death and removal have to.
TEST_F(SpellsTest, AWizardKilledBeforeItsQuakeLeavesNoFlag) {
    Unit* t = enemyAt(centreOf(11, 5));
    caster->classId = ClassWizard;
    caster->currentSkill = 1;
    caster->target = t;
    ASSERT_TRUE(board->skillSearchTarget(caster));
    board->toSkillAction(caster, caster);
    EXPECT_TRUE(board->earthquakeRunning);  // set by the cast, before the spell
    EXPECT_EQ(particles("particle/risingEff.plist").size(), 1u);
    caster->hp = 0;
    caster->alive = false;
    // Sets hp and alive by hand first, then runs the death process, whose effect on the flag is
    // what is checked.
    board->toDieProcess(caster);
    run(0.1f);
    EXPECT_FALSE(board->earthquakeRunning);
    EXPECT_TRUE(particles("particle/smokeEffect.plist").empty());
    // Meteor: the caster leaves the board instead.
    Unit* wizard = putAt(1, TeamPlayer, centreOf(8, 6));
    wizard->classId = ClassWizard;
    wizard->currentSkill = 3;
    wizard->target = t;
    ASSERT_TRUE(board->skillSearchTarget(wizard));
    board->toSkillAction(wizard, wizard);
    EXPECT_TRUE(board->meteorRunning);
    // Removal takes the place of the death process here, so the flag must clear without it.
    board->removeUnit(wizard);
    run(0.1f);
    EXPECT_FALSE(board->meteorRunning);
    EXPECT_TRUE(sprites("effect/meteor.png").empty());
}

// The ground fires appear at the cast, while the rain begins later and lasts as long as the flag
// is up.
TEST_F(SpellsTest, ProminencesBurnTheGroundAndRainFireUntilTheFlagClears) {
    Unit* a = enemyAt(centreOf(11, 5));
    Unit* b = enemyAt(centreOf(13, 7));
    caster->classId = 85;
    caster->matt = 110;  // power 20
    caster->skillTargets.pushBack(a);
    caster->skillTargets.pushBack(b);
    engine::Random::shared().setRecording(true);
    const size_t grounds = board->damageObjects.size();
    board->drawProminences(caster, caster);
    EXPECT_TRUE(board->earthquakeRunning);
    EXPECT_EQ(board->damageObjects.size(), grounds + 2);
    EXPECT_EQ(sprites("effect/fireGround.png").size(), 2u);
    run(0.45f);
    EXPECT_EQ(a->hp, a->maxHp);
    run(2.2f);
    EXPECT_FALSE(board->earthquakeRunning);
    // Power 20 again rolls from 14 to 26, so these draws count the drops that hit the two targets.
    const size_t drops = drawsWithin(14, 26).size();
    EXPECT_GE(drops, 4u);  // at least two beats on each
    const int aAfter = a->hp;
    run(2.0f);
    EXPECT_EQ(a->hp, aAfter);  // the rain has stopped
    EXPECT_EQ(drawsWithin(14, 26).size(), drops);
}

// The targets are spread across the board, one as far off as column 3, to show that the impact
// hits them wherever they stand.
TEST_F(SpellsTest, TheMeteorFallsAtTile23_6AndStrikesEveryLivingTargetAndTheCastle) {
    std::vector<Unit*> targets = {enemyAt(centreOf(11, 5)), enemyAt(centreOf(3, 2)), enemyAt(centreOf(20, 10))};
    Unit* dead = enemyAt(centreOf(12, 9));
    dead->alive = false;
    caster->classId = 86;
    caster->matt = 100;
    for (Unit* t : targets) caster->skillTargets.pushBack(t);
    caster->skillTargets.pushBack(dead);
    Unit* castle = board->castleUnit;
    castle->hp = castle->maxHp = 1000000;
    // A tile's base position is relative to the board, so the offset is added to compare it with
    // sprite positions.
    const Vec2 landing = board->getTileAtXY(23, 6)->basePos + board->boardOffset;
    engine::AudioEngine::clearRequests();
    engine::Random::shared().setRecording(true);
    const size_t grounds = board->damageObjects.size();
    board->drawMeteor(caster, caster);
    EXPECT_TRUE(board->meteorRunning);
    EXPECT_EQ(effectsPlayed("sound/se_meteorStart.wav"), 1u);
    const auto meteor = sprites("effect/meteor.png");
    ASSERT_EQ(meteor.size(), 1u);
    EXPECT_EQ(meteor[0]->getPosition(), landing + Vec2(2200, 1800));
    run(2.45f);
    // The impact falls between 2.45 and 2.55, and the flag goes down with it, not with the later
    // removal of the sprite.
    EXPECT_TRUE(board->meteorRunning);
    EXPECT_EQ(targets[0]->hp, targets[0]->maxHp);
    run(0.1f);
    EXPECT_FALSE(board->meteorRunning);
    for (Unit* t : targets) EXPECT_LT(t->hp, t->maxHp);
    EXPECT_EQ(dead->hp, dead->maxHp);
    // These bounds are 70% and 130% of 260, the power each living target takes at matt 100; three
    // draws mean the dead unit was skipped.
    EXPECT_EQ(drawsWithin(182, 338).size(), 3u);
    // The castle is rolled separately at a lower power: 84 to 156 is 70% to 130% of 120.
    EXPECT_EQ(drawsWithin(84, 156).size(), 1u);  // the castle's share
    EXPECT_LT(castle->hp, castle->maxHp);
    // Three new ground fires for four listed targets, so the dead unit leaves none.
    EXPECT_EQ(board->damageObjects.size(), grounds + 3);
    const auto impact = particles("particle/meteorImpact.plist");
    ASSERT_EQ(impact.size(), 1u);
    EXPECT_EQ(impact[0]->getPosition(), landing);
    EXPECT_EQ(effectsPlayed("sound/se_meteorBomb.wav"), 1u);
    run(0.2f);
    EXPECT_TRUE(sprites("effect/meteor.png").empty());
}


// The ball passes through three stages: flight, a rest over the target, then the burst. Damage
// belongs to the burst, not to the arrival.
TEST_F(SpellsTest, TheEnergyBallOfANormalAttackFliesRestsBurstsAndHits) {
    Unit* t = enemyAt(caster->getPosition() + Vec2(200, 0));
    caster->classId = ClassWizard;
    caster->att = caster->matt = 100;
    caster->target = t;
    board->toAttackAction(caster, caster);
    run(0.35f);
    const auto balls = particles("particle/energyBall.plist");
    ASSERT_EQ(balls.size(), 1u);
    // Drawing order follows the caster's height on the screen: a lower y gives a higher z, so the
    // ball is in front of things further up.
    EXPECT_EQ(balls[0]->getLocalZOrder(), static_cast<int>(10000.0f - caster->getPositionY()));
    run(0.9f);
    EXPECT_EQ(t->hp, t->maxHp);  // still resting over the target
    EXPECT_TRUE(particles("particle/energyBomb.plist").empty());
    run(0.15f);
    EXPECT_LT(t->hp, t->maxHp);
    EXPECT_EQ(particles("particle/energyBomb.plist").size(), 1u);
}

// Three balls of different looks fly at different speeds, but damage and burst are tied to one of
// them.
TEST_F(SpellsTest, TheChimerasThreeBallsHitOnceWithTheFirst) {
    Unit* t = enemyAt(caster->getPosition() + Vec2(200, 0));
    caster->classId = 84;
    caster->att = caster->matt = 100;
    caster->target = t;
    engine::Random::shared().setRecording(true);
    board->drawEnergyThreeBall(caster, caster);
    for (const char* file : {"particle/energyBall.plist", "particle/bloodEff.plist", "particle/fireBallEff.plist"})
        EXPECT_EQ(particles(file).size(), 1u) << file;
    // One draw from this range per ball, which gives three.
    EXPECT_EQ(drawsWithin(-220, 220).size(), 3u);
    run(0.75f);  // the slowest flies 0.7
    EXPECT_EQ(particles("particle/energyBomb.plist").size(), 1u);
    // Checked after the slowest ball has landed, so a second or third hit would already have shown
    // as an extra roll.
    EXPECT_EQ(drawsWithin(70, 130).size(), 1u);
    EXPECT_LT(t->hp, t->maxHp);
}

TEST_F(SpellsTest, CannonSlugsByClassAndKind) {
    struct Case {
        int classId, kind;
        bool poisons, burns, reachesFar;
    };
    const Case cases[] = {
        {13, 0, false, false, false},  // the cannoneer's normal shot: 90
        {13, 1, false, false, true},   // kind 1 reaches 216
        {13, 2, true, false, false},
        {13, 3, false, true, false},
        {69, 0, false, false, false},  // the bomb man's normal shot
        {69, 1, false, true, true},    // its skill burns as well
    };
    int column = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.classId << " kind " << c.kind);
        column += 3;  // a fresh spot: fire would merge with the last case's
        Unit* t = enemyAt(centreOf(column, 5));
        // Stands between the two blast reaches: outside the normal 90 and inside the 216 of kind
        // 1. Whether it is hurt tells which reach was used.
        Unit* far = enemyAt(t->getPosition() + Vec2(150, 0));
        caster->classId = c.classId;
        caster->att = 100;
        caster->target = t;
        const size_t grounds = board->damageObjects.size();
        engine::AudioEngine::clearRequests();
        // Right on the target; then the blast's own draws.
        engine::Random::shared().script({0, 0}, engine::ScriptEnd::FallBack);
        board->drawCannonSlug(caster, c.kind);
        EXPECT_EQ(effectsPlayed("sound/se_gunShot.wav"), 1u);
        ASSERT_EQ(sprites("ui/slug.png").size(), 1u);
        run(0.65f);
        // The slug lands between 0.65 and 0.75; until then the target must be unhurt.
        EXPECT_EQ(t->hp, t->maxHp);
        run(0.1f);
        EXPECT_TRUE(sprites("ui/slug.png").empty());
        EXPECT_LT(t->hp, t->maxHp);
        EXPECT_EQ(far->hp < far->maxHp, c.reachesFar);
        EXPECT_EQ(board->getBuffObject(t, BuffPoison) != nullptr, c.poisons);
        // Fire is seen as a new ground object, which is why the count was taken before the shot
        // and why each case needs a fresh spot.
        EXPECT_EQ(board->damageObjects.size() > grounds, c.burns);
        engine::Random::shared().stopScript();
        board->removeUnit(t);
        board->removeUnit(far);
        run(3.0f);
    }
}

// Five units are listed, but the hidden and the dead one get no slug, so three are launched.
TEST_F(SpellsTest, CarpetBombingSendsASlugAtEveryVisibleLivingTarget) {
    std::vector<Unit*> targets = {enemyAt(centreOf(12, 3)), enemyAt(centreOf(14, 6)), enemyAt(centreOf(16, 9))};
    Unit* hidden = enemyAt(centreOf(20, 2));
    hidden->hidden = true;
    Unit* dead = enemyAt(centreOf(20, 9));
    dead->alive = false;
    caster->classId = 13;
    caster->currentSkill = 4;
    caster->att = 100;
    for (Unit* t : targets) caster->skillTargets.pushBack(t);
    caster->skillTargets.pushBack(hidden);
    caster->skillTargets.pushBack(dead);
    engine::AudioEngine::clearRequests();
    board->drawCarpetBombing(caster, caster);
    EXPECT_EQ(sprites("ui/slug.png").size(), 3u);
    EXPECT_EQ(effectsPlayed("sound/se_meteorBomb.wav"), 1u);
    run(12.0f);  // the longest flight: about 800 x 0.012
    EXPECT_TRUE(sprites("ui/slug.png").empty());
    for (Unit* t : targets) EXPECT_LT(t->hp, t->maxHp);
    EXPECT_EQ(hidden->hp, hidden->maxHp);
    EXPECT_EQ(dead->hp, dead->maxHp);
}

// Points lie at 90, 270, 450 and so on from the caster, 180 apart, and those off the board are
// dropped. The line isn't cut at the target: with the target at 200, all six points up to 990 are
// kept.
TEST_F(SpellsTest, FireWallLinePointsAt200_600And1000KeepThoseOnTheBoard) {
    // Along the column axis of row 6, whose column 25 is the castle's.
    // One board unit along the line.
    const Vec2 along = Vec2(60, 30) / BattleBoard::trueDistance(Vec2::ZERO, Vec2(60, 30));
    struct Case {
        float d;
        int column;
        size_t inside;
    };
    // The walkable board ends a third of a tile short of column 24.
    const Case cases[] = {{200, 2, 6}, {600, 16, 3}, {1000, 19, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        Unit* wizard = putAt(1, TeamPlayer, centreOf(c.column, 6));
        wizard->matt = 10;
        Unit* t = putAt(1, TeamEnemy, wizard->getPosition() + along * c.d);
        wizard->target = t;
        const std::vector<Vec2> points = board->linePoints(wizard, t);
        ASSERT_EQ(points.size(), c.inside);
        for (size_t i = 0; i < points.size(); ++i) {
            // For i = 2 this is 90 + 360 = 450, the last point kept when the wizard stands at
            // column 16.
            const Vec2 expected = wizard->getPosition() + along * (90.0f + 180.0f * static_cast<float>(i));
            EXPECT_NEAR(points[i].x, expected.x, 0.5f);
            EXPECT_NEAR(points[i].y, expected.y, 0.5f);
        }
        const size_t grounds = board->damageObjects.size();
        board->drawFireWall(wizard, wizard);
        run(0.12f);
        EXPECT_EQ(board->damageObjects.size(), grounds + 1);  // one spot every 0.1
        // Six spots at 0.1 intervals fit into the 0.72 run so far, so the longest line is complete
        // by now.
        run(0.6f);
        EXPECT_EQ(board->damageObjects.size(), grounds + c.inside);
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(board->damageObjects.at(grounds + i)->objectPos, points[i]);
        board->removeUnit(wizard);
        board->removeUnit(t);
    }
}

// Places one enemy just inside and one just outside the strike radius: 40 and 50 around 45 for the
// fire walls, 85 and 95 around 90 for the shining. The shining also rolls at twice matt.
TEST_F(SpellsTest, TheFireWallAndShiningStrikeEnemiesWithin45And90OfTheirSpots) {
    struct Case {
        int classId, skill;
        float nearDistance, farDistance;  // from the first spot
        float low, high;                  // the roll's bounds for matt 100
    };
    const Case cases[] = {
        {8, 3, 40, 50, 70, 130},    // sorcerer's fire wall
        {81, 1, 40, 50, 70, 130},   // salamander
        {21, 1, 85, 95, 140, 260},  // holy knight's shining
        {80, 1, 85, 95, 140, 260},  // gigantes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.classId);
        Unit* u = putAt(1, TeamPlayer, centreOf(4, 6));
        u->classId = c.classId;
        u->currentSkill = c.skill;
        u->matt = 100;
        Unit* t = enemyAt(centreOf(14, 6));
        u->target = t;
        const Vec2 first = board->linePoints(u, t).at(0);
        // Across the line, so that no other spot is nearer.
        const Vec2 across = Vec2(-60, 30) / BattleBoard::trueDistance(Vec2::ZERO, Vec2(-60, 30));
        Unit* nearEnemy = enemyAt(first + across * c.nearDistance);
        Unit* farEnemy = enemyAt(first + across * c.farDistance);
        // Stands exactly on the first spot, so only its team can be the reason it isn't hurt.
        Unit* ally = putAt(1, TeamPlayer, first);
        ally->hp = ally->maxHp = 1000000;
        ASSERT_TRUE(board->hasSkillAction(c.classId, c.skill));
        engine::Random::shared().setRecording(true);
        engine::Random::shared().clearDraws();
        // Classes 8 and 81 cast the fire wall, the other two the shining; the actions are called
        // directly instead of through toSkillAction.
        if (c.classId == 8 || c.classId == 81)
            board->toFireWallAction(u, u);
        else
            board->toShiningAction(u, u);
        EXPECT_EQ(u->actionState, ActionCasting);
        run(0.45f);
        EXPECT_EQ(nearEnemy->hp, nearEnemy->maxHp);
        run(0.6f);
        EXPECT_LT(nearEnemy->hp, nearEnemy->maxHp);
        EXPECT_EQ(farEnemy->hp, farEnemy->maxHp);
        EXPECT_EQ(ally->hp, ally->maxHp);
        EXPECT_EQ(u->hp, u->maxHp);
        EXPECT_FALSE(drawsWithin(c.low, c.high).empty());
        run(2.0f);
        // Once the cast is over the unit must have left the casting state and be back in AI phase
        // 1, or it would stay stuck after the spell.
        EXPECT_EQ(u->aiPhase, 1);
        EXPECT_NE(u->actionState, ActionCasting);
        for (Unit* x : {u, t, nearEnemy, farEnemy, ally}) board->removeUnit(x);
        run(8.0f);  // the burning ground goes out
    }
}

// Here the burning ground kills, not the wall's strike, and the deaths must have the usual
// consequences: dying state, darkened body, a single reward and a corrected turret count.
TEST_F(SpellsTest, AUnitDiesOnAFireWallsBurningGroundThroughTheDeathPath) {
    startFight();
    Unit* t = enemyAt(centreOf(20, 6));  // beyond the wall's reach
    caster = putAt(1, TeamPlayer, centreOf(4, 6));
    caster->classId = 8;
    caster->target = t;
    const std::vector<Vec2> points = board->linePoints(caster, t);
    ASSERT_GE(points.size(), 3u);
    // The wall spares the caster's own side; its fire does not.
    Unit* ally = putAt(1, TeamPlayer, points[0]);
    // So little hp that one tick of the ground is enough to kill.
    ally->hp = 5;
    engine::RefPtr<Unit> turret = putTurret(TeamPlayer, points[2]);
    ASSERT_TRUE(turret);
    turret->hp = 5;
    // Set by hand so that the turret's death has a count to bring down to 0.
    board->turretCount = 1;
    battle->enemyEther = 0;
    board->drawFireWall(caster, caster);
    run(0.4f);
    // The wall has already reached both spots, yet neither unit is hurt enough to die: the strike
    // spares the caster's side.
    EXPECT_TRUE(ally->alive);
    EXPECT_TRUE(turret->alive);
    run(2.0f);  // at least one tick
    EXPECT_FALSE(ally->alive);
    EXPECT_EQ(ally->actionState, ActionDying);
    EXPECT_EQ(ally->bodySprite->getColor(), engine::Color3B(100, 100, 100));
    EXPECT_EQ(battle->enemyEther, ally->ratio);  // one kill reward
    EXPECT_FALSE(turret->alive);
    EXPECT_EQ(board->turretCount, 0);
    run(3.0f);
    // Checked again after more time on the burning ground, so that a reward paid twice for the
    // same unit would show.
    EXPECT_EQ(battle->enemyEther, ally->ratio);
}


// Ties the skill table to the dispatch. The four Hit rows are the fire walls and shinings, which
// have their own actions; the remaining rows must report no action of their own, yet each row must
// count as a skill the board can perform.
TEST_F(SpellsTest, EveryAreaSpellRowHasItsEffectAndIsChosen) {
    using Effect = SkillActionTable::Effect;
    struct Row {
        int classId, skill;
        Effect effect;  // Hit where the dispatch sends the skill to its own action
    };
    const Row rows[] = {
        {8, 1, Effect::Lightning},   {8, 2, Effect::Frozen},     {8, 3, Effect::Hit},
        {81, 1, Effect::Hit},        {21, 1, Effect::Hit},       {80, 1, Effect::Hit},
        {13, 1, Effect::CannonSlug}, {13, 2, Effect::CannonSlug}, {13, 3, Effect::CannonSlug},
        {13, 4, Effect::CarpetBombing}, {69, 1, Effect::CannonSlug}, {62, 1, Effect::Lightning},
        {64, 1, Effect::Lightning},  {72, 1, Effect::Lightning}, {82, 1, Effect::Lightning},
        {84, 1, Effect::Frozen},     {68, 1, Effect::FrozenAndIceBreath}, {25, 1, Effect::Earthquake},
        {25, 2, Effect::Prominences}, {25, 3, Effect::Meteor},   {83, 1, Effect::Earthquake},
        {85, 1, Effect::Prominences}, {86, 1, Effect::Meteor},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "class " << r.classId << " skill " << r.skill);
        EXPECT_EQ(SkillActionTable::actionOf(r.classId, r.skill).effect, r.effect);
        EXPECT_EQ(SkillActionTable::hasOwnAction(r.classId, r.skill), r.effect == Effect::Hit);
        EXPECT_TRUE(board->hasSkillAction(r.classId, r.skill));
    }
}

// Recomputes the castle's damage from the recorded rolls, so the test holds whatever values come
// up.
TEST_F(SpellsTest, TheCastleTakesATenthOfEveryRock) {
    Unit* t = enemyAt(centreOf(11, 5));
    Unit* castle = board->castleUnit;
    castle->hp = castle->maxHp = 1000000;
    castle->def = castle->mdef = castle->ratio = 0;  // no block
    caster->ratio = 10;                                // the castle rule's m is 8
    caster->damageStep = 5;                            // team 1 hits x 1.25
    engine::Random::shared().setRecording(true);
    for (int i = 0; i < 5; ++i) board->toAfterEarthDamage(caster, t, 1000.0f);
    int expected = 0;
    for (const auto& d : drawsWithin(700, 1300)) {
        const int chip = static_cast<int>(d.result) / 10;
        // The factors come to 1.25 x 64 / 100 = 0.8. A roll of 1234 gives a chip of 123, then
        // 98.4, cut to 98. Truncating separately for each rock matters: summing first would give a
        // different total.
        expected += static_cast<int>(std::max(static_cast<float>(chip) * 1.25f * 8.0f * 8.0f / 100.0f, 1.0f));
    }
    EXPECT_EQ(drawsWithin(700, 1300).size(), 5u);
    EXPECT_EQ(castle->maxHp - castle->hp, expected);
}

}  // namespace
}  // namespace fight_test
