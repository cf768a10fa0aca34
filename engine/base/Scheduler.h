#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

// Per-frame updates, every-frame selectors (frame step 3) and interval and
// one-shot timers (frame step 4). Each timer keeps its own accumulator and
// catches up, so a timer shorter than a frame fires several times per frame.
class Scheduler {
public:
    static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;

    Scheduler();
    ~Scheduler();

    void scheduleUpdate(Node* target, int priority = 0);
    void unscheduleUpdate(Node* target);
    bool isUpdateScheduled(const Node* target) const;

    // interval 0 is an every-frame selector, called with dt; others are called
    // with their interval. repeat counts firings after the first.
    void schedule(std::function<void(float)> callback, Node* target, const std::string& key, float interval,
                  unsigned repeat, float delay);
    void scheduleOnce(std::function<void(float)> callback, Node* target, const std::string& key, float delay);
    void unschedule(const std::string& key, Node* target);
    void unscheduleAllForTarget(Node* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const Node* target) const;
    size_t timerCount(const Node* target) const;

    void updateFrame(float dt);   // step 3
    void updateTimers(float dt);  // step 4

private:
    struct Update {
        Node* target;
        int priority;
        unsigned long order;
        long createdFrame;
        bool dead = false;
    };
    struct Timer {
        Node* target;
        std::string key;
        std::function<void(float)> callback;
        float interval = 0.0f;
        unsigned repeat = REPEAT_FOREVER;
        float delay = 0.0f;
        bool once = false;
        double accumulator = 0.0;
        bool delayDone = false;
        unsigned fired = 0;
        long createdFrame = 0;
        bool dead = false;
    };
    Timer* findTimer(const std::string& key, const Node* target) const;
    void purge();
    bool fireTimer(Timer& t, float dt);

    std::vector<std::shared_ptr<Update>> _updates;
    std::vector<std::shared_ptr<Timer>> _timers;
    unsigned long _orderCounter = 0;
    int _busy = 0;
};

}  // namespace engine
