#include <algorithm>
#include <random>
#include <vector>

#include "FightFixture.h"

namespace fight_test {
namespace {

using engine::Vec2;

// The frame's passes and the tick walk a list of the units that are not over
// (bodies hidden for good), kept between frames: every arrival, removal, death,
// rebirth, hiding and change of side in between must show in the next frame.
class FramePassTest : public FightTest {
protected:
    // A unit that stays where it is: every macro row empty, off the AI.
    Unit* still(int team, const Vec2& at) {
        Unit* u = putAt(1, team, at);
        if (!u) return nullptr;
        for (int i = 0; i < Unit::kMacroRows; ++i) u->macroConditions[i] = u->macroProcesses[i] = 0;
        u->aiPhase = 3;
        u->frameCounter = 0;
        return u;
    }
    static bool acts(const Unit* u) { return present(u) && u->alive && u->canAct; }
    // What the tick counts down: a body that is not over.
    static bool countsDown(const Unit* u) { return present(u) && !u->alive && !u->bodyGone; }

    // One frame of the board: every unit that can act gains one frame, the
    // others none; the sides' counts are those of the living.
    void frameAndCheck(int round) {
        std::vector<engine::RefPtr<Unit>> all;
        std::vector<int> before;
        int living[2] = {0, 0};
        for (Unit* u : board->units) {
            all.emplace_back(u);
            // Those waiting for removal leave at the frame's start.
            const bool leaving = board->pendingRemoval.contains(u);
            before.push_back(u->frameCounter + (acts(u) && !leaving ? 1 : 0));
            if (!leaving && present(u) && u->alive && (u->team == TeamPlayer || u->team == TeamEnemy)) ++living[u->team - 1];
        }
        board->update(1.0f / 60.0f);
        for (size_t i = 0; i < all.size(); ++i)
            ASSERT_EQ(all[i]->frameCounter, before[i]) << "round " << round << ", unit " << all[i]->serial;
        EXPECT_EQ(board->aliveCount[0], living[0]) << "round " << round;
        EXPECT_EQ(board->aliveCount[1], living[1]) << "round " << round;
    }

