#include "FightFixture.h"
#include "battle/BuffObj.h"
#include "engine/2d/Sprite.h"

namespace fight_test {
namespace {

using engine::Vec2;

// Every way out of a state that stops a unit's body brings it back to a new
// search; a unit marked busy without an action to end it never acts again.
class BackToTheAiTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        ASSERT_TRUE(quietFight(0.5f));
        board->soundLimit = 100000;
        battle->battleState = BattleRunning;
        enemy = putAt(1, TeamEnemy, centreOf(10, 5));
        enemy->hp = enemy->maxHp = 100000;
        enemy->canAct = false;
    }
    // A unit caught mid-attack by a freeze and then hit: its body stands still.
    Unit* frozenMidAttack() {
        Unit* u = putAt(1, TeamPlayer, enemy->getPosition() + Vec2(-60, 0));
        u->hp = u->maxHp = 100000;
        u->canAct = true;
        u->setResetMacro();  // attack the nearest enemy
        u->target = enemy;
        board->toAttackAction(u, u);
        stepFrames(2);
        board->icingUnit(u);
        board->damageProcessUnit(enemy, u, 10);
        EXPECT_EQ(u->specialState, SpecialFrozenHit);
        EXPECT_EQ(u->actionState, ActionAttacking);
        return u;
    }
    Unit* enemy = nullptr;
};

TEST_F(BackToTheAiTest, AFrozenAndHitUnitThawsBackIntoTheAiWhateverThawsIt) {
    struct Case {
        const char* what;
        void (*thaw)(BattleBoard*, Unit*);
    };
    const Case cases[] = {
        {"damage without attacker (fire, poison, mines)", [](BattleBoard* b, Unit* u) { b->damageProcessUnit(u, 5); }},
        {"a heal", [](BattleBoard* b, Unit* u) { b->healingProcessUnit(u, -5); }},
        {"the end of the state", [](BattleBoard* b, Unit* u) { b->removeUnitSpecailState(u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unit* u = frozenMidAttack();
        stepSeconds(0.5f);  // the blow already under way lands
        const int before = enemy->hp;
        c.thaw(board, u);
        EXPECT_EQ(u->specialState, SpecialNone);
        EXPECT_TRUE(u->canAct);
        stepSeconds(2.0f);
        EXPECT_LT(enemy->hp, before) << "it never attacked again";
        board->removeUnit(u);
    }
}

}  // namespace
}  // namespace fight_test
