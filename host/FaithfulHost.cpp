/*
 * Imitates the device side of the bridge: a table maps method and signature to a handler, which
 * updates the host's state and, where the game expects a reply, schedules one. A reply passes two
 * stages: it waits in a tick-counted queue, then is delivered either on the calling thread or by a
 * worker thread. Queued answers may use the host's members; what they hand to the worker carries
 * only copied values. tick() must be called regularly, as it moves both the launch sequence and
 * the queue.
 */
#include "host/FaithfulHost.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/Log.h"
#include "host/NativeCallbacks.h"

namespace host {
namespace {

// Appends the text in quotes. Bytes are read as unsigned so that UTF-8 bytes from 0x80 up pass
// through unchanged; as signed chars they could be negative and fall under the 0x20 test.
void appendJsonString(std::string& out, const std::string& text) {
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

}  // namespace

// Two bases times five amounts give ten ids, built on first use. The amount is joined on without a
// separator, so an id ends in "raising_orbs10", for example.
const std::vector<std::string>& productIds() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        for (const char* base : {"com.qvx.ambervault2_ad.raising_funds", "com.qvx.ambervault2_ad.raising_orbs"})
            for (const char* amount : {"1", "5", "10", "50", "100"}) out.push_back(std::string(base) + amount);
        return out;
    }();
    return ids;
}

bool isKnownProductId(const std::string& productId) {
    const auto& ids = productIds();
    return std::find(ids.begin(), ids.end(), productId) != ids.end();
}

// The prefix "purchase:" stands before the JSON object, so the record as a whole is not JSON. Both
// values are escaped, and any product id is accepted; the caller checks it.
std::string purchaseRecord(const std::string& productId, const std::string& orderId) {
    std::string out = "purchase:{\"productId\":";
    appendJsonString(out, productId);
    out += ",\"orderId\":";
    appendJsonString(out, orderId);
    out += '}';
    return out;
}

// ---- AnswerWorker ----

AnswerWorker::~AnswerWorker() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // going to sleep. The join then waits until the jobs still queued have run.
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
}

void AnswerWorker::push(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _jobs.push_back(std::move(job));
        // The thread starts with the first job, so a host that answers on the main thread only
        // never creates one. The new thread blocks on the mutex until this scope ends.
        if (!_thread.joinable()) _thread = std::thread([this] { run(); });
    }
    _wake.notify_one();
}

// Waits for the running job too, not just for an empty queue. It must not be called from a job:
// `_busy` stays set until that job returns, so the wait would never end.
void AnswerWorker::waitIdle() {
    std::unique_lock<std::mutex> lock(_mutex);
    _idle.wait(lock, [this] { return _jobs.empty() && !_busy; });
}

void AnswerWorker::run() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
        // Whatever was handed over is still posted when stopping.
        if (_jobs.empty()) break;
        std::function<void()> job = std::move(_jobs.front());
        _jobs.pop_front();
        _busy = true;
        // The job runs unlocked, so others can push meanwhile. `_busy` covers the gap in which the
        // queue may be empty but the work is not done. A job must not throw, as an exception
        // leaving the thread ends the program.
        lock.unlock();
        job();
        lock.lock();
        _busy = false;
        if (_jobs.empty()) _idle.notify_all();
    }
}

// ---- FaithfulHost ----

