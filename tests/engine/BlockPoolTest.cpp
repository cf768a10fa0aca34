#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/base/BlockPool.h"
#include "engine/base/Ref.h"

using engine::BlockPool;

namespace {

struct TestTag {};
using Pool = BlockPool<TestTag>;

bool aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t) == 0; }

// Live blocks never share a byte, whatever their sizes; a freed block is the
// next one handed out for its size class, and for no other class.
TEST(BlockPoolTest, LiveBlocksNeverOverlapAndAFreedBlockComesBackForItsClassOnly) {
    const std::size_t sizes[] = {1, 8, 16, 17, 32, 100, 250, 256, 257, 600, 1000, 1024, 1025, 5000};
    struct Live {
        unsigned char* block;
        std::size_t size;
        unsigned char mark;
    };
    std::vector<Live> live;
    unsigned char mark = 1;
    for (int round = 0; round < 3; ++round)
        for (std::size_t size : sizes) {
            auto* block = static_cast<unsigned char*>(Pool::allocate(size));
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(aligned(block)) << size;
            std::memset(block, mark, size);
            live.push_back({block, size, mark++});
        }
    for (const Live& l : live)
        for (std::size_t i = 0; i < l.size; ++i) ASSERT_EQ(l.block[i], l.mark) << "size " << l.size << " byte " << i;

    for (std::size_t size : sizes) {
        const bool pooled = Pool::kPooled && size <= Pool::kLargest;
        const Live& mine = *std::find_if(live.begin(), live.end(), [size](const Live& l) { return l.size == size; });
        unsigned char* freed = mine.block;
        Pool::deallocate(freed, size);
        // Another class first: it must not get this block.
        const std::size_t other = size <= Pool::kGrain ? size + Pool::kGrain : size - Pool::kGrain;
        void* elsewhere = Pool::allocate(other);
        if (pooled && (other - 1) / Pool::kGrain != (size - 1) / Pool::kGrain) {
            EXPECT_NE(elsewhere, freed) << size;
        }
        void* again = Pool::allocate(size);
        if (pooled) {
            EXPECT_EQ(again, freed) << size;
        }
        Pool::deallocate(elsewhere, other);
        Pool::deallocate(again, size);
        live.erase(std::find_if(live.begin(), live.end(), [freed](const Live& l) { return l.block == freed; }));
    }
    for (const Live& l : live) {
        for (std::size_t i = 0; i < l.size; ++i) ASSERT_EQ(l.block[i], l.mark) << "size " << l.size << " byte " << i;
        Pool::deallocate(l.block, l.size);
    }
}

// Engine objects are made from the pool and go back to it with their own size,
// through the deleting destructor of their real class.
TEST(BlockPoolTest, EngineObjectsOfEveryKindGoBackWithTheirOwnSize) {
    engine::Node* node = new engine::Node();
    void* nodeBlock = node;
    delete node;
    engine::Node* sprite = new engine::Sprite();  // deleted through the base
    void* spriteBlock = sprite;
    delete sprite;
    if (!BlockPool<engine::Ref>::kPooled) return;
    engine::Node* nextSprite = new engine::Sprite();
    engine::Node* nextNode = new engine::Node();
    EXPECT_EQ(static_cast<void*>(nextSprite), spriteBlock);
    EXPECT_EQ(static_cast<void*>(nextNode), nodeBlock);
    delete nextSprite;
    delete nextNode;
}

}  // namespace
