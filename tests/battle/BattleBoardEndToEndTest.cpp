#include "BoardFixture.h"
#include "core/UnitFormObj.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/Texture.h"

namespace board_test {
namespace {

using engine::Vec2;

// A new campaign attacks its neutral neighbour on day 40: the board comes from
// the hand-over values, the first formation walks toward its rows' walls at
// double speed, then one dies, one leaves, a missile loses its target in flight
// and the board goes with nothing left behind.
TEST_F(BoardTest, AttackOnANeighbourFromSetUpToTearDown) {
    newCampaign(1);
    UserData* ud = UserData::getInstance();
    ud->gameDay = 40;
    for (int c : {1, 2, 3, 6, 7}) ud->unitLevels[c - 1] = 3;
    UnitFormObj* formation = ud->formations.at(0);
    const int classes[6] = {1, 2, 3, 6, 7, 1};
    for (int i = 0; i < 6; ++i) formation->formUnits.push_back(new UnitTempObj(classes[i], 0, i % 3, i / 3));
    // Castle 1 (nation 1) against its neighbour castle 3, neutral.
    ASSERT_EQ(castle(2).nation, 0);
    handOver(SidePlayerAttacks, 0, 2, 0, 0.5f);
    auto cachedOnly = [] {
        engine::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        engine::TextureCache::getInstance()->removeUnusedTextures();
        return engine::Ref::liveObjects();
    };
    const long objectsBefore = cachedOnly();
    ASSERT_TRUE(makeBoard());
    stepFrames(2);
    const size_t defenders = board->units.size();
    EXPECT_GT(defenders, 0u);  // day 40: every castle tile is manned

    board->setUnitFormation(formation->formUnits, true, TeamPlayer);
    ASSERT_EQ(board->units.size(), defenders + 6);
    std::vector<Unit*> wave;
    for (size_t i = defenders; i < board->units.size(); ++i) wave.push_back(board->units.at(i));
    std::vector<Vec2> goals;
    for (size_t i = 0; i < wave.size(); ++i) {
        Unit* u = wave[i];
        // A point of its own before the wall of the unit's row, taken with an
        // approach row.
        const int row = u->tile->row;
        EXPECT_GE(row, 4);
        EXPECT_LE(row, 6);
        const Vec2 goal =
            board->getTileAtXY(17 + static_cast<int>(i), row)->centre + board->boardOffset + Vec2(0, 5);
        goals.push_back(goal);
        u->macroProcesses[0] = 20103;
        u->ruleIndex = 0;
        u->target = nullptr;
        u->goalPos = goal;
    }
    stepFrames(30);  // the start animation first
    for (Unit* u : wave) board->toMoveAction(u, u);
    ASSERT_TRUE(stepUntil(
        [&] {
            for (Unit* u : wave)
                if (u->actionState != ActionIdle) return false;
            return true;
        },
        3000));
    for (size_t i = 0; i < wave.size(); ++i) {
        Unit* u = wave[i];
        EXPECT_TRUE(board->movingInsideTileCheck(u->getPosition())) << i;
        EXPECT_LT(BattleBoard::trueDistance(u->getPosition(), goals[i]), 90.0f) << i;
        EXPECT_EQ(u->getLocalZOrder(), static_cast<int>(3000 - u->getPositionY())) << i;
        EXPECT_EQ(u->shadowSprite->getPosition(), u->getPosition()) << i;
        EXPECT_EQ(u->shadowSprite->getParent(), board);
    }

    // One dies, one leaves, one loses its target in flight.
    Unit* dying = wave[0];
    Unit* leaving = wave[1];
    Unit* scout = wave[2];
    dying->direction = 1;
    board->toDieProcess(dying);
    board->removingUnit(leaving);
    scout->target = board->units.at(0);
    board->drawBolt(scout, scout);
    board->removeUnit(board->units.at(0));
    stepSeconds(1.5f);
    EXPECT_FALSE(dying->alive);
    EXPECT_EQ(board->units.size(), defenders + 6 - 2);
    EXPECT_EQ(board->removedUnitCount, 2);

    board->removeFromParent();
    board = nullptr;
    stepFrames(2);
    EXPECT_EQ(cachedOnly(), objectsBefore);
}

}  // namespace
}  // namespace board_test
