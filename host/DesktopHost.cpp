/*
 * Sets up the device-like host for a desktop run: command-line options fill the settings, and the
 * constructor turns those into the answers the base class gives. Options therefore have to be
 * applied before the host is built, and launch() follows once it exists. The base class drives the
 * rest, calling back here to log each served call and to keep cloud copies as files in one folder.
 */
#include "host/DesktopHost.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/base/Log.h"

namespace host {
namespace {

constexpr const char* kTag = "DesktopHost";

// The whole text has to be a number: "12" gives 12, while "12x", "+5", " 5", an empty text and a
// value too large for int all give nullopt.
std::optional<int> parseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// "0,50,100" gives three steps. An empty text is valid and gives no steps, so the launch consists
// of endDownload alone. An empty piece is not valid: "10," fails on the text after its comma. The
// order of the steps is not checked here.
std::optional<std::vector<int>> parseSteps(const std::string& text) {
    std::vector<int> steps;
    if (text.empty()) return steps;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        // For the last piece `comma` is npos, and substr cuts the oversized count down to the end
        // of the text.
        std::optional<int> step = parseInt(text.substr(start, comma - start));
        if (!step || *step < 0 || *step > 100) return std::nullopt;
        steps.push_back(*step);
        if (comma == std::string::npos) return steps;
        start = comma + 1;
    }
}

// Picks the arguments by method name and reads them by index without a check. This holds because
// it is reached only after the signature matched a defined method and the arguments matched the
// signature. Methods not named here add nothing to the log line.
std::string describe(const Call& call) {
    char buf[96];
    const std::vector<Arg>& a = call.args;
    if (call.method == "googleCloudSave") {
        std::snprintf(buf, sizeof buf, " index %d, %zu bytes", a[1].asInt(), a[0].asBytes().size());
        return buf;
    }
    if (call.method == "googleCloudLoad") {
        std::snprintf(buf, sizeof buf, " index %d", a[0].asInt());
        return buf;
    }
    // Only the product id: what the purchase itself carries stays out of the log.
    if (call.method == "requestIAB") return " product " + a[0].asString();
    // The coupon code is the player's own text.
    if (call.method == "checkKlemvoEvent") return " (a code of " + std::to_string(a[0].asString().size()) + " bytes)";
    if (call.method == "submitScore") return " " + a[0].asString() + " " + std::to_string(a[1].asLong());
    if (call.method == "stepAchievement") return " " + a[0].asString() + " +" + std::to_string(a[1].asInt());
    if (call.method == "googleAnalyticSendScreen" || call.method == "unlockAchievement" ||
        call.method == "showLeaderboard")
        return " " + a[0].asString();
    return {};
}

}  // namespace

// The parameter has been moved from by the time the body runs, so the body reads `_settings` only.
// The base class gets its own copy of the answers, while the cloud folder is settled once here.
// With both folders empty it becomes "cloud" under the working directory.
DesktopHost::DesktopHost(DesktopSettings settings)
    : FaithfulHost(kTag, "desktop-"), _settings(std::move(settings)) {
    if (!_settings.cloudFolder.empty())
        _cloudFolder = _settings.cloudFolder;
    else
        _cloudFolder = (std::filesystem::path(_settings.writableFolder) / "cloud").string();
    Answers& a = answers();
    a.signInSucceeds = _settings.signInSucceeds;
    a.billingBuys = _settings.billingBuys;
    a.couponAnswer = _settings.couponAnswer;
    a.videoAnswer = _settings.videoAnswer;
    a.answerDelayFrames = _settings.answerDelayFrames;
    a.answerOnWorker = _settings.answerThread == AnswerThread::Worker;
    setArchivePath(_settings.archivePath);
}

// Pads to two digits, so index 7 gives "cloud_07.bin". The index is not checked here; the base
// class checks the range before it asks for a copy to be stored or loaded.
std::string DesktopHost::cloudFilePath(int index) const {
    char name[32];
    std::snprintf(name, sizeof name, "cloud_%02d.bin", index);
    return (std::filesystem::path(_cloudFolder) / name).string();
}

void DesktopHost::launch() {
    engine::logTagged(engine::LogLevel::Info, kTag, "launch: %zu download steps%s", _settings.downloadSteps.size(),
                      _settings.earlyEnd ? ", early end" : "");
    // Named with its class because this overload hides the base one. The base clamps the steps,
    // drops those that go down and ignores a second launch.
    FaithfulHost::launch(_settings.downloadSteps, _settings.earlyEnd);
}

// Names are exact and case-sensitive. A value option added here also needs its branch in
// applyOption, which otherwise falls through to its final false.
DesktopHost::OptionKind DesktopHost::optionKind(const std::string& name) {
    if (name == "early-end") return OptionKind::Flag;
    bool value = name == "archive" || name == "download-steps" || name == "cloud-folder" || name == "sign-in" ||
                 name == "billing" || name == "coupon" || name == "video" || name == "answer-delay" ||
                 name == "answer-thread";
    return value ? OptionKind::Value : OptionKind::Unknown;
}

