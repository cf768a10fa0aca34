/*
 * Feeds touches and keys straight into the event dispatcher and checks who hears them, in what
 * order and for how long. The listeners made by the fixture append short strings such as
 * "menu:began0" to one shared list, so a whole dispatch is compared as a single sequence. The
 * tests move from ordering and touch records to claiming, scene transitions and changes made from
 * inside a handler. The lifetime tests drain the autorelease pool first, because its references
 * would otherwise keep nodes and listeners alive and hide when they are freed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/2d/Director.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/event/EventDispatcher.h"
#include "support/Harness.h"

using engine::Director;
using engine::EventDispatcher;
using engine::EventListener;
using engine::EventListenerKeyboard;
using engine::EventListenerTouchAllAtOnce;
using engine::EventListenerTouchOneByOne;
using engine::Node;
using engine::RefPtr;
using engine::Scene;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

namespace {

// Sets a flag when the last reference goes: tells when a listener's closure died.
class Witness : public engine::Ref {
public:
    // Writes through a raw pointer in the destructor, so the flag has to outlive the last
    // reference.
    explicit Witness(bool* gone) : _gone(gone) {}
    ~Witness() override { *_gone = true; }

private:
    bool* _gone;
};

// Joins the ids in the order received: touches 0 and 2 give "0,2", and an empty list gives an
// empty string.
std::string ids(const std::vector<Touch*>& touches) {
    std::string s;
    for (Touch* t : touches) s += (s.empty() ? "" : ",") + std::to_string(t->getId());
    return s;
}

class DispatchTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        director()->runWithScene(scene);
        // A queued scene enters on the next frame; until then its nodes are not running and their
        // scene graph listeners would hear nothing.
        stepFrames(1);
    }

    EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }
    void touch(TouchPhase phase, int id, Vec2 at) { dispatcher()->dispatchTouch(phase, id, at); }
    // Both halves use the same id, so a claim made at the began phase is finished by the ended
    // phase.
    void tap(Vec2 at, int id = 0) {
        touch(TouchPhase::Began, id, at);
        touch(TouchPhase::Ended, id, at);
    }

    // What the end of a frame does: objects made by create() lose the pool's reference.
    static void endFrame() { engine::AutoreleasePool::drain(); }

    // The node belongs to its parent, and to the pool until the next drain, so the returned
    // pointer is valid only while one of them holds it.
    Node* addNode(Node* parent, int z) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }

    // A one-by-one listener that writes "name:phase" and claims when told to.
    EventListenerTouchOneByOne* oneByOne(const std::string& name, bool claims, bool swallows) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        // The closure copies name and claims but keeps a pointer to the fixture, whose list has to
        // exist while the listener can still be called.
        l->onTouchBegan = [this, name, claims](Touch* t) {
            calls.push_back(name + ":began" + std::to_string(t->getId()));
            return claims;
        };
        l->onTouchMoved = [this, name](Touch* t) { calls.push_back(name + ":moved" + std::to_string(t->getId())); };
        l->onTouchEnded = [this, name](Touch* t) { calls.push_back(name + ":ended" + std::to_string(t->getId())); };
        l->onTouchCancelled = [this, name](Touch* t) {
            calls.push_back(name + ":cancelled" + std::to_string(t->getId()));
        };
        return l;
    }

    // Receives the touches of an event together, so one call writes one entry, such as
    // "screen:began0,2".
    EventListenerTouchAllAtOnce* allAtOnce(const std::string& name) {
        auto* l = EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [this, name](const std::vector<Touch*>& t) { calls.push_back(name + ":began" + ids(t)); };
        l->onTouchesMoved = [this, name](const std::vector<Touch*>& t) { calls.push_back(name + ":moved" + ids(t)); };
        l->onTouchesEnded = [this, name](const std::vector<Touch*>& t) { calls.push_back(name + ":ended" + ids(t)); };
        l->onTouchesCancelled = [this, name](const std::vector<Touch*>& t) {
            calls.push_back(name + ":cancelled" + ids(t));
        };
        return l;
    }

    // Sets only the released handler and writes "name:code".
    EventListenerKeyboard* keys(const std::string& name) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyReleased = [this, name](int code) { calls.push_back(name + ":" + std::to_string(code)); };
        return l;
    }

    Scene* scene = nullptr;
    // What the handlers did, in call order. Tests clear it between events when they want to
    // compare each one separately.
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// --- order ------------------------------------------------------------------------

TEST_F(DispatchTest, OrderIsNegativeFixedThenSceneGraphTopmostFirstThenPositiveFixed) {
    // Draw order of this tree is a, c, b, d (c has negative z under b).
    Node* a = addNode(scene, 0);
    Node* b = addNode(scene, 1);
    Node* c = addNode(b, -1);
    Node* d = addNode(b, 2);
    EventDispatcher* ed = dispatcher();
    // Registration order is mixed and differs from the expected result, so the order has to come
    // from the priorities. Only ties follow registration: p1first before p1second, and d before
    // d2.
    ed->addEventListenerWithFixedPriority(keys("p3"), 3);
    ed->addEventListenerWithFixedPriority(keys("p1first"), 1);
    ed->addEventListenerWithSceneGraphPriority(keys("a"), a);
    ed->addEventListenerWithSceneGraphPriority(keys("c"), c);
    ed->addEventListenerWithFixedPriority(keys("p1second"), 1);
    ed->addEventListenerWithSceneGraphPriority(keys("b"), b);
    ed->addEventListenerWithSceneGraphPriority(keys("d"), d);
    ed->addEventListenerWithSceneGraphPriority(keys("d2"), d);
    ed->addEventListenerWithFixedPriority(keys("m1"), -1);
    ed->addEventListenerWithFixedPriority(keys("m5"), -5);

    // Expected: the negatives -5 and -1, then the nodes in reverse draw order d, b, c, a, then the
    // positives 1, 1 and 3.
    ed->dispatchKeyReleased(6);
    EXPECT_EQ(calls, (Calls{"m5:6", "m1:6", "d:6", "d2:6", "b:6", "c:6", "a:6", "p1first:6", "p1second:6", "p3:6"}));

    // Raising a above b puts its listener in front of every node of b's subtree.
    calls.clear();
    // a now has z 5 against 1 for b, so it is drawn after b's whole subtree and heard before it.
    // The order must be worked out again although no listener was added or removed.
    a->setLocalZOrder(5);
    ed->dispatchKeyReleased(21);
    EXPECT_EQ(calls,
              (Calls{"m5:21", "m1:21", "a:21", "d:21", "d2:21", "b:21", "c:21", "p1first:21", "p1second:21", "p3:21"}));
}

TEST_F(DispatchTest, SceneGraphListenerHearsOnlyWhileItsNodeRunsAndGoesWithTheNode) {
    RefPtr<Node> node(Node::create());
    auto* listener = keys("node");
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, node.get());
    dispatcher()->addEventListenerWithFixedPriority(keys("screen"), 1);

    // Only "screen" hears this one, which accounts for the first entry in the expected list.
    dispatcher()->dispatchKeyReleased(6);  // not in the scene yet
    scene->addChild(node.get());
    dispatcher()->dispatchKeyReleased(6);
    node->removeFromParent();
    dispatcher()->dispatchKeyReleased(6);
    EXPECT_EQ(calls, (Calls{"screen:6", "node:6", "screen:6", "screen:6"}));

    // Leaving the scene silences the listener but does not unregister it; that happens when the
    // node is destroyed.
    EXPECT_TRUE(listener->isRegistered());
    // The pool still holds the reference from create, so the node survives this line and dies at
    // the drain. The one listener left is "screen".
    node.reset();
    engine::AutoreleasePool::drain();  // destroyed
    EXPECT_EQ(dispatcher()->getListenerCount(), 1u);
}

TEST_F(DispatchTest, BadRegistrationsAreRefusedWithAnError) {
    expectErrorLog("fixed priority 0");
    expectErrorLog("already registered");
    expectErrorLog("without a node");
    auto* l = keys("k");
    EXPECT_FALSE(dispatcher()->addEventListenerWithFixedPriority(l, 0));
    EXPECT_TRUE(dispatcher()->addEventListenerWithFixedPriority(l, 1));
    // The refused second registration must leave the first one as it was, which the single "k:6"
    // below confirms.
    EXPECT_FALSE(dispatcher()->addEventListenerWithFixedPriority(l, 2));
    // The third refusal: a scene graph priority has no meaning without a node to take its place
    // from.
    EXPECT_FALSE(dispatcher()->addEventListenerWithSceneGraphPriority(keys("n"), nullptr));
    dispatcher()->dispatchKeyReleased(6);
    EXPECT_EQ(calls, (Calls{"k:6"}));
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 3u);
}

// --- touch data -----------------------------------------------------------------

TEST_F(DispatchTest, TouchRecordsFollowEachFingerAndPinchesArriveAsOneEvent) {
    std::vector<std::string> seen;
    auto* l = EventListenerTouchAllAtOnce::create();
    // Builds a handler labelled with its phase. The inner closure refers to seen, so seen must
    // exist for as long as events are dispatched to the listener.
    auto record = [&seen](const char* phase) {
        return [&seen, phase](const std::vector<Touch*>& touches) {
            for (Touch* t : touches) {
                char buf[160];
                std::snprintf(buf, sizeof buf, "%s id%d loc(%g,%g) prev(%g,%g) start(%g,%g) delta(%g,%g)", phase,
                              t->getId(), t->getLocation().x, t->getLocation().y, t->getPreviousLocation().x,
                              t->getPreviousLocation().y, t->getStartLocation().x, t->getStartLocation().y,
                              t->getDelta().x, t->getDelta().y);
                seen.emplace_back(buf);
            }
        };
    };
    l->onTouchesBegan = record("began");
    l->onTouchesMoved = record("moved");
    l->onTouchesEnded = record("ended");
    dispatcher()->addEventListenerWithFixedPriority(l, 1);

    // The ids are neither consecutive nor sorted, and touches are reported in the order given: 7
    // before 3.
    dispatcher()->dispatchTouches(TouchPhase::Began, {{7, {100, 100}}, {3, {300, 50}}});
    // The delta is location minus previous location: finger 7 goes from (100,100) to (110,90),
    // giving (10,-10).
    dispatcher()->dispatchTouches(TouchPhase::Moved, {{7, {110, 90}}, {3, {290, 60}}});
    // Only finger 3 moves. Finger 7 keeps its record, so its ended delta below is measured from
    // (110,90): (120,70) gives (10,-20).
    dispatcher()->dispatchTouches(TouchPhase::Moved, {{3, {280, 80}}});
    EXPECT_EQ(dispatcher()->getTouchCount(), 2u);
    // Finger 3 ends where it last was, so its previous location equals its location and the delta
    // is zero, while its start stays at (300,50).
    dispatcher()->dispatchTouches(TouchPhase::Ended, {{3, {280, 80}}, {7, {120, 70}}});

    EXPECT_EQ(seen, (std::vector<std::string>{
                        "began id7 loc(100,100) prev(100,100) start(100,100) delta(0,0)",
                        "began id3 loc(300,50) prev(300,50) start(300,50) delta(0,0)",
                        "moved id7 loc(110,90) prev(100,100) start(100,100) delta(10,-10)",
                        "moved id3 loc(290,60) prev(300,50) start(300,50) delta(-10,10)",
                        "moved id3 loc(280,80) prev(290,60) start(300,50) delta(-10,20)",
                        "ended id3 loc(280,80) prev(280,80) start(300,50) delta(0,0)",
                        "ended id7 loc(120,70) prev(110,90) start(100,100) delta(10,-20)",
                    }));
    EXPECT_EQ(dispatcher()->getTouchCount(), 0u);
}

TEST_F(DispatchTest, AFingerThatBeginsAgainIsFirstCancelledAtItsClaimers) {
    dispatcher()->addEventListenerWithFixedPriority(oneByOne("menu", true, true), -1);
    touch(TouchPhase::Began, 0, {10, 10});
    // The first claim would stay open if the new touch simply replaced it, so the claimer is told
    // of a cancel before it hears the second began.
    touch(TouchPhase::Began, 0, {20, 20});  // the ended was lost
    EXPECT_EQ(calls, (Calls{"menu:began0", "menu:cancelled0", "menu:began0"}));
    EXPECT_TRUE(engine::Log::contains("began again"));
}

// --- one-by-one and all-at-once ----------------------------------------------------

struct ClaimCase {
    const char* name;
    // What the first listener returns from onTouchBegan. A listener that returns false hears no
    // moved or ended for that touch.
    bool firstClaims;
    // Takes effect only together with a claim, as the third case shows.
    bool firstSwallows;
    Calls expected;
};

TEST_F(DispatchTest, ClaimsAndSwallowingDecideWhoHearsTheTouch) {
    // The listeners run as first (-2), second (-1) and screen (1). Both claiming and swallowing
    // are needed to stop a touch: with a claim alone the other two still hear all three phases.
    const ClaimCase cases[] = {
        {"swallowing claimer takes it from everyone after it", true, true,
         {"first:began0", "first:moved0", "first:ended0"}},
        {"non-swallowing claimer passes it on", true, false,
         {"first:began0", "second:began0", "screen:began0", "first:moved0", "second:moved0", "screen:moved0",
          "first:ended0", "second:ended0", "screen:ended0"}},
        {"a swallowing listener that does not claim swallows nothing", false, true,
         {"first:began0", "second:began0", "screen:began0", "second:moved0", "screen:moved0", "second:ended0",
          "screen:ended0"}},
    };
    for (const ClaimCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // The dispatcher lives through the whole loop, so the listeners of the previous case have
        // to go before the new ones are added.
        dispatcher()->removeAllEventListeners();
        dispatcher()->addEventListenerWithFixedPriority(allAtOnce("screen"), 1);
        dispatcher()->addEventListenerWithFixedPriority(oneByOne("second", true, false), -1);
        dispatcher()->addEventListenerWithFixedPriority(oneByOne("first", c.firstClaims, c.firstSwallows), -2);
        touch(TouchPhase::Began, 0, {1, 1});
        touch(TouchPhase::Moved, 0, {2, 2});
        touch(TouchPhase::Ended, 0, {2, 2});
        EXPECT_EQ(calls, c.expected);
        // The claim must end with the touch; left behind, it would affect the next case, which
        // uses id 0 again.
        EXPECT_FALSE(dispatcher()->isTouchClaimed(0));
    }
}

TEST_F(DispatchTest, OnlySwallowedTouchesLeaveAMultiTouchEvent) {
    auto* picky = EventListenerTouchOneByOne::create();
    picky->setSwallowTouches(true);
    // Claims finger 1 alone. With swallowing on, that finger is taken out of the list passed to
    // "screen", and 0 and 2 remain.
    picky->onTouchBegan = [](Touch* t) { return t->getId() == 1; };
    dispatcher()->addEventListenerWithFixedPriority(picky, -1);
    dispatcher()->addEventListenerWithFixedPriority(allAtOnce("screen"), 1);

    dispatcher()->dispatchTouches(TouchPhase::Began, {{0, {1, 1}}, {1, {5, 5}}, {2, {9, 9}}});
    // Nothing is left of this event once finger 1 is removed, so "screen" must not be called with
    // an empty list; no moved entry is expected.
    dispatcher()->dispatchTouches(TouchPhase::Moved, {{1, {6, 6}}});  // only the swallowed finger moves
    dispatcher()->dispatchTouches(TouchPhase::Ended, {{0, {1, 1}}, {1, {6, 6}}, {2, {9, 9}}});
    EXPECT_EQ(calls, (Calls{"screen:began0,2", "screen:ended0,2"}));
}

TEST_F(DispatchTest, InputWhilePausedIsDelivered) {
    dispatcher()->addEventListenerWithFixedPriority(allAtOnce("screen"), 1);
    dispatcher()->addEventListenerWithFixedPriority(keys("keys"), 1);
    director()->pause();
    // Runs two frames in the paused state, so the input below arrives well inside the pause.
    stepFrames(2);
    tap({5, 5});
    dispatcher()->dispatchKeyReleased(6);
    EXPECT_EQ(calls, (Calls{"screen:began0", "screen:ended0", "keys:6"}));
}

// --- transitions ----------------------------------------------------------------

TEST_F(DispatchTest, TransitionCancelsClaimedTouchesAndDropsInputUntilItEnds) {
    Node* button = addNode(scene, 0);
    auto* buttonListener = oneByOne("button", true, true);
    // Replaces the fixed answer with one by position: a touch left of x = 20 is claimed and
    // swallowed, others pass on to "screen".
    buttonListener->onTouchBegan = [this](Touch* t) {
        calls.push_back("button:began" + std::to_string(t->getId()));
        return t->getLocation().x < 20;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(buttonListener, button);
    dispatcher()->addEventListenerWithFixedPriority(allAtOnce("screen"), 1);
    dispatcher()->addEventListenerWithFixedPriority(keys("keys"), 1);

    touch(TouchPhase::Began, 0, {5, 5});   // claimed by the button
    touch(TouchPhase::Began, 1, {50, 5});  // only the screen hears it
    // Only queues the change; the cancel is sent by the next frame, when the transition begins.
    director()->replaceScene(engine::TransitionFade::create(0.5f, Scene::create()));
    stepFrames(1);  // the transition starts
    ASSERT_TRUE(director()->isTransitionRunning());
    // Only the claimed touch is cancelled. "screen" heard touch 1 begin but gets no cancel for it,
    // so an all-at-once listener cannot rely on an end for each began.
    EXPECT_EQ(calls, (Calls{"button:began0", "button:began1", "screen:began1", "button:cancelled0"}));
    EXPECT_FALSE(dispatcher()->isTouchClaimed(0));

    calls.clear();
    // Emptied so that the count below covers only the dropped input: two ended touches, the began
    // and ended of the tap, and one key make 5.
    engine::Log::clear();
    touch(TouchPhase::Ended, 0, {5, 5});
    touch(TouchPhase::Ended, 1, {50, 5});
    tap({7, 7}, 2);
    dispatcher()->dispatchKeyReleased(6);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Debug), 5u);
    EXPECT_TRUE(engine::Log::contains("touch 0 ended dropped during a transition"));
    EXPECT_TRUE(engine::Log::contains("key 6 released dropped during a transition"));
    EXPECT_EQ(dispatcher()->getTouchCount(), 0u);  // the records still followed the fingers

    // The fade lasts 30 frames including the one that started it, so 30 more are enough to pass
    // its end.
    stepFrames(30);
    ASSERT_FALSE(director()->isTransitionRunning());
    dispatcher()->dispatchKeyReleased(6);
    EXPECT_EQ(calls, (Calls{"keys:6"}));
}

// --- changes during a dispatch -------------------------------------------------------

TEST_F(DispatchTest, AListenerAddedDuringADispatchStartsWithTheNextEvent) {
    auto* adder = keys("adder");
    adder->onKeyReleased = [this](int code) {
        calls.push_back("adder:" + std::to_string(code));
        // Adds on code 6 only; otherwise the second event would register another listener and
        // change the count.
        if (code == 6) dispatcher()->addEventListenerWithFixedPriority(keys("late"), 2);
    };
    dispatcher()->addEventListenerWithFixedPriority(adder, 1);
    // "late" has priority 2 and would come after "adder" in this same event, so its absence shows
    // that additions wait for the next one.
    dispatcher()->dispatchKeyReleased(6);
    EXPECT_EQ(dispatcher()->getListenerCount(), 2u);
    dispatcher()->dispatchKeyReleased(21);
    EXPECT_EQ(calls, (Calls{"adder:6", "adder:21", "late:21"}));
}

TEST_F(DispatchTest, ARemovedListenerHearsNothingMoreAndIsFreedAfterTheDispatch) {
    bool victimGone = false;
    // The new object starts with one reference and the RefPtr adds a second, which is why one is
    // released by hand.
    RefPtr<Witness> witness(new Witness(&victimGone));
    witness->release();  // the RefPtr holds the only reference
    auto* victim = oneByOne("victim", true, false);
    // The closure copies the RefPtr, so the witness dies exactly when the victim listener and its
    // handlers are destroyed.
    victim->onTouchEnded = [this, witness](Touch*) { calls.push_back("victim:ended"); };
    witness.reset();  // only the closure holds it now

    auto* remover = oneByOne("remover", true, false);
    // The raw victim pointer is used once, while the dispatcher still holds the listener. Removing
    // it must not free it yet, because the running dispatch may still refer to it.
    remover->onTouchEnded = [this, victim, &victimGone](Touch*) {
        calls.push_back("remover:ended");
        dispatcher()->removeEventListener(victim);
        calls.push_back(victimGone ? "victim freed during dispatch" : "victim alive");
    };
    dispatcher()->addEventListenerWithFixedPriority(remover, -2);
    dispatcher()->addEventListenerWithFixedPriority(victim, -1);
    // Leaves the dispatcher as the only owner of both listeners. Without this the pool would keep
    // the victim alive and the final check of victimGone would fail.
    endFrame();

    touch(TouchPhase::Began, 0, {1, 1});
    touch(TouchPhase::Ended, 0, {1, 1});
    // The victim claimed the touch, yet no "victim:ended" follows: a removed listener is skipped
    // even in the event already under way.
    EXPECT_EQ(calls, (Calls{"remover:began0", "victim:began0", "remover:ended", "victim alive"}));
    // The victim is freed by the time dispatchTouch returns, with no further frame needed.
    EXPECT_TRUE(victimGone);
    EXPECT_EQ(dispatcher()->getListenerCount(), 1u);
}

TEST_F(DispatchTest, RemoveAllInsideAHandlerSparesOnlyListenersAddedAfterIt) {
    Node* button = addNode(scene, 0);
    auto* leaver = oneByOne("leaver", true, false);
    leaver->onTouchEnded = [this](Touch*) {
        calls.push_back("leaver:ended");
        // Registered during this dispatch but ahead of the removal, so it must go too, even though
        // it has not yet heard an event.
        dispatcher()->addEventListenerWithFixedPriority(keys("before"), 1);
        dispatcher()->removeAllEventListeners();
        // The destination screen registers its listeners at once.
        dispatcher()->addEventListenerWithFixedPriority(allAtOnce("next"), 1);
        dispatcher()->addEventListenerWithFixedPriority(keys("nextKeys"), 1);
    };
    dispatcher()->addEventListenerWithFixedPriority(leaver, -1);
    dispatcher()->addEventListenerWithSceneGraphPriority(oneByOne("button", true, false), button);
    dispatcher()->addEventListenerWithFixedPriority(allAtOnce("old"), 1);

    tap({1, 1});
    // The ended phase stops at "leaver": the button's claim and the old screen listener are gone,
    // and "next" does not hear the end of a tap it never saw begin.
    EXPECT_EQ(calls, (Calls{"leaver:began0", "button:began0", "old:began0", "leaver:ended"}));
    // Just "next" and "nextKeys" are left.
    EXPECT_EQ(dispatcher()->getListenerCount(), 2u);

    calls.clear();
    tap({1, 1});
    dispatcher()->dispatchKeyReleased(6);
    EXPECT_EQ(calls, (Calls{"next:began0", "next:ended0", "nextKeys:6"}));
}

TEST_F(DispatchTest, ANodeRemovedByItsOwnHandlerStaysAliveUntilTheHandlerReturns) {
    Node* button = addNode(scene, 0);
    button->setTag(42);
    auto* l = EventListenerTouchOneByOne::create();
    // The handler uses a raw pointer to its own node after removing it, which works only because
    // the dispatcher keeps the node alive for the length of the call.
    l->onTouchBegan = [this, button](Touch*) {
        button->removeFromParent();  // the scene held the only reference
        calls.push_back("tag " + std::to_string(button->getTag()));
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, button);
    // Drops the pool's reference, leaving the scene as the only owner. Otherwise the node would
    // survive its removal anyway and the test would show nothing.
    endFrame();
    touch(TouchPhase::Began, 0, {1, 1});
    EXPECT_EQ(calls, (Calls{"tag 42"}));
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);  // went with the node
    // The touch was claimed by a listener that no longer exists, so ending it has to cope with a
    // claimer that is gone.
    touch(TouchPhase::Ended, 0, {1, 1});
}

TEST_F(DispatchTest, RemovingANodesListenersTakesItsSceneGraphAndOwnedOnes) {
    Node* layer = addNode(scene, 0);
    Node* child = addNode(layer, 0);
    dispatcher()->addEventListenerWithSceneGraphPriority(keys("layer"), layer);
    dispatcher()->addEventListenerWithSceneGraphPriority(keys("child"), child);
    // The third argument makes layer the owner. The listener keeps its fixed place in the order
    // but is removed along with the layer's own listeners.
    dispatcher()->addEventListenerWithFixedPriority(keys("owned"), 1, layer);
    dispatcher()->addEventListenerWithFixedPriority(keys("other"), 1);

    // With false only the layer's listeners go, both the scene graph one and the owned one, so
    // "child" still hears key 6.
    dispatcher()->removeEventListenersForTarget(layer, false);
    dispatcher()->dispatchKeyReleased(6);
    // With true the nodes below the layer are included, which removes "child". "other" has no
    // owner and stays.
    dispatcher()->removeEventListenersForTarget(layer, true);
    dispatcher()->dispatchKeyReleased(21);
    EXPECT_EQ(calls, (Calls{"child:6", "other:6", "other:21"}));
}

TEST_F(DispatchTest, AnOwnerDestroyedWhileItsListenerIsRegisteredDropsItWithAnError) {
    expectErrorLog("was destroyed while the listener was registered");
    Node* screen = addNode(scene, 0);
    Node* tidy = addNode(scene, 0);
    auto* forgotten = keys("forgotten");
    // Keeps the listener alive after the dispatcher drops it, so its state can be checked below.
    RefPtr<EventListener> keepForgotten(forgotten);
    dispatcher()->addEventListenerWithFixedPriority(forgotten, 1, screen);
    auto* removed = keys("removed");
    dispatcher()->addEventListenerWithFixedPriority(removed, 1, tidy);
    // The orderly way: the listener is removed before its owner goes, so destroying tidy logs no
    // error.
    dispatcher()->removeEventListener(removed);
    // Without the drain the pool would still hold both nodes, and removing them from the scene
    // would not destroy them.
    endFrame();
    tidy->removeFromParent();
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 0u);

    // Destroys the owner with its listener still registered. That logs one error, and the listener
    // is unregistered with its owner cleared, so it keeps no pointer to a dead node.
    screen->removeFromParent();
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 1u);
    EXPECT_FALSE(forgotten->isRegistered());
    EXPECT_EQ(forgotten->getOwner(), nullptr);
    dispatcher()->dispatchKeyReleased(6);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
