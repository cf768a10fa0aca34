/*
 * Calls node updates and timer callbacks once their time has come. Entries are shared records
 * marked dead when unscheduled; `purge` erases them once no pass is running. Both passes walk a
 * copy of the list, so callbacks may schedule and unschedule freely, and both skip records created
 * in the current frame. Nodes are held as raw pointers and retained just around a call, so a node
 * must be unscheduled before it is destroyed.
 */
#include "engine/base/Scheduler.h"

#include <algorithm>

#include "engine/2d/Director.h"
#include "engine/2d/Node.h"
#include "engine/base/Log.h"

namespace engine {
namespace {
// Slack for sums of frame times that end a hair below the interval; without it such a firing would
// slip to the next frame.
constexpr double kEpsilon = 1e-6;
long currentFrame() { return Director::getInstance()->getFrameIndex(); }
}  // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(Node* target, int priority) {
    for (auto& u : _updates)
        if (!u->dead && u->target == target) {
            logWarning("Scheduler: update already scheduled for this node; kept one");
            return;
        }
    if (target) target->noteTimers();
    auto u = std::make_shared<Update>(Update{target, priority, _orderCounter++, currentFrame()});
    _updates.push_back(u);
    // Lower priorities run first, and the stable sort keeps equal ones in the order they were
    // scheduled.
    std::stable_sort(_updates.begin(), _updates.end(),
                     [](const auto& a, const auto& b) { return a->priority < b->priority; });
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& u : _updates)
        if (u->target == target) u->dead = true;
    purge();
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
    for (auto& u : _updates)
        if (!u->dead && u->target == target) return true;
    return false;
}

Scheduler::Timer* Scheduler::findTimer(const std::string& key, const Node* target) const {
    // Dead timers are skipped, so a key can be scheduled anew while its old record still waits for
    // `purge`. The returned pointer is borrowed from the list.
    for (auto& t : _timers)
        if (!t->dead && t->target == target && t->key == key) return t.get();
    return nullptr;
}

void Scheduler::schedule(std::function<void(float)> callback, Node* target, const std::string& key,
                         float interval, unsigned repeat, float delay) {
    if (!target) {
        logError("Scheduler::schedule: null target; ignored");
        return;
    }
    if (interval < 0.0f) interval = 0.0f;
    // An existing timer is changed in place: its accumulator, `delayDone` and `fired` count carry
    // on from where they were.
    if (Timer* t = findTimer(key, target)) {
        logWarning("Scheduler: selector already scheduled; interval updated");
        t->callback = std::move(callback);
        t->interval = interval;
        t->repeat = repeat;
        t->delay = delay;
        t->once = false;
        return;
    }
    target->noteTimers();
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->key = key;
    t->callback = std::move(callback);
    t->interval = interval;
    t->repeat = repeat;
    t->delay = delay;
    // Without a delay the first firing comes after one interval; with one it comes at the end of
    // the delay, and intervals count from there.
    t->delayDone = delay <= 0.0f;
    t->createdFrame = currentFrame();
    _timers.push_back(std::move(t));
}

void Scheduler::scheduleOnce(std::function<void(float)> callback, Node* target, const std::string& key,
                             float delay) {
    // Goes through `schedule` for the null check and key lookup, then marks the record. A
    // repeating timer under the same key thus becomes a one-shot.
    schedule(std::move(callback), target, key, delay, 0, 0.0f);
    if (Timer* t = findTimer(key, target)) {
        t->once = true;
        // A one-shot is timed by its delay even when it is 0.
        t->interval = delay < 0.0f ? 0.0f : delay;
    }
}

void Scheduler::unschedule(const std::string& key, Node* target) {
    if (Timer* t = findTimer(key, target)) t->dead = true;
    purge();
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    for (auto& t : _timers)
        if (t->target == target) t->dead = true;
    for (auto& u : _updates)
        if (u->target == target) u->dead = true;
    purge();
}

void Scheduler::unscheduleAll() {
    for (auto& t : _timers) t->dead = true;
    for (auto& u : _updates) u->dead = true;
    purge();
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
    return findTimer(key, target) != nullptr;
}

size_t Scheduler::timerCount(const Node* target) const {
    size_t n = 0;
    for (auto& t : _timers)
        if (!t->dead && t->target == target) ++n;
    return n;
}

void Scheduler::purge() {
    // During a pass the dead flags alone keep entries from running; erasing waits until the
    // outermost pass has finished.
    if (_busy) return;
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(), [](const auto& t) { return t->dead; }),
                  _timers.end());
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(), [](const auto& u) { return u->dead; }),
                   _updates.end());
}

void Scheduler::updateFrame(float dt) {
    const long frame = currentFrame();
    ++_busy;
    // Copies the shared pointers: a callback may grow or reorder `_updates`, and the records must
    // outlive that. Entries unscheduled midway are caught by the `dead` test.
    auto updates = _updates;
    for (auto& u : updates) {
        if (u->dead || u->createdFrame >= frame || !u->target->isRunning()) continue;
        Node* target = u->target;
        // The update may drop the last outside reference to its own node.
        target->retain();
        target->update(dt);
        target->release();
    }
    auto timers = _timers;
    for (auto& t : timers) {
        if (t->dead || t->interval > 0.0f || t->once || t->createdFrame >= frame) continue;
        if (!t->target->isRunning()) continue;
        fireTimer(*t, dt);
    }
    --_busy;
    purge();
}

// Returns false once the timer has ended.
bool Scheduler::fireTimer(Timer& t, float value) {
    std::shared_ptr<Timer> keep;  // the callback may unschedule us
    for (auto& p : _timers)
        if (p.get() == &t) keep = p;
    Node* target = t.target;
    target->retain();
    // Called through a copy, because the callback may schedule its own key again and so overwrite
    // `t.callback` while it is running.
    auto callback = t.callback;
    // `fired` is compared before it is raised, so repeat = 2 gives three calls, the last one when
    // `fired` is 2.
    const bool last = t.once || (t.repeat != REPEAT_FOREVER && t.fired >= t.repeat);
    ++t.fired;
    // A one-shot (or a timer's last firing) is removed before its callback runs,
    // so the callback may schedule the same selector again.
    if (last) t.dead = true;
    callback(value);
    target->release();
    return !last;
}

void Scheduler::updateTimers(float dt) {
    const long frame = currentFrame();
    ++_busy;
    auto timers = _timers;
    for (auto& tp : timers) {
        Timer& t = *tp;
        if (t.dead || t.createdFrame >= frame) continue;
        if (t.interval <= 0.0f && !t.once) continue;  // every-frame selectors run in step 3
        // Checked before time is added, so a timer gathers no time while its node is not running.
        if (!t.target->isRunning()) continue;
        t.accumulator += dt;
        if (!t.delayDone) {
            if (t.accumulator < t.delay - kEpsilon) continue;
            // Time beyond the delay is kept and counts towards the first interval.
            t.accumulator -= t.delay;
            t.delayDone = true;
            if (!fireTimer(t, t.interval) || t.dead) continue;
        }
        // Catches up on long frames: with interval 0.1 and dt 0.25 it fires twice and carries 0.05
        // over. The interval is read afresh each round, as the callback may change it.
        while (!t.dead && t.accumulator >= t.interval - kEpsilon) {
            t.accumulator -= t.interval;
            if (!fireTimer(t, t.interval)) break;
            // Also ends the loop if the callback rescheduled this key with interval 0, which would
            // otherwise subtract nothing forever.
            if (t.interval <= 0.0f) break;  // a zero one-shot fires once
        }
    }
    --_busy;
    purge();
}

}  // namespace engine
