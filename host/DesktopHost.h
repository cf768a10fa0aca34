#pragma once

// The host of the desktop program: it answers as a device would and logs
// every call with its class role and method (never a whole purchase record).
//
// Frames: the app calls launch() once before it starts the application, then
// tick() once per frame. The download steps go out one per tick, then one
// endDownload; every other answer is posted `answerDelayFrames` ticks after
// its call, from the main thread or from a worker thread.

#include <optional>
#include <string>
#include <vector>

#include "host/FaithfulHost.h"

namespace host {

enum class AnswerThread { Main, Worker };

struct DesktopSettings {
    std::optional<std::string> archivePath;  // none: there is no expansion archive
    std::vector<int> downloadSteps{0, 50, 100};
    bool earlyEnd = false;                   // endDownload before the application starts
    std::string writableFolder;              // the cloud folder defaults to "cloud/" in here
    std::string cloudFolder;                 // empty: the default above
    bool signInSucceeds = true;
    bool billingBuys = true;
    int couponAnswer = 3;                    // 0..6
    int videoAnswer = 1;                     // 1: watched to the end
    int answerDelayFrames = 1;
    AnswerThread answerThread = AnswerThread::Main;
};

class DesktopHost : public FaithfulHost {
public:
    explicit DesktopHost(DesktopSettings settings);

    const DesktopSettings& settings() const { return _settings; }
    const std::string& cloudFolder() const { return _cloudFolder; }
    // The file that holds the cloud copy of `index`: "cloud_%02d.bin" in the cloud folder.
    std::string cloudFilePath(int index) const;

    // Starts the launch answer (download steps, then endDownload). Once per run.
    void launch();

    // One command-line option, e.g. "--coupon=0" or "--billing=cancel". False
    // when the option is not the host's, or when its value is bad: then a
    // warning is logged, or, when refusal is given, what the option wants is
    // put there instead. The settings are left alone then.
    static bool applyOption(DesktopSettings& settings, const std::string& option, std::string* refusal = nullptr);
    // Whether a name (without "--") is one of the host's options, and whether
    // it takes a value.
    enum class OptionKind { Unknown, Flag, Value };
    static OptionKind optionKind(const std::string& name);

protected:
    void onServed(const Call& call) override;
    bool storeCloudCopy(int index, const std::vector<uint8_t>& bytes) override;
    std::optional<std::vector<uint8_t>> loadCloudCopy(int index) override;

private:
    DesktopSettings _settings;
    std::string _cloudFolder;
};

}  // namespace host
