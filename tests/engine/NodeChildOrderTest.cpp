#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/2d/Node.h"
#include "engine/base/Ref.h"
#include "support/Harness.h"

using namespace engine;

namespace {

using NodeChildOrderTest = testing_support::EngineTest;

// What the list must read as after any mix of adds, re-orders and removals:
// sorted by z, then by the order in which each child last got its z.
struct Model {
    struct Entry {
        Node* node;
        int z;
        unsigned long stamp;
    };
    std::vector<Entry> entries;
    unsigned long clock = 0;

    void set(Node* n, int z) {
        for (Entry& e : entries)
            if (e.node == n) {
                e.z = z;
                e.stamp = ++clock;
                return;
            }
        entries.push_back({n, z, ++clock});
    }
    void erase(Node* n) {
        entries.erase(std::remove_if(entries.begin(), entries.end(), [n](const Entry& e) { return e.node == n; }),
                      entries.end());
    }
    std::vector<Node*> order() const {
        std::vector<Entry> sorted = entries;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
            return a.z != b.z ? a.z < b.z : a.stamp < b.stamp;
        });
        std::vector<Node*> out;
        for (const Entry& e : sorted) out.push_back(e.node);
        return out;
    }
};

TEST_F(NodeChildOrderTest, EveryReadSeesTheOrderOfZThenArrivalAfterAnyMixOfChanges) {
    RefPtr<Node> parent(Node::create());
    Model model;
    std::mt19937 rng(7);
    std::vector<Node*> live;

    for (int round = 0; round < 60; ++round) {
        // A burst of changes, as a frame of walking units makes, then a read.
        const int changes = static_cast<int>(rng() % 40);
        for (int i = 0; i < changes; ++i) {
            const int z = static_cast<int>(rng() % 7) - 3;  // many equal z values
            const unsigned op = rng() % 10;
            if (op < 4 || live.empty()) {
                Node* child = Node::create();
                child->setTag(static_cast<int>(rng() % 5));
                parent->addChild(child, z);
                live.push_back(child);
                model.set(child, z);
            } else if (op < 9) {
                Node* child = live[rng() % live.size()];
                if (rng() % 2)
                    child->setLocalZOrder(z);
                else
                    parent->reorderChild(child, z);
                model.set(child, z);
            } else {
                const size_t at = rng() % live.size();
                Node* child = live[at];
                live.erase(live.begin() + static_cast<long>(at));
                model.erase(child);
                parent->removeChild(child);
            }
        }
        const std::vector<Node*> expected = model.order();
        ASSERT_EQ(parent->getChildren(), expected) << "round " << round;

        // Tag look-up and the drawing walk use the same order.
        for (int tag = 0; tag < 5; ++tag) {
            Node* first = nullptr;
            for (Node* n : expected)
                if (n->getTag() == tag) {
                    first = n;
                    break;
                }
            EXPECT_EQ(parent->getChildByTag(tag), first);
        }
        std::vector<Node*> drawn;
        parent->visit([&](Node* n) {
            if (n != parent.get()) drawn.push_back(n);
        });
        std::vector<Node*> negativeFirst;
        for (Node* n : expected)
            if (n->getLocalZOrder() < 0) negativeFirst.push_back(n);
        for (Node* n : expected)
            if (n->getLocalZOrder() >= 0) negativeFirst.push_back(n);
        EXPECT_EQ(drawn, negativeFirst);
    }
}

TEST_F(NodeChildOrderTest, ResettingTheSameZMovesAChildAfterItsEqualsAndRemovalWhileStaleIsClean) {
    RefPtr<Node> parent(Node::create());
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, 1);
    parent->addChild(c, 0);
    a->setLocalZOrder(1);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{c, b, a}));

    // A child removed before the list was read again leaves nothing behind.
    b->setLocalZOrder(-5);
    parent->removeChild(b);
    c->setLocalZOrder(2);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{a, c}));
    EXPECT_EQ(parent->getChildrenCount(), 2u);
}

