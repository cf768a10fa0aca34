#pragma once

#include <cstdint>
#include <string>

// Outbound calls to the host: static methods looked up by class path, method
// name and signature. A method the host lacks is skipped and the caller gets
// 0, 0.0f or false. Main loop only.
class JNIBridge {
public:
    JNIBridge() = delete;

    // --- the host activity ---------------------------------------------------
    static void disableScreenLock();
    static void enableScreenLock();
    // The host hands the expansion archive's path to the file access before
    // this returns.
    static void setXAPKPath();
    // Sends exactly `size` bytes from `data` as the cloud copy of file
    // fileIndex (0 the slot index, n slot n). Null data or a negative size
    // sends an empty array; the call is still made, since the title's save
    // poll waits for the host's answer to every file.
    static void googleCloudSave(const char* data, int size, int fileIndex);
    // The answer comes as googleCloudDataLoad with the same index.
    static void googleCloudLoad(int fileIndex);
    static void googleAnalyticSendScreen(const std::string& screenName);
    // The player's partner coupon code; the answer comes as resultKlemvoEvent.
    static void sendKlemvoEventID(const std::string& couponCode);
    // Answers come as responseIAB (on success) and processEndIAB.
    static void requestIAB(const std::string& productId, const std::string& transactionTag);

    // --- generic helpers: the signature follows the argument shape ------------
    static void jniCommonVoidCall(const std::string& method, const std::string& classPath);
    static void jniCommonVoidCall(const std::string& method, const std::string& classPath, int value);
    static void jniCommonVoidCall(const std::string& method, const std::string& classPath, float value);
    static void jniCommonVoidCall(const std::string& method, const std::string& classPath,
                                  const std::string& text);
    static void jniCommonVoidCall(const std::string& method, const std::string& classPath,
                                  const std::string& text, bool flag);
    static void jniCommonVoidCall(const std::string& method, const std::string& classPath,
                                  const std::string& text, int64_t value);
    static void jniCommonVoidCall(const std::string& method, const std::string& classPath,
                                  const std::string& text, int value);

    static int jniCommonIntCall(const std::string& method, const std::string& classPath, const std::string& text);
    static int jniCommonIntCall(const std::string& method, const std::string& classPath, const std::string& text,
                                bool flag);

    static float jniCommonFloatCall(const std::string& method, const std::string& classPath);

    static bool jniCommonBoolCall(const std::string& method, const std::string& classPath);
    static bool jniCommonBoolCall(const std::string& method, const std::string& classPath, int value);
};