    // One tick: every body that is not over counts down, one at its end goes over.
    void tickAndCheck(int round) {
        std::vector<engine::RefPtr<Unit>> bodies;
        std::vector<int> before;
        for (Unit* u : board->units)
            if (countsDown(u)) {
                bodies.emplace_back(u);
                before.push_back(u->remainTicks);
            }
        board->timeEvent(0.5f);
        for (size_t i = 0; i < bodies.size(); ++i) {
            if (before[i] <= 1)
                ASSERT_TRUE(bodies[i]->bodyGone) << "round " << round;
            else
                ASSERT_EQ(bodies[i]->remainTicks, before[i] - 1) << "round " << round;
        }
    }
};

TEST_F(FramePassTest, EveryUnitNotOverActsOnceAFrameAndEveryBodyCountsDown) {
    ASSERT_TRUE(quietFight(0.5f));  // no tick skipped
    battle->battleState = BattleRunning;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> column(3, 10), row(3, 8), change(0, 7), pick(0, 1 << 20);
    const auto somewhere = [&] { return centreOf(column(rng), row(rng)); };
    for (int i = 0; i < 24; ++i) ASSERT_NE(still(i % 2 ? TeamPlayer : TeamEnemy, somewhere()), nullptr);
    int overCount = 0, reborn = 0;  // bodies over, summed over the rounds
    for (int round = 0; round < 400; ++round) {
        const size_t n = board->units.size();
        Unit* u = n ? board->units.at(static_cast<size_t>(pick(rng)) % n) : nullptr;
        switch (change(rng)) {
            case 0:  // an arrival behind the others
                ASSERT_NE(still(round % 2 ? TeamPlayer : TeamEnemy, somewhere()), nullptr);
                break;
            case 1:  // a unit taken off the list, out of the middle
                if (u && n > 12) board->removeUnit(u);
                break;
            case 2:  // taken off at the next frame's start
                if (u && n > 12) board->pendingRemoval.pushBack(u);
                break;
            case 3:  // a death: the body counts down, then goes over
                if (u && u->alive) {
                    u->alive = false;
                    u->remainTicks = 1 + round % 4;
                }
                break;
            case 4:  // hidden for good at once
                if (u && !u->bodyGone) board->removeWaitAndHide(u);
                break;
            case 5:  // a body raised before it is hidden
                for (size_t k = 0; u && k < n && !board->isBody(u); ++k) u = board->units.at((pick(rng) + k) % n);
                if (u && board->isBody(u)) {
                    u->remainTicks = std::max(u->remainTicks, 1);
                    board->rebirthUnit(u);
                    if (u->alive) ++reborn;
                    u->stopAllActions();
                    u->aiPhase = 3;
                }
                break;
            case 6:  // a change of side
                if (u) {
                    u->team = u->team == TeamPlayer ? TeamEnemy : TeamPlayer;
                    board->unitsChanged();
                }
                break;
            case 7:  // held back from acting, or let act again
                if (u) u->canAct = !u->canAct;
                break;
        }
        for (Unit* x : board->units) overCount += x->isOver() ? 1 : 0;
        frameAndCheck(round);
        if (round % 3 == 0) tickAndCheck(round);
    }
    // Every kind of change came up often enough to matter.
    EXPECT_GT(overCount, 400);
    EXPECT_GT(reborn, 5);
}

// A cooldown counts down once in every frame its unit acts, from every cast:
// in the frame loop's pass or outside it, and through arrivals, removals and
// bodies going over that read the pass's list again in between.
TEST_F(FramePassTest, ASkillsCooldownCountsDownOnceAFrameFromEveryCast) {
    ASSERT_TRUE(quietFight(0.5f));
    battle->battleState = BattleRunning;
    battle->playerEther = 9000;
    Unit* caster = still(TeamPlayer, centreOf(8, 5));
    ASSERT_NE(caster, nullptr);
    ASSERT_GE(caster->skillCount, 3);  // the soldier's third skill heals himself
    std::vector<Unit*> others;
    for (int i = 0; i < 6; ++i) others.push_back(still(i % 2 ? TeamPlayer : TeamEnemy, centreOf(4 + i, 7)));
    const auto readyToCast = [&] {
        caster->stopAllActions();
        caster->actionState = ActionIdle;
        caster->canAct = true;
        caster->aiPhase = 2;
        caster->ruleIndex = 0;
        caster->macroConditions[0] = 10101;
        caster->macroProcesses[0] = 20203;
        caster->currentSkill = 3;
        caster->target = caster;
        caster->frameCounter = 999;
    };
    enum Between { Nothing, Arrival, Removal, BodyOver };
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        readyToCast();
        ASSERT_EQ(caster->skillCooldowns[2], 0);
        if (round % 2 == 0)
            board->update(1.0f / 60.0f);  // cast in the frame's pass
        else
            board->actionDoingProcess(caster);  // cast outside it
        int left = caster->skillCooldowns[2];
        ASSERT_GT(left, 2);
        for (int frame = 0; left > 0 || frame < 3; ++frame) {
            caster->aiPhase = 3;  // no cast again
            caster->canAct = true;
            switch (static_cast<Between>((round + frame) % 4)) {
                case Nothing: break;
                case Arrival: others.push_back(still(TeamEnemy, centreOf(4 + frame % 6, 3))); break;
                case Removal:
                    if (others.size() > 3) {
                        board->removeUnit(others.front());
                        others.erase(others.begin());
                    }
                    break;
                case BodyOver:
                    if (!others.empty() && !others.back()->bodyGone) board->removeWaitAndHide(others.back());
                    break;
            }
            board->update(1.0f / 60.0f);
            left = std::max(0, left - 1);
            ASSERT_EQ(caster->skillCooldowns[2], left) << "frame " << frame;
        }
    }
}

}  // namespace
}  // namespace fight_test
