/*
 * Copies the save files to or from the cloud as a small state machine. startTransfer resets the
 * state and schedules a poll; the poll issues the request for fileIndex and sets the shared
 * cloudTransferState to CloudWaiting, the host's answer sets CloudFileDone, and a later poll moves
 * to the next file. Received copies gather in _copies and are written together by commitLoad.
 * Success, refusal and timeout all finish in endTransfer, which replaces the title with a new one.
 */
#include "frontend/TitleScene.h"

#include "core/DataManager.h"
#include "core/FileOperation.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "frontend/FrontEndNodes.h"
#include "shell/JNIBridge.h"
#include "shell/NativeUtils.h"
#include "shell/PopupLayer.h"
#include "shell/SceneChange.h"

// The cloud save and load: one file at a time, driven by a poll every frame
// and the host's answers, which count only when they are the one awaited.

namespace {
constexpr int kSaveWaitText = 10403;
constexpr int kLoadWaitText = 10404;
constexpr int kSaveProgressText = 10400;
constexpr int kLoadProgressText = 10401;
constexpr int kFiles = FileOperation::kFileCount;
}  // namespace

bool TitleScene::localLoadAndCloudSave(int n) {
    SaveBytes plain;
    if (!CloudCopy::exportFile(n, plain)) return false;
    // Sent as the plain stream, padding included.
    JNIBridge::googleCloudSave(reinterpret_cast<const char*>(plain.data()), static_cast<int>(plain.size()), n);
    return true;
}

bool TitleScene::CloudLoadAndLocalSave(const char* bytes, int length, int n) {
    // A negative length has to be stopped before the cast to size_t below, where it would become a
    // huge size; the range of n protects the index into _copies.
    if (!bytes || length <= 0 || n < 0 || n >= kFiles) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    if (!CloudCopy::checkFile(n, data, static_cast<size_t>(length))) return false;
    // Nothing is written until the whole set is in.
    _copies[static_cast<size_t>(n)] = SaveBytes(data, data + length);
    return true;
}

void TitleScene::pop_cloudSaveCallback(engine::Ref* sender) { startTransfer(sender, Transfer::Save); }

void TitleScene::pop_cloudLoadCallback(engine::Ref* sender) { startTransfer(sender, Transfer::Load); }

void TitleScene::startTransfer(engine::Ref* sender, Transfer kind) {
    FrontEndNodes::disableSender(sender);
    if (transferRunning || _leaving) return;
    transferRunning = true;
    _transfer = kind;
    fileIndex = 0;
    _waited = 0;
    _copies = {};
    // The state lives in the data manager and outlasts this title. The last transfer left it at
    // CloudAllDone, which no branch of the polls handles, so without this reset nothing would ever
    // be requested.
    _data->cloudTransferState = CloudReady;
    FileOperation::keepBackLightOn(true);
    FrontEndNodes::playClick();
    removePop();

    waitPopup = PopupLayer::showNotiWaitPopLayer(
        _data->getLocalStringData(kind == Transfer::Save ? kSaveWaitText : kLoadWaitText),
        engine::Color3B(255, 255, 255));
    // The transfer does not depend on its popup: without one it runs unseen, and advanceFile skips
    // the progress text.
    if (waitPopup) {
        waitPopup->setPosition(engine::Vec2(_width / 2, _height / 2));
        addChild(waitPopup, 1000);
    }
    if (kind == Transfer::Save)
        schedule(&TitleScene::cloudSavePoll);
    else
        schedule(&TitleScene::cloudLoadPoll);
}

bool TitleScene::waitedTooLong(float dt) {
    // advanceFile resets the sum, so the limit applies to one file, not the whole transfer:
    // thirteen answers of 29 s each, 377 s in all, still succeed.
    _waited += dt;
    if (_waited < kAnswerTimeoutSeconds) return false;
    engine::logWarning("cloud %s: no answer for file %d after %.0f s, the transfer is given up",
                       _transfer == Transfer::Save ? "save" : "load", fileIndex, kAnswerTimeoutSeconds);
    return true;
}

void TitleScene::advanceFile(int progressText) {
    fileIndex += 1;
    _waited = 0;
    _data->cloudTransferState = CloudReady;
    if (!waitPopup) return;
    // fileIndex was already raised, so it counts finished files. The cast cuts off the fraction:
    // after the first file 1 / 13 gives 7, after the sixth 46, after the last 100.
    std::string text = engine::TextUtils::formatChecked(
        _data->getLocalStringData(progressText),
        {fileIndex, static_cast<int>(static_cast<float>(fileIndex) / 13.0f * 100.0f)});
    waitPopup->setMainString(text + " %)]");
}