FaithfulHost::FaithfulHost(std::string tag, std::string orderPrefix)
    : _tag(std::move(tag)), _orderPrefix(std::move(orderPrefix)) {
    const ClassRole A = ClassRole::Activity;
    const ClassRole G = ClassRole::GameServices;
    auto define = [this](ClassRole role, const char* method, const char* signature, Handler handler) {
        // The role is not part of the key: defining the same method and signature for both roles
        // would leave only the later one.
        _methods[{method, signature}] = Method{role, handler};
    };
    define(A, "disableScreenLock", "()V", &FaithfulHost::disableScreenLock);
    define(A, "enableScreenLock", "()V", &FaithfulHost::enableScreenLock);
    define(A, "setXAPKPath", "()V", &FaithfulHost::setXAPKPath);
    define(A, "googleCloudSave", "([BI)V", &FaithfulHost::googleCloudSave);
    define(A, "googleCloudLoad", "(I)V", &FaithfulHost::googleCloudLoad);
    define(A, "googleAnalyticSendScreen", "(Ljava/lang/String;)V", &FaithfulHost::recordOnly);
    define(A, "checkKlemvoEvent", "(Ljava/lang/String;)V", &FaithfulHost::checkKlemvoEvent);
    define(A, "requestIAB", "(Ljava/lang/String;Ljava/lang/String;)V", &FaithfulHost::requestIAB);
    define(G, "isSignedIn", "()Z", &FaithfulHost::isSignedIn);
    define(G, "gameServicesSignIn", "()V", &FaithfulHost::gameServicesSignIn);
    define(G, "gameServicesSignOut", "()V", &FaithfulHost::gameServicesSignOut);
    define(G, "submitScore", "(Ljava/lang/String;J)V", &FaithfulHost::recordOnly);
    define(G, "unlockAchievement", "(Ljava/lang/String;)V", &FaithfulHost::recordOnly);
    define(G, "stepAchievement", "(Ljava/lang/String;I)V", &FaithfulHost::recordOnly);
    define(G, "showAchievements", "()V", &FaithfulHost::recordOnly);
    define(G, "showLeaderboard", "(Ljava/lang/String;)V", &FaithfulHost::recordOnly);
    define(G, "showAd", "()V", &FaithfulHost::showAd);
    define(G, "hideAd", "()V", &FaithfulHost::hideAd);
    define(G, "showUnityAds", "()V", &FaithfulHost::showUnityAds);
}

FaithfulHost::~FaithfulHost() = default;

// The method name makes no difference here. The delay is read at the time of the call, so changing
// it does not move answers already queued.
FaithfulHost::Plan FaithfulHost::planFor(const std::string&) const {
    return Plan{AnswerMode::Auto, _answers.answerDelayFrames};
}

const FaithfulHost::Method* FaithfulHost::find(const Call& call) const {
    auto it = _methods.find({call.method, call.signature});
    if (it == _methods.end()) return nullptr;
    // The path is looked up at each call instead of being stored, so a changed class path setting
    // takes effect at once.
    if (classPathOf(it->second.role) != call.classPath) return nullptr;
    return &it->second;
}

// Handlers read their arguments by index, relying on dispatch having matched them to the
// signature. A method planned as Missing leaves before onServed, so it looks just like one that
// was never defined.
std::optional<Value> FaithfulHost::serve(const Call& call) {
    const Method* method = find(call);
    if (!method) return std::nullopt;
    Plan plan = planFor(call.method);
    if (plan.mode == AnswerMode::Missing) return std::nullopt;
    onServed(call);
    return (this->*method->handler)(call, plan);
}

// The launch step goes first, so in a given tick it is handed over ahead of the answers that fall
// due.
void FaithfulHost::tick() {
    ++_ticks;
    advanceLaunch();
    // Collected first: an answer may be queued while others run.
    std::vector<std::function<void()>> due;
    // Stable, so answers due in the same tick run in the order they were queued. With a delay of
    // 1, a call made at tick 10 is answered at tick 11.
    auto firstLater = std::stable_partition(_pending.begin(), _pending.end(),
                                            [this](const Pending& p) { return p.dueTick <= _ticks; });
    for (auto it = _pending.begin(); it != firstLater; ++it) due.push_back(std::move(it->act));
    _pending.erase(_pending.begin(), firstLater);
    for (auto& act : due) act();
}

