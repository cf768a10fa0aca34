/*
 * Passes each screen name unchanged to JNIBridge, without filtering or queueing.
 */
#include "shell/GoogleAnalyticsTracker.h"

#include "shell/JNIBridge.h"

void GoogleAnalyticsTracker::sendScreen(const std::string& screenName) {
    JNIBridge::googleAnalyticSendScreen(screenName);
}
