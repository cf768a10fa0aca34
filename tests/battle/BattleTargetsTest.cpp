#include "FightFixture.h"
#include "battle/BuffObj.h"

namespace fight_test {
namespace {

using engine::Vec2;

class TargetsTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        ASSERT_TRUE(quietFight());
    }
    // A unit standing on a given tile.
    Unit* onTile(int classId, int team, int column, int row, Vec2 shift = {0, 0}) {
        Unit* u = putAt(classId, team, centreOf(column, row) + shift);
        u->tile = board->getTileAtXY(column, row);
        u->setPosition(u->tile->centre + board->boardOffset + shift);
        return u;
    }
    static void give(Unit* u, int buffType) {
        engine::RefPtr<BuffObj> b(BuffObj::create(buffType, 5));
        u->buffs.pushBack(b.get());
    }
};

TEST_F(TargetsTest, HeightOverTileAndAttackKinds) {
    Unit* soldier = onTile(1, TeamPlayer, 5, 5);
    Unit* archer = onTile(2, TeamPlayer, 6, 5);
    Unit* tower = onTile(2, TeamEnemy, 10, 0);
    Unit* castleTile = onTile(2, TeamEnemy, 24, 4);
    Unit* plain = onTile(1, TeamEnemy, 8, 5);
    EXPECT_EQ(board->targetHeight(soldier, plain), 0);
    EXPECT_EQ(board->targetHeight(soldier, tower), -1);  // melee stays on its ground
    EXPECT_EQ(board->targetHeight(archer, tower), 3);
    EXPECT_EQ(board->targetHeight(archer, castleTile), 6);
    EXPECT_EQ(board->targetHeight(soldier, board->wallUnits.at(0)), 0);
    EXPECT_EQ(board->targetHeight(soldier, board->blankUnits[0]), 0);
    EXPECT_EQ(board->targetHeight(soldier, nullptr), -1);
    archer->currentSkill = 1;
    archer->skillAttackKind = 0;  // a skill of another kind
    EXPECT_EQ(board->targetHeight(archer, tower), -1);
    // The tower range bonus for kinds 3, 4, 5, 8, 9, 10, not 6.
    for (int kind : {3, 4, 5, 6, 8, 9, 10, 0}) {
        tower->currentSkill = 0;
        tower->normalAttackKind = kind;
        const bool bonus = kind != 6 && kind != 0;
        EXPECT_FLOAT_EQ(board->getAttackRange(tower), tower->range * 90.0f + (bonus ? 3 * 36.0f : 0.0f)) << kind;
    }
}

TEST_F(TargetsTest, NearestTiesAggroAndTheRandomPick) {
    Unit* me = onTile(1, TeamPlayer, 8, 5);
    Unit* first = onTile(1, TeamEnemy, 10, 5);
    // The mirror image of the first through me: the same distance.
    Unit* second = onTile(1, TeamEnemy, 6, 5);
    (void)second;
    // Equal distances: the unit created first wins.
    EXPECT_EQ(board->getTargetByCondition(me, 10102), first);
    EXPECT_EQ(board->getTargetByCondition(me, 10104), me);
    // Aggro of a heavy-armoured enemy at 539, not at 540, also for ally codes.
    Unit* tank = putAt(9, TeamEnemy, me->getPosition() + Vec2(539, 0));  // the knight is heavy-armoured
    tank->tile = me->tile;
    ASSERT_EQ(tank->trait, TraitHeavyArmour);
    EXPECT_EQ(board->getTargetByCondition(me, 10102), tank);
    EXPECT_EQ(board->getTargetByCondition(me, 10106), tank);
    tank->setPosition(me->getPosition() + Vec2(540, 0));
    EXPECT_EQ(board->getTargetByCondition(me, 10102), first);
    // The random pick: the system generator modulo the count; none gives null.
    engine::Rand48::shared().script({5});
    EXPECT_EQ(board->getTargetByCondition(me, 10101), board->units.at(1 + 5 % 3));  // the three enemies, from index 1
    EXPECT_EQ(board->getTargetByCondition(me, 10105), nullptr);  // no ally
}

