/*
 * Turns the program's arguments into a CommandLine value whose outcome is run, help or refused.
 * The parser walks the arguments once, splits each into a name and an optional value, asks kindOf
 * whether that name takes one, then reads the value here or passes it to the desktop host. The
 * loop ends at the first help request or refusal, so the settings are complete only while the
 * outcome is still Run. Nothing is printed here; the caller shows the texts.
 */
#include "CommandLine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Inclusive upper bound, 86400. The usage text and the refusal message in parse spell the number
// out, so all three change together.
constexpr double kMaxSeconds = 24 * 3600;

enum class Kind { Unknown, Flag, Value };

Kind kindOf(const std::string& name) {
    // The program's own names are matched first, so the host is not asked about them. The kind
    // decides whether parse may consume the next argument.
    if (name == "seconds" || name == "frame" || name == "data") return Kind::Value;
    switch (host::DesktopHost::optionKind(name)) {
        case host::DesktopHost::OptionKind::Flag: return Kind::Flag;
        case host::DesktopHost::OptionKind::Value: return Kind::Value;
        case host::DesktopHost::OptionKind::Unknown: break;
    }
    return Kind::Unknown;
}

// A whole, finite number of seconds in range; NaN and infinities are refused
// before anything converts them.
bool readSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    double s = std::strtod(text.c_str(), &end);
    // The end pointer must reach the terminator, so 90x is refused although strtod reads 90 from
    // it. On refusal out keeps its old value.
    if (!end || *end || !std::isfinite(s) || s < 0 || s > kMaxSeconds) return false;
    out = s;
    return true;
}

bool readFrame(const std::string& text, int& w, int& h) {
    // Catches trailing text: 960x640 converts two items and passes, 960x640p converts three and
    // fails.
    char tail = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) != 2) return false;
    return w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

}  // namespace

const char* CommandLine::usage() {
    return "usage: ambervault [--seconds N] [--frame WxH] [--data DIR] [--archive PATH] [--early-end]\n"
           "                  [--download-steps a,b,..] [--sign-in succeed|fail] [--billing buy|cancel]\n"
           "                  [--coupon 0..6] [--video 0|1] [--answer-delay N] [--answer-thread main|worker]\n"
           "                  [--cloud-folder DIR]\n"
           "  --seconds N   game time to play at most, 0..86400 (default 120)\n"
           "  --data DIR    the data folder (default ~/.local/share/<application id>)\n"
           "  every option also takes the form --name=value\n";
}

CommandLine CommandLine::parse(int argc, char** argv) {
    CommandLine c;
    auto refuse = [&c](std::string why) {
        if (c.outcome != Outcome::Refused) c.refusal = std::move(why);
        c.outcome = Outcome::Refused;
    };
    for (int i = 1; i < argc && c.outcome == Outcome::Run; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            c.outcome = Outcome::Help;
            break;
        }
        if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
            refuse("unexpected argument: " + arg);
            break;
        }
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        bool hasValue = eq != std::string::npos;
        std::string value = hasValue ? arg.substr(eq + 1) : std::string();
        const Kind kind = kindOf(name);
        if (kind == Kind::Unknown) {
            refuse("unknown option: --" + name);
            break;
        }
        if (kind == Kind::Flag && hasValue) {
            refuse("option --" + name + " takes no value");
            break;
        }
        if (kind == Kind::Value && !hasValue) {
            // An argument that starts with two dashes counts as the next option, so --data
            // --early-end is a missing value, while -5 is still taken as one.
            if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0) {
                refuse("missing value for --" + name);
                break;
            }
            value = argv[++i];
            hasValue = true;
        }
        if (name == "seconds") {
            if (!readSeconds(value, c.seconds)) refuse("bad value for --seconds: " + value + " (want 0..86400)");
        } else if (name == "frame") {
            if (!readFrame(value, c.frameWidth, c.frameHeight)) refuse("bad value for --frame: " + value + " (want WxH)");
        } else if (name == "data") {
            if (value.empty()) refuse("bad value for --data: an empty folder name");
            else c.dataFolder = value;
        } else {
            // Both spellings become one here: --billing cancel reaches the host as
            // --billing=cancel, and a flag goes as its bare name.
            std::string option = "--" + name + (hasValue ? "=" + value : std::string());
            std::string problem;
            if (!host::DesktopHost::applyOption(c.host, option, &problem))
                refuse("bad value for --" + name + ": " + value + (problem.empty() ? "" : " (" + problem + ")"));
        }
    }
    return c;
}