// Bursts as big as a crowded battle's depth refresh, over z values that differ
// in every byte, with walkers set once each in a steady order, some set twice,
// some removed or moved to another parent while their place is stale, and
// some children carrying their own children through the draw walk.
TEST_F(NodeChildOrderTest, BigBurstsOverTheWholeZRangeKeepTheOrderEverywhere) {
    RefPtr<Node> parent(Node::create());
    RefPtr<Node> other(Node::create());
    Model model;
    Model otherModel;
    std::mt19937 rng(11);
    std::vector<Node*> live;
    std::map<Node*, std::pair<Node*, Node*>> grandchildren;  // behind, in front
    const int spans[] = {3, 900, 70000, 1 << 30};
    auto drawZ = [&] {
        if (rng() % 50 == 0) return rng() % 2 ? INT_MAX : INT_MIN;
        const int span = spans[rng() % 4];
        return static_cast<int>(static_cast<long long>(rng() % (2ull * static_cast<unsigned>(span))) - span);
    };
    auto add = [&](int z) {
        Node* child = Node::create();
        if (rng() % 40 == 0) {
            Node* behind = Node::create();
            Node* front = Node::create();
            child->addChild(front, 1);
            child->addChild(behind, -1);
            grandchildren[child] = {behind, front};
        }
        parent->addChild(child, z);
        live.push_back(child);
        model.set(child, z);
    };
    for (int i = 0; i < 300; ++i) add(drawZ());

    for (int round = 0; round < 40; ++round) {
        // The walkers of this frame, each set once, in the same order as last frame.
        const size_t walkers = 60 + rng() % 200;
        for (size_t i = 0; i < walkers && i < live.size(); ++i) {
            const int z = drawZ();
            live[i]->setLocalZOrder(z);
            model.set(live[i], z);
        }
        const unsigned extra = rng() % 4;
        for (unsigned e = 0; e < extra * 5; ++e) {
            Node* child = live[rng() % live.size()];
            const unsigned op = rng() % 4;
            if (op == 0) {  // a second change before the read
                const int z = drawZ();
                parent->reorderChild(child, z);
                model.set(child, z);
            } else if (op == 1) {
                add(drawZ());
            } else if (op == 2 && live.size() > 100) {
                live.erase(std::find(live.begin(), live.end(), child));
                model.erase(child);
                parent->removeChild(child);
            } else if (live.size() > 100) {  // to another parent, then a new z there
                live.erase(std::find(live.begin(), live.end(), child));
                model.erase(child);
                RefPtr<Node> keep(child);
                child->removeFromParentAndCleanup(false);
                other->addChild(child, drawZ());
                otherModel.set(child, child->getLocalZOrder());
                const int z = drawZ();
                child->setLocalZOrder(z);
                otherModel.set(child, z);
            }
        }
        const std::vector<Node*> expected = model.order();
        ASSERT_EQ(parent->getChildren(), expected) << "round " << round;
        ASSERT_EQ(other->getChildren(), otherModel.order()) << "round " << round;

        std::vector<Node*> walk;
        auto expand = [&](Node* n) {
            auto it = grandchildren.find(n);
            if (it != grandchildren.end()) walk.push_back(it->second.first);
            walk.push_back(n);
            if (it != grandchildren.end()) walk.push_back(it->second.second);
        };
        for (Node* n : expected)
            if (n->getLocalZOrder() < 0) expand(n);
        walk.push_back(parent.get());
        for (Node* n : expected)
            if (n->getLocalZOrder() >= 0) expand(n);
        std::vector<Node*> drawn;
        parent->visit([&](Node* n) { drawn.push_back(n); });
        EXPECT_EQ(drawn, walk) << "round " << round;
    }
}

}  // namespace

// A battle board is never read while the renderer is the null one: effects
// pile up at the end of its list, unsorted, and most leave again, in any order,
// while walkers change depth every frame. One read at the end must see it all.
TEST_F(NodeChildOrderTest, EffectsComingAndGoingThroughALongUnreadStretchLeaveTheOrderWhole) {
    RefPtr<Node> board(Node::create());
    Model model;
    std::mt19937 rng(23);
    std::vector<Node*> walkers;
    for (int i = 0; i < 150; ++i) {
        Node* unit = Node::create();
        const int z = static_cast<int>(rng() % 400);
        board->addChild(unit, z);
        walkers.push_back(unit);
        model.set(unit, z);
    }
    ASSERT_EQ(board->getChildren(), model.order());

    std::vector<std::pair<Node*, int>> effects;  // with the frame it leaves
    for (int frame = 0; frame < 400; ++frame) {
        for (size_t i = 0; i < walkers.size(); i += 1 + rng() % 3) {
            const int z = static_cast<int>(rng() % 400);
            walkers[i]->setLocalZOrder(z);
            model.set(walkers[i], z);
        }
        const int born = static_cast<int>(rng() % 6);
        for (int i = 0; i < born; ++i) {
            Node* effect = Node::create();
            // Most at one z, as the board's damage numbers and hit sparks are.
            const int z = rng() % 4 ? 20000 : static_cast<int>(rng() % 400);
            board->addChild(effect, z);
            model.set(effect, z);
            effects.push_back({effect, frame + 1 + static_cast<int>(rng() % 40)});
            if (rng() % 8 == 0) {  // a new depth while it waits at the end
                effect->setLocalZOrder(z + 1);
                model.set(effect, z + 1);
            }
        }
        for (size_t i = 0; i < effects.size();) {
            if (effects[i].second > frame) {
                ++i;
                continue;
            }
            Node* effect = effects[i].first;
            RefPtr<Node> keep(effect);
            effect->removeFromParent();
            model.erase(effect);
            EXPECT_EQ(effect->getParent(), nullptr);
            effects.erase(effects.begin() + static_cast<long>(i));
        }
        ASSERT_EQ(board->getChildrenCount(), model.entries.size()) << "frame " << frame;
    }
    EXPECT_EQ(board->getChildren(), model.order());
}

