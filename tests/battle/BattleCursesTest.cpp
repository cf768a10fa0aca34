/*
 * Casts the spells that hit single units on a prepared battle board and checks what they leave
 * behind: damage, buffs, team changes, sprites, sounds and ground objects. A shared caster is
 * placed before each test, and helpers add enemies, start a cast and count sprites among the
 * board's children. Time moves only when a test calls run or timeEvent, so checks made between two
 * short runs pin down when an effect lands. Random draws are scripted where the outcome depends on
 * chance.
 */
#include <string>
#include <vector>

#include "FightFixture.h"
#include "battle/BattleScene.h"
#include "battle/BuffObj.h"
#include "battle/DamageObject.h"
#include "battle/SkillActionTable.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/TextUtils.h"

namespace fight_test {
namespace {

using engine::Vec2;

// Spells that strike single units: the board of a running fight without the
// tick, so the only draws are the spells' own.
class CursesTest : public FightTest {
protected:
    // Builds on the quiet fight of the base fixture. Neither the caster nor the enemies added
    // later may act on their own, so changes on the board come from the call under test.
    void SetUp() override {
        FightTest::SetUp();
        ASSERT_TRUE(quietFight());
        board->soundLimit = 100000;
        battle->battleState = BattleRunning;
        caster = putAt(1, TeamPlayer, centreOf(8, 5));
        caster->canAct = false;
    }

    // The unit is created as class 1 and classId is overwritten afterwards, so whatever putAt sets
    // up belongs to class 1 even for a boss or a machine. The 100000 hit points leave room for
    // damage to be measured without the target falling.
    Unit* enemyAt(const Vec2& at, int classId = 1) {
        Unit* u = putAt(1, TeamEnemy, at);
        u->canAct = false;
        u->hp = u->maxHp = 100000;
        u->classId = classId;
        return u;
    }
    // Looks at direct children of the board only and keeps their order, which lets callers take
    // back() as the latest picture. Sprites without a texture are skipped.
    std::vector<engine::Sprite*> spritesOf(const std::string& texture) const {
        std::vector<engine::Sprite*> out;
        for (engine::Node* n : board->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(n))
                if (s->getTexture() && s->getTexture()->getPath() == texture) out.push_back(s);
        return out;
    }
    // Matches the frame name instead of the texture path used by spritesOf, because result
    // pictures are told apart by their frame.
    size_t resultPictures(const std::string& frame) const {
        size_t n = 0;
        for (engine::Node* c : board->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(c))
                if (s->getSpriteFrame() && s->getSpriteFrame()->getName() == frame) ++n;
        return n;
    }
    // The cast as the AI step starts it: search, then the common cast.
    void cast(int classId, int skill, Unit* target) {
        // Class, skill and target are read from the caster, so they must be set before the search.
        // A failed ASSERT here leaves only this helper, not the calling test, which then carries
        // on without a cast.
        caster->classId = classId;
        caster->currentSkill = skill;
        caster->target = target;
        ASSERT_TRUE(board->skillSearchTarget(caster));
        board->toSkillAction(caster, caster);
    }

