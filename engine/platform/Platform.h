#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class DeviceLanguage { English, Korean, Japanese, Other };

struct LocalDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    bool operator==(const LocalDate&) const = default;
};

// Process-wide platform services and their records. Main-loop only.
class Platform {
public:
    static DeviceLanguage deviceLanguage();
    static void setDeviceLanguage(DeviceLanguage language);

    // Records the URL, logs it and opens nothing.
    static bool openURL(const std::string& url);
    static const std::vector<std::string>& openedURLs();

    // The system clock, unless a test has fixed it.
    static int64_t nowSeconds();
    static LocalDate localDate();
    static void setFixedTime(int64_t seconds, int year, int month, int day);
    static void clearFixedTime();
    static bool hasFixedTime();

    // The game ends the process here. With the intercept on (tests) the status
    // is recorded and the call returns; otherwise the process exits.
    static void setExitIntercept(bool on);
    static bool isExitIntercepted();
    static void exitProcess(int status);
    static const std::vector<int>& exitStatuses();

    // Tests: English, no fixed time, records cleared. The exit intercept is
    // kept, so a reset can never let a later test end the test runner.
    static void reset();
};

}  // namespace engine
