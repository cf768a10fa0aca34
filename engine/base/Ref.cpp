#include "engine/base/Ref.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {
namespace {
std::vector<Ref*>& pool() { return detail::autoreleaseQueue; }
}  // namespace

void Ref::releaseLast() {
    if (_referenceCount == 0) {
        logError("Ref::release: reference count is already 0; ignored");
        return;
    }
    if (--_referenceCount == 0) delete this;
}

void AutoreleasePool::drain() {
    // Two buffers take turns, so the pool keeps its room from frame to frame.
    static std::vector<Ref*> room;
    while (!pool().empty()) {
        std::vector<Ref*> batch;
        batch.swap(room);
        batch.swap(pool());
        // A frame's objects have mostly left the first-level cache by its end:
        // each is asked for a few places ahead, so that their misses overlap
        // instead of each waiting behind the test of the one before.
        constexpr size_t kAhead = 8;
        const size_t n = batch.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + kAhead < n) __builtin_prefetch(batch[i + kAhead]);
            batch[i]->release();
        }
        batch.clear();
        if (batch.capacity() > room.capacity()) room.swap(batch);
    }
}

size_t AutoreleasePool::pendingCount() { return pool().size(); }

bool AutoreleasePool::contains(const Ref* object) {
    return std::find(pool().begin(), pool().end(), object) != pool().end();
}

}  // namespace engine
