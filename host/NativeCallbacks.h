#pragma once

// The game's inbound entries, and the one way a host reaches them: through
// the main-loop task queue, whatever thread the host answers on.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct NativeCallbacks {
    std::function<void(int percent)> refreshProgress;
    std::function<void()> endDownload;
    std::function<void()> googlePlaySignedResult;
    std::function<void()> googlePlayCloudSaveComplete;
    // nullopt stands for a null array, which is not the same as an empty one.
    std::function<void(std::optional<std::vector<uint8_t>> bytes, int fileIndex)> googleCloudDataLoad;
    std::function<void(int code)> resultKlemvoEvent;
    std::function<void(int ok)> unityAdsReward;
    std::function<void()> processEndIAB;
    // nullopt stands for a null record.
    std::function<void(std::optional<std::string> record)> responseIAB;
};

// Installed by the game; read on the main loop when a delivered task runs.
void setNativeCallbacks(NativeCallbacks callbacks);
void clearNativeCallbacks();

// Where delivered tasks go. Must be safe to call from any thread. An empty
// poster restores the default, engine::TaskQueue::post.
using Poster = std::function<void(std::function<void()>)>;
void setPoster(Poster poster);

// Safe from any thread. The arguments are copied now; the callback runs later,
// on the main loop, in a drain of the task queue, first in first out.
void deliverRefreshProgress(int percent);
void deliverEndDownload();
void deliverGooglePlaySignedResult();
void deliverGooglePlayCloudSaveComplete();
void deliverGoogleCloudDataLoad(std::optional<std::vector<uint8_t>> bytes, int fileIndex);
void deliverResultKlemvoEvent(int code);
void deliverUnityAdsReward(int ok);
void deliverProcessEndIAB();
void deliverResponseIAB(std::optional<std::string> record);

}  // namespace host
