#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/2d/Scene.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "support/Harness.h"
using namespace engine;
using ActionManagerTest = testing_support::EngineTest;

namespace {
TEST_F(ActionManagerTest, StopAllAfterRemoveSelfStopsTheRestOfTheSequence) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    Node* ball = Node::create();
    scene->addChild(ball);
    RefPtr<Node> hold(ball);  // nothing else keeps the removed ball
    bool ran = false;
    ball->runAction(Sequence::create(RemoveSelf::create(), CallFuncN::create([](Node* n) { n->stopAllActions(); }),
                                     CallFunc::create([&ran] { ran = true; })));
    director()->mainLoop(1.0f / 60);
    EXPECT_FALSE(ran);
    EXPECT_EQ(ball->getNumberOfRunningActions(), 0u);
}
TEST_F(ActionManagerTest, DetachedRemoveSelfActionCanBeStoppedLater) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    Node* ball = Node::create();
    scene->addChild(ball);
    RefPtr<Node> hold(ball);
    int ticks = 0;
    ball->runAction(Sequence::create(RemoveSelf::create(), DelayTime::create(1.0f),
                                     CallFunc::create([&ticks] { ++ticks; })));
    director()->mainLoop(1.0f / 60);
    ball->stopAllActions();
    for (int i = 0; i < 90; ++i) director()->mainLoop(1.0f / 60);
    EXPECT_EQ(ticks, 0);
}
class Tracked : public Node {
public:
    bool* destroyed = nullptr;
    ~Tracked() override { *destroyed = true; }
};
TEST_F(ActionManagerTest, ActionsDoNotKeepADroppedDetachedNodeAlive) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    bool destroyed = false;
    Tracked* n = createAndInit<Tracked>();
    n->destroyed = &destroyed;
    scene->addChild(n);
    n->runAction(RepeatForever::create(DelayTime::create(0.5f)));
    director()->mainLoop(1.0f / 60);
    n->removeFromParentAndCleanup(false);  // held actions, nobody holds the node
    director()->mainLoop(1.0f / 60);
    EXPECT_TRUE(destroyed);
}
// Stopping a node's actions can free a closure that held the last reference to
// another node, whose destructor then stops its own many actions from inside
// the first stop. Every action of the first node must still be stopped.
TEST_F(ActionManagerTest, StopThatFreesAnotherBusyNodeStillStopsEveryAction) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    bool destroyed = false;
    Tracked* other = createAndInit<Tracked>();
    other->destroyed = &destroyed;
    for (int i = 0; i < 100; ++i) other->runAction(RepeatForever::create(DelayTime::create(0.5f)));
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(Sequence::create(DelayTime::create(5.0f), CallFunc::create([keep = RefPtr<Node>(other)] {})));
    int ticks = 0;
    for (int i = 0; i < 3; ++i)
        node->runAction(RepeatForever::create(
            Sequence::create(DelayTime::create(0.05f), CallFunc::create([&ticks] { ++ticks; }))));
    director()->mainLoop(1.0f / 60);  // the pool lets go: only the closure holds the other node
    ASSERT_FALSE(destroyed);
    node->stopAllActions();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    for (int i = 0; i < 30; ++i) director()->mainLoop(1.0f / 60);
    EXPECT_EQ(ticks, 0);
}
// A node that leaves the scene in the middle of the action pass must not step
// for the rest of it, nor while away; one that comes back steps again from the
// same pass on.
TEST_F(ActionManagerTest, ANodeLeavingAndComingBackMidPassStepsOnlyWhileInTheScene) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    director()->mainLoop(1.0f / 60);
    Node* first = Node::create();
    scene->addChild(first);
    Node* other = Node::create();
    scene->addChild(other);
    RefPtr<Node> hold(other);
    int frame = 0;
    first->runAction(RepeatForever::create(CallFunc::create([&] {
        ++frame;
        if (frame == 3) other->removeFromParentAndCleanup(false);
        if (frame == 5) scene->addChild(other);
    })));
    int ticks = 0;
    other->runAction(RepeatForever::create(CallFunc::create([&ticks] { ++ticks; })));
    const int expected[] = {1, 2, 2, 2, 3, 4};
    for (int want : expected) {
        director()->mainLoop(1.0f / 60);
        EXPECT_EQ(ticks, want) << "after pass " << frame;
    }
}
// A callback that lets go of the last reference to its own node: the node stays
// usable until the callback returns and is freed once the pass has passed over
// its other actions, unless it was taken in elsewhere meanwhile.
TEST_F(ActionManagerTest, LastReferenceDroppedInsideAPassFreesTheNodeAfterItsActions) {
    struct Case {
        bool takenElsewhere;
        bool destroyed;
        bool laterActionRan;
    };
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    director()->mainLoop(1.0f / 60);
    for (const Case c : {Case{false, true, false}, Case{true, false, true}}) {
        Node* shelf = Node::create();
        scene->addChild(shelf);
        bool destroyed = false;
        Tracked* n = createAndInit<Tracked>();
        n->destroyed = &destroyed;
        scene->addChild(n);
        director()->mainLoop(1.0f / 60);  // the pool lets go: only the scene holds the node
        bool aliveInCallback = false;
        n->runAction(CallFuncN::create([&](Node* self) {
            self->removeFromParentAndCleanup(false);
            if (c.takenElsewhere) shelf->addChild(self);
            aliveInCallback = !destroyed;
            self->setTag(7);  // still a whole node here
        }));
        bool ran = false;
        n->runAction(CallFunc::create([&ran] { ran = true; }));
        director()->mainLoop(1.0f / 60);
        EXPECT_TRUE(aliveInCallback) << c.takenElsewhere;
        EXPECT_EQ(destroyed, c.destroyed) << c.takenElsewhere;
        EXPECT_EQ(ran, c.laterActionRan) << c.takenElsewhere;
        shelf->removeFromParent();  // frees a node taken in there, while `destroyed` still exists
        EXPECT_TRUE(destroyed);
    }
}
// A node's actions step in the order they were run, also once some of them
// were stopped and the manager has packed away their places (the first place
// too), and once new ones join after them.
TEST_F(ActionManagerTest, ANodesActionsKeepTheirOrderAcrossStopsAndPacking) {
    struct Case {
        std::vector<int> stopped;
        const char* order;
    };
    const Case cases[] = {
        {{}, "123456"}, {{1}, "23456"}, {{2, 3}, "1456"}, {{1, 4}, "2356"}, {{1, 2, 3, 4}, "56"},
    };
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    director()->mainLoop(1.0f / 60);
    for (const Case& c : cases) {
        Node* node = Node::create();
        scene->addChild(node);
        std::string log;
        auto run = [&](int tag) {
            Action* a = node->runAction(
                RepeatForever::create(CallFunc::create([&log, tag] { log += static_cast<char>('0' + tag); })));
            a->setTag(tag);
        };
        for (int tag = 1; tag <= 4; ++tag) run(tag);
        director()->mainLoop(1.0f / 60);
        ASSERT_EQ(log, "1234");
        for (int tag : c.stopped) node->stopActionByTag(tag);
        // Many finished actions elsewhere make the manager pack its places.
        Node* helper = Node::create();
        scene->addChild(helper);
        for (int i = 0; i < 100; ++i) helper->runAction(CallFunc::create([] {}));
        director()->mainLoop(1.0f / 60);
        ASSERT_EQ(helper->getNumberOfRunningActions(), 0u);
        run(5);
        run(6);
        log.clear();
        director()->mainLoop(1.0f / 60);
        EXPECT_EQ(log, c.order) << "stopped " << c.stopped.size();
        const std::string order = c.order;
        EXPECT_EQ(node->getNumberOfRunningActions(), order.size());
        for (int tag = 1; tag <= 6; ++tag) {
            const bool running = order.find(static_cast<char>('0' + tag)) != std::string::npos;
            EXPECT_EQ(node->getActionByTag(tag) != nullptr, running) << "tag " << tag << " in " << c.order;
        }
        node->removeFromParent();
        helper->removeFromParent();
    }
}
// The manager finds a node's actions from a note the node keeps; the note goes
// stale when the node's actions end and when the manager packs its places.
TEST_F(ActionManagerTest, ANodesStaleNoteNeitherReachesAnotherNodeNorKeepsItsOldTurn) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    director()->mainLoop(1.0f / 60);
    std::string log;
    auto mark = [&log](char c) { return RepeatForever::create(CallFunc::create([&log, c] { log += c; })); };
    Node* nodes[3];
    for (Node*& n : nodes) {
        n = Node::create();
        scene->addChild(n);
    }
    nodes[0]->runAction(mark('a'));
    nodes[1]->runAction(mark('b'));
    director()->mainLoop(1.0f / 60);
    ASSERT_EQ(log, "ab");

    // Once packed, the second node's actions sit where the first's were.
    nodes[0]->stopAllActions();
    for (int i = 0; i < 100; ++i) scene->runAction(CallFunc::create([] {}));
    director()->mainLoop(1.0f / 60);
    director()->mainLoop(1.0f / 60);
    nodes[0]->stopAllActions();
    EXPECT_EQ(nodes[0]->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(nodes[1]->getNumberOfRunningActions(), 1u);

    // Its actions gone, a node that runs again takes its turn after the others.
    nodes[0]->runAction(mark('a'));
    nodes[2]->runAction(mark('c'));
    director()->mainLoop(1.0f / 60);
    nodes[0]->stopAllActions();
    nodes[0]->runAction(mark('a'));
    log.clear();
    director()->mainLoop(1.0f / 60);
    EXPECT_EQ(log, "bca");
}
}  // namespace
namespace {
// A node whose actions have all ended leaves its room for further actions to
// nodes that start later: each node then steps its own actions, in its order,
// however the rooms were handed on, packed or grown.
TEST_F(ActionManagerTest, RoomLeftByEndedNodesServesLaterNodesOneEach) {
    struct Case {
        const char* stopped;  // of the first six nodes, a..f, three actions each
        int laterActions;     // of each of three later nodes, g..i, and one more for a
    };
    const Case cases[] = {{"bdf", 4}, {"abcdef", 2}, {"ace", 7}, {"", 3}};
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    director()->mainLoop(1.0f / 60);
    for (const Case& c : cases) {
        std::string log;
        std::vector<Node*> nodes;
        auto run = [&](char name, int tag) {
            nodes[static_cast<size_t>(name - 'a')]->runAction(RepeatForever::create(CallFunc::create([&log, name, tag] {
                log += name;
                log += static_cast<char>('0' + tag);
            })));
        };
        for (char name = 'a'; name <= 'i'; ++name) {
            nodes.push_back(Node::create());
            scene->addChild(nodes.back());
        }
        for (char name = 'a'; name <= 'f'; ++name)
            for (int tag = 1; tag <= 3; ++tag) run(name, tag);
        director()->mainLoop(1.0f / 60);
        ASSERT_EQ(log, "a1a2a3b1b2b3c1c2c3d1d2d3e1e2e3f1f2f3");
        for (const char* s = c.stopped; *s; ++s) nodes[static_cast<size_t>(*s - 'a')]->stopAllActions();
        // Many finished actions elsewhere make the manager pack its places.
        Node* helper = Node::create();
        scene->addChild(helper);
        for (int i = 0; i < 100; ++i) helper->runAction(CallFunc::create([] {}));
        director()->mainLoop(1.0f / 60);
        ASSERT_EQ(helper->getNumberOfRunningActions(), 0u);
        std::string expected;
        for (char name = 'a'; name <= 'f'; ++name) {
            if (std::string(c.stopped).find(name) != std::string::npos) continue;
            const int count = name == 'a' ? 4 : 3;
            for (int tag = 1; tag <= count; ++tag) expected += std::string{name, static_cast<char>('0' + tag)};
        }
        if (std::string(c.stopped).find('a') == std::string::npos) run('a', 4);
        for (char name = 'g'; name <= 'i'; ++name)
            for (int tag = 1; tag <= c.laterActions; ++tag) {
                run(name, tag);
                expected += std::string{name, static_cast<char>('0' + tag)};
            }
        director()->mainLoop(1.0f / 60);
        log.clear();
        director()->mainLoop(1.0f / 60);
        EXPECT_EQ(log, expected) << "stopped " << c.stopped;
        for (Node* n : nodes) n->removeFromParent();
        helper->removeFromParent();
    }
}
}  // namespace
