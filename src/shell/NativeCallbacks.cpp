/*
 * Carries the host's answers to the live screens and to the purchase object. The run functions do
 * the work and expect to be on the main loop. The public entries of the same names wrap them in
 * queued tasks, while install gives them to the host's table directly. Scene pointers are looked
 * up inside the run functions, when the task runs and not when the answer arrives, so an answer
 * goes to the screen that is live at that moment.
 */
#include "shell/NativeCallbacks.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "core/DataManager.h"
#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"
#include "host/NativeCallbacks.h"
#include "shell/DownloadScene.h"
#include "shell/GooglePlayIAB.h"
#include "shell/LiveTitle.h"
#include "shell/LiveWorldMap.h"

namespace {

// --- the work, on the main loop only -------------------------------------------

void runRefreshProgress(int percent) {
    // The scene gets a figure it can draw: 130 becomes 100 and -5 becomes 0. The host's own figure
    // goes only to the log.
    int shown = std::clamp(percent, 0, 100);
    if (shown != percent) engine::log("refreshProgress: %d out of 0..100, taken as %d", percent, shown);
    if (DownloadScene* scene = DataManager::getInstance()->getDownloadScene()) scene->refreshProgress(shown);
}

// The answer can come before or after the scene is built. With a scene it is passed on now;
// without one it survives only as the flag in the data manager.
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
    if (LiveTitle* title = DataManager::getInstance()->getTitleScene()) title->refreshSignBtn();
    engine::log("[googlePlaySignedResult] end");
}

// The cloud answers belong to the live title's transfer, which matches them to
// what it waits for; with no title there is nothing they could belong to.
void runGooglePlayCloudSaveComplete() {
    if (LiveTitle* title = DataManager::getInstance()->getTitleScene())
        title->cloudSaveComplete();
    else
        engine::logWarning("googlePlayCloudSaveComplete: no title screen, answer dropped");
}

// A null array and an empty one stay distinct: the first reaches the title as nullptr, the second
// as a pointer to an empty vector. The title must not keep the pointer, since it points into this
// function's own parameter.
void runGoogleCloudDataLoad(std::optional<std::vector<uint8_t>> bytes, int fileIndex) {
    engine::log("[googleCloudDataLoad] start, file index : %d", fileIndex);
    // The copy was made once, when the answer was queued; it is freed with
    // `bytes` at the end of this call.
    if (bytes) engine::log("loadDataSize: %d", static_cast<int>(std::min<size_t>(bytes->size(), INT_MAX)));
    if (LiveTitle* title = DataManager::getInstance()->getTitleScene())
        title->cloudDataLoad(bytes ? &*bytes : nullptr, fileIndex);
    else
        engine::logWarning("googleCloudDataLoad: no title screen, copy of file %d dropped", fileIndex);
    engine::log("[googleCloudDataLoad] end");
}

// The code is passed on unchecked. With no world map live it is dropped without a log line, unlike
// the cloud answers.
void runResultKlemvoEvent(int code) {
    if (LiveWorldMap* map = DataManager::getInstance()->getWorldMapScene()) map->couponEventResult(code);
}

// Any value other than 0 counts as watched to the end.
void runUnityAdsReward(int ok) {
    if (LiveWorldMap* map = DataManager::getInstance()->getWorldMapScene()) map->unityRewardSucess(ok != 0);
}

void runProcessEndIAB() {
    engine::log("[processEndIAB] start");
    GooglePlayIAB::sharedInstance()->processEndIAB();
    engine::log("[processEndIAB] end");
}

void runResponseIAB(std::optional<std::string> record) {
    engine::log("[responseIAB] start");
    // A null record and an empty one look the same to the purchase object from here on.
    GooglePlayIAB::sharedInstance()->responseIAB(record ? *record : std::string());
    engine::log("[responseIAB] end");
}

}  // namespace

namespace NativeBridgeCallbacks {

void refreshProgress(int percent) {
    // The number is captured by value because the task runs after this function has returned.
    engine::TaskQueue::post([percent] { runRefreshProgress(percent); });
}

void endDownload() { engine::TaskQueue::post(runEndDownload); }

void googlePlaySignedResult() { engine::TaskQueue::post(runGooglePlaySignedResult); }

void googlePlayCloudSaveComplete() { engine::TaskQueue::post(runGooglePlayCloudSaveComplete); }

void googleCloudDataLoad(std::optional<std::vector<uint8_t>> bytes, int fileIndex) {
    // The lambda has to be mutable: otherwise its captures are const, and the std::move inside
    // would quietly copy the whole file instead of moving it. Once moved out, the bytes are gone
    // from the task, so it is good for one run only.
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
    // Mutable for the same reason as in googleCloudDataLoad: the record is moved out of the task
    // when it runs.
    engine::TaskQueue::post([record = std::move(record)]() mutable { runResponseIAB(std::move(record)); });
}

// The table is filled completely and then handed over in one call, so the host is not given a
// half-filled set. A new answer needs a run function, a queueing entry and a line here.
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
