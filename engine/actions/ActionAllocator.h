#pragma once

#include <cstddef>

namespace engine {

// Memory for action objects. The battle makes and drops hundreds of small
// actions a second, and stepping them is bound by memory, not arithmetic: kept
// apart from nodes and strings, a sequence and the children built just before
// it sit side by side, and a freed block of a size is the next one handed out.
// Blocks of a size class go back to their own free list, never to the system.
// Sanitizer builds use the ordinary heap, so that a use after free stays visible.
class ActionAllocator {
public:
    static void* allocate(std::size_t size);
    static void deallocate(void* block, std::size_t size) noexcept;
};

}  // namespace engine
