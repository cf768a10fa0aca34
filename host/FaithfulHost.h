#pragma once

// What every well-behaved host does with the game's calls, shared by the
// recording host and the desktop host. Only where the cloud copies live is
// left to the concrete host.
//
// Frames: the owner calls tick() once per frame. An answer due N frames after
// its call is handed over at the N-th tick after the call (0 = during the call
// itself). Handing over means posting through the native-callback queue, from
// the main thread or, with answerOnWorker, from a worker thread. Either way the
// game sees the answer in a later drain of the main-loop queue, never inside
// the outbound call that caused it.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/CallSurface.h"

namespace host {

// Cloud file indices run 0..12 (0 is the slot index, n the save of slot n).
constexpr int kCloudFileCount = 13;

// The ten store products; each can be bought any number of times.
const std::vector<std::string>& productIds();
bool isKnownProductId(const std::string& productId);

// `purchase:{"productId":"<id>","orderId":"<order>"}`, with both texts escaped for JSON.
std::string purchaseRecord(const std::string& productId, const std::string& orderId);

enum class AnswerMode {
    Auto,     // answered faithfully after the method's delay
    Manual,   // the test delivers the answer itself
    Never,    // nobody answers (to show a stall)
    Missing,  // the method is gone: lookups miss and the caller gets the default result
};

// Posts from one background thread, in order. Joined on destruction, after
// whatever was still handed to it has been posted.
class AnswerWorker {
public:
    AnswerWorker() = default;
    AnswerWorker(const AnswerWorker&) = delete;
    AnswerWorker& operator=(const AnswerWorker&) = delete;
    ~AnswerWorker();

    void push(std::function<void()> job);
    // Blocks until every job handed over so far has run.
    void waitIdle();

private:
    void run();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::function<void()>> _jobs;
    bool _stopping = false;
    bool _busy = false;
    std::thread _thread;  // started by the first job
};

class FaithfulHost : public Host {
public:
    struct Answers {
        bool signInSucceeds = true;
        bool billingBuys = true;  // false: every purchase is cancelled
        int couponAnswer = 3;
        int videoAnswer = 1;
        int answerDelayFrames = 1;
        bool answerOnWorker = false;
    };

    ~FaithfulHost() override;

    std::optional<Value> serve(const Call& call) override;

    // Once per frame, by the app or the test harness.
    void tick();
    long ticks() const { return _ticks; }

    // The launch answer: `steps` as refreshProgress, one per tick, then exactly
    // one endDownload. Early end posts only the endDownload, at once. Steps are
    // kept within 0..100 and never go down. Only the first launch counts.
    void launch(const std::vector<int>& steps, bool earlyEnd);
    bool launchEnded() const { return _launch == LaunchState::Ended; }

    Answers& answers() { return _answers; }
    const Answers& answers() const { return _answers; }

    // setXAPKPath hands this path to the sink before it returns; nothing is
    // handed over when there is no archive.
    void setArchivePath(std::optional<std::string> path) { _archivePath = std::move(path); }
    const std::optional<std::string>& archivePath() const { return _archivePath; }
    void setArchivePathSink(std::function<void(const std::string&)> sink) { _archiveSink = std::move(sink); }

    bool screenKeptOn() const { return _screenKeptOn; }
    bool bannerShown() const { return _bannerShown; }
    bool signedIn() const { return _signedIn; }
    void setSignedIn(bool on) { _signedIn = on; }

    // Answers still waiting for their frame.
    size_t pendingAnswers() const { return _pending.size(); }
    // Blocks until the worker (if any) has posted everything handed to it.
    void waitForWorker() { _worker.waitIdle(); }

protected:
    struct Plan {
        AnswerMode mode = AnswerMode::Auto;
        int delayFrames = 1;
    };

    // `tag` is the log tag; `orderPrefix` starts the order ids of purchase records.
    FaithfulHost(std::string tag, std::string orderPrefix);

    // How the method with this name is answered; by default automatically
    // after the answer delay.
    virtual Plan planFor(const std::string& method) const;
    // Told about every call this host serves, before it acts on it.
    virtual void onServed(const Call& call) = 0;

    // Cloud storage, indices already checked. A failed store is logged by the
    // store itself and still completes.
    virtual bool storeCloudCopy(int index, const std::vector<uint8_t>& bytes) = 0;
    virtual std::optional<std::vector<uint8_t>> loadCloudCopy(int index) = 0;

    const std::string& tag() const { return _tag; }

private:
    enum class LaunchState { NotStarted, Running, Ended };
    using Handler = Value (FaithfulHost::*)(const Call&, const Plan&);
    struct Method {
        ClassRole role;
        Handler handler;
    };
    struct Pending {
        long dueTick;
        std::function<void()> act;
    };

    const Method* find(const Call& call) const;
    // Runs `act` when the plan says so: now, at a later tick, or never.
    void answerLater(const Plan& plan, std::function<void()> act);
    // Posts on the main thread or hands over to the worker. Jobs hold copies only.
    void hand(std::function<void()> job);
    void advanceLaunch();

    Value disableScreenLock(const Call&, const Plan&);
    Value enableScreenLock(const Call&, const Plan&);
    Value setXAPKPath(const Call&, const Plan&);
    Value googleCloudSave(const Call&, const Plan&);
    Value googleCloudLoad(const Call&, const Plan&);
    Value recordOnly(const Call&, const Plan&);
    Value checkKlemvoEvent(const Call&, const Plan&);
    Value requestIAB(const Call&, const Plan&);
    Value isSignedIn(const Call&, const Plan&);
    Value gameServicesSignIn(const Call&, const Plan&);
    Value gameServicesSignOut(const Call&, const Plan&);
    Value showAd(const Call&, const Plan&);
    Value hideAd(const Call&, const Plan&);
    Value showUnityAds(const Call&, const Plan&);

    std::string _tag;
    std::string _orderPrefix;
    int _orders = 0;
    std::map<std::pair<std::string, std::string>, Method> _methods;  // by (method, signature)
    Answers _answers;
    std::optional<std::string> _archivePath;
    std::function<void(const std::string&)> _archiveSink;
    bool _screenKeptOn = false;
    bool _bannerShown = false;
    bool _signedIn = false;
    long _ticks = 0;
    std::vector<Pending> _pending;
    LaunchState _launch = LaunchState::NotStarted;
    std::vector<int> _launchSteps;
    size_t _launchNext = 0;
    AnswerWorker _worker;  // last: joined before anything above goes away
};

}  // namespace host
