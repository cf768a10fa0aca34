/*
 * Checks how scene tree nodes map points through position, anchor, scale and rotation, how they
 * order and draw their children, and what removal does to actions, exit hooks, timers, listeners
 * and reference counts. Nodes come out of create with a reference held by the autorelease pool,
 * and a parent holds its children, so a test keeps a RefPtr where a node must outlive its removal
 * or a drain. Tests that need running nodes start a scene first and then move time on with
 * stepFrames. The table-driven tests build fresh nodes for each row and undo what a row left in a
 * shared scene before the next one starts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/2d/Director.h"
#include "engine/2d/Scene.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "support/Harness.h"

using namespace engine;

namespace {

using NodeTest = testing_support::EngineTest;

// Compares each axis on its own with a tolerance of 0.001, since the transforms go through float
// arithmetic. Both checks are non-fatal, so one failure can report x and y together.
void expectNear(const Vec2& a, const Vec2& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << "x";
    EXPECT_NEAR(a.y, b.y, 1e-3) << "y";
}

TEST_F(NodeTest, TransformPlacesAnchorOrLowerLeftAndScalesAboutAnchor) {
    RefPtr<Node> plain(Node::create());
    plain->setContentSize(Size(100, 50));
    plain->setAnchorPoint(Vec2(0.5f, 0.5f));
    plain->setPosition(200, 100);
    // The anchor (0.5, 0.5) of a 100 by 50 node is the local point (50, 25), and that point must
    // land exactly on the position.
    expectNear(plain->convertToWorldSpace(Vec2(50, 25)), Vec2(200, 100));

    // A layer ignores the anchor: its lower-left corner sits at the position,
    // yet scaling still happens about the anchor.
    RefPtr<Layer> layer(Layer::create());
    layer->setContentSize(Size(100, 50));
    layer->setPosition(10, 20);
    expectNear(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(10, 20));
    layer->setScale(2.0f);
    // At scale 1 the centre was at (10 + 50, 20 + 25) = (60, 45). Doubling the scale must leave it
    // there, while the lower-left corner moves out by half the size, to (-40, -5).
    expectNear(layer->convertToWorldSpace(Vec2(50, 25)), Vec2(60, 45));
    expectNear(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(10 - 50, 20 - 25));

    // Clockwise rotation: +x turns toward -y.
    RefPtr<Node> rot(Node::create());
    rot->setRotation(90.0f);
    expectNear(rot->convertToWorldSpace(Vec2(10, 0)), Vec2(0, -10));
    expectNear(rot->convertToNodeSpace(Vec2(0, -10)), Vec2(10, 0));
}

// Layers keep their lower-left corner at the position and scale about the
// anchor; the camera and board layouts of the game are built on that.
struct LayerPlacement {
    const char* what;
    Vec2 anchor;
    float scale;
    // Where the unscaled lower-left corner would sit; scaling then moves that corner unless the
    // anchor is (0, 0).
    Vec2 position;
    // The same point as world below, in the layer's own coordinates, so a row can be checked in
    // both directions.
    Vec2 local;
    Vec2 world;
};

TEST_F(NodeTest, LayerPlacementsTheScreensRelyOn) {
    // With these numbers the focus row has position x (480 - 700) * 1.5 = -330. Local x 700 scales
    // about the centre to 480 + 220 * 1.5 = 810, and 810 - 330 = 480, the middle of the screen.
    // For the board anchored at (1, 1), the origin scales to (480, 320) and the position then
    // shifts it to (380, 270).
    const float W = 960, H = 640, fx = 700, s = 1.5f;
    const LayerPlacement cases[] = {
        // World map: position x = (W / 2 - focus x) x scale puts the focus at the centre.
        {"focus formula", {0.5f, 0.5f}, s, {(W / 2 - fx) * s, 0}, {fx, H / 2}, {W / 2, H / 2}},
        // Formation board: scaled 0.7 about its centre.
        {"formation board centre", {0.5f, 0.5f}, 0.7f, {0, 0}, {W / 2, H / 2}, {W / 2, H / 2}},
        {"formation board corner", {0.5f, 0.5f}, 0.7f, {0, 0}, {0, 0}, {W / 2 * 0.3f, H / 2 * 0.3f}},
        // Battle board anchored at (1,1): the upper-right corner stays put whatever the scale.
        {"board anchor (1,1) corner", {1, 1}, 0.5f, {-100, -50}, {W, H}, {W - 100, H - 50}},
        {"board anchor (1,1) origin", {1, 1}, 0.5f, {-100, -50}, {0, 0}, {W / 2 - 100, H / 2 - 50}},
    };
    for (const LayerPlacement& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Layer> layer(Layer::create());
        layer->setContentSize(Size(W, H));
        layer->setAnchorPoint(c.anchor);
        layer->setScale(c.scale);
        layer->setPosition(c.position);
        expectNear(layer->convertToWorldSpace(c.local), c.world);
        // The inverse must lead back to the local point, which catches an anchor or scale handled
        // in only one of the two conversions.
        expectNear(layer->convertToNodeSpace(c.world), c.local);
    }
}

TEST_F(NodeTest, BoundingBoxUnderScaleMirrorAndRotation) {
    RefPtr<Node> n(Node::create());
    n->setContentSize(Size(40, 20));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(100, 100);
    // A negative scale mirrors the node about its anchor, but the box must keep a positive width:
    // 40 * 2 = 80, centred on x 100, so it starts at 60.
    n->setScaleX(-2.0f);
    Rect box = n->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 60, 1e-3);
    EXPECT_NEAR(box.size.width, 80, 1e-3);
    n->setScaleX(1.0f);
    // A quarter turn swaps the sides, so the box runs from 90 to 110 in x and from 80 to 120 in y.
    // The point tested last is its upper-right corner.
    n->setRotation(90.0f);
    box = n->getBoundingBox();
    EXPECT_NEAR(box.size.width, 20, 1e-3);
    EXPECT_NEAR(box.size.height, 40, 1e-3);
    EXPECT_TRUE(box.containsPoint(Vec2(110, 120)));  // inclusive edge
}

TEST_F(NodeTest, ChildrenStaySortedAndZResetMovesAfterEquals) {
    RefPtr<Node> parent(Node::create());
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    ASSERT_EQ(parent->getChildren(), (std::vector<Node*>{b, a, c}));
    // The value does not change, yet the call counts as a new arrival at z 1, so a goes behind c.
    a->setLocalZOrder(1);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, c, a}));
    // The second add must be refused with a logged error and leave the list alone. Taking the
    // child twice would make the count 4.
    parent->addChild(a);  // already has a parent
    expectErrorLog("already has a parent");
    EXPECT_EQ(parent->getChildrenCount(), 3u);
}

// Children are added from the highest z to the lowest, so plain insertion order cannot pass. Zero
// belongs to the part drawn after the node itself.
TEST_F(NodeTest, DrawOrderVisitsNegativeZBeforeTheNodeAndTheRestAfter) {
    RefPtr<Node> root(Node::create());
    Node* back = Node::create();
    Node* front = Node::create();
    Node* zero = Node::create();
    root->addChild(front, 5);
    root->addChild(zero, 0);
    root->addChild(back, -1);
    std::vector<Node*> seen;
    root->visit([&](Node* n) { seen.push_back(n); });
    EXPECT_EQ(seen, (std::vector<Node*>{back, root.get(), zero, front}));
}

TEST_F(NodeTest, RemovalWithoutCleanupHoldsActionsUntilTheNodeIsBack) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    // This hold keeps the node alive while it has no parent; the scene's reference ends at the
    // removal.
    RefPtr<Node> node(Node::create());
    scene->addChild(node.get());
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    // The move covers 60 units in one second and a frame is a sixtieth of a second, so 30 frames
    // bring it to 30.
    stepFrames(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    // Without cleanup the action stays attached but stands still, so the 20 frames that follow
    // must not move the node or use up the action's time.
    node->removeFromParentAndCleanup(false);
    stepFrames(20);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    scene->addChild(node.get());
    // Only the remaining half second is played after the return. The action then ends at its full
    // distance and is dropped from the node.
    stepFrames(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// A child whose exit hook takes itself away while its parent is removing it.
class LeavesOnExit : public Node {
public:
    static LeavesOnExit* create() { return createAndInit<LeavesOnExit>(); }
    void onExit() override {
        Node::onExit();
        // Re-enters the parent's removal while the outer removeChild is still at work. The parent
        // check skips the call when the node is already detached.
        if (getParent()) removeFromParent();
    }
};

TEST_F(NodeTest, AChildItsOwnExitHookTakesAwayIsReleasedOnceAndTheListStaysWhole) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    stepFrames(1);
    Node* before = Node::create();
    Node* after = Node::create();
    RefPtr<LeavesOnExit> leaving(LeavesOnExit::create());
    scene->addChild(before, 1);
    scene->addChild(leaving.get(), 2);
    scene->addChild(after, 3);
    // Drops the pool's references so that the counts below show only real owners.
    AutoreleasePool::drain();
    ASSERT_EQ(leaving->getReferenceCount(), 2u);  // the scene's and the test's
    leaving->setLocalZOrder(2);  // waiting for its new place as it goes
    // Two removals of the same child overlap here. If both released it, the test's own reference
    // would be used up too and the node would be freed under the RefPtr.
    scene->removeChild(leaving.get());
    EXPECT_EQ(leaving->getParent(), nullptr);
    EXPECT_FALSE(leaving->isRunning());
    EXPECT_EQ(leaving->getReferenceCount(), 1u);  // only the test's own hold is left
    EXPECT_EQ(scene->getChildren(), (std::vector<Node*>{before, after}));
}

// A child whose exit hook changes its parent's list: the removal must still
// take that child and no other, wherever the hook moved it.
class EditsParentOnExit : public Node {
public:
    static EditsParentOnExit* create() { return createAndInit<EditsParentOnExit>(); }
    // Runs after the base class exit; left empty, it does nothing.
    std::function<void()> hook;
    void onExit() override {
        Node::onExit();
        if (hook) hook();
    }
};

TEST_F(NodeTest, AnExitHookThatChangesTheParentsListStillRemovesOnlyItsChild) {
    struct Case {
        const char* what;
        bool waiting;  // the leaving child has a stale place
        // Selects the switch branch below that sets both the hook and the list expected
        // afterwards; 3 takes the default branch.
        int hook;
    };
    const Case cases[] = {
        {"removes an earlier sibling", false, 0}, {"removes an earlier sibling", true, 0},
        {"removes a later sibling", false, 1},    {"adds a child in front", true, 2},
        {"re-orders and reads the list", false, 3}, {"re-orders and reads the list", true, 3},
    };
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    stepFrames(1);
    for (const Case& c : cases) {
        RefPtr<Node> parent(Node::create());  // running, so the exit hooks run
        scene->addChild(parent.get());
        Node* a = Node::create();
        Node* b = Node::create();
        Node* d = Node::create();
        RefPtr<EditsParentOnExit> leaving(EditsParentOnExit::create());
        Node* e = Node::create();
        parent->addChild(a, 1);
        parent->addChild(b, 1);
        parent->addChild(leaving.get(), 1);
        parent->addChild(e, 1);
        // Held here because only hook 2 gives this node a parent.
        RefPtr<Node> front(Node::create());
        std::vector<Node*> expected;
        switch (c.hook) {
            case 0:
                // The hooks capture this iteration's locals by reference. That holds because they
                // run inside removeChild further down, before those locals end.
                leaving->hook = [&] { parent->removeChild(a); };
                expected = {b, e};
                break;
            case 1:
                leaving->hook = [&] { parent->removeChild(e); };
                expected = {a, b};
                break;
            case 2:
                leaving->hook = [&] { parent->addChild(front.get(), 0); };
                expected = {front.get(), a, b, e};
                break;
            default:
                leaving->hook = [&] {
                    a->setLocalZOrder(5);
                    parent->getChildren();
                };
                expected = {b, e, a};
                break;
        }
        // Setting the z it already has is enough to make its place stale. The expected lists stay
        // the same, since this child is removed either way.
        if (c.waiting) leaving->setLocalZOrder(1);
        parent->addChild(d, 1);  // arrives after, past the ordered part when anything waits
        expected.push_back(d);
        // Turns {b, e, a, d} into {b, e, d, a}: a goes to z 5 in the hook, behind everything at z
        // 1.
        if (c.hook == 3) std::swap(expected[expected.size() - 2], expected.back());  // a was set after d came
        parent->removeChild(leaving.get());
        EXPECT_EQ(leaving->getParent(), nullptr) << c.what;
        EXPECT_EQ(parent->getChildren(), expected) << c.what << (c.waiting ? ", waiting" : "");
        parent->removeFromParent();
    }
}

TEST_F(NodeTest, AutoreleasedNodesLiveUntilPoolDrainsUnlessRetained) {
    // A baseline, because other engine objects may be alive when the test starts.
    long before = Ref::liveObjects();
    Node* kept = Node::create();
    RefPtr<Node> holder(kept);
    // Nothing holds this node but the pool, so the drain must free it, while the held one survives
    // with a count of 1.
    Node::create();
    AutoreleasePool::drain();
    EXPECT_EQ(Ref::liveObjects(), before + 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    holder.reset();
    EXPECT_EQ(Ref::liveObjects(), before);
}

TEST_F(NodeTest, RemovingFromRunningSceneStopsRunningAndCleanupCancelsTimers) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    child->schedule([](float) {}, "t", 1.0f);
    // Both exit and cleanup must reach down to the grandchild. Neither node has a RefPtr, so the
    // checks below read them through the pool's references, which last until a drain.
    parent->removeFromParent();
    EXPECT_FALSE(child->isRunning());
    EXPECT_FALSE(child->isScheduled("t"));
}

// A node skips asking the scheduler and the dispatcher at cleanup and
// destruction unless they recorded something of it, so every way in must tell
// it: a timer or listener the node did not hear of would outlive the node.
class CountingNode : public Node {
public:
    static CountingNode* create() { return createAndInit<CountingNode>(); }
    void update(float) override { ++*updates; }
    // Must be set before an update can run, as update writes through it. The counter belongs to
    // the test, so it can still be read after the node is freed.
    int* updates = nullptr;
};

TEST_F(NodeTest, TimersAndListenersGoWithTheirNodeHoweverTheyWereRegistered) {
    // Declared up front because the owned fixed listener row logs this error on purpose.
    expectErrorLog("was destroyed while the listener was registered");
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    Scheduler* scheduler = director()->getScheduler();
    EventDispatcher* dispatcher = director()->getEventDispatcher();
    using Registers = std::function<void(CountingNode*, int*)>;
    // All the ways to register share one signature so that a single loop can drive them. Timers
    // and listeners count through the pointer they are given; the update variants ignore it and
    // count through the node's updates field.
    const Registers nodeTimer = [](CountingNode* n, int* c) { n->schedule([c](float) { ++*c; }, "t", 0.1f); };
    const Registers nodeOnce = [](CountingNode* n, int* c) { n->scheduleOnce([c](float) { ++*c; }, "o", 0.1f); };
    const Registers nodeUpdate = [](CountingNode* n, int*) { n->scheduleUpdate(); };
    // Goes straight to the scheduler with the node only as the target, so the node's own schedule
    // methods are not involved.
    const Registers timer = [scheduler](CountingNode* n, int* c) {
        scheduler->schedule([c](float) { ++*c; }, n, "s", 0.1f, Scheduler::REPEAT_FOREVER, 0.0f);
    };
    const Registers once = [scheduler](CountingNode* n, int* c) { scheduler->scheduleOnce([c](float) { ++*c; }, n, "so", 0.1f); };
    const Registers update = [scheduler](CountingNode* n, int*) { scheduler->scheduleUpdate(n, -1); };
    // Builds a new listener on each call, which counts any released key whatever its code.
    auto keys = [](int* c) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyReleased = [c](int) { ++*c; };
        return l;
    };
    const Registers onNode = [dispatcher, keys](CountingNode* n, int* c) {
        dispatcher->addEventListenerWithSceneGraphPriority(keys(c), n);
    };
    // This listener has a fixed priority instead of a place in the scene graph, so the third
    // argument is what ties it to the node.
    const Registers owned = [dispatcher, keys](CountingNode* n, int* c) {
        dispatcher->addEventListenerWithFixedPriority(keys(c), 1, n);
    };
    // Destroyed: taken off without cleanup, then freed (the destructor's part).
    // CleanedUp: taken off with cleanup and kept. Kept: off without cleanup, kept.
    enum class End { Destroyed, CleanedUp, Kept };
    struct Case {
        const char* what;
        const Registers& registers;
        End end;
        // Set when the count is driven by a key event and not by frames passing.
        bool listener;
        // How many new error log entries the row must produce, no more and no fewer.
        size_t errors;  // the owner's destruction is the screen's fault
    };
    const Case cases[] = {
        {"node timer", nodeTimer, End::Destroyed, false, 0},
        {"node one-shot", nodeOnce, End::Destroyed, false, 0},
        {"node update", nodeUpdate, End::Destroyed, false, 0},
        {"scheduler timer", timer, End::Destroyed, false, 0},
        {"scheduler one-shot", once, End::Destroyed, false, 0},
        {"scheduler update", update, End::Destroyed, false, 0},
        {"node timer, cleanup", nodeTimer, End::CleanedUp, false, 0},
        {"scheduler timer, cleanup", timer, End::CleanedUp, false, 0},
        {"scheduler update, cleanup", update, End::CleanedUp, false, 0},
        {"scheduler timer, no cleanup", timer, End::Kept, false, 0},
        {"scheduler update, no cleanup", update, End::Kept, false, 0},
        {"scene-graph listener", onNode, End::Destroyed, true, 0},
        {"owned fixed listener", owned, End::Destroyed, true, 1},
    };
    for (const Case& c : cases) {
        int calls = 0;
        CountingNode* node = CountingNode::create();
        node->updates = &calls;
        RefPtr<CountingNode> held(node);
        scene->addChild(node);
        // Listener and error totals are compared as differences, so what the scene or earlier rows
        // left in them does not matter.
        const size_t listenersBefore = dispatcher->getListenerCount();
        const size_t errorsBefore = Log::count(LogLevel::Error);
        c.registers(node, &calls);
        // Twelve frames are 0.2 seconds, past the 0.1 second interval of the timers.
        stepFrames(12);
        if (c.listener) dispatcher->dispatchKeyReleased(6);
        // Shows that the registration took effect; without it, the silence checked at the end
        // would prove nothing.
        ASSERT_GT(calls, 0) << c.what << ": registered";

        // Cleanup is asked for in the CleanedUp rows alone. In the Destroyed rows it stays off, so
        // the timers and listeners are still there for the destructor to deal with.
        node->removeFromParentAndCleanup(c.end == End::CleanedUp);
        if (c.end == End::Destroyed) {
            // The parent's reference is already gone; this drops the test's, and the drain drops
            // any the pool still has.
            held.reset();
            AutoreleasePool::drain();
        }
        // Only pointers are compared: nothing reads the node once it is gone.
        const bool timersLeft = scheduler->timerCount(node) > 0 || scheduler->isUpdateScheduled(node);
        // Timers must survive in the Kept rows and be gone in all others, so a cleanup that takes
        // too much fails as well as one that takes too little.
        EXPECT_EQ(timersLeft, c.end == End::Kept) << c.what;
        if (c.listener) {
            EXPECT_EQ(dispatcher->getListenerCount(), listenersBefore) << c.what;
        }
        EXPECT_EQ(Log::count(LogLevel::Error) - errorsBefore, c.errors) << c.what;
        if (c.end != End::Kept) {
            // From zero, any count in the next twelve frames or from the key event must come from
            // a registration left behind.
            calls = 0;
            scene->addChild(CountingNode::create());  // the freed room may be taken again
            stepFrames(12);
            if (c.listener) dispatcher->dispatchKeyReleased(6);
            EXPECT_EQ(calls, 0) << c.what << ": fired after its node went";
        } else {
            // A kept node still has its timers, and they write to calls, which ends with this
            // iteration, so they have to be taken off by hand.
            scheduler->unscheduleAllForTarget(node);
        }
        scene->removeAllChildren();
    }
}

}  // namespace
