#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The game's entries for the host's answers. Every entry is safe from any
// thread: it copies its arguments and queues the work for the main loop's
// next task drain, where the live screens are reached through the data
// manager's scene pointers (a screen that is not live is skipped).
namespace NativeBridgeCallbacks {

void refreshProgress(int percent);
void endDownload();
void googlePlaySignedResult();
void googlePlayCloudSaveComplete();
// nullopt stands for the host's null array: no copy.
void googleCloudDataLoad(std::optional<std::vector<uint8_t>> bytes, int fileIndex);
void resultKlemvoEvent(int code);
void unityAdsReward(int ok);
void processEndIAB();
// nullopt stands for the host's null record, read as empty text.
void responseIAB(std::optional<std::string> record);

// Registers the work with the host's callback table. The host queues every
// answer itself, so what it calls runs in the same drain, not one frame later.
void install();
void uninstall();

}  // namespace NativeBridgeCallbacks
