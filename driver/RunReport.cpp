/*
 * Boils a run's log down to counts and then writes them out with what the player recorded. count
 * comes first: summary takes its result and never sees the log lines themselves. Neither keeps
 * anything between calls.
 */
#include "driver/RunReport.h"

#include "engine/base/TextUtils.h"

namespace RunReport {

namespace {
// The engine's lines for an asset the game names but the folder lacks.
bool isPlaceholder(const std::string& text) {
    // The match is case-sensitive and works on any part of the text, so Label's "font ... not
    // found" warning counts as a placeholder.
    for (const char* mark : {"placeholder", "is missing", "not found"})
        if (text.find(mark) != std::string::npos) return true;
    return false;
}
}  // namespace

Counts count(const std::vector<engine::LogLine>& lines) {
    Counts c;
    for (const engine::LogLine& line : lines) {
        if (line.level == engine::LogLevel::Error) {
            ++c.errors;
            c.errorLines.push_back(line.text);
        } else if (line.level == engine::LogLevel::Warning) {
            // A warning lands in exactly one of the two counts: five warnings with two matches
            // give warnings 3, placeholders 2. Errors are not tested, whatever their wording.
            if (isPlaceholder(line.text))
                ++c.placeholders;
            else
                ++c.warnings;
        }
    }
    return c;
}

std::string summary(const LaunchPlayer& player, const Counts& counts, double seconds) {
    using engine::TextUtils::format;
    std::string out = "screens entered:\n";
    for (const LaunchPlayer::Entered& e : player.entered())
        out += format("  %8.2f s  %s\n", e.seconds, e.screen.c_str());
    // Held in a local string so that the c_str() pointer stays valid while the line is formatted.
    const std::string at = LaunchPlayer::runningScreen();
    if (player.reachedWorldMap())
        out += format("reached: %s after %.2f s of game time\n", LaunchPlayer::kWorldMap, seconds);
    else
        out += format("stopped at: %s after %.2f s of game time%s%s\n", at.empty() ? "(no screen)" : at.c_str(),
                      seconds, player.stuck().empty() ? "" : ": ", player.stuck().c_str());
    out += format("warnings: %d (and %d placeholders for missing art, fonts or sounds)\n", counts.warnings,
                  counts.placeholders);
    out += format("errors: %d\n", counts.errors);
    for (const std::string& line : counts.errorLines) out += "  " + line + "\n";
    return out;
}

}  // namespace RunReport
