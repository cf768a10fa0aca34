#include "shell/NativeCallbacks.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "campaign/WorldMapScene.h"
#include "core/DataManager.h"
#include "core/FileOperation.h"
#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"
#include "frontend/TitleScene.h"
#include "host/NativeCallbacks.h"
#include "shell/DownloadScene.h"
#include "shell/GooglePlayIAB.h"

namespace {

// --- the work, on the main loop only -------------------------------------------

void runRefreshProgress(int percent) {
    int shown = std::clamp(percent, 0, 100);
    if (shown != percent) engine::log("refreshProgress: %d out of 0..100, taken as %d", percent, shown);
    if (DownloadScene* scene = DataManager::getInstance()->getDownloadScene()) scene->refreshProgress(shown);
}

void runEndDownload() {
    DataManager* data = DataManager::getInstance();
    if (DownloadScene* scene = data->getDownloadScene()) {
        scene->scheduleEndDownload();
    } else {
        // The download scene ends by itself once it is built.
        engine::log("endDownload: no download scene yet, remembered");
        data->setDownloadFile(true);
    }
}

void runGooglePlaySignedResult() {
    if (TitleScene* title = DataManager::getInstance()->getTitleScene()) title->refreshSignBtn();
    engine::log("[googlePlaySignedResult] end");
}

void runGooglePlayCloudSaveComplete() { DataManager::getInstance()->cloudTransferState = CloudFileDone; }

void runGoogleCloudDataLoad(std::optional<std::vector<uint8_t>> bytes, int fileIndex) {
    engine::log("[googleCloudDataLoad] start, file index : %d", fileIndex);
    DataManager* data = DataManager::getInstance();
    if (bytes) {
        // The copy was made once, when the answer was queued; it is freed
        // with `bytes` at the end of this call.
        size_t size = bytes->size();
        engine::log("loadDataSize: %d", static_cast<int>(std::min<size_t>(size, INT_MAX)));
        if (fileIndex < 0 || fileIndex >= FileOperation::kFileCount) {
            engine::logWarning("googleCloudDataLoad: file index %d is not 0..%d, nothing written", fileIndex,
                               FileOperation::kFileCount - 1);
        } else if (size > static_cast<size_t>(INT_MAX)) {
            engine::logWarning("googleCloudDataLoad: %zu bytes is no save file, nothing written", size);
        } else if (size > NativeBridgeCallbacks::kMaxNoCopyBytes) {
            if (data->getTitleScene())
                TitleScene::CloudLoadAndLocalSave(reinterpret_cast<const char*>(bytes->data()),
                                                  static_cast<int>(size), fileIndex);
        }
    }
    engine::log("[googleCloudDataLoad] end");
    // The title's load poll moves on whatever came back.
    data->cloudTransferState = CloudFileDone;
}

void runResultKlemvoEvent(int code) {
    if (WorldMapScene* map = DataManager::getInstance()->getWorldMapScene()) map->couponEventResult(code);
}

void runUnityAdsReward(int ok) {
    if (WorldMapScene* map = DataManager::getInstance()->getWorldMapScene()) map->unityRewardSucess(ok != 0);
}

void runProcessEndIAB() {
    engine::log("[processEndIAB] start");
    GooglePlayIAB::sharedInstance()->processEndIAB();
    engine::log("[processEndIAB] end");
}

void runResponseIAB(std::optional<std::string> record) {
    engine::log("[responseIAB] start");
    GooglePlayIAB::sharedInstance()->responseIAB(record ? *record : std::string());
    engine::log("[responseIAB] end");
}

}  // namespace

namespace NativeBridgeCallbacks {

void refreshProgress(int percent) {
    engine::TaskQueue::post([percent] { runRefreshProgress(percent); });
}

void endDownload() { engine::TaskQueue::post(runEndDownload); }

void googlePlaySignedResult() { engine::TaskQueue::post(runGooglePlaySignedResult); }

void googlePlayCloudSaveComplete() { engine::TaskQueue::post(runGooglePlayCloudSaveComplete); }

void googleCloudDataLoad(std::optional<std::vector<uint8_t>> bytes, int fileIndex) {
    engine::TaskQueue::post([bytes = std::move(bytes), fileIndex]() mutable {
        runGoogleCloudDataLoad(std::move(bytes), fileIndex);
    });
}

void resultKlemvoEvent(int code) {
    engine::TaskQueue::post([code] { runResultKlemvoEvent(code); });
}

void unityAdsReward(int ok) {
    engine::TaskQueue::post([ok] { runUnityAdsReward(ok); });
}

void processEndIAB() { engine::TaskQueue::post(runProcessEndIAB); }

void responseIAB(std::optional<std::string> record) {
    engine::TaskQueue::post([record = std::move(record)]() mutable { runResponseIAB(std::move(record)); });
}

void install() {
    host::NativeCallbacks callbacks;
    callbacks.refreshProgress = runRefreshProgress;
    callbacks.endDownload = runEndDownload;
    callbacks.googlePlaySignedResult = runGooglePlaySignedResult;
    callbacks.googlePlayCloudSaveComplete = runGooglePlayCloudSaveComplete;
    callbacks.googleCloudDataLoad = runGoogleCloudDataLoad;
    callbacks.resultKlemvoEvent = runResultKlemvoEvent;
    callbacks.unityAdsReward = runUnityAdsReward;
    callbacks.processEndIAB = runProcessEndIAB;
    callbacks.responseIAB = runResponseIAB;
    host::setNativeCallbacks(std::move(callbacks));
}

void uninstall() { host::clearNativeCallbacks(); }

}  // namespace NativeBridgeCallbacks
