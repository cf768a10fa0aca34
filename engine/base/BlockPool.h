#pragma once

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define AMV_BLOCK_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AMV_BLOCK_POOL 0
#endif
#endif
#ifndef AMV_BLOCK_POOL
#define AMV_BLOCK_POOL 1
#endif

namespace engine {

// Memory for objects made and dropped by the hundred thousand (a battle's
// effect nodes and their frames): blocks in size classes of 16 bytes, each
// class with its own free list, so that a freed block of a size is the next one
// handed out and neither costs a trip through malloc and free. Blocks go back
// to their list, never to the system; larger objects use the heap. One pool
// per tag, per thread (a block freed on another thread joins that thread's
// list). Sanitizer builds use the ordinary heap, so that a use after free
// stays visible.
template <class Tag>
class BlockPool {
public:
    static constexpr bool kPooled = AMV_BLOCK_POOL != 0;
    static constexpr std::size_t kGrain = 16;  // keeps every block aligned as operator new's
    static constexpr std::size_t kLargest = 1024;

    static void* allocate(std::size_t size) {
        if constexpr (!kPooled) {
            return ::operator new(size);
        } else {
            const std::size_t c = classOf(size);
            if (c >= kClasses) return ::operator new(size, kLineAlign);
            Pool& pool = tPool;
            if (FreeBlock* b = pool.free[c]) {
                pool.free[c] = b->next;
                return b;
            }
            const std::size_t bytes = (c + 1) * kGrain;
            if (static_cast<std::size_t>(pool.end - pool.cursor) < bytes) {
                // The tail of the old slab is given up; slabs are never returned.
                pool.cursor = static_cast<char*>(::operator new(kSlab, kLineAlign));
                pool.end = pool.cursor + kSlab;
            }
            void* block = pool.cursor;
            pool.cursor += bytes;
            return block;
        }
    }

    static void deallocate(void* block, std::size_t size) noexcept {
        if (!block) return;
        if constexpr (!kPooled) {
            ::operator delete(block);
        } else {
            const std::size_t c = classOf(size);
            if (c >= kClasses) {
                ::operator delete(block, kLineAlign);
                return;
            }
            Pool& pool = tPool;
            auto* b = static_cast<FreeBlock*>(block);
            b->next = pool.free[c];
            pool.free[c] = b;
        }
    }

private:
    static constexpr std::size_t kClasses = kLargest / kGrain;
    static constexpr std::size_t kSlab = 64 * 1024;
    // Larger objects and the slabs start on a cache line. Blocks inside a
    // slab are packed at the grain: rounding them up to whole lines, each on
    // a line, made the battle slower on real hardware, though a cache model
    // counted fewer misses.
    static constexpr std::align_val_t kLineAlign{64};
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Pool {
        FreeBlock* free[kClasses] = {};
        char* cursor = nullptr;
        char* end = nullptr;
    };
    static std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }
    static inline thread_local Pool tPool;
};

}  // namespace engine