void TitleScene::cloudSavePoll(float dt) {
    if (fileIndex >= kFiles) {
        endTransfer(true);
        return;
    }
    int& state = _data->cloudTransferState;
    // A file that cannot be exported counts as done, so an unused slot does not stop the save; the
    // next check then moves on within the same frame.
    if (state == CloudReady) state = localLoadAndCloudSave(fileIndex) ? CloudWaiting : CloudFileDone;
    if (state == CloudFileDone) {
        advanceFile(kSaveProgressText);
    } else if (state == CloudWaiting && waitedTooLong(dt)) {
        endTransfer(false);
    }
}

void TitleScene::cloudLoadPoll(float dt) {
    if (fileIndex >= kFiles) {
        commitLoad();
        return;
    }
    int& state = _data->cloudTransferState;
    if (state == CloudReady) {
        if (NativeUtils::isSignedIn()) {
            JNIBridge::googleCloudLoad(fileIndex);
            state = CloudWaiting;
        } else if (waitedTooLong(dt)) {
            endTransfer(false);
            return;
        }
    } else if (state == CloudFileDone) {
        advanceFile(kLoadProgressText);
    } else if (state == CloudWaiting && waitedTooLong(dt)) {
        endTransfer(false);
    }
}

void TitleScene::cloudSaveComplete() {
    // The save answer names no file, so it can be matched only by the kind of transfer and the
    // waiting state. It just marks the file; the poll does the rest.
    if (!transferRunning || _transfer != Transfer::Save || _data->cloudTransferState != CloudWaiting) {
        engine::logWarning("googlePlayCloudSaveComplete: no cloud save waits for it, answer dropped");
        return;
    }
    _data->cloudTransferState = CloudFileDone;
}

void TitleScene::cloudDataLoad(const std::vector<uint8_t>* bytes, int n) {
    if (!transferRunning || _transfer != Transfer::Load || _data->cloudTransferState != CloudWaiting ||
        n != fileIndex) {
        engine::logWarning("googleCloudDataLoad: file %d is not the one the cloud load waits for, answer dropped",
                           n);
        return;
    }
    if (bytes && bytes->size() > kMaxNoCopyBytes) {
        // The size limit is tested before the length is narrowed to int. An answer of 100 bytes
        // never gets here, while one of 101 is checked as a file.
        if (bytes->size() > SaveStream::kMaxFileSize ||
            !CloudLoadAndLocalSave(reinterpret_cast<const char*>(bytes->data()), static_cast<int>(bytes->size()),
                                   n)) {
            engine::logWarning("cloud load: the copy of file %d was refused, nothing is written", n);
            // One refused copy ends the whole load, and endTransfer drops the copies gathered so
            // far, so the local saves stay as they were.
            endTransfer(false);
            return;
        }
    }
    // A null or short answer is no copy: that file keeps its local version,
    // if the set allows it.
    _data->cloudTransferState = CloudFileDone;
}

void TitleScene::commitLoad() {
    bool ok = CloudCopy::commitSet(_copies);
    _copies = {};
    if (ok) {
        // The slot data in memory was read before the files were replaced, so it is loaded again.
        _data->loadSlotData();
        // A campaign in memory may belong to a file just replaced.
        UserData::releaseInstance();
    } else {
        engine::logWarning("cloud load: the copies were not a whole set or could not be written; saves unchanged");
    }
    endTransfer(ok);
}

void TitleScene::endTransfer(bool finished) {
    if (_leaving) return;
    _leaving = true;
    const Transfer kind = _transfer;
    FileOperation::keepBackLightOn(false);
    unschedule(&TitleScene::cloudSavePoll);
    unschedule(&TitleScene::cloudLoadPoll);
    // Host answers count only in CloudWaiting, so this makes late ones drop out.
    _data->cloudTransferState = CloudAllDone;
    _copies = {};
    forgetSelf();
    int notice = 0;
    if (!finished) notice = kind == Transfer::Save ? kSaveFailedText : kLoadFailedText;
    using SceneChange::Screen;
    // The notice is captured by value because the new title may be built when this one no longer
    // exists; 0 shows none.
    SceneChange::go({Screen::Title, Screen::Title, SceneTitle}, [notice] { return TitleScene::createScene(notice); });
}
