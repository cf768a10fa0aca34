/*
 * Follows reference counts to show that a RefVector owns one reference per slot, duplicates
 * included, and gives each back when the slot or the list goes.
 */
#include <gtest/gtest.h>

#include "engine/2d/Node.h"
#include "engine/base/RefVector.h"
#include "support/Harness.h"

using namespace engine;

namespace {

using RefVectorTest = testing_support::EngineTest;

TEST_F(RefVectorTest, HoldsOneReferencePerElementThroughCopyEraseAndClear) {
    long before = Ref::liveObjects();
    Node* a = Node::create();
    Node* b = Node::create();
    RefVector<Node> list;
    list.pushBack(a);
    list.pushBack(b);
    list.pushBack(a);  // held twice
    // Draining drops the references held since creation, so the counts below come from list slots
    // alone and clear() can destroy both nodes.
    AutoreleasePool::drain();
    EXPECT_EQ(a->getReferenceCount(), 2u);
    {
        RefVector<Node> copy = list;
        EXPECT_EQ(a->getReferenceCount(), 4u);
    }
    EXPECT_EQ(a->getReferenceCount(), 2u);
    EXPECT_EQ(list.indexOf(b), 1);
    EXPECT_TRUE(list.eraseObject(a));  // the first occurrence only
    EXPECT_EQ(list.indexOf(a), 1);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    list.erase(7);  // out of range: nothing
    EXPECT_EQ(list.size(), 2u);
    list.clear();
    EXPECT_EQ(Ref::liveObjects(), before);
}

}  // namespace
