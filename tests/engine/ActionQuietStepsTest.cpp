// The action manager holds back the steps of waits and slow animations that
// would move only their clocks, and passes them in at once before the action
// next acts. Nothing may tell the difference: every case here runs one action
// tree under the manager and a twin stepped by hand, one step per frame, and
// asks for the same frames, scales, callbacks and clocks to the last bit.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/2d/Animation.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Ref.h"
#include "support/Harness.h"

using namespace engine;

namespace {

constexpr int kTag = 7;

class ActionQuietStepsTest : public testing_support::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        makeScene();
    }

    // A fresh engine, so that each case starts with a new manager and clock.
    void reboot() {
        frames.clear();
        boot({});
        makeScene();
    }

    Animation* animation(size_t count, float delay, unsigned loops) {
        std::vector<SpriteFrame*> list;
        for (size_t i = 0; i < count; ++i) list.push_back(frames[i].get());
        return Animation::createWithSpriteFrames(list, delay, loops);
    }

    int shown(const Sprite* s) const {
        for (size_t i = 0; i < frames.size(); ++i)
            if (s->getSpriteFrame() == frames[i].get()) return static_cast<int>(i);
        return -1;
    }

    Scene* scene = nullptr;
    Sprite* managed = nullptr;
    Sprite* byHand = nullptr;
    std::vector<RefPtr<SpriteFrame>> frames;

private:
    void makeScene() {
        scene = Scene::create();
        director()->runWithScene(scene);
        Texture* texture = Texture::createPlaceholder("quiet_test.png", Size(64, 64), true);
        for (int i = 0; i < 4; ++i)
            frames.emplace_back(SpriteFrame::createWithTexture(texture, Rect(0, 0, 10.0f * (i + 1), 8)));
        managed = Sprite::createWithSpriteFrame(frames[0].get());
        byHand = Sprite::createWithSpriteFrame(frames[0].get());
        scene->addChild(managed);
        scene->addChild(byHand);
    }
};

// Builds one action tree. `mark` records a callback; `leaf` keeps a wait or an
// animation, whose clock is compared too.
struct Tools {
    ActionQuietStepsTest& test;
    std::function<void(int)> mark;
    std::vector<ActionInterval*>& leaves;
    template <class A>
    A* leaf(A* action) {
        leaves.push_back(action);
        return action;
    }
    CallFunc* call(int id) const {
        return CallFunc::create([m = mark, id] { m(id); });
    }
};
using Build = std::function<FiniteTimeAction*(Tools&)>;

struct Case {
    const char* name;
    Build build;
    int frames;    // how long to watch (the action may end earlier)
    int askEvery;  // how often to ask for the action (0: never before the end)
};

struct DtPattern {
    const char* name;
    std::vector<float> cycle;  // dts in turn
    int oddFrame = -1;         // a frame whose dt is far finer than the rest
    float oddDt = 0.0f;
};

double elapsedOf(Action* a) { return static_cast<ActionInterval*>(a)->getElapsed(); }

