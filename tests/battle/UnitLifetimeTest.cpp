/*
 * Checks by reference counts what a unit holds while it lives and gives back when it goes. The
 * first test builds and drops units in rounds and compares the engine's total of live objects,
 * which shows a leak without naming its holder. The other tests read the counts of single
 * animations, mounts and shadows, so they show whose reference was kept or dropped. Handles held
 * by the tests count too and are part of the expected numbers.
 */
#include <vector>

#include "BattleFixture.h"
#include "battle/BuffObj.h"
#include "battle/MapTile.h"
#include "battle/UnitClassTable.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"

namespace battle_test {
namespace {

std::vector<int> everyKind() {
    std::vector<int> ids;
    for (const UnitClassRow& row : UnitClassTable::rows()) ids.push_back(row.classId);
    ids.push_back(26);  // unknown
    return ids;
}

// One round of what the board and the formation screen do with units.
void buildAndDropUnits(engine::Node* board) {
    for (int classId : everyKind()) {
        for (bool simpleLook : {false, true}) {
            auto unit = engine::RefPtr<Unit>(Unit::create(classId, TeamEnemy, 1001, {10, 20}, 30, simpleLook));
            ASSERT_TRUE(unit);
            board->addChild(unit.get());
            if (unit->shadowSprite) board->addChild(unit->shadowSprite, -900);
            unit->playStartAni({0, 0});
            auto machine = engine::RefPtr<Unit>(Unit::create(102, TeamEnemy, 1002, {0, 0}, 30, false));
            unit->setMountUnit(machine.get());
            // Setting the same mount again must still leave the unit with one reference to it; a
            // second one would keep the machine alive after the unit is gone.
            unit->setMountUnit(machine.get());
            unit->skillTargets.pushBack(machine.get());
            // This link points back from the machine to its rider. If it counted as a reference,
            // the two would hold each other and neither would be freed.
            machine->ownerUnit = unit.get();
            engine::RefPtr<BuffObj> buff(BuffObj::create(BuffProtect, 5));
            unit->addChild(buff->iconSprite, 10);
            unit->buffs.pushBack(buff.get());
            unit->removeFromParent();
            // The shadow is a child of the board, not of the unit, so removing the unit does not
            // take it along.
            if (unit->shadowSprite) unit->shadowSprite->removeFromParent();
        }
    }
}

TEST_F(BattleTest, UnitsCreatedAndDroppedManyTimesLeaveNothingBehind) {
    engine::Scene* scene = engine::Scene::create();
    director()->runWithScene(scene);
    stepFrames(1);
    // The first round fills the frame and texture caches.
    buildAndDropUnits(scene);
    stepFrames(2);
    const long settled = engine::Ref::liveObjects();
    for (int round = 0; round < 10; ++round) {
        buildAndDropUnits(scene);
        stepFrames(2);
    }
    // One object left behind per round would make this 10 too high.
    EXPECT_EQ(engine::Ref::liveObjects(), settled);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(BattleTest, TheDestructorReleasesEachBuiltAnimationExactlyOnce) {
    for (int classId : {1, 9, 21, 60, 89, 201}) {
        SCOPED_TRACE(classId);
        std::vector<engine::RefPtr<engine::Animation>> held;
        {
            auto unit = makeUnit(classId, TeamPlayer, 10);
            auto keep = [&](engine::Animation* a) {
                if (a) held.emplace_back(a);
            };
            for (auto* a : unit->frontAnims) keep(a);
            for (auto* a : unit->backAnims) keep(a);
            for (auto* a : unit->skillFrontAnims) keep(a);
            for (auto* a : unit->skillBackAnims) keep(a);
            for (auto* a : unit->turretAnims) keep(a);
            keep(unit->standAnim);
            ASSERT_FALSE(held.empty());
            // One reference is the unit's, the other is in held. An animation sitting in two slots
            // would be held twice and read higher.
            for (const auto& a : held) EXPECT_EQ(a->getReferenceCount(), 2u);
        }
        for (const auto& a : held) EXPECT_EQ(a->getReferenceCount(), 1u);
    }
}

TEST_F(BattleTest, TheMountIsHeldUntilReplacedOrTheRiderGoes) {
    auto first = makeUnit(102);
    auto second = makeUnit(102);
    {
        auto meister = makeUnit(19);
        meister->setMountUnit(first.get());
        EXPECT_EQ(first->getReferenceCount(), 2u);
        meister->setMountUnit(second.get());
        EXPECT_EQ(first->getReferenceCount(), 1u);
        EXPECT_EQ(second->getReferenceCount(), 2u);
        EXPECT_EQ(meister->mountUnit, second.get());
    }
    EXPECT_EQ(second->getReferenceCount(), 1u);
}

TEST_F(BattleTest, TheShadowOutlivesThePoolUntilTheBoardTakesIt) {
    auto unit = makeUnit(2);
    engine::AutoreleasePool::drain();
    ASSERT_NE(unit->shadowSprite, nullptr);
    EXPECT_EQ(unit->shadowSprite->getReferenceCount(), 1u);
    engine::RefPtr<engine::Node> board(engine::Node::create());
    board->addChild(unit->shadowSprite);
    // Taken before the reset, because the sprite can't be reached through the unit afterwards.
    engine::RefPtr<engine::Sprite> shadow(unit->shadowSprite);
    unit.reset();
    // The board still shows it; the unit's reference is gone.
    EXPECT_EQ(shadow->getParent(), board.get());
    EXPECT_EQ(shadow->getReferenceCount(), 2u);
}

}  // namespace
}  // namespace battle_test
