#pragma once

#include <cstddef>
#include <functional>

namespace engine {

// The main loop's task queue. post() is the one engine entry that is safe from
// any thread; everything else here belongs to the main loop.
class TaskQueue {
public:
    // Queues a task for the next drain. Whatever the task captures is copied
    // now, on the posting thread.
    static void post(std::function<void()> task);

    // Runs, first in first out, the tasks that were queued when the drain
    // started. Tasks they post wait for the next drain.
    static void drain();

    static size_t pending();

    // Tests: drops every queued task without running it.
    static void clear();
};

}  // namespace engine