    Unit* caster = nullptr;
};

// One loop serves three kinds of spell: each row sets up a fresh target, casts, and then goes
// through the checks chosen by its check field.
TEST_F(CursesTest, CharmBlindAndDrainByClassAndSkill) {
    enum Check { Charm, Blind, Drain };
    struct Case {
        const char* what;
        int casterClass, skill, targetClass;
        bool protectedTarget;
        int draw;  // the charm's 0..99, -1: none
        Check check;
        bool turns;      // charm: the target changes sides
        int buffType, ticks;  // 0: no buff lands
        const char* picture;  // result picture, or null
    };
    // The paired rows sit on both sides of a charm's limit: the priest succeeds on a draw of 79
    // and fails on 80, the thief succeeds on 29 and fails on 30. The boss row uses 0, the best
    // possible draw, to show that the class alone makes the charm fail.
    const Case cases[] = {
        {"priest 79", 23, 2, 1, false, 79, Charm, true, BuffCharm, 10, "msg_success.png"},
        {"priest 80", 23, 2, 1, false, 80, Charm, false, 0, 0, "msg_fail.png"},
        {"thief 29", 4, 3, 1, false, 29, Charm, true, BuffCharm, 5, "msg_success.png"},
        {"thief 30", 4, 3, 1, false, 30, Charm, false, 0, 0, "msg_fail.png"},
        {"lilith on a boss", 61, 1, 90, false, 0, Charm, false, 0, 0, "msg_fail.png"},
        // Success on a machine that takes no buff: the picture, no change of side.
        {"priest on a castle machine", 23, 2, ClassCastleMachine, false, 0, Charm, false, 0, 0, "msg_success.png"},
        {"dust", 4, 1, 1, false, -1, Blind, false, BuffBlind, 5, nullptr},
        {"dust on a castle machine", 4, 1, ClassCastleMachine, false, -1, Blind, false, 0, 0, nullptr},
        {"darkness", 77, 1, 1, false, -1, Drain, false, BuffBlind, 5, nullptr},
        {"bat", 53, 1, 1, false, -1, Drain, false, 0, 0, nullptr},
        {"nightmare 2", 15, 2, 1, false, -1, Drain, false, 0, 0, nullptr},
        {"nightmare 4", 15, 4, 1, false, -1, Drain, false, 0, 0, nullptr},
        // The drain heals what the bite would have dealt, shield or not.
        {"bat on a shield", 53, 1, 1, true, -1, Drain, false, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unit* target = enemyAt(caster->getPosition() + Vec2(60, 0), 1);
        if (c.protectedTarget) board->drawBuffUnit(target, BuffProtect, 50);
        target->classId = c.targetClass;
        // The maximum stays at 100000 while the current value drops to 1000, so a heal is not cut
        // off at the top and can be compared with the damage.
        caster->hp = caster->maxHp = 100000;
        caster->hp = 1000;
        caster->att = caster->matt = 300;
        // Earlier rows share this board, so pictures are compared with a count taken just before
        // the cast instead of with zero.
        const size_t smokes = spritesOf("effect/smokeEff.png").size();
        const size_t spikes = spritesOf("effect/sunkenEff.png").size();
        const size_t pictures = c.picture ? resultPictures(c.picture) : 0;
        engine::AudioEngine::clearRequests();
        engine::Random::shared().setRecording(true);
        engine::Random::shared().clearDraws();
        // Only the first draw is pinned. Rows with -1 install an empty script, so none of their
        // draws is scripted.
        if (c.draw >= 0)
            engine::Random::shared().script({static_cast<double>(c.draw)}, engine::ScriptEnd::FallBack);
        else
            engine::Random::shared().script({}, engine::ScriptEnd::FallBack);
        cast(c.casterClass, c.skill, target);
        run(0.2f);
        // The shielded target already carries its protection, hence one buff there and none
        // elsewhere.
        EXPECT_EQ(target->buffs.size(), c.protectedTarget ? 1u : 0u);  // nothing lands before its delay
        run(0.4f);  // the dust has landed, the bite is done; their pictures still play
        // Pictures are counted 0.6 seconds after the cast, while they are still on the board; the
        // remaining results are read at 1.2 seconds.
        const size_t smokesNow = spritesOf("effect/smokeEff.png").size();
        const size_t spikesNow = spritesOf("effect/sunkenEff.png").size();
        run(0.6f);

        EXPECT_EQ(target->team, c.turns ? TeamPlayer : TeamEnemy);
        if (c.buffType) {
            ASSERT_NE(board->getBuffObject(target, c.buffType), nullptr);
            // The board's tick is not scheduled in this test, so the buff still shows its full
            // starting length.
            EXPECT_EQ(board->getBuffObject(target, c.buffType)->remainTicks, c.ticks);
        } else {
            EXPECT_EQ(board->getBuffObject(target, BuffCharm), nullptr);
            EXPECT_EQ(board->getBuffObject(target, BuffBlind), nullptr);
        }
        if (c.picture) {
            EXPECT_EQ(resultPictures(c.picture), pictures + 1);
        }
        if (c.check == Charm) {
            EXPECT_EQ(target->currentAttMeUnit, caster);
            bool pinned = false;
            // The script feeds the first draw, so finding its value in a 0..99 draw shows that
            // nothing was drawn earlier in the cast. If there are several draws of that range, the
            // last one decides. The boss and machine rows must make this draw too.
            for (const auto& d : engine::Random::shared().draws())
                if (d.low == 0.0 && d.high == 99.0) pinned = d.scripted && d.result == c.draw;
            EXPECT_TRUE(pinned) << "the charm's draw is the first of the cast";
        }
        if (c.check == Blind) {
            EXPECT_EQ(smokesNow, smokes + 1);
            EXPECT_EQ(effectsPlayed("sound/se_smoke.wav"), 1u);
            EXPECT_EQ(target->hp, target->maxHp);
            EXPECT_TRUE(spritesOf("ui/dust.png").empty());  // the dust went on landing
        }
        // Damage and healing are checked apart, since a shield brings the loss to 0 while the
        // caster still gains hit points.
        if (c.check == Drain) {
            const int lost = target->maxHp - target->hp;
            if (c.protectedTarget) {
                EXPECT_EQ(lost, 0);
                EXPECT_GT(caster->hp, 1000);
            } else {
                EXPECT_GT(lost, 0);
            }
            // Class 77 hurts and blinds but gives nothing back. For the others the gain equals the
            // loss: a bite of 250 would take the caster from 1000 to 1250. lastDamage must be back
            // at 0 afterwards, and only class 15 adds a spike picture.
            if (c.casterClass != 77) {
                if (!c.protectedTarget) {
                    EXPECT_EQ(caster->hp - 1000, lost);  // heal = lastDamage
                }
                EXPECT_EQ(caster->lastDamage, 0);
                EXPECT_EQ(effectsPlayed("sound/se_heal.wav"), 1u);
                EXPECT_EQ(spikesNow, spikes + (c.casterClass == 15 ? 1 : 0));
            } else {
                EXPECT_EQ(caster->hp, 1000);
            }
        }
        // Lets running effects finish before their target goes. The charm is taken off first, and
        // both classes return to 1 so that the next row starts from the same state.
        run(1.5f);
        if (c.turns) board->removeBuffUnit(target, BuffCharm);
        target->classId = 1;
        board->removeUnit(target);
        caster->classId = 1;
        caster->currentSkill = 0;
    }
}

// The skill walks its targets in list order and stops at the first fallen one. With alive, fallen,
// alive, only the first is struck and the third is left whole although it lives. The flame sound
// comes only when the walk reaches the end.
TEST_F(CursesTest, SunkenSpikesStopAtTheFirstFallenTarget) {
    struct Case {
        std::vector<bool> alive;
        std::vector<bool> struck;
        bool sound;
    };
    const Case cases[] = {
        {{true, true, true}, {true, true, true}, true},
        {{true, false, true}, {true, false, false}, false},
        {{false, true}, {false, false}, false},
    };
    caster->classId = 15;
    caster->currentSkill = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alive.size() * 10 + c.struck.size());
        std::vector<Unit*> targets;
        caster->skillTargets.clear();
        for (size_t i = 0; i < c.alive.size(); ++i) {
            Unit* t = enemyAt(caster->getPosition() + Vec2(60.0f + 40.0f * static_cast<float>(i), 0));
            t->alive = c.alive[i];
            if (!t->alive) t->remainTicks = 10;
            targets.push_back(t);
            caster->skillTargets.pushBack(t);
        }
        engine::AudioEngine::clearRequests();
        const size_t spikes = spritesOf("effect/sunkenEff.png").size();
        // Called directly, without a search or a delay, so the hand-filled target list is used as
        // it stands and results can be checked at once.
        board->drawSunkenSkill(nullptr, caster);
        size_t struck = 0;
        for (size_t i = 0; i < targets.size(); ++i) {
            EXPECT_EQ(targets[i]->hp < targets[i]->maxHp, c.struck[i]) << i;
            if (c.struck[i]) ++struck;
        }
        // Targets struck before the walk stopped keep their spikes; a cut-short walk loses the
        // sound, not the pictures.
        EXPECT_EQ(spritesOf("effect/sunkenEff.png").size(), spikes + struck);
        EXPECT_EQ(effectsPlayed("sound/se_flame.wav"), c.sound ? 1u : 0u);
        for (Unit* t : targets) board->removeUnit(t);
    }

