#include "engine/actions/ActionAllocator.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define AMV_ACTION_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AMV_ACTION_POOL 0
#endif
#endif
#ifndef AMV_ACTION_POOL
#define AMV_ACTION_POOL 1
#endif

namespace engine {

#if AMV_ACTION_POOL
namespace {

constexpr std::size_t kGrain = 16;  // keeps every block aligned as operator new's
constexpr std::size_t kClasses = 32;  // blocks up to 512 bytes; larger ones use the heap
constexpr std::size_t kSlab = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    FreeBlock* free[kClasses] = {};
    char* cursor = nullptr;
    char* end = nullptr;
};

// Per thread, though actions live on the main loop: a block freed on another
// thread simply joins that thread's list.
thread_local Pool tPool;

std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }

}  // namespace

void* ActionAllocator::allocate(std::size_t size) {
    const std::size_t c = classOf(size);
    if (c >= kClasses) return ::operator new(size);
    Pool& pool = tPool;
    if (FreeBlock* b = pool.free[c]) {
        pool.free[c] = b->next;
        return b;
    }
    const std::size_t bytes = (c + 1) * kGrain;
    if (static_cast<std::size_t>(pool.end - pool.cursor) < bytes) {
        // The tail of the old slab is given up; slabs are never returned.
        pool.cursor = static_cast<char*>(::operator new(kSlab));
        pool.end = pool.cursor + kSlab;
    }
    void* block = pool.cursor;
    pool.cursor += bytes;
    return block;
}

void ActionAllocator::deallocate(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = classOf(size);
    if (c >= kClasses) {
        ::operator delete(block);
        return;
    }
    Pool& pool = tPool;
    auto* b = static_cast<FreeBlock*>(block);
    b->next = pool.free[c];
    pool.free[c] = b;
}

#else

void* ActionAllocator::allocate(std::size_t size) { return ::operator new(size); }

void ActionAllocator::deallocate(void* block, std::size_t) noexcept { ::operator delete(block); }

#endif

}  // namespace engine
