#include "engine/base/TaskQueue.h"

#include <deque>
#include <exception>
#include <mutex>

#include "engine/base/Log.h"

namespace engine {

namespace {

std::mutex gMutex;
std::deque<std::function<void()>> gTasks;
bool gDraining = false;  // main loop only

}  // namespace

void TaskQueue::post(std::function<void()> task) {
    if (!task) {
        logError("TaskQueue: empty task posted, ignored");
        return;
    }
    std::lock_guard<std::mutex> lock(gMutex);
    gTasks.push_back(std::move(task));
}

void TaskQueue::drain() {
    if (gDraining) {
        logError("TaskQueue: drain called from inside a task, ignored");
        return;
    }
    std::unique_lock<std::mutex> lock(gMutex);
    // Most frames have nothing posted: a deque made for nothing allocates.
    if (gTasks.empty()) return;
    std::deque<std::function<void()>> batch;
    batch.swap(gTasks);
    lock.unlock();
    gDraining = true;
    // Tasks run (and are destroyed) outside the lock, so they may post.
    while (!batch.empty()) {
        std::function<void()> task = std::move(batch.front());
        batch.pop_front();
        try {
            task();
        } catch (const std::exception& e) {
            logError("TaskQueue: task threw: %s", e.what());
        } catch (...) {
            logError("TaskQueue: task threw an unknown exception");
        }
    }
    gDraining = false;
}

size_t TaskQueue::pending() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gTasks.size();
}

void TaskQueue::clear() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        dropped.swap(gTasks);
    }
    // Captured objects are destroyed here, outside the lock.
}

}  // namespace engine
