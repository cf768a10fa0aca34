#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FightFixture.h"
#include "battle/BattleMacroPresets.h"
#include "battle/BattleScene.h"
#include "battle/UnitClassTable.h"
#include "engine/2d/Director.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/Texture.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"

namespace fight_test {
namespace {

// Runs its hook each frame after the actions and before the board's AI, so a
// unit that an action's end sends back to a new search is seen in phase 1
// before the board takes it out again.
class BeforeTheBoard : public engine::Node {
public:
    static BeforeTheBoard* create(std::function<void()> hook) {
        auto* probe = engine::createAndInit<BeforeTheBoard>();
        if (probe) {
            probe->hook = std::move(hook);
            engine::Director::getInstance()->getScheduler()->scheduleUpdate(probe, -1);
        }
        return probe;
    }
    void update(float) override {
        if (hook) hook();
    }
    std::function<void()> hook;
};

// Every class with every skill it has, on both sides, at double speed for the
// whole battle clock: what the skills leave behind must add up.
class SoakTest : public FightTest {
protected:
    static constexpr int kTicks = 600;
    static constexpr int kIdleTicks = 30;      // back to a new search within this
    static constexpr int kFlagTicks = 10;      // no spell keeps its flag longer

    static int setting(const char* name, int fallback) {
        const char* v = std::getenv(name);
        return v ? std::max(1, std::atoi(v)) : fallback;
    }
    // In CI two seeds at 20 frames a second, and one at 10 (the desktop's
    // longest frame) in the slower sanitizer build; by hand AMV_SOAK_SEEDS=n
    // runs n seeds and AMV_SOAK_FPS=60 steps as the device does. Seeds take
    // turns: invading and torn down mid-fight, defending, defending and torn,
    // invading.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr int kSeeds = 1, kFps = 10;
#else
    static constexpr int kSeeds = 2, kFps = 20;
#endif
    static int framesPerTick() { return std::max(1, setting("AMV_SOAK_FPS", kFps) / 2); }  // a tick is 0.5 s at x2
    static std::vector<unsigned> seeds() {
        const int n = setting("AMV_SOAK_SEEDS", kSeeds);
        std::vector<unsigned> out;
        for (int i = 0; i < n; ++i) out.push_back(1000u + 7919u * static_cast<unsigned>(i));
        return out;
    }

    static void resetCaches() {
        engine::SpriteFrameCache::getInstance()->reset();
        engine::TextureCache::getInstance()->reset();
        engine::AutoreleasePool::drain();
    }

    // Every skill the class has, first the one after `turn` and round, each
    // under its preset's condition (group conditions made concrete, as the
    // opponent's units take them) or else the nearest enemy; then the attack.
    // Turning the order from wave to wave lets a skill that ends the others (the
    // meister's mount) come last in some waves.
    static void everySkill(Unit* u, int turn) {
        const BattleMacroPresets::Preset& preset = BattleMacroPresets::presetForClass(u->classId);
        const UnitClassRow* row = UnitClassTable::find(u->classId);
        const int n = row ? row->skillCount : 0;
        for (int i = 0; i < Unit::kMacroRows; ++i) u->macroConditions[i] = u->macroProcesses[i] = 0;
        int r = 0;
        for (int s = 0; s < n && r < Unit::kMacroRows - 1; ++s) {
            const int process = BattleMacroPresets::kProcessFirstSkill + (s + turn) % n;
            int condition = BattleMacroPresets::kConditionNearestEnemy;
            for (int i = 0; i < Unit::kMacroRows; ++i)
                if (preset.processes[i] == process) condition = UserData::getEnemyBattleMacro(preset.conditions[i]);
            u->macroConditions[r] = condition;
            u->macroProcesses[r++] = process;
        }
        u->macroConditions[r] = BattleMacroPresets::kConditionNearestEnemy;
        u->macroProcesses[r] = BattleMacroPresets::kProcessAttack;
    }

    // Groups of up to nine on the 3 x 3 formation squares.
    static std::vector<std::vector<int>> groupsOf(const std::vector<int>& classes) {
        std::vector<std::vector<int>> groups;
        for (size_t i = 0; i < classes.size(); ++i) {
            if (i % 9 == 0) groups.emplace_back();
            groups.back().push_back(classes[i]);
        }
        return groups;
    }

