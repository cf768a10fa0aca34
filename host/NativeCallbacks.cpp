/*
 * Carries a host's answer to the game in two steps. A deliver call packs its arguments into a task
 * and hands that to the poster, or to the engine's task queue when no poster is set. The matching
 * callback is looked up only when the task runs, so the set installed at that moment counts, not
 * the one present at posting. One mutex guards both globals and is held just long enough to copy
 * or replace them.
 */
#include "host/NativeCallbacks.h"

#include <mutex>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"

namespace host {
namespace {

std::mutex gMutex;
NativeCallbacks gCallbacks;
Poster gPoster;

void postTask(std::function<void()> task) {
    Poster poster;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        poster = gPoster;
    }
    // Called outside the lock: a poster may run the task at once.
    if (poster)
        poster(std::move(task));
    else
        engine::TaskQueue::post(std::move(task));
}

// A copy, so the callback runs unlocked and may replace the callbacks itself.
template <class F>
F installed(F NativeCallbacks::*member) {
    std::lock_guard<std::mutex> lock(gMutex);
    return gCallbacks.*member;
}

void reportMissing(const char* name) {
    engine::log("host: no native callback installed for %s, answer dropped", name);
}

// Posts the call of one callback, the arguments moved into the task.
template <class F, class... Args>
void deliver(F NativeCallbacks::*member, const char* name, Args... args) {
    // The task owns its arguments, so the caller's copies may be gone by the time it runs. It is
    // mutable because the body moves them on into the callback, which makes a task good for one
    // run only.
    postTask([member, name, ... args = std::move(args)]() mutable {
        if (auto cb = installed(member))
            cb(std::move(args)...);
        else
            reportMissing(name);
    });
}

}  // namespace

void setNativeCallbacks(NativeCallbacks callbacks) {
    std::lock_guard<std::mutex> lock(gMutex);
    gCallbacks = std::move(callbacks);
}

// Tasks already queued are not withdrawn; when they run they find an empty callback, log it and
// drop the answer.
void clearNativeCallbacks() { setNativeCallbacks({}); }

void setPoster(Poster poster) {
    std::lock_guard<std::mutex> lock(gMutex);
    gPoster = std::move(poster);
}

void deliverRefreshProgress(int percent) { deliver(&NativeCallbacks::refreshProgress, "refreshProgress", percent); }

void deliverEndDownload() { deliver(&NativeCallbacks::endDownload, "endDownload"); }

void deliverGooglePlaySignedResult() {
    deliver(&NativeCallbacks::googlePlaySignedResult, "googlePlaySignedResult");
}

void deliverGooglePlayCloudSaveComplete() {
    deliver(&NativeCallbacks::googlePlayCloudSaveComplete, "googlePlayCloudSaveComplete");
}

void deliverGoogleCloudDataLoad(std::optional<std::vector<uint8_t>> bytes, int fileIndex) {
    // An absent array stays nullopt all the way, so the callback can still tell it from an empty
    // one.
    deliver(&NativeCallbacks::googleCloudDataLoad, "googleCloudDataLoad", std::move(bytes), fileIndex);
}

void deliverResultKlemvoEvent(int code) { deliver(&NativeCallbacks::resultKlemvoEvent, "resultKlemvoEvent", code); }

void deliverUnityAdsReward(int ok) { deliver(&NativeCallbacks::unityAdsReward, "unityAdsReward", ok); }

void deliverProcessEndIAB() { deliver(&NativeCallbacks::processEndIAB, "processEndIAB"); }

void deliverResponseIAB(std::optional<std::string> record) {
    deliver(&NativeCallbacks::responseIAB, "responseIAB", std::move(record));
}

}  // namespace host