// Steps are clamped to 0..100, then any below the last kept one is dropped: 0, 60, 40, 100 becomes
// 0, 60, 100. Equal steps are kept. Without an early end nothing is sent until the next tick.
void FaithfulHost::launch(const std::vector<int>& steps, bool earlyEnd) {
    if (_launch != LaunchState::NotStarted) {
        engine::logTagged(engine::LogLevel::Warning, _tag.c_str(),
                          "launch asked again; there is only one endDownload per launch");
        return;
    }
    _launchSteps.clear();
    int last = 0;
    for (int step : steps) {
        int value = std::clamp(step, 0, 100);
        if (value < last) {
            engine::logTagged(engine::LogLevel::Warning, _tag.c_str(),
                              "download step %d dropped: progress never goes down", step);
            continue;
        }
        _launchSteps.push_back(value);
        last = value;
    }
    _launchNext = 0;
    if (earlyEnd) {
        // Set to Ended before handing over, so later ticks send no steps and a second launch is
        // refused.
        _launch = LaunchState::Ended;
        engine::logTagged(engine::LogLevel::Debug, _tag.c_str(), "download ended early");
        hand([] { deliverEndDownload(); });
        return;
    }
    _launch = LaunchState::Running;
}

// Sends one thing per tick. Steps 0, 50, 100 take three ticks and endDownload goes out on the
// fourth, never together with the last step.
void FaithfulHost::advanceLaunch() {
    if (_launch != LaunchState::Running) return;
    if (_launchNext < _launchSteps.size()) {
        int percent = _launchSteps[_launchNext++];
        hand([percent] { deliverRefreshProgress(percent); });
        return;
    }
    _launch = LaunchState::Ended;
    engine::logTagged(engine::LogLevel::Debug, _tag.c_str(), "download ended");
    hand([] { deliverEndDownload(); });
}

// In any mode but Auto the answer is dropped, although the call itself still counts as served. A
// delay of zero or less runs the answer inside the call, before the game gets control back.
void FaithfulHost::answerLater(const Plan& plan, std::function<void()> act) {
    if (plan.mode != AnswerMode::Auto) return;
    if (plan.delayFrames <= 0) {
        act();
        return;
    }
    _pending.push_back(Pending{_ticks + plan.delayFrames, std::move(act)});
}

// Delivers in order even if the setting changes between answers: the main thread blocks until the
// worker is done before it delivers directly.
void FaithfulHost::hand(std::function<void()> job) {
    if (_answers.answerOnWorker) {
        _worker.push(std::move(job));
        return;
    }
    // Whatever the worker still holds was handed over first and goes first.
    _worker.waitIdle();
    job();
}

Value FaithfulHost::disableScreenLock(const Call&, const Plan&) {
    // The flag has the opposite sense of the lock: disabling the screen lock keeps the screen on.
    _screenKeptOn = true;
    return {};
}

Value FaithfulHost::enableScreenLock(const Call&, const Plan&) {
    _screenKeptOn = false;
    return {};
}

// Nothing is posted back in any of the three cases; the path reaches the game only through the
// sink.
Value FaithfulHost::setXAPKPath(const Call&, const Plan&) {
    // Synchronous on purpose: the game opens the archive right after this call.
    if (!_archivePath) {
        engine::logTagged(engine::LogLevel::Debug, _tag.c_str(), "no expansion archive to hand over");
    } else if (!_archiveSink) {
        engine::logTagged(engine::LogLevel::Warning, _tag.c_str(),
                          "expansion archive path not handed over: no file access wired");
    } else {
        _archiveSink(*_archivePath);
    }
    return {};
}

// The copy is stored during the call and only the completion is delayed, so a load answered
// afterwards already finds the new bytes.
Value FaithfulHost::googleCloudSave(const Call& call, const Plan& plan) {
    const std::vector<uint8_t>& bytes = call.args[0].asBytes();
    int index = call.args[1].asInt();
    if (index < 0 || index >= kCloudFileCount)
        engine::logTagged(engine::LogLevel::Warning, _tag.c_str(),
                          "cloud save of %zu bytes not stored: index %d out of range", bytes.size(), index);
    else if (!storeCloudCopy(index, bytes))
        engine::logTagged(engine::LogLevel::Warning, _tag.c_str(), "cloud save of index %d failed", index);
    // Completed also after a failure, or the title's save poll waits for ever.
    answerLater(plan, [this] { hand([] { deliverGooglePlayCloudSaveComplete(); }); });
    return {};
}