// Each branch writes to the settings only after its value has passed, so a refused option changes
// nothing. An option given twice keeps the later value.
bool DesktopHost::applyOption(DesktopSettings& settings, const std::string& option, std::string* refusal) {
    if (option.rfind("--", 0) != 0) return false;
    size_t eq = option.find('=');
    // The option starts with "--", so `eq` is at least 2 and the subtraction cannot wrap. For
    // "--coupon=0" it is 8, which gives the name "coupon" and the value "0". Only the first "="
    // splits, so a path may contain more of them.
    std::string name = option.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    std::string value = eq == std::string::npos ? std::string() : option.substr(eq + 1);
    bool hasValue = eq != std::string::npos;
    // Always returns false, so a branch can report and leave in one statement. The text goes to
    // the caller if it gave a place for it; otherwise a warning is logged.
    auto bad = [&](const std::string& wanted) {
        if (refusal) *refusal = wanted;
        else engine::logTagged(engine::LogLevel::Warning, kTag, "option %s ignored: bad value", option.c_str());
        return false;
    };
    // Sets `out` only on one of the two exact words.
    auto choice = [&](const char* yes, const char* no, bool& out) {
        if (value == yes) out = true;
        else if (value == no) out = false;
        else return bad(std::string("want ") + yes + " or " + no);
        return true;
    };
    // Both bounds are allowed values.
    auto number = [&](int low, int high, int& out) {
        std::optional<int> n = parseInt(value);
        if (!n || *n < low || *n > high) return bad("want " + std::to_string(low) + ".." + std::to_string(high));
        out = *n;
        return true;
    };

    OptionKind kind = optionKind(name);
    if (kind == OptionKind::Unknown) return false;
    if (kind == OptionKind::Flag) {
        // Even "--early-end=" counts as having a value and is refused.
        if (hasValue) return bad("takes no value");
        settings.earlyEnd = true;
        return true;
    }
    if (!hasValue) return bad("needs a value");
    if (name == "archive") {
        if (value.empty()) return bad("want a path");
        settings.archivePath = value;
        return true;
    }
    if (name == "download-steps") {
        std::optional<std::vector<int>> steps = parseSteps(value);
        if (!steps) return bad("want percentages 0..100, separated by commas");
        settings.downloadSteps = *steps;
        return true;
    }
    if (name == "cloud-folder") {
        if (value.empty()) return bad("want a folder");
        settings.cloudFolder = value;
        return true;
    }
    if (name == "sign-in") return choice("succeed", "fail", settings.signInSucceeds);
    if (name == "billing") return choice("buy", "cancel", settings.billingBuys);
    if (name == "coupon") return number(0, 6, settings.couponAnswer);
    if (name == "video") return number(0, 1, settings.videoAnswer);
    if (name == "answer-delay") return number(0, 600, settings.answerDelayFrames);
    if (name == "answer-thread") {
        bool worker = false;
        // Parsed into a local because the setting is an enum, not a bool. On failure the choice
        // has already reported the bad value.
        if (!choice("worker", "main", worker)) return false;
        settings.answerThread = worker ? AnswerThread::Worker : AnswerThread::Main;
        return true;
    }
    return false;
}

// Runs before the method's handler, so this line comes ahead of anything the handler itself logs.
void DesktopHost::onServed(const Call& call) {
    engine::logTagged(engine::LogLevel::Info, kTag, "%s.%s%s", roleName(call.role), call.method.c_str(),
                      describe(call).c_str());
}

bool DesktopHost::storeCloudCopy(int index, const std::vector<uint8_t>& bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A folder that already exists is not an error.
    fs::create_directories(_cloudFolder, ec);
    if (ec) {
        engine::logTagged(engine::LogLevel::Warning, kTag, "cannot create cloud folder %s: %s", _cloudFolder.c_str(),
                          ec.message().c_str());
        return false;
    }
    // Written aside and renamed, so a failed write never leaves half a copy.
    std::string path = cloudFilePath(index);
    // In the same folder as the final file, so the rename does not have to cross file systems.
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Tested after close(), which flushes: this one check covers a failed open, a failed write
        // and a failed flush. The inner scope ends the stream before the rename.
        if (!out) {
            engine::logTagged(engine::LogLevel::Warning, kTag, "cannot write %s", temp.c_str());
            fs::remove(temp, ec);
            return false;
        }
    }
    // Replaces an existing copy. If it fails, the earlier copy stays and only the temporary file
    // is removed.
    fs::rename(temp, path, ec);
    if (ec) {
        engine::logTagged(engine::LogLevel::Warning, kTag, "cannot replace %s: %s", path.c_str(),
                          ec.message().c_str());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// No copy and an empty copy are different answers: a missing file gives nullopt, a file of zero
// bytes gives an empty vector.
std::optional<std::vector<uint8_t>> DesktopHost::loadCloudCopy(int index) {
    std::string path = cloudFilePath(index);
    std::error_code ec;
    // A missing file is an ordinary case, so it is not logged.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        engine::logTagged(engine::LogLevel::Warning, kTag, "cannot open %s", path.c_str());
        return std::nullopt;
    }
    // The extra parentheses keep this from being parsed as a function declaration. The iterators
    // read raw bytes and skip no whitespace.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        engine::logTagged(engine::LogLevel::Warning, kTag, "cannot read %s", path.c_str());
        return std::nullopt;
    }
    return bytes;
}

}  // namespace host