TEST_F(ActionQuietStepsTest, HeldBackStepsLeaveEveryClockFrameAndCallbackAsPlainSteps) {
    const std::vector<Case> cases = {
        {"wait then call",
         [](Tools& t) -> FiniteTimeAction* { return Sequence::create(t.leaf(DelayTime::create(0.5f)), t.call(1)); }, 90,
         13},
        {"endless animation",
         [](Tools& t) -> FiniteTimeAction* {
             return RepeatForever::create(t.leaf(Animate::create(t.test.animation(4, 0.1f, 1))));
         },
         1500, 97},
        {"animation then call",
         [](Tools& t) -> FiniteTimeAction* {
             return Sequence::create(t.leaf(Animate::create(t.test.animation(3, 0.07f, 2))), t.call(2));
         },
         60, 7},
        {"pop, wait, call",
         [](Tools& t) -> FiniteTimeAction* {
             return Sequence::create(ScaleTo::create(0.1f, 1.5f), ScaleTo::create(0.1f, 1.0f),
                                     t.leaf(DelayTime::create(0.3f)), t.call(3));
         },
         60, 11},
        {"odd durations",
         [](Tools& t) -> FiniteTimeAction* {
             return Sequence::create(t.leaf(DelayTime::create(0.0123f)), t.call(4),
                                     t.leaf(Animate::create(t.test.animation(2, 0.013f, 3))),
                                     t.leaf(DelayTime::create(0.2371f)), t.call(5));
         },
         60, 5},
        {"repeat of a sequence",
         [](Tools& t) -> FiniteTimeAction* {
             return Repeat::create(Sequence::create(t.leaf(DelayTime::create(0.05f)),
                                                    t.leaf(Animate::create(t.test.animation(2, 0.1f, 1))), t.call(6)),
                                   3);
         },
         60, 9},
        // The second wait is young when a very fine dt comes.
        {"wait after wait",
         [](Tools& t) -> FiniteTimeAction* {
             return Sequence::create(t.leaf(DelayTime::create(0.27f)), t.leaf(DelayTime::create(0.5f)), t.call(8));
         },
         60, 0},
        {"a long wait",
         [](Tools& t) -> FiniteTimeAction* { return Sequence::create(t.leaf(DelayTime::create(20.0f)), t.call(7)); },
         1300, 0},
    };
    const std::vector<DtPattern> patterns = {
        {"fixed", {1.0f / 60}},
        {"uneven", {0.0166f, 0.0172f, 0.0161f, 0.0334f, 0.0083f}},
        // A dt so fine that the clock can no longer be summed exactly: what
        // is held must be passed in before it, and nothing held after it.
        {"one very fine dt", {1.0f / 60}, 18, 0x1p-57f},
        // A finer grain that the clock still holds.
        {"one fine dt", {1.0f / 60}, 18, 0x1p-40f},
    };
    for (const DtPattern& pattern : patterns)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + pattern.name);
            reboot();
            std::vector<std::string> managedLog, handLog;
            std::vector<ActionInterval*> managedLeaves, handLeaves;
            int frame = 0;
            auto logTo = [&frame](std::vector<std::string>& log) {
                return [&log, &frame](int id) { log.push_back(std::to_string(id) + "@" + std::to_string(frame)); };
            };
            Tools managedTools{*this, logTo(managedLog), managedLeaves};
            Tools handTools{*this, logTo(handLog), handLeaves};
            FiniteTimeAction* run = c.build(managedTools);
            RefPtr<FiniteTimeAction> twin = c.build(handTools);
            run->setTag(kTag);
            managed->runAction(run);
            // Asking for the action brings all its clocks up to date.
            auto sameClocks = [&] {
                Action* a = managed->getActionByTag(kTag);
                if (!a) return ::testing::AssertionFailure() << "not running";
                if (elapsedOf(a) != elapsedOf(twin.get()))
                    return ::testing::AssertionFailure() << elapsedOf(a) << " vs " << elapsedOf(twin.get());
                for (size_t i = 0; i < managedLeaves.size(); ++i)
                    if (managedLeaves[i]->getElapsed() != handLeaves[i]->getElapsed())
                        return ::testing::AssertionFailure() << "leaf " << i << ": " << managedLeaves[i]->getElapsed()
                                                             << " vs " << handLeaves[i]->getElapsed();
                return ::testing::AssertionSuccess();
            };
            bool started = false;
            for (frame = 1; frame <= c.frames; ++frame) {
                const float dt = frame == pattern.oddFrame ? pattern.oddDt
                                                           : pattern.cycle[static_cast<size_t>(frame) % pattern.cycle.size()];
                director()->mainLoop(dt);
                if (!twin->isDone()) {
                    if (!started) twin->startWithTarget(byHand);
                    started = true;
                    twin->step(dt);
                }
                ASSERT_EQ(shown(managed), shown(byHand)) << "frame " << frame;
                ASSERT_EQ(managed->getScaleX(), byHand->getScaleX()) << "frame " << frame;
                ASSERT_EQ(managed->getNumberOfRunningActions() == 0, twin->isDone()) << "frame " << frame;
                // Only now and then, so that most steps stay held back.
                if (c.askEvery && frame % c.askEvery == 0 && !twin->isDone()) {
                    ASSERT_TRUE(sameClocks()) << "frame " << frame;
                }
            }
            EXPECT_EQ(managedLog, handLog);
            if (!twin->isDone()) {
                EXPECT_TRUE(sameClocks());
            }
        }
}

// Time off the scene does not count, also for a step held back, and an action
// stopped while held and run again starts from its beginning.
TEST_F(ActionQuietStepsTest, AHeldActionAgesOnlyOnTheSceneAndStartsAfreshWhenRunAgain) {
    std::vector<int> managedCalls, handCalls;
    int frame = 0;
    auto build = [&frame](std::vector<int>& calls) {
        return Sequence::create(DelayTime::create(1.0f), CallFunc::create([&calls, &frame] { calls.push_back(frame); }));
    };
    RefPtr<Sequence> run = build(managedCalls);
    RefPtr<Sequence> twin = build(handCalls);
    RefPtr<Sprite> keep(managed);
    managed->runAction(run.get());
    bool started = false;
    const float dt = 1.0f / 60;
    for (frame = 1; frame <= 200; ++frame) {
        if (frame == 20) managed->removeFromParentAndCleanup(false);
        if (frame == 50) scene->addChild(managed);
        if (frame == 100) {
            // The same action once more, as the game reuses one.
            managed->runAction(run.get());
            started = false;
        }
        if (frame == 120) {
            ASSERT_EQ(managed->getNumberOfRunningActions(), 1u);
            managed->stopAction(run.get());
            twin->stop();
            // A stopped action holds nothing back.
            EXPECT_EQ(run->getElapsed(), twin->getElapsed());
            managed->runAction(run.get());
            started = false;
        }
        director()->mainLoop(dt);
        const bool onScene = frame < 20 || frame >= 50;
        if (onScene && (!started || !twin->isDone())) {
            if (!started) twin->startWithTarget(byHand);
            started = true;
            twin->step(dt);
        }
    }
    // 60 steps of 1/60 s: 19 before the break and 41 after it; the third run
    // starts again at frame 120.
    EXPECT_EQ(handCalls, (std::vector<int>{90, 179}));
    EXPECT_EQ(managedCalls, handCalls);
}

