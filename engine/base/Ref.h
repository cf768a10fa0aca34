#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "engine/base/BlockPool.h"

namespace engine {

class Ref;

namespace detail {
// Inline, so that making and handing over an object costs no call: a battle
// makes well over a million of them. Counted per thread, as the pool hands out
// blocks per thread: engine objects live on the main loop, and a locked
// increment at every making and dropping cost the battle more than the count is worth.
constinit inline thread_local long liveRefs = 0;
constinit inline std::vector<Ref*> autoreleaseQueue;
}  // namespace detail

// Intrusive reference count. A new object starts at 1; autorelease hands that
// reference to the pool, which drops it at the end of the frame.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() { --detail::liveRefs; }

    // Engine objects (nodes, frames, animations; actions have a pool of their
    // own) come from their own pool: a battle makes and drops them by the
    // hundred thousand.
    static void* operator new(std::size_t size) { return BlockPool<Ref>::allocate(size); }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        try {
            return BlockPool<Ref>::allocate(size);
        } catch (...) {
            return nullptr;
        }
    }
    static void operator delete(void* block, std::size_t size) noexcept { BlockPool<Ref>::deallocate(block, size); }

    void retain() { ++_referenceCount; }
    // The common case, a count that stays above zero, costs no call.
    void release() {
        if (_referenceCount > 1)
            --_referenceCount;
        else
            releaseLast();
    }
    Ref* autorelease() {
        detail::autoreleaseQueue.push_back(this);
        return this;
    }
    unsigned getReferenceCount() const { return _referenceCount; }

    // Number of engine objects alive on this thread; tests use it to see what a scene left behind.
    static long liveObjects() { return detail::liveRefs; }

protected:
    Ref() { ++detail::liveRefs; }

private:
    void releaseLast();
    unsigned _referenceCount = 1;
};

class AutoreleasePool {
public:
    static void add(Ref* object) {
        if (object) detail::autoreleaseQueue.push_back(object);
    }
    // Releases everything queued, again and again until nothing is left (a release
    // may autorelease more).
    static void drain();
    static size_t pendingCount();
    static bool contains(const Ref* object);
};

// Owning handle for Ref objects held outside the scene graph.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _p(p) { if (_p) _p->retain(); }  // NOLINT(google-explicit-constructor)
    RefPtr(const RefPtr& o) : _p(o._p) { if (_p) _p->retain(); }
    RefPtr(RefPtr&& o) noexcept : _p(std::exchange(o._p, nullptr)) {}
    ~RefPtr() { if (_p) _p->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(_p, o._p); return *this; }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    void reset(T* p = nullptr) { *this = RefPtr(p); }

private:
    T* _p = nullptr;
};

// create() helper: new, init(args...), autorelease; a failed init deletes.
template <class T, class... Args>
T* createAndInit(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (!object) return nullptr;
    if (!object->init(std::forward<Args>(args)...)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace engine
