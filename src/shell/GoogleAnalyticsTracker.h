#pragma once

#include <string>

// Reports the screen the player is on. Holds no state: every report goes
// straight to the host activity.
class GoogleAnalyticsTracker {
public:
    // Sent from each screen's initialiser. The logo, exit, download, loading
    // and epilogue screens report none.
    static constexpr const char* kTitleScene = "Title Scene";
    static constexpr const char* kSelectDataScene = "Select Data Scene";
    static constexpr const char* kPrologueScene = "Prologue Scene";
    static constexpr const char* kWorldMapScene = "World Map Scene";
    static constexpr const char* kFormationScene = "Formation Scene";
    static constexpr const char* kPubScene = "Pub Scene";
    static constexpr const char* kHeroCardScene = "Hero Card Scene";
    static constexpr const char* kDevelopmentScene = "Development Scene";
    static constexpr const char* kBattleScene = "Battle Scene";
    static constexpr const char* kEndingScene = "Ending Scene";  // the credits

    GoogleAnalyticsTracker() = default;
    ~GoogleAnalyticsTracker() = default;

    static void setup() {}
    static void sendScreen(const std::string& screenName);
};
