/*
 * Forwards games-service requests to static methods of one host class through JNIBridge's generic
 * calls. The argument types pick the overload and with it the signature looked up on the host, so
 * changing a type here changes which host method is found, and one that is not found is skipped.
 */
#include "shell/NativeUtils.h"

#include <cstdint>

#include "host/CallSurface.h"
#include "shell/JNIBridge.h"

namespace {

// The path is asked for on each call and not kept.
std::string servicesClass() { return host::gameServicesClassPath(); }

}  // namespace

bool NativeUtils::isSignedIn() { return JNIBridge::jniCommonBoolCall("isSignedIn", servicesClass()); }

void NativeUtils::signIn() { JNIBridge::jniCommonVoidCall("gameServicesSignIn", servicesClass()); }

void NativeUtils::signOut() { JNIBridge::jniCommonVoidCall("gameServicesSignOut", servicesClass()); }

void NativeUtils::submitScore(const std::string& leaderboardId, int score) {
    // The cast picks the int64_t overload. A plain int would pick the int one and look for a
    // different signature.
    JNIBridge::jniCommonVoidCall("submitScore", servicesClass(), leaderboardId, static_cast<int64_t>(score));
}

void NativeUtils::unlockAchievement(const std::string& achievementId) {
    JNIBridge::jniCommonVoidCall("unlockAchievement", servicesClass(), achievementId);
}

void NativeUtils::stepAchievement(const std::string& achievementId, int steps, int /*total*/) {
    JNIBridge::jniCommonVoidCall("stepAchievement", servicesClass(), achievementId, steps);
}

void NativeUtils::showAchievements() { JNIBridge::jniCommonVoidCall("showAchievements", servicesClass()); }

void NativeUtils::showLeaderboard(const std::string& leaderboardId) {
    JNIBridge::jniCommonVoidCall("showLeaderboard", servicesClass(), leaderboardId);
}

void NativeUtils::showAd() { JNIBridge::jniCommonVoidCall("showAd", servicesClass()); }

void NativeUtils::hideAd() { JNIBridge::jniCommonVoidCall("hideAd", servicesClass()); }

void NativeUtils::showUnityAds() { JNIBridge::jniCommonVoidCall("showUnityAds", servicesClass()); }
