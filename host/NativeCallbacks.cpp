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

}  // namespace

void setNativeCallbacks(NativeCallbacks callbacks) {
    std::lock_guard<std::mutex> lock(gMutex);
    gCallbacks = std::move(callbacks);
}

void clearNativeCallbacks() { setNativeCallbacks({}); }

void setPoster(Poster poster) {
    std::lock_guard<std::mutex> lock(gMutex);
    gPoster = std::move(poster);
}

void deliverRefreshProgress(int percent) {
    postTask([percent] {
        if (auto cb = installed(&NativeCallbacks::refreshProgress))
            cb(percent);
        else
            reportMissing("refreshProgress");
    });
}

void deliverEndDownload() {
    postTask([] {
        if (auto cb = installed(&NativeCallbacks::endDownload))
            cb();
        else
            reportMissing("endDownload");
    });
}

void deliverGooglePlaySignedResult() {
    postTask([] {
        if (auto cb = installed(&NativeCallbacks::googlePlaySignedResult))
            cb();
        else
            reportMissing("googlePlaySignedResult");
    });
}

void deliverGooglePlayCloudSaveComplete() {
    postTask([] {
        if (auto cb = installed(&NativeCallbacks::googlePlayCloudSaveComplete))
            cb();
        else
            reportMissing("googlePlayCloudSaveComplete");
    });
}

void deliverGoogleCloudDataLoad(std::optional<std::vector<uint8_t>> bytes, int fileIndex) {
    postTask([bytes = std::move(bytes), fileIndex]() mutable {
        if (auto cb = installed(&NativeCallbacks::googleCloudDataLoad))
            cb(std::move(bytes), fileIndex);
        else
            reportMissing("googleCloudDataLoad");
    });
}

void deliverResultKlemvoEvent(int code) {
    postTask([code] {
        if (auto cb = installed(&NativeCallbacks::resultKlemvoEvent))
            cb(code);
        else
            reportMissing("resultKlemvoEvent");
    });
}

void deliverUnityAdsReward(int ok) {
    postTask([ok] {
        if (auto cb = installed(&NativeCallbacks::unityAdsReward))
            cb(ok);
        else
            reportMissing("unityAdsReward");
    });
}

void deliverProcessEndIAB() {
    postTask([] {
        if (auto cb = installed(&NativeCallbacks::processEndIAB))
            cb();
        else
            reportMissing("processEndIAB");
    });
}

void deliverResponseIAB(std::optional<std::string> record) {
    postTask([record = std::move(record)]() mutable {
        if (auto cb = installed(&NativeCallbacks::responseIAB))
            cb(std::move(record));
        else
            reportMissing("responseIAB");
    });
}

}  // namespace host
