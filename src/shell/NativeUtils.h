#pragma once

#include <string>

// The games-service helper class of the host: sign-in, scores, achievements,
// leaderboard and advertisements. Each wrapper is one generic call; a method
// the host lacks is skipped (isSignedIn then answers false).
class NativeUtils {
public:
    NativeUtils() = delete;

    static bool isSignedIn();
    // The result comes as googlePlaySignedResult.
    static void signIn();
    static void signOut();
    static void submitScore(const std::string& leaderboardId, int score);
    static void unlockAchievement(const std::string& achievementId);
    // The host's method takes the steps only; the total is the achievement's
    // own setting on the games service.
    static void stepAchievement(const std::string& achievementId, int steps, int total);
    static void showAchievements();
    static void showLeaderboard(const std::string& leaderboardId);
    // Banner advertisement on and off.
    static void showAd();
    static void hideAd();
    // Rewarded video; the result comes as unityAdsReward.
    static void showUnityAds();
};
