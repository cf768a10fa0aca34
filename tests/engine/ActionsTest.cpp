/*
 * Runs engine actions on nodes of a live scene, one simulated frame at a time, and compares what
 * the nodes show with values worked out by hand. The fixture puts a scene on the director and a
 * node in it; a test starts actions with runAction, then steps frames, and nothing moves between
 * steps. Most tables count frames of 1/60 s, so 0.5 s is 30 frames, while the easing tests choose
 * binary fractions of a second. Values in mid-flight mostly get a tolerance, while end values are
 * mostly compared exactly. The later tests stop actions or remove nodes from inside callbacks,
 * where the order of stepping within a frame decides the result.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/2d/Scene.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Ref.h"
#include "support/Harness.h"

using namespace engine;

namespace {

// A node that reports its own destruction.
class Probe : public Node {
public:
    ~Probe() override {
        // The pointer may be null, which means that nobody wants the report. When set, the bool
        // must outlive the probe, so tests declare it as a local before they create the probe.
        if (destroyed) *destroyed = true;
    }
    bool* destroyed = nullptr;
};

// Gives each test a running scene with one node in it, left at the default position, opacity and
// scale that many of the expected values start from.
class ActionsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        director()->runWithScene(scene);
        // Comes after the scene is created, because addNode attaches to the scene member at once.
        node = addNode();
    }

    // The scene keeps the node alive; the returned pointer owns nothing and should not be used
    // once the node has been removed.
    Node* addNode() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }

    // A probe held only by the scene, so that its removal frees it.
    Probe* addProbe(bool* destroyed) {
        Probe* p = createAndInit<Probe>();
        p->destroyed = destroyed;
        scene->addChild(p);
        // Creation leaves a reference in the autorelease pool. Draining gives it up, so the
        // scene's reference is the last one. It has to come after addChild, or the probe would be
        // freed here.
        AutoreleasePool::drain();
        return p;
    }

    void frame() { stepFrames(1); }

    Scene* scene = nullptr;
    Node* node = nullptr;
};

// --- timing of single actions ---------------------------------------------------

struct Reading {
    // Readings must be in ascending frame order, because the test loop only steps forward.
    int frame;
    std::vector<float> values;
};

// One row of the timing test: setUp prepares a fresh node, make builds the action, and read turns
// the node's state into a list of floats, so that positions, colours and scales share one
// comparison.
struct TimingCase {
    const char* name;
    std::function<void(Node*)> setUp;
    // A factory rather than a ready action, so that the action is built after setUp and handed to
    // runAction straight away.
    std::function<Action*()> make;
    std::function<std::vector<float>(Node*)> read;
    int endFrame;              // first frame at which the action is over
    std::vector<Reading> readings;  // frame 0 = right after runAction
    std::vector<float> end;    // exact values from the end frame on
};

std::vector<float> position(Node* n) { return {n->getPositionX(), n->getPositionY()}; }
// Opacity and colour channels are small whole numbers, which a float holds exactly, so the exact
// comparison at the end is sound for them too.
std::vector<float> opacity(Node* n) { return {static_cast<float>(n->getOpacity())}; }
std::vector<float> color(Node* n) {
    const Color3B& c = n->getColor();
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
}

TEST_F(ActionsTest, IntervalActionsAtStartMiddleAndEndFrames) {
    // The readings follow from t = frame / (60 * duration). Move-to in frame 1 has t = 1/30,
    // giving x = 10 + 300/30 = 20 and y = 20 - 120/30 = 16. A jump adds a parabola 4 * h * u * (1
    // - u), u being the progress within the current jump: with two jumps, frame 3 of 24 has t =
    // 1/8 and u = 1/4, so y = 40/8 + 30 * 0.75 = 27.5.
    const std::vector<TimingCase> cases = {
        {"move-to",
         [](Node* n) { n->setPosition(10, 20); },
         [] { return MoveTo::create(0.5f, Vec2(310, -100)); },
         position,
         30,
         {{0, {10, 20}}, {1, {20, 16}}, {15, {160, -40}}, {29, {300, -96}}},
         {310, -100}},
        // Channels are truncated, not rounded: 8.5 -> 8, 127.5 -> 127, 246.5 -> 246.
        {"fade-to",
         [](Node* n) { n->setOpacity(0); },
         [] { return FadeTo::create(0.5f, 255); },
         opacity,
         30,
         {{0, {0}}, {1, {8}}, {15, {127}}, {29, {246}}},
         {255}},
        {"fade-out from the current opacity",
         [](Node* n) { n->setOpacity(200); },
         [] { return FadeOut::create(0.5f); },
         opacity,
         30,
         {{0, {200}}, {10, {133}}},
         {0}},
        // The castle flash: 0.12 s is 7.2 frames, so it ends in frame 8.
        {"tint-to",
         [](Node*) {},
         [] { return TintTo::create(0.12f, 255, 0, 0); },
         color,
         8,
         {{0, {255, 255, 255}}, {4, {255, 113, 113}}, {7, {255, 7, 7}}},
         {255, 0, 0}},
        // Formation swap: 0.2 s, height 60, one jump.
        {"jump-to",
         [](Node*) {},
         [] { return JumpTo::create(0.2f, Vec2(100, 0), 60, 1); },
         position,
         12,
         {{0, {0, 0}}, {3, {25, 45}}, {6, {50, 60}}, {9, {75, 45}}},
         {100, 0}},
        {"jump-to with two jumps and a rise",
         [](Node*) {},
         [] { return JumpTo::create(0.4f, Vec2(80, 40), 30, 2); },
         position,
         24,
         {{3, {10, 27.5f}}, {6, {20, 40}}, {12, {40, 20}}, {18, {60, 60}}},
         {80, 40}},
        {"jump-by in place",
         [](Node* n) { n->setPosition(5, 5); },
         [] { return JumpBy::create(0.2f, Vec2::ZERO, 10, 1); },
         position,
         12,
         {{6, {5, 15}}},
         {5, 5}},
        {"bezier-to",
         [](Node*) {},
         [] {
             // Two control points, then the end point. At t = 0.5 the cubic weights are 1/8, 3/8,
             // 3/8, 1/8, so x = 37.5 + 12.5 = 50 and y = 37.5 + 37.5 = 75.
             return BezierTo::create(0.5f, BezierConfig{Vec2(0, 100), Vec2(100, 100), Vec2(100, 0)});
         },
         position,
         30,
         {{15, {50, 75}}},
         {100, 0}},
        {"scale-to x and y",
         [](Node*) {},
         [] { return ScaleTo::create(0.5f, 0.0f, 1.5f); },
         [](Node* n) { return std::vector<float>{n->getScaleX(), n->getScaleY()}; },
         30,
         {{15, {0.5f, 1.25f}}},
         {0.0f, 1.5f}},
        // Linear, no wrapping: 350 -> 10 turns back through 180.
        {"rotate-to",
         [](Node* n) { n->setRotation(350); },
         [] { return RotateTo::create(0.5f, 10); },
         [](Node* n) { return std::vector<float>{n->getRotation()}; },
         30,
         {{15, {180}}},
         {10}},
    };

    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node per case keeps the position, colour or scale left by one case out of the
        // start values of the next.
        Node* n = addNode();
        c.setUp(n);
        n->runAction(c.make());
        int frameNo = 0;
        for (const Reading& r : c.readings) {
            // Does nothing for a reading at frame 0, which therefore checks that runAction by
            // itself has not changed the node.
            while (frameNo < r.frame) {
                frame();
                ++frameNo;
            }
            SCOPED_TRACE("frame " + std::to_string(r.frame));
            std::vector<float> got = c.read(n);
            // Fatal on a mismatch, since the loop below indexes both lists by the size of one.
            ASSERT_EQ(got.size(), r.values.size());
            for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], r.values[i], 1e-3) << "value " << i;
        }
        // Covers the gap between the last reading and the frame before the end. The bezier case
        // was last read in frame 15 and takes 14 more steps to reach 29; move-to is there already
        // and takes none.
        while (frameNo < c.endFrame - 1) {
            frame();
            ++frameNo;
        }
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "still running the frame before its end";
        frame();
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << "over at frame " << c.endFrame;
        // No tolerance here: the last step has to land on the target itself, not on an
        // interpolated value close to it.
        EXPECT_EQ(c.read(n), c.end) << "the end values are exact";
        // One frame past the end shows that a finished action no longer writes to the node.
        frame();
        EXPECT_EQ(c.read(n), c.end);
        n->removeFromParent();
    }
}

TEST_F(ActionsTest, ZeroDurationActsInTheNextFrameNeverAtRunTime) {
    // Declared before the table because the call-function case captures it by reference.
    int calls = 0;
    const std::vector<std::pair<const char*, std::function<Action*()>>> cases = {
        {"move-to 0 s", [] { return MoveTo::create(0.0f, Vec2(7, 7)); }},
        {"negative duration", [] { return MoveTo::create(-1.0f, Vec2(7, 7)); }},
        {"call-function", [&calls] { return CallFunc::create([&calls] { ++calls; }); }},
        {"empty sequence", [] { return Sequence::create(nullptr); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        Node* n = addNode();
        // The counter is shared by the whole table, so it starts from zero for each case.
        calls = 0;
        n->runAction(make());
        EXPECT_EQ(n->getPosition(), Vec2::ZERO);
        EXPECT_EQ(calls, 0);
        // Even a sequence without children counts as running until its first step.
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
        frame();
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        // Wrapped in std::string to compare the text; two const char pointers would compare
        // addresses.
        if (std::string(name) == "call-function") {
            EXPECT_EQ(calls, 1);
        } else if (std::string(name) != "empty sequence") {
            // Both moves arrive in a single step, so a negative duration behaves like zero.
            EXPECT_EQ(n->getPosition(), Vec2(7, 7));
        }
        frame();
        // A bound rather than an exact count, because the cases without a callback leave the
        // counter at 0 and the call-function case leaves it at 1. A second call would break it.
        EXPECT_LE(calls, 1);
    }

    // Run from inside a frame step: it first acts one frame later.
    Node* late = addNode();
    // The callback runs while actions are being stepped, so the new action joins in the middle of
    // a frame. It must wait for the next one, even with no duration to wait out.
    node->runAction(CallFunc::create([late] { late->runAction(MoveTo::create(0.0f, Vec2(3, 3))); }));
    frame();
    EXPECT_EQ(late->getPosition(), Vec2::ZERO);
    EXPECT_EQ(late->getNumberOfRunningActions(), 1u);
    frame();
    EXPECT_EQ(late->getPosition(), Vec2(3, 3));

    // Stopped before its first step: never acts.
    Action* never = node->runAction(MoveTo::create(0.0f, Vec2(9, 9)));
    // The pointer is still good here, because the node holds the action until it is stopped.
    node->stopAction(never);
    frame();
    EXPECT_EQ(node->getPosition(), Vec2::ZERO);
}

// --- composition ------------------------------------------------------------------

TEST_F(ActionsTest, SequenceCarriesLeftoverTimeIntoTheNextChild) {
    // In every row the two durations add up to 0.5 s, so the pair must finish in frame 30 wherever
    // the boundary between the moves falls.
    struct Case {
        float first, second;
        int firstEnd;          // frame in which the first move completes
        float yAtFirstEnd;     // the second move already got the leftover
    };
    // 0.41 s is 24.6 frames: without carry-over the pair would end at frame 31.
    const std::vector<Case> cases = {
        {0.4f, 0.1f, 24, 0.0f},
        {0.41f, 0.09f, 25, 3.7037f},
        {0.25f, 0.25f, 15, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        Node* n = addNode();
        n->runAction(Sequence::create(MoveBy::create(c.first, Vec2(100, 0)), MoveBy::create(c.second, Vec2(0, 50))));
        stepFrames(c.firstEnd - 1);
        EXPECT_LT(n->getPositionX(), 100.0f);
        frame();
        EXPECT_EQ(n->getPositionX(), 100.0f);
        // In the 0.41 s row, frame 25 is at 0.41667 s, which leaves 0.00667 s for the second move:
        // 0.00667 / 0.09 * 50 = 3.7037. In the other rows the boundary falls on a frame and
        // nothing is left over.
        EXPECT_NEAR(n->getPositionY(), c.yAtFirstEnd, 1e-3);
        // Goes on to frame 29 in total, one short of the end, whatever the row's firstEnd was.
        stepFrames(29 - c.firstEnd);
        EXPECT_LT(n->getPositionY(), 50.0f);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
        frame();  // frame 30
        EXPECT_EQ(n->getPosition(), Vec2(100, 50));
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

TEST_F(ActionsTest, SequenceRunsSeveralChildrenAndInstantsInOneStepInOrder) {
    // Storing x along with the frame shows that the move before a callback had finished when it
    // ran, which the frame number alone could not tell within one step.
    struct Call {
        std::string name;
        long frame;
        float x;
    };
    std::vector<Call> calls;
    auto mark = [&](const char* name) {
        // Captures the name as a pointer, which is fine for the string literals passed here; a
        // temporary string's buffer would not last until the call.
        return CallFunc::create([&calls, name, this] {
            calls.push_back({name, director()->getFrameIndex(), node->getPositionX()});
        });
    };
    // Taken before any step, so the first step has index start + 1.
    const long start = director()->getFrameIndex();
    // The callbacks sit at 0, 0.005, 0.01 and 0.5 s on the timeline. The first step reaches
    // 0.01667 s, so it passes a, b and c with both moves and spends the remaining 0.00667 s in the
    // delay.
    node->runAction(Sequence::create(mark("a"), MoveBy::create(0.005f, Vec2(1, 0)), mark("b"),
                                     MoveBy::create(0.005f, Vec2(1, 0)), mark("c"), DelayTime::create(0.49f),
                                     mark("d"), nullptr));
    frame();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, "a");
    EXPECT_EQ(calls[0].x, 0.0f);
    EXPECT_EQ(calls[1].name, "b");
    EXPECT_EQ(calls[1].x, 1.0f);
    EXPECT_EQ(calls[2].name, "c");
    EXPECT_EQ(calls[2].x, 2.0f);
    for (const Call& c : calls) EXPECT_EQ(c.frame, start + 1);
    // The delay ends the timeline at exactly 0.5 s: the last call is in frame 30.
    stepFrames(28);
    EXPECT_EQ(calls.size(), 3u);
    frame();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[3].frame, start + 30);
}

TEST_F(ActionsTest, ToActionsReadTheirStartWhenTheTimelineReachesThem) {
    node->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(30, 0)), MoveTo::create(0.1f, Vec2(0, 0))));
    // Frame 9 is three frames into the six of the move back, so x = 30 / 2 = 15. Had the start
    // been read in runAction, when x was 0, the node would already be at 0.
    stepFrames(9);  // halfway through the move back
    EXPECT_NEAR(node->getPositionX(), 15.0f, 1e-3);
    stepFrames(3);
    EXPECT_EQ(node->getPositionX(), 0.0f);

    // A value changed by the game before the sequence reaches the fade is used.
    node->setOpacity(255);
    // The delay covers six frames and the opacity changes after three, before the fade begins. A
    // fade that had stored 255 at the start would show 85 in frame 10 instead of 33.
    node->runAction(Sequence::create(DelayTime::create(0.1f), FadeTo::create(0.1f, 0)));
    stepFrames(3);
    node->setOpacity(100);
    stepFrames(7);  // 2/3 of the fade: 100 - 66.7
    EXPECT_EQ(node->getOpacity(), 33);
}

TEST_F(ActionsTest, SpawnChildrenEndAtTheirOwnDurationsAndHold) {
    bool after = false;
    // The move is over after 12 frames and the fade after 30. The spawn lasts as long as the fade,
    // and the move must keep its end value meanwhile instead of going back or moving on.
    node->runAction(Sequence::create(
        Spawn::create(MoveBy::create(0.2f, Vec2(20, 0)), FadeTo::create(0.5f, 0), nullptr),
        CallFunc::create([&after] { after = true; })));
    stepFrames(12);
    EXPECT_EQ(node->getPositionX(), 20.0f);
    EXPECT_GT(node->getOpacity(), 0);
    stepFrames(8);
    EXPECT_EQ(node->getPositionX(), 20.0f);
    stepFrames(9);  // frame 29
    EXPECT_FALSE(after);
    frame();
    EXPECT_EQ(node->getOpacity(), 0);
    // The callback has no duration of its own, so it runs in the same frame in which the spawn
    // ends.
    EXPECT_TRUE(after);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Short composites keep their children in the action itself, longer ones in a
// list of their own: either way every child given is kept, in its order, and
// counts towards the duration; a null in the middle is skipped and reported.
TEST_F(ActionsTest, CompositesKeepEveryChildGivenWhateverTheirCount) {
    struct Case {
        size_t count;
        bool hole;  // a null after the first child
    };
    // The counts lie on both sides of the switch from short to long storage. Every row with a hole
    // has more than one child, so the null really stands between two children.
    const Case cases[] = {{1, false}, {3, false}, {4, false}, {4, true}, {5, false},
                          {6, false}, {6, true}, {9, false}, {9, true}};
    for (const bool spawn : {false, true})
        for (const Case& c : cases) {
            std::string log;
            std::string letters;
            // A sequence lasts as long as its waits together, a spawn as long as the longest. With
            // 9 children the waits are 0.1, 0.3, 0.5 and 0.7 s, so the sum is 1.6 and the longest
            // 0.7.
            double sum = 0.0;
            double longest = 0.0;
            std::vector<FiniteTimeAction*> list;
            for (size_t i = 0; i < c.count; ++i) {
                // Pushed before the second child, so the null sits at index 1, the position that
                // the expected error names.
                if (c.hole && i == 1) list.push_back(nullptr);
                // Even children call, odd ones wait a tenth of their place.
                if (i % 2 == 0) {
                    const char letter = static_cast<char>('a' + i);
                    letters += letter;
                    // Captures a log that lives for one round of the loop, so the composite has to
                    // be finished before the round ends. The step count below sees to that.
                    list.push_back(CallFunc::create([&log, letter] { log += letter; }));
                } else {
                    const float wait = 0.1f * static_cast<float>(i);
                    sum += wait;
                    longest = std::max(longest, static_cast<double>(wait));
                    list.push_back(DelayTime::create(wait));
                }
            }
            list.push_back(nullptr);  // the customary terminator is no hole
            // Announced before the composite is built, because the null is reported during
            // creation and not when the action runs.
            if (c.hole) expectErrorLog("null action at position 1 skipped");
            FiniteTimeAction* composite = spawn ? static_cast<FiniteTimeAction*>(Spawn::createWithVector(list))
                                                : Sequence::createWithVector(list);
            const std::string label = std::string(spawn ? "spawn of " : "sequence of ") + std::to_string(c.count) +
                                      (c.hole ? " with a hole" : "");
            EXPECT_FLOAT_EQ(composite->getDuration(), static_cast<float>(spawn ? longest : sum)) << label;
            node->runAction(composite);
            // One second per child is more than the waits need: 9 children get 542 frames, while
            // their sequence takes about 96.
            stepFrames(60 * static_cast<int>(c.count) + 2);
            // The spawn gives the same text as the sequence, since its calls fire in list order
            // within one step.
            EXPECT_EQ(log, letters) << label;
            EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << label;
        }
}

TEST_F(ActionsTest, RepeatRestartsItsChildReadingStartValuesAgain) {
    // move-by accumulates; a second run of move-to stays put.
    Node* by = addNode();
    // The second and third runs start at x = 10 and head for x = 10, so this node stands still
    // while its action goes on running.
    Node* to = addNode();
    by->runAction(Repeat::create(MoveBy::create(0.1f, Vec2(10, 0)), 3));
    to->runAction(Repeat::create(MoveTo::create(0.1f, Vec2(10, 0)), 3));
    stepFrames(6);
    EXPECT_EQ(by->getPositionX(), 10.0f);
    EXPECT_EQ(to->getPositionX(), 10.0f);
    stepFrames(3);
    // Frame 9 is halfway through the second run: 10 + 10 * 3/6 = 15.
    EXPECT_NEAR(by->getPositionX(), 15.0f, 1e-3);
    EXPECT_EQ(to->getPositionX(), 10.0f);
    stepFrames(8);  // frame 17
    EXPECT_EQ(by->getNumberOfRunningActions(), 1u);
    frame();
    EXPECT_EQ(by->getPositionX(), 30.0f);
    EXPECT_EQ(by->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(to->getNumberOfRunningActions(), 0u);

    // A repeated sequence restarts from its first child each run (card flip twice).
    int flips = 0;
    // Each scaling takes three frames, so one run takes six and the callback falls in frames 6 and
    // 12.
    node->runAction(Repeat::create(Sequence::create(ScaleTo::create(0.05f, 0.0f, 1.0f),
                                                    ScaleTo::create(0.05f, 1.0f, 1.0f),
                                                    CallFunc::create([&flips] { ++flips; })),
                                   2));
    // Each boundary falls on a frame step, where the next part has just begun.
    stepFrames(3);
    EXPECT_NEAR(node->getScaleX(), 0.0f, 1e-5);
    stepFrames(3);
    EXPECT_EQ(flips, 1);
    EXPECT_NEAR(node->getScaleX(), 1.0f, 1e-5);
    stepFrames(2);
    // Frame 8 is two thirds into shrinking from 1 to 0 in the second run, which leaves 1/3.
    EXPECT_NEAR(node->getScaleX(), 1.0f / 3.0f, 1e-5);
    frame();
    EXPECT_NEAR(node->getScaleX(), 0.0f, 1e-5);
    stepFrames(3);
    EXPECT_EQ(flips, 2);
    // Exact here, unlike at the earlier boundaries, because no further part follows to begin
    // moving the scale again.
    EXPECT_EQ(node->getScaleX(), 1.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatForeverCarriesOverAndRunsZeroLengthChildOncePerStep) {
    // 0.025 s is 1.5 frames: with carry-over it fires at 0.025, 0.05, 0.075, 0.1.
    int fired = 0;
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.025f), CallFunc::create([&fired] { ++fired; }))));
    // Entry i belongs to frame i + 1. Frame 3 is at 0.05 s and completes the second cycle, frame 4
    // at 0.0667 s completes none, and frame 5 at 0.0833 s completes the third.
    const std::vector<int> expected = {0, 1, 2, 2, 3, 4};
    for (size_t i = 0; i < expected.size(); ++i) {
        frame();
        EXPECT_EQ(fired, expected[i]) << "after frame " << i + 1;
    }

    // An instant child fires once per step, never in a loop inside the step.
    Node* other = addNode();
    int ticks = 0;
    other->runAction(RepeatForever::create(CallFunc::create([&ticks] { ++ticks; })));
    stepFrames(5);
    EXPECT_EQ(ticks, 5);

    // It never completes; stopping is its only end. 191 frames are 3.1833 s:
    // 127 whole cycles of 0.025 s, none lost to frame boundaries.
    stepFrames(180);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // The node kept firing during the five frames spent on the other node, so the total covers 6 +
    // 5 + 180 frames.
    EXPECT_EQ(fired, 127);
    node->stopAllActions();
    stepFrames(2);
    EXPECT_EQ(fired, 127);
}

// Many eased actions at once, with many rates and many durations: every
// position is the formula's own, to the bit.
TEST_F(ActionsTest, ManyEasedActionsEachGetTheirOwnCurveExactly) {
    struct Eased {
        Node* node;
        float rate, duration;
        bool easeIn;
    };
    std::vector<Eased> all;
    auto add = [&](float rate, float duration, bool easeIn) {
        Node* n = addNode();
        ActionInterval* move = MoveBy::create(duration, Vec2(1000, 0));
        // The casts give both branches one type; EaseIn and EaseOut pointers have no common type
        // that the conditional operator would find by itself.
        n->runAction(easeIn ? static_cast<ActionInterval*>(EaseIn::create(move, rate))
                            : static_cast<ActionInterval*>(EaseOut::create(move, rate)));
        all.push_back({n, rate, duration, easeIn});
    };
    // Adds 900 nodes, with rates from 0.3 to 3.29 and durations from 1 to 3.99 s, so a curve value
    // reused for the wrong rate or time would show up as a mismatch.
    for (int i = 0; i < 300; ++i) {
        add(0.3f + 0.01f * static_cast<float>(i), 1.0f, false);  // one time, many rates
        add(0.3f + 0.01f * static_cast<float>(i), 1.0f, true);
        add(0.8f, 1.0f + 0.01f * static_cast<float>(i), false);  // one rate, many times
    }
    // Steps of 0.125 s are exact in binary, so k * 0.125 equals the elapsed time without rounding.
    // Seven steps stay below 1 s, before the shortest action ends.
    for (int k = 1; k < 8; ++k) {
        stepFrames(1, 0.125f);
        int wrong = 0;
        for (const Eased& e : all) {
            // The order of rounding matters for equality to the bit: progress is divided in double
            // and narrowed to float, the power is taken in double, and its result is narrowed to
            // float before the multiplication by 1000.
            const double t = static_cast<float>(std::min(1.0, k * 0.125 / static_cast<double>(e.duration)));
            // Ease-out uses the reciprocal of the rate. With rate 0.8 and t = 0.25 the power is
            // 1.25, which gives 0.176777 and so x = 176.777.
            const double power = e.easeIn ? static_cast<double>(e.rate) : 1.0 / static_cast<double>(e.rate);
            // Mismatches are counted, so that a broken curve gives one failure per step instead of
            // hundreds.
            if (e.node->getPositionX() != 1000.0f * static_cast<float>(std::pow(t, power))) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "after " << k << " steps";
    }
}

TEST_F(ActionsTest, EaseCurvesFollowTheGivenFormulas) {
    struct Case {
        const char* name;
        std::function<ActionInterval*(ActionInterval*)> wrap;
        float at25, at50, at75;  // x of a 1000-point move at t = 0.25, 0.5, 0.75
    };
    // Ease-in is t^rate and ease-out t^(1/rate). Ease-in-out takes half of (2t)^rate up to the
    // middle and mirrors it after: at t = 0.25 with rate 0.08 that is 0.5 * 0.5^0.08 = 0.473029,
    // and at 0.75 it is 1 - 0.473029 = 0.526971.
    const std::vector<Case> cases = {
        {"ease-in 0.2", [](ActionInterval* a) { return EaseIn::create(a, 0.2f); }, 757.858f, 870.551f, 944.088f},
        {"ease-out 0.8", [](ActionInterval* a) { return EaseOut::create(a, 0.8f); }, 176.777f, 420.448f, 697.954f},
        {"ease-out 0.9", [](ActionInterval* a) { return EaseOut::create(a, 0.9f); }, 214.311f, 462.937f, 726.406f},
        {"ease-in-out 0.08", [](ActionInterval* a) { return EaseInOut::create(a, 0.08f); }, 473.029f, 500.0f,
         526.971f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        ActionInterval* eased = c.wrap(MoveBy::create(1.0f, Vec2(1000, 0)));
        ASSERT_NE(eased, nullptr);
        // Easing bends the progress but keeps the length of the action it wraps.
        EXPECT_EQ(eased->getDuration(), 1.0f);
        n->runAction(eased);
        const float expected[] = {c.at25, c.at50, c.at75};
        for (float x : expected) {
            stepFrames(1, 0.25f);
            EXPECT_NEAR(n->getPositionX(), x, 1e-2);
        }
        stepFrames(1, 0.25f);
        EXPECT_EQ(n->getPositionX(), 1000.0f);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }

    // An eased sequence moves its timeline by the curve and still ends exactly.
    bool called = false;
    // The inner sequence lasts 1 s and the rate is 2, so its timeline stands at t squared. At t =
    // 0.75 that is 0.5625 s: the first move and the callback are done, and the second move is at
    // 0.0625 / 0.5 * 100 = 12.5.
    node->runAction(EaseIn::create(Sequence::create(MoveBy::create(0.5f, Vec2(100, 0)),
                                                    CallFunc::create([&called] { called = true; }),
                                                    MoveBy::create(0.5f, Vec2(0, 100))),
                                   2.0f));
    stepFrames(2, 0.25f);  // t = 0.5 -> timeline at 0.25 s
    EXPECT_NEAR(node->getPositionX(), 50.0f, 1e-3);
    EXPECT_FALSE(called);
    stepFrames(1, 0.25f);  // t = 0.75 -> timeline at 0.5625 s
    EXPECT_TRUE(called);
    EXPECT_NEAR(node->getPositionY(), 12.5f, 1e-3);
    stepFrames(1, 0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// --- re-entrancy ------------------------------------------------------------------

TEST_F(ActionsTest, CallbackStoppingItsOwnNodeEndsTheRestOfTheSequence) {
    bool restRan = false;
    node->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)),
                                     CallFunc::create([this] { node->stopAllActions(); }),
                                     MoveBy::create(0.1f, Vec2(10, 0)),
                                     CallFunc::create([&restRan] { restRan = true; })));
    // Run later on the same node: stepped after the sequence in the same frame.
    node->runAction(RotateTo::create(1.0f, 60));
    stepFrames(5);
    // Kept so that the later checks can ask for exactly the same angle; a single extra step of the
    // turn would add one degree.
    const float turned = node->getRotation();
    EXPECT_NEAR(turned, 5.0f, 1e-4);
    frame();  // the sequence's callback stops everything, before the turn's step
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getRotation(), turned);
    // Long enough for the second move and the last callback to have run, had the sequence
    // survived.
    stepFrames(30);
    EXPECT_EQ(node->getPositionX(), 10.0f);
    EXPECT_EQ(node->getRotation(), turned);
    EXPECT_FALSE(restRan);
}

TEST_F(ActionsTest, CallbackRemovingItsOwnNodeKeepsItAliveUntilReturn) {
    bool destroyed = false;
    bool aliveInside = false;
    bool restRan = false;
    // The raw pointer is good until the frame in which the callback removes the node; after that
    // the test looks at its local flags alone.
    Probe* probe = addProbe(&destroyed);
    probe->setPosition(4, 5);
    probe->runAction(Sequence::create(CallFuncN::create([&](Node* n) {
                                          n->removeFromParent();
                                          // Still valid here: read it after the removal.
                                          aliveInside = !destroyed && n->getParent() == nullptr &&
                                                        n->getPosition() == Vec2(4, 5);
                                      }),
                                      CallFunc::create([&restRan] { restRan = true; })));
    frame();
    EXPECT_TRUE(aliveInside);
    EXPECT_TRUE(destroyed) << "freed once the callback returned and nothing held it";
    EXPECT_FALSE(restRan) << "removal with cleanup stops the rest of the sequence";
    // Two more frames after the node is gone, in which a leftover entry for it would still be
    // stepped.
    stepFrames(2);
}

TEST_F(ActionsTest, RemoveSelfLetsTheRestOfItsSequenceRunWithTheNode) {
    // The cannon ball: jump, remove-self, call-function with the last position.
    bool destroyed = false;
    Probe* ball = addProbe(&destroyed);
    int otherTicks = 0;
    // Started before the sequence, so in frame 6 it ticks once more before remove-self acts. That
    // is why the count stops at 6 and not at 5.
    ball->runAction(RepeatForever::create(CallFunc::create([&otherTicks] { ++otherTicks; })));
    bool timerFired = false;
    ball->scheduleOnce([&timerFired](float) { timerFired = true; }, "late", 0.5f);

    std::vector<Vec2> seen;
    bool detached = false;
    // The jump ends in frame 6, where remove-self acts in the same step. The delay then takes
    // three more frames, so the callback runs in frame 9 on a node without a parent.
    ball->runAction(Sequence::create(JumpTo::create(0.1f, Vec2(50, 20), 30, 1), RemoveSelf::create(),
                                     DelayTime::create(0.05f), CallFuncN::create([&](Node* n) {
                                         seen.push_back(n->getPosition());
                                         detached = n->getParent() == nullptr;
                                     })));
    stepFrames(6);  // the jump ends and the ball leaves the scene
    EXPECT_EQ(scene->getChildrenCount(), 1u);  // only the fixture's node
    EXPECT_FALSE(destroyed) << "held while its sequence runs";
    EXPECT_EQ(otherTicks, 6);
    EXPECT_TRUE(seen.empty());
    stepFrames(2);
    EXPECT_FALSE(destroyed);
    frame();  // 0.15 s
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], Vec2(50, 20));
    EXPECT_TRUE(detached);
    EXPECT_EQ(otherTicks, 6) << "the cleanup stopped the other actions";
    EXPECT_TRUE(destroyed) << "freed when the sequence ended";
    // Brings the total to 0.65 s, past the 0.5 s at which the timer would have fired.
    stepSeconds(0.5f);
    EXPECT_FALSE(timerFired) << "the cleanup cancelled its timers";
}

TEST_F(ActionsTest, StoppingAnotherNodesActionLaterInTheFrameKeepsItFromActing) {
    enum class How { Action, Tag, All };
    for (How how : {How::Action, How::Tag, How::All}) {
        SCOPED_TRACE(static_cast<int>(how));
        Node* first = addNode();
        Node* second = addNode();
        // Nodes are stepped in the order in which they got their first action. This idle delay
        // puts the first node ahead, although its stopping callback is added after the move.
        first->runAction(DelayTime::create(1.0f));  // first gets its first action first
        Action* move = second->runAction(MoveBy::create(0.5f, Vec2(100, 0)));
        move->setTag(7);
        // Captures by value, so the callback has its own copies of the pointers and of the chosen
        // way to stop.
        first->runAction(CallFunc::create([=] {
            if (how == How::Action) second->stopAction(move);
            if (how == How::Tag) second->stopActionByTag(7);
            if (how == How::All) second->stopAllActions();
        }));
        frame();
        // Still exactly 0 in the frame of the stop: the move was due later in that same frame and
        // must not get even one step.
        EXPECT_EQ(second->getPositionX(), 0.0f);
        EXPECT_EQ(second->getNumberOfRunningActions(), 0u);
        stepFrames(3);
        EXPECT_EQ(second->getPositionX(), 0.0f);
        first->removeFromParent();
        second->removeFromParent();
    }
}

TEST_F(ActionsTest, CallFunctionsCarryValuesBoundAtBuildTime) {
    Vec2 point(1, 2);
    int kind = 3;
    std::vector<std::string> got;
    // The extra arguments are copied when the action is created, so the later changes to point and
    // kind do not reach the callbacks.
    node->runAction(Sequence::create(
        CallFunc::create([&got](Vec2 p, int k) { got.push_back(std::to_string(int(p.x)) + "," + std::to_string(k)); },
                         point, kind),
        CallFuncN::create([&got](Node* n, int k) { got.push_back(n->getName() + std::to_string(k)); }, kind)));
    // Set after creation yet still seen, because the callback gets the node itself and asks for
    // its name when it runs.
    node->setName("unit");
    point = Vec2(9, 9);
    kind = 8;
    frame();
    EXPECT_EQ(got, (std::vector<std::string>{"1,3", "unit3"}));
}

TEST_F(ActionsTest, ShowHidePlace) {
    // Hide acts in frame 1. The 0.05 s delay ends in frame 3, where show and place both act in
    // that same step.
    node->runAction(Sequence::create(Hide::create(), DelayTime::create(0.05f), Show::create(),
                                     Place::create(Vec2(3, 4))));
    frame();
    EXPECT_FALSE(node->isVisible());
    stepFrames(2);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
}

}  // namespace