// The search lists are kept from frame to frame while nothing changed: a
// change of side (a charm and its end), an arrival and a removal show from the
// next frame on.
TEST_F(TargetsTest, SearchesFollowSidesArrivalsAndRemovalsFromFrameToFrame) {
    Unit* me = onTile(1, TeamPlayer, 8, 5);
    Unit* friendNear = onTile(1, TeamPlayer, 9, 5);
    Unit* enemyFar = onTile(1, TeamEnemy, 14, 5);
    EXPECT_EQ(board->getTargetByCondition(me, 10102), enemyFar);
    EXPECT_EQ(board->getTargetByCondition(me, 10106), friendNear);
    const auto nextFrame = [&] { board->unitsChanged(); };
    friendNear->team = TeamEnemy;  // charmed
    nextFrame();
    EXPECT_EQ(board->getTargetByCondition(me, 10102), friendNear);
    EXPECT_EQ(board->getTargetByCondition(me, 10106), nullptr);
    EXPECT_EQ(board->getTargetByCondition(enemyFar, 10106), friendNear);
    friendNear->team = TeamPlayer;  // the charm wore off
    nextFrame();
    EXPECT_EQ(board->getTargetByCondition(me, 10102), enemyFar);
    EXPECT_EQ(board->getTargetByCondition(me, 10106), friendNear);
    Unit* enemyNear = onTile(1, TeamEnemy, 10, 5);
    nextFrame();
    EXPECT_EQ(board->getTargetByCondition(me, 10102), enemyNear);
    // One leaves and one arrives between two frames: the same count.
    board->removeUnit(enemyNear);
    Unit* newcomer = onTile(1, TeamEnemy, 11, 5);
    nextFrame();
    EXPECT_EQ(board->getTargetByCondition(me, 10102), newcomer);
    board->removeUnit(newcomer);
    nextFrame();
    EXPECT_EQ(board->getTargetByCondition(me, 10102), enemyFar);
}

TEST_F(TargetsTest, StatSearchesAndThresholds) {
    Unit* me = onTile(1, TeamPlayer, 8, 5);
    Unit* weak = onTile(1, TeamEnemy, 10, 5);
    Unit* strong = onTile(1, TeamEnemy, 12, 5);
    weak->att = 0;
    strong->att = 30;
    weak->hp = 10;
    strong->hp = 100;
    EXPECT_EQ(board->getTargetByCondition(me, 10201), weak);   // lowest hp
    EXPECT_EQ(board->getTargetByCondition(me, 10202), strong); // highest hp
    strong->att = 0;
    EXPECT_EQ(board->getTargetByCondition(me, 10206), nullptr);  // highest att never returns 0
    EXPECT_EQ(board->getTargetByCondition(me, 10215), nullptr);  // melee only: no range above 1
    // hp thresholds compare in float: 90 of 100 is at 90 %.
    weak->maxHp = 100;
    weak->hp = 90;
    strong->hp = strong->maxHp;
    EXPECT_EQ(board->getTargetByCondition(me, 10401), weak);
    weak->hp = 91;
    EXPECT_EQ(board->getTargetByCondition(me, 10401), nullptr);
    me->maxHp = 100;
    me->hp = 10;
    EXPECT_EQ(board->getTargetByCondition(me, 10427), me);
    me->hp = 11;
    EXPECT_EQ(board->getTargetByCondition(me, 10427), nullptr);
    // Ether codes by team.
    battle->playerEther = 8999;
    EXPECT_EQ(board->getTargetByCondition(me, 10428), nullptr);
    EXPECT_EQ(board->getTargetByCondition(me, 10429), me);
    battle->playerEther = 0;
    EXPECT_EQ(board->getTargetByCondition(me, 10437), nullptr);
    battle->enemyEther = 1;
    EXPECT_EQ(board->getTargetByCondition(weak, 10437), weak);
    // Unknown codes and a missing unit find nothing.
    EXPECT_EQ(board->getTargetByCondition(me, 10999), nullptr);
    EXPECT_EQ(board->getTargetByCondition(nullptr, 10102), nullptr);
}