    void deploy(const std::vector<int>& group, bool attackSide, int team) {
        std::vector<UnitTempObj> records;
        for (size_t i = 0; i < group.size(); ++i)
            records.emplace_back(group[i], 0, static_cast<int>(i % 3), static_cast<int>(i / 3));
        std::vector<UnitTempObj*> list;
        for (UnitTempObj& r : records) list.push_back(&r);
        const size_t before = board->units.size();
        board->setUnitFormation(list, attackSide, team);
        for (size_t i = before; i < board->units.size(); ++i) everySkill(board->units.at(i), waves);
        ++waves;
    }
    int waves = 0;

    int livingTurrets() const {
        int n = 0;
        for (Unit* u : board->units)
            if (u->isExistUnit() && u->alive && u->classId == ClassTurret) ++n;
        return n;
    }

    // The player invades a neutral castle, or defends its own against one.
    // With torn the board goes at the last tick, its spells in the air;
    // otherwise the fight stops first and the spells land.
    void soak(unsigned seed, bool defends, bool torn) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << (defends ? ", defending" : ", invading")
                                        << (torn ? ", torn down mid-fight" : ""));
        engine::Random::shared().seed(seed);
        engine::Rand48::shared().seed(seed);
        waves = 0;
        newCampaign(1);
        UserData* ud = UserData::getInstance();
        ud->gameDay = 60;  // every tower manned
        ud->monsterLevel = 300;
        for (int& level : ud->unitLevels) level = 300;
        const int defender = defends ? 0 : 2;
        castle(defender).durability = 100000000;  // the castle outlasts the clock
        handOver(defends ? SidePlayerDefends : SidePlayerAttacks, defends ? 2 : 0, defender, 0, 0.5f);

        stepFrames(1);
        resetCaches();
        const long baseline = engine::Ref::liveObjects();

        ASSERT_TRUE(setUpFight());
        board->soundLimit = 3;
        startFight();

        std::vector<int> playerClasses;
        for (int c = 1; c <= 25; ++c) playerClasses.push_back(c);
        std::vector<int> enemyClasses = playerClasses;
        for (int c = ClassFirstMonster; c <= ClassLastMonster; ++c) enemyClasses.push_back(c);
        enemyClasses.push_back(ClassBattleMachine);
        const auto playerGroups = groupsOf(playerClasses);
        const auto enemyGroups = groupsOf(enemyClasses);

