#pragma once

#include <string>

#include "host/DesktopHost.h"

// The desktop program's command line. Every option takes both spellings,
// "--name value" and "--name=value"; the game's own options and the desktop
// host's are read the same way.
struct CommandLine {
    enum class Outcome { Run, Help, Refused };

    Outcome outcome = Outcome::Run;
    std::string refusal;  // the one line that says why, when refused

    double seconds = 120.0;  // game time of a run at most
    int frameWidth = 960;
    int frameHeight = 640;
    std::string dataFolder;  // empty: the default folder
    host::DesktopSettings host;

    static CommandLine parse(int argc, char** argv);
    static const char* usage();
};