// A node that leaves the scene in the middle of a pass gets its held-back time
// up to its last step: the one before this pass when it leaves before its turn,
// this pass's when it leaves after.
TEST_F(ActionQuietStepsTest, ANodeLeavingMidPassIsBroughtUpToItsLastStep) {
    Sprite* early = managed;
    Sprite* late = byHand;
    Sprite* held = Sprite::createWithSpriteFrame(frames[0].get());
    scene->addChild(held);
    RefPtr<Sprite> keep(held);
    const float dt = 1.0f / 60;
    int frame = 0;
    // The pass visits the nodes in the order they got their first action.
    early->runAction(Sequence::create(DelayTime::create(29.5f * dt), CallFunc::create([held] {
        held->removeFromParentAndCleanup(false);
    })));
    RefPtr<Sequence> wait = Sequence::create(DelayTime::create(10.0f), CallFunc::create([] {}));
    held->runAction(wait.get());
    late->runAction(Sequence::create(DelayTime::create(59.5f * dt), CallFunc::create([held] {
        held->removeFromParentAndCleanup(false);
    })));
    RefPtr<Sequence> twin = Sequence::create(DelayTime::create(10.0f), CallFunc::create([] {}));
    twin->startWithTarget(Sprite::create());
    std::vector<double> seen, expected;
    for (frame = 1; frame <= 70; ++frame) {
        if (frame == 40) scene->addChild(held);
        director()->mainLoop(dt);
        // Stepped by hand on the frames the held node is on the scene at its
        // turn: not frame 30 (it left before its turn), but frame 60.
        if (frame < 30 || (frame >= 40 && frame <= 60)) twin->step(dt);
        if (frame == 30 || frame == 60) {
            seen.push_back(wait->getElapsed());
            expected.push_back(twin->getElapsed());
        }
    }
    EXPECT_EQ(seen, expected);
}

// A callback that asks for another node's held action brings it up to date;
// when that node's turn in the pass is still to come, it is stepped in this
// very pass, wherever it stands in the order, so it ends the frame with
// exactly the time of plain steps.
TEST_F(ActionQuietStepsTest, AnActionWokenByAnEarlierNodeIsSteppedInTheSamePass) {
    struct Order {
        const char* name;
        int before;   // nodes with held waits that got their actions first
        int between;  // and between the asking node and the asked one
        bool askedFirst;
    };
    const std::vector<Order> orders = {
        {"next in order", 0, 0, false},
        {"last of a block of 64", 10, 52, false},
        {"first of the next block", 62, 1, false},
        {"far later", 3, 150, false},
        {"asked one earlier in order", 0, 5, true},
    };
    const float dt = 1.0f / 60;
    constexpr int kAskFrame = 30;
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        reboot();
        auto filler = [this] {
            Node* n = Node::create();
            scene->addChild(n);
            n->runAction(DelayTime::create(100.0f));
        };
        Node* asker = Node::create();
        Node* asked = Node::create();
        scene->addChild(asker);
        scene->addChild(asked);
        RefPtr<Sequence> wait = Sequence::create(DelayTime::create(10.0f), CallFunc::create([] {}));
        wait->setTag(kTag);
        auto ask = Sequence::create(DelayTime::create((kAskFrame - 0.5f) * dt),
                                    CallFunc::create([asked] { asked->getActionByTag(kTag); }));
        for (int i = 0; i < order.before; ++i) filler();
        if (order.askedFirst) asked->runAction(wait.get());
        asker->runAction(ask);
        for (int i = 0; i < order.between; ++i) filler();
        if (!order.askedFirst) asked->runAction(wait.get());
        RefPtr<Sequence> twin = Sequence::create(DelayTime::create(10.0f), CallFunc::create([] {}));
        twin->startWithTarget(byHand);
        for (int frame = 1; frame <= kAskFrame + 5; ++frame) {
            director()->mainLoop(dt);
            twin->step(dt);
            // Read without asking: a held action's clock lags, one stepped in
            // this frame's pass does not.
            if (frame == kAskFrame) {
                EXPECT_EQ(wait->getElapsed(), twin->getElapsed());
            }
        }
        ASSERT_EQ(asked->getNumberOfRunningActions(), 1u);
        EXPECT_EQ(asked->getActionByTag(kTag), wait.get());
        EXPECT_EQ(wait->getElapsed(), twin->getElapsed());
    }
}

}  // namespace