// A child that leaves leaves a hole in its place until the list is read, or
// until holes are half of it. Every step below goes unread; the count, the
// later removals (which must each find their child past the holes) and the
// one read at the end must all agree with the model.
TEST_F(NodeChildOrderTest, UnreadRemovalsLeaveNoTraceInCountsLookUpsOrTheFinalOrder) {
    enum Op { Add, Remove, SetZ };
    struct Step {
        Op op;
        int who;  // index into the nodes made so far (Add: ignored)
        int z;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    auto burst = [](int from, int count, Op op, int z) {
        std::vector<Step> steps;
        for (int i = 0; i < count; ++i) steps.push_back({op, from + i, z});
        return steps;
    };
    auto join = [](std::initializer_list<std::vector<Step>> parts) {
        std::vector<Step> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const Case cases[] = {
        {"every waiting arrival leaves, then arrivals between the listed and the gone ones",
         join({burst(0, 4, Add, 10), burst(4, 5, Add, 3), burst(4, 5, Remove, 0),
               {{Add, 0, 5}, {Add, 0, 50}, {Add, 0, 11}, {Remove, 9, 0}, {Add, 0, 50}}})},
        {"a re-ordered child and every waiting arrival leave, then arrivals",
         join({burst(0, 4, Add, 10), {{SetZ, 0, 12}}, burst(4, 5, Add, 3), burst(4, 5, Remove, 0),
               {{Remove, 0, 0}, {Add, 0, 5}, {Add, 0, 50}, {Add, 0, 11}}})},
        {"waiting arrivals at a high z all leave, then arrivals below and above it",
         join({burst(0, 3, Add, 5), {{SetZ, 1, 5}}, burst(3, 6, Add, 900), burst(3, 6, Remove, 0),
               {{SetZ, 1, 6}, {Add, 0, 6}, {Add, 0, 1000}, {Add, 0, 6}}})},
        {"listed children leave, then arrivals at their z, below and above",
         join({burst(0, 8, Add, 0), {{Add, 0, 5}, {Add, 0, 5}, {Add, 0, 9}}, {{Remove, 8, 0}, {Remove, 2, 0}},
               {{Add, 0, 5}, {Add, 0, -1}, {Add, 0, 9}, {SetZ, 9, 9}, {Remove, 9, 0}, {Add, 0, 5}}})},
        {"enough leave to squeeze the list, then the rest are found and leave too",
         join({burst(0, 30, Add, 7), burst(30, 30, Add, 2), burst(0, 25, Remove, 0), burst(60, 10, Add, 7),
               burst(30, 20, Remove, 0), {{SetZ, 55, 1}}, burst(60, 5, Remove, 0), burst(70, 3, Add, 2)})},
        {"one at a time, the list empties and fills again",
         join({burst(0, 40, Add, 4), burst(0, 40, Remove, 0), burst(40, 3, Add, 1), {{SetZ, 41, 0}}})},
    };
    for (const Case& c : cases) {
        RefPtr<Node> parent(Node::create());
        Model model;
        std::vector<RefPtr<Node>> nodes;
        int live = 0;
        for (const Step& step : c.steps) {
            if (step.op == Add) {
                nodes.emplace_back(Node::create());
                parent->addChild(nodes.back().get(), step.z);
                model.set(nodes.back().get(), step.z);
                ++live;
                continue;
            }
            ASSERT_LT(static_cast<size_t>(step.who), nodes.size()) << c.what;
            Node* n = nodes[static_cast<size_t>(step.who)].get();
            ASSERT_EQ(n->getParent(), parent.get()) << c.what << ": node " << step.who;
            if (step.op == SetZ) {
                n->setLocalZOrder(step.z);
                model.set(n, step.z);
            } else {
                parent->removeChild(n);
                model.erase(n);
                --live;
                ASSERT_EQ(n->getParent(), nullptr) << c.what << ": node " << step.who;
            }
            ASSERT_EQ(parent->getChildrenCount(), static_cast<size_t>(live)) << c.what;
        }
        EXPECT_EQ(parent->getChildren(), model.order()) << c.what;
        // Once read, a removal from each end and the middle still keeps it whole.
        for (Node* n : {model.order().front(), model.order().back(), model.order()[model.order().size() / 2]}) {
            parent->removeChild(n);
            model.erase(n);
        }
        EXPECT_EQ(parent->getChildren(), model.order()) << c.what << ", after the read";
    }
}