    // The normal attack: spikes twice as high, one above the caster, after 0.4.
    Unit* target = enemyAt(caster->getPosition() + Vec2(60, 0));
    caster->currentSkill = 0;
    caster->target = target;
    engine::AudioEngine::clearRequests();
    board->toAttackAction(caster, caster);
    // The two runs bracket the delay: at 0.35 seconds the target is untouched, at 0.45 it has been
    // hit.
    run(0.35f);
    EXPECT_EQ(target->hp, target->maxHp);
    run(0.1f);
    EXPECT_LT(target->hp, target->maxHp);
    const auto spikes = spritesOf("effect/sunkenEff.png");
    ASSERT_FALSE(spikes.empty());
    EXPECT_EQ(spikes.back()->getLocalZOrder(), caster->getLocalZOrder() + 1);
    EXPECT_FLOAT_EQ(spikes.back()->getScaleY(), 2.0f);
    EXPECT_EQ(spikes.back()->getPosition(), target->getPosition() + Vec2(0, 60));
    EXPECT_EQ(effectsPlayed("sound/se_flame.wav"), 1u);
}

// Three skills share the same two living enemies and one fallen one, followed by a caster who dies
// halfway through. The steps build on each other: hit points already lost and the target list
// carry over.
TEST_F(CursesTest, ShockEnergyFireRainAndVolcanoReachTheirTargets) {
    Unit* near = enemyAt(caster->getPosition() + Vec2(60, 0));
    Unit* second = enemyAt(caster->getPosition() + Vec2(60, 60));
    Unit* dead = enemyAt(caster->getPosition() + Vec2(120, 0));
    dead->alive = false;
    dead->remainTicks = 10;
    caster->hp = caster->maxHp = 100000;
    caster->att = caster->matt = 200;
    engine::Random::shared().script({}, engine::ScriptEnd::FallBack);

    // Medusa: the first ball shocks every target on arrival.
    cast(65, 1, near);
    // The shock must arrive between 0.6 and 0.8 seconds after the cast, and reach the second enemy
    // as well as the chosen one.
    run(0.6f);
    EXPECT_EQ(near->specialState, SpecialNone);
    run(0.2f);
    EXPECT_EQ(near->specialState, SpecialShocked);
    EXPECT_EQ(second->specialState, SpecialShocked);
    EXPECT_EQ(dead->specialState, SpecialNone);
    run(1.0f);
    for (Unit* u : {near, second}) board->healingProcessUnit(u, -1);

    // Devil man: every living target, one small bomb.
    engine::AudioEngine::clearRequests();
    caster->classId = 63;
    caster->currentSkill = 1;
    // The fallen unit stands in the middle on purpose: unlike the sunken spikes, this skill must
    // pass over it and still reach the one behind.
    caster->skillTargets.clear();
    for (Unit* u : {near, dead, second}) caster->skillTargets.pushBack(u);
    board->drawFireMultiBall(nullptr, caster);
    EXPECT_LT(near->hp, near->maxHp);
    EXPECT_LT(second->hp, second->maxHp);
    EXPECT_EQ(near->currentAttMeUnit, caster);
    EXPECT_EQ(dead->currentAttMeUnit, nullptr);
    size_t bombs = 0;
    // Any of the three bomb sounds may be picked, so their counts are added up; the sum must be
    // one for the whole volley, not one per target.
    for (int i = 1; i <= 3; ++i) bombs += effectsPlayed(engine::TextUtils::format("sound/se_smallBomb%02d.wav", i));
    EXPECT_EQ(bombs, 1u);
    EXPECT_TRUE(board->damageObjects.empty());

    // Volcano: burning ground of 2..5 ticks and power 2 under each living target.
    caster->classId = 78;
    // The target list is still near, dead, second from the step before, so three entries must give
    // two burning grounds. The board held no ground objects until now, which makes the count
    // exact.
    board->drawVolcanoImpact(nullptr, caster);
    ASSERT_EQ(board->damageObjects.size(), 2u);
    for (DamageObject* o : board->damageObjects) {
        EXPECT_EQ(o->objectKind, DamageBurningGround);
        EXPECT_EQ(o->power, 2);
        EXPECT_GE(o->lifeTicks, 2);
        EXPECT_LE(o->lifeTicks, 5);
    }
    // Ground objects are added in target order, so the first lies under the first target.
    EXPECT_EQ(board->damageObjects.at(0)->objectPos, near->getPosition());

    // A caster who falls mid-rain ends it.
    const int secondHp = second->hp;
    near->trait = TraitHeavyArmour;
    // With one hit point left, the damage reflected by the armoured first target is enough to kill
    // the caster, and the second target must then go unharmed.
    caster->hp = 1;
    caster->skillTargets.clear();
    for (Unit* u : {near, second}) caster->skillTargets.pushBack(u);
    caster->currentSkill = 0;  // a normal hit reflects at the same height
    caster->setPosition(near->getPosition() + Vec2(-60, 0));
    board->drawFireMultiBall(nullptr, caster);
    EXPECT_LT(near->hp, near->maxHp);
    EXPECT_FALSE(caster->alive);
    EXPECT_EQ(second->hp, secondHp);
}

TEST_F(CursesTest, GroundObjectsGoWithTheirPicturesAndAMineBlowsUp) {
    startFight();
    board->makeFireObject(centreOf(10, 8), 1, 1, false);
    Unit* miner = putAt(1, TeamEnemy, centreOf(12, 8));
    miner->goalPos = centreOf(4, 2);
    board->setMine(nullptr, miner);
    ASSERT_EQ(board->damageObjects.size(), 2u);
    // The references keep both objects alive after the board drops them, so their flags and
    // sprites can still be read.
    engine::RefPtr<DamageObject> fire(board->damageObjects.at(0));
    engine::RefPtr<DamageObject> mine(board->damageObjects.at(1));
    ASSERT_NE(fire->fireSprite, nullptr);
    ASSERT_NE(fire->groundSprite, nullptr);
    const size_t blasts = spritesOf("effect/fireBomb.png").size();

    // The fire burns out on the tick: both pictures go, no blast.
    board->timeEvent(0.5f);
    // A tick takes two half-second events, hence the second call.
    board->timeEvent(0.5f);
    EXPECT_TRUE(fire->removed);
    EXPECT_EQ(fire->fireSprite->getParent(), nullptr);
    EXPECT_EQ(fire->groundSprite->getParent(), nullptr);
    EXPECT_EQ(spritesOf("effect/fireBomb.png").size(), blasts);
    ASSERT_EQ(board->damageObjects.size(), 1u);

    // Removing a mine leaves a blast at its position, where the burnt-out fire left none.
    board->removeDamageObj(mine.get());
    EXPECT_TRUE(board->damageObjects.empty());
    EXPECT_EQ(mine->groundSprite->getParent(), nullptr);
    const auto after = spritesOf("effect/fireBomb.png");
    ASSERT_EQ(after.size(), blasts + 1);
    EXPECT_EQ(after.back()->getLocalZOrder(), 5000);
    EXPECT_EQ(after.back()->getPosition(), mine->objectPos);
    // A null object must be accepted; getting past this call is the whole check.
    board->removeDamageObj(nullptr);
}

// A priest's charm through the AI's cast: the enemy fights for the player for
// ten ticks, then goes back.
TEST_F(CursesTest, APriestsCharmFlipsAnEnemyForTenTicksAndBack) {
    Unit* charmed = enemyAt(caster->getPosition() + Vec2(90, 0));
    Unit* other = enemyAt(caster->getPosition() + Vec2(180, 60));
    // Here the tick does run, because the charm has to wear off by itself.
    board->schedule(&BattleBoard::timeEvent, 0.5f);
    engine::Random::shared().setRecording(true);
    // A draw of 0 lies well below the priest's limit of 80, so the charm is certain to succeed.
    engine::Random::shared().script({0}, engine::ScriptEnd::FallBack);
    cast(23, 2, charmed);
    run(0.9f);
    ASSERT_EQ(charmed->team, TeamPlayer);
    ASSERT_NE(board->getBuffObject(charmed, BuffCharm), nullptr);
    EXPECT_TRUE(engine::Random::shared().draws().front().scripted);
    // Its own side is now the enemy: a fresh search finds it, not the caster.
    EXPECT_EQ(board->getNearTarget(charmed, false), other);
    EXPECT_EQ(board->getNearTarget(other, false), charmed);
    run(8.5f);  // nine ticks have passed since the charm
    EXPECT_EQ(charmed->team, TeamPlayer);
    // The runs add up to 9.4 seconds before this line and 11.4 after it, which puts the tenth
    // one-second tick between the two team checks.
    run(2.0f);
    EXPECT_EQ(charmed->team, TeamEnemy);
    EXPECT_EQ(board->getBuffObject(charmed, BuffCharm), nullptr);
    // Either unit will do: both are on the enemy side again, so the search must not end on the
    // caster.
    EXPECT_EQ(board->getNearTarget(other, true) == charmed || board->getNearTarget(other, true) == other, true);
}

// Each row removes the battle while an effect is still under way, then lets time go on. Delayed
// steps left behind would show up as a sound, a change of side or a shock.
TEST_F(CursesTest, ABoardTornDownMidEffectRunsNothingLater) {
    struct Case {
        int casterClass, skill;
    };
    const Case cases[] = {{4, 1}, {53, 1}, {23, 2}, {65, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.casterClass);
        // The first row uses the board from SetUp; later rows need a new one because the row
        // before tore it down.
        if (!board) {
            ASSERT_TRUE(quietFight());
            battle->battleState = BattleRunning;
            caster = putAt(1, TeamPlayer, centreOf(8, 5));
        }
        Unit* target = enemyAt(caster->getPosition() + Vec2(60, 0));
        // Keeps the target readable after its board is gone.
        engine::RefPtr<Unit> keepTarget(target);
        cast(c.casterClass, c.skill, target);
        run(0.45f);  // the effect is under way
        // Sounds from the cast itself are dropped, so any request found later was made after the
        // teardown.
        engine::AudioEngine::clearRequests();
        battle->removeFromParent();
        // Both pointers are cleared so that nothing reaches the removed scene, and the empty board
        // tells the next row to build a new one.
        battle = nullptr;
        board = nullptr;
        run(1.5f);
        EXPECT_TRUE(engine::AudioEngine::requests().empty());
        EXPECT_EQ(keepTarget->team, TeamEnemy);
        EXPECT_EQ(keepTarget->specialState, SpecialNone);
    }
}

}  // namespace
}  // namespace fight_test