TEST_F(TargetsTest, AbilityHoldersAtTheirLevelBoundaries) {
    Unit* me = onTile(1, TeamPlayer, 8, 5);
    Unit* sniper = onTile(7, TeamEnemy, 10, 5);
    sniper->level = 34;
    EXPECT_EQ(board->getTargetByCondition(me, 10307), nullptr);  // one-kill above 34
    sniper->level = 35;
    EXPECT_EQ(board->getTargetByCondition(me, 10307), sniper);
    Unit* lilith = onTile(61, TeamEnemy, 12, 5);
    EXPECT_EQ(board->getTargetByCondition(me, 10303), lilith);  // magic: att 0, matt above 0
    EXPECT_EQ(board->getTargetByCondition(me, 10310), lilith);  // lure at any level
}

TEST_F(TargetsTest, DeadDebuffedHiddenAndTheLastAttacker) {
    Unit* me = onTile(1, TeamPlayer, 8, 5);
    Unit* friendBody = onTile(1, TeamPlayer, 9, 5);
    Unit* foe = onTile(1, TeamEnemy, 12, 5);
    friendBody->alive = false;
    EXPECT_EQ(board->getTargetByCondition(me, 10501), friendBody);
    friendBody->bodyGone = true;  // a hidden body is over
    EXPECT_EQ(board->getTargetByCondition(me, 10501), nullptr);
    give(foe, BuffBlind);
    EXPECT_EQ(board->getTargetByCondition(me, 10602), foe);
    foe->hidden = true;
    EXPECT_EQ(board->getTargetByCondition(me, 10602), nullptr);
    EXPECT_EQ(board->getTargetByCondition(me, 10701), foe);
    EXPECT_EQ(board->getTargetByCondition(me, 10702), nullptr);
    me->currentAttMeUnit = foe;
    EXPECT_EQ(board->getTargetByCondition(me, 10702), foe);
    foe->alive = false;
    EXPECT_EQ(board->getTargetByCondition(me, 10702), nullptr);
}

TEST_F(TargetsTest, ListBuilders) {
    Unit* me = onTile(1, TeamPlayer, 8, 5);
    Unit* ally = onTile(1, TeamPlayer, 8, 5, Vec2(90, 0));
    Unit* farAlly = onTile(1, TeamPlayer, 8, 5, Vec2(181, 0));
    Unit* foe = onTile(1, TeamEnemy, 8, 5, Vec2(180, 0));
    (void)farAlly;
    board->aroundUseSkill(me, 2, true, true);  // within 180 inclusive, self last
    ASSERT_EQ(me->skillTargets.size(), 2u);
    EXPECT_EQ(me->skillTargets.at(0), ally);
    EXPECT_EQ(me->skillTargets.at(1), me);
    board->aroundUseSkill(me, 2, false, false);
    ASSERT_EQ(me->skillTargets.size(), 1u);
    EXPECT_EQ(me->skillTargets.at(0), foe);
    // Around the target, exclusive; with allies the caster itself counts.
    me->target = ally;
    board->getSearchingRangeUnit(me, 1, true);
    EXPECT_EQ(me->skillTargets.size(), 1u);  // ally itself; me at exactly 90 is out
    board->getSearchingRangeUnit(me, 2, true);
    EXPECT_TRUE(me->skillTargets.contains(me));
    me->target = nullptr;
    board->getSearchingRangeUnit(me, 9, true);
    EXPECT_EQ(me->skillTargets.size(), 0u);  // no target, no list
    // The n nearest enemies, appended, ties in board order.
    for (int i = 0; i < 13; ++i) onTile(1, TeamEnemy, 14, 3 + i % 6, Vec2(0, static_cast<float>(i / 6)));
    me->skillTargets.clear();
    board->getSearchingMemberCountUnit(me, 10, false);
    EXPECT_EQ(me->skillTargets.size(), 10u);
    EXPECT_EQ(me->skillTargets.at(0), foe);
    board->getSearchingMemberCountUnit(me, 20, false);
    EXPECT_EQ(me->skillTargets.size(), 10u + 14u);
    // Skill ranges by class.
    me->currentSkill = 3;
    EXPECT_FLOAT_EQ(board->getCurrentSkillRange(me), 3000.0f);
    me->currentSkill = 2;
    EXPECT_FLOAT_EQ(board->getCurrentSkillRange(me), 270.0f);
}

}  // namespace
}  // namespace fight_test
