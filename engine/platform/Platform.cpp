/*
 * Answers questions about language, time and process exit from one State object that the static
 * methods share. A fixed time takes the place of the system clock, and an intercepted exit is
 * recorded instead of ending the process. Opened URLs and intercepted exit statuses pile up in
 * lists until reset clears them.
 */
#include "engine/platform/Platform.h"

#include <cstdlib>
#include <ctime>

#include "engine/base/Log.h"

namespace engine {

namespace {

struct State {
    DeviceLanguage language = DeviceLanguage::English;
    std::vector<std::string> urls;
    bool fixedTime = false;
    int64_t fixedSeconds = 0;
    LocalDate fixedDate;
    bool exitIntercept = false;
    std::vector<int> exitStatuses;
};

// Built on first use, so it is ready even for a call made while other files' static objects are
// being set up.
State& state() {
    static State s;
    return s;
}

}  // namespace

DeviceLanguage Platform::deviceLanguage() { return state().language; }

void Platform::setDeviceLanguage(DeviceLanguage language) { state().language = language; }

bool Platform::openURL(const std::string& url) {
    logInfo("openURL: %s", url.c_str());
    state().urls.push_back(url);
    return true;
}

const std::vector<std::string>& Platform::openedURLs() { return state().urls; }

int64_t Platform::nowSeconds() {
    if (state().fixedTime) return state().fixedSeconds;
    return static_cast<int64_t>(std::time(nullptr));
}

LocalDate Platform::localDate() {
    if (state().fixedTime) return state().fixedDate;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (!localtime_r(&now, &tm)) {
        logError("Platform: the local date could not be read");
        return {};
    }
    // tm counts years from 1900 and months from 0: tm_year 124 and tm_mon 0 become 2024 and 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

void Platform::setFixedTime(int64_t seconds, int year, int month, int day) {
    // A rejected call leaves an earlier fixed time in force. The seconds and the date are stored
    // side by side without being compared, so the caller has to pass values that match.
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        logError("Platform: invalid fixed date %d-%d-%d ignored", year, month, day);
        return;
    }
    State& s = state();
    s.fixedTime = true;
    s.fixedSeconds = seconds;
    s.fixedDate = {year, month, day};
}

void Platform::clearFixedTime() { state().fixedTime = false; }

bool Platform::hasFixedTime() { return state().fixedTime; }

void Platform::setExitIntercept(bool on) { state().exitIntercept = on; }

bool Platform::isExitIntercepted() { return state().exitIntercept; }

void Platform::exitProcess(int status) {
    if (state().exitIntercept) {
        logInfo("exitProcess(%d) intercepted", status);
        state().exitStatuses.push_back(status);
        return;
    }
    std::exit(status);
}

const std::vector<int>& Platform::exitStatuses() { return state().exitStatuses; }

void Platform::reset() {
    State& s = state();
    const bool intercept = s.exitIntercept;
    // Assigns in place, so references handed out by openedURLs and exitStatuses stay valid and now
    // show empty lists.
    s = State{};
    s.exitIntercept = intercept;
}

}  // namespace engine