        std::map<int, int> lastSearch;  // by serial: the tick a unit was last free to choose
        std::map<int, int> heldState, notDead;  // by serial: ticks in a row in a special state, at 0 hp
        int tick = 0;
        std::set<int> cast;  // class x 10 + skill, seen casting
        // Frames in a row a flag was seen set. The spells clear their flags in
        // the actions and casts set them in the AI, so between the two a flag
        // that a spell has let go is seen clear even when another cast takes it.
        int quakeFrames = 0, meteorFrames = 0, longestFlag = 0;
        auto sample = [&] {
            for (Unit* u : board->units)
                if (!u->isExistUnit() || !u->alive || !u->canAct || u->aiPhase == 1) lastSearch[u->serial] = tick;
            for (Unit* u : board->units)
                if (u->isExistUnit() && u->alive && u->currentSkill > 0 &&
                    (u->actionState == ActionCasting || u->actionState == ActionMoving))
                    cast.insert(u->classId * 10 + u->currentSkill);
            quakeFrames = board->earthquakeRunning ? quakeFrames + 1 : 0;
            meteorFrames = board->meteorRunning ? meteorFrames + 1 : 0;
            longestFlag = std::max({longestFlag, quakeFrames, meteorFrames});
        };
        BeforeTheBoard* probe = BeforeTheBoard::create(sample);
        ASSERT_TRUE(probe);
        scene->addChild(probe);
        // However this ends, the probe goes before what its hook reads.
        struct Unhook {
            BeforeTheBoard* probe;
            void now() {
                if (!probe) return;
                probe->hook = nullptr;
                probe->removeFromParent();
                probe = nullptr;
            }
            ~Unhook() { now(); }
        } unhook{probe};
        const int frames = framesPerTick();
        const float dt = 0.5f / static_cast<float>(frames);
        int worstIdle = 0;
        for (; tick < kTicks; ++tick) {
            // A group every five ticks, and more whenever a side runs thin.
            const size_t wave = static_cast<size_t>(tick / 5);
            if (tick % 5 == 0) {
                if (wave < playerGroups.size()) deploy(playerGroups[wave], !defends, TeamPlayer);
                if (wave < enemyGroups.size()) deploy(enemyGroups[wave], defends, TeamEnemy);
            }
            if (tick % 60 == 0 && tick > 60) {
                if (board->aliveCount[0] < 8) deploy(playerGroups[static_cast<size_t>(tick / 60) % playerGroups.size()], !defends, TeamPlayer);
                if (board->aliveCount[1] < 8) deploy(enemyGroups[static_cast<size_t>(tick / 60) % enemyGroups.size()], defends, TeamEnemy);
            }
            // Ample ether (rules that wait for 9000 fire), but for ten ticks in sixty
            // below the healer's 5000, so that it gathers too.
            battle->playerEther = battle->enemyEther = tick % 60 >= 50 ? 4500 : 1000000;
            for (int i = 0; i < frames; ++i) stepFrames(1, dt);
            ASSERT_EQ(board->turretCount, livingTurrets()) << "tick " << tick;
            ASSERT_LE(quakeFrames, kFlagTicks * frames) << "earthquake flag held at tick " << tick;
            ASSERT_LE(meteorFrames, kFlagTicks * frames) << "meteor flag held at tick " << tick;
            for (Unit* u : board->units) {
                // A frozen, shocked or hidden unit is out of the AI by right, but
                // never for good; and no unit lives on at 0 hp.
                const bool living = u->isExistUnit() && u->alive;
                int& held = heldState[u->serial];
                held = living && u->specialState != SpecialNone ? held + 1 : 0;
                ASSERT_LE(held, kIdleTicks) << "class " << u->classId << " serial " << u->serial << " in state "
                                            << u->specialState << " at tick " << tick;
                int& dying = notDead[u->serial];
                dying = living && u->hp <= 0 ? dying + 1 : 0;
                ASSERT_LE(dying, 3) << "class " << u->classId << " serial " << u->serial << " alive at " << u->hp
                                    << " hp at tick " << tick;
                const int idle = tick - lastSearch[u->serial];
                worstIdle = std::max(worstIdle, idle);
                ASSERT_LE(idle, kIdleTicks) << "class " << u->classId << " serial " << u->serial << " action "
                                            << u->actionState << " phase " << u->aiPhase << " at tick " << tick;
            }
        }
        EXPECT_EQ(board->battleClock, 0);  // the whole clock ran
        RecordProperty("worstIdleTicks", worstIdle);
        // The field really was a fight of skills: most of the built ones were cast.
        int built = 0, seen = 0;
        for (int c : enemyClasses)
            for (int k = 1; k <= UnitClassTable::find(c)->skillCount; ++k)
                if (board->hasSkillAction(c, k)) {
                    ++built;
                    if (cast.count(c * 10 + k)) ++seen;
                }
        EXPECT_GE(seen * 10, built * 8) << seen << " of " << built << " skills were cast";
        RecordProperty("longestFlagFrames", longestFlag);

        if (!torn) {
            // The fight over, every flag clears once the spells in the air land.
            battle->battleState = BattleCounting;
            board->allUnitToIdle();
            stepSeconds(5.0f);
            EXPECT_FALSE(board->earthquakeRunning);
            EXPECT_FALSE(board->meteorRunning);
        }

        unhook.now();
        battle->removeFromParent();
        battle = nullptr;
        board = nullptr;
        stepFrames(2);
        resetCaches();
        EXPECT_EQ(engine::Ref::liveObjects(), baseline) << "the board left objects behind";
    }
};

TEST_F(SoakTest, EveryClassEverySkillAtDoubleSpeedForTheWholeClock) {
    const std::vector<unsigned> list = seeds();
    for (size_t i = 0; i < list.size(); ++i) {
        soak(list[i], (i + 1) / 2 % 2 == 1, i % 2 == 0);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace fight_test