Value FaithfulHost::googleCloudLoad(const Call& call, const Plan& plan) {
    int index = call.args[0].asInt();
    // The copy is read when the answer falls due, not at the call, so it includes a save made in
    // between. An index out of range is still answered, with no copy.
    answerLater(plan, [this, index] {
        std::optional<std::vector<uint8_t>> copy;
        if (index >= 0 && index < kCloudFileCount)
            copy = loadCloudCopy(index);
        else
            engine::logTagged(engine::LogLevel::Warning, _tag.c_str(),
                              "cloud load of index %d out of range: no copy", index);
        // The lambda is mutable so that the copy can be moved on to the delivery instead of
        // duplicated.
        hand([copy = std::move(copy), index]() mutable { deliverGoogleCloudDataLoad(std::move(copy), index); });
    });
    return {};
}

// Shared by the methods that need no state and no reply; onServed has already seen the call by the
// time this runs.
Value FaithfulHost::recordOnly(const Call&, const Plan&) { return {}; }

Value FaithfulHost::checkKlemvoEvent(const Call&, const Plan& plan) {
    answerLater(plan, [this] {
        // Copied out here, on the ticking thread, so the worker does not read the answers while
        // they are being changed. The code the player entered plays no part in the result.
        int code = _answers.couponAnswer;
        hand([code] { deliverResultKlemvoEvent(code); });
    });
    return {};
}

Value FaithfulHost::requestIAB(const Call& call, const Plan& plan) {
    // Copied because the call is gone by the time a delayed answer runs. The second argument is
    // not used.
    std::string product = call.args[0].asString();
    answerLater(plan, [this, product] {
        if (!_answers.billingBuys) {
            engine::logTagged(engine::LogLevel::Debug, _tag.c_str(), "purchase of %s cancelled", product.c_str());
            hand([] { deliverProcessEndIAB(); });
            return;
        }
        if (!isKnownProductId(product)) {
            engine::logTagged(engine::LogLevel::Warning, _tag.c_str(), "purchase of unknown product %s failed",
                              product.c_str());
            hand([] { deliverProcessEndIAB(); });
            return;
        }
        char order[32];
        // Only a completed purchase takes a number; cancelled and unknown ones do not. With the
        // prefix "desktop-", order 7 becomes "desktop-0007".
        std::snprintf(order, sizeof order, "%04d", ++_orders);
        std::string record = purchaseRecord(product, _orderPrefix + order);
        // The record itself stays out of the log.
        engine::logTagged(engine::LogLevel::Debug, _tag.c_str(), "purchase of %s bought", product.c_str());
        // Both deliveries share one job, so the record always comes before the end notice and no
        // other handed-over answer gets between them. The cancelled and failed cases send the end
        // notice alone.
        hand([record = std::move(record)] {
            deliverResponseIAB(record);
            deliverProcessEndIAB();
        });
    });
    return {};
}

Value FaithfulHost::isSignedIn(const Call&, const Plan&) { return _signedIn; }

// Until the answer falls due, isSignedIn keeps giving the old state. A failed sign-in sets it to
// false and is reported through the same delivery.
Value FaithfulHost::gameServicesSignIn(const Call&, const Plan& plan) {
    answerLater(plan, [this] {
        // The new state is readable before the result is posted.
        _signedIn = _answers.signInSucceeds;
        hand([] { deliverGooglePlaySignedResult(); });
    });
    return {};
}

// Takes effect at once and posts no result, unlike signing in.
Value FaithfulHost::gameServicesSignOut(const Call&, const Plan&) {
    _signedIn = false;
    return {};
}

Value FaithfulHost::showAd(const Call&, const Plan&) {
    _bannerShown = true;
    return {};
}

Value FaithfulHost::hideAd(const Call&, const Plan&) {
    _bannerShown = false;
    return {};
}

// The outcome is read when the answer falls due, so a setting changed during the delay still
// counts.
Value FaithfulHost::showUnityAds(const Call&, const Plan& plan) {
    answerLater(plan, [this] {
        int ok = _answers.videoAnswer;
        hand([ok] { deliverUnityAdsReward(ok); });
    });
    return {};
}

}  // namespace host
