#pragma once

#include <string>
#include <vector>

#include "driver/LaunchPlayer.h"
#include "engine/base/Log.h"

// What the desktop run prints when it stops: each screen entered with its
// game time, the screen reached, the warning and error counts (warnings about
// missing art, fonts and sounds as one count of placeholders) and the error
// lines themselves.
namespace RunReport {

struct Counts {
    int warnings = 0;
    int placeholders = 0;
    int errors = 0;
    std::vector<std::string> errorLines;
};

Counts count(const std::vector<engine::LogLine>& lines);
std::string summary(const LaunchPlayer& player, const Counts& counts, double seconds);

}  // namespace RunReport
