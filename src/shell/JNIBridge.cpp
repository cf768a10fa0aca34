/*
 * Carries the game's requests to the host as static Java method calls. Each method wraps its
 * values as host::Arg, pairs them with a JNI signature and passes them to a host::callStatic
 * function. The named requests go through callActivity, which fills in the activity's class, while
 * the generic helpers take class and method from their caller. Nothing is stored between calls,
 * and answers to requests such as a purchase are not returned here.
 */
#include "shell/JNIBridge.h"

#include <vector>

#include "engine/base/Log.h"
#include "host/CallSurface.h"

namespace {

constexpr const char* kVoid = "()V";
constexpr const char* kVoidInt = "(I)V";
constexpr const char* kVoidFloat = "(F)V";
constexpr const char* kVoidString = "(Ljava/lang/String;)V";
constexpr const char* kVoidStringBool = "(Ljava/lang/String;Z)V";
constexpr const char* kVoidStringLong = "(Ljava/lang/String;J)V";
constexpr const char* kVoidStringInt = "(Ljava/lang/String;I)V";
constexpr const char* kIntString = "(Ljava/lang/String;)I";
constexpr const char* kIntStringBool = "(Ljava/lang/String;Z)I";
constexpr const char* kFloat = "()F";
constexpr const char* kBool = "()Z";
constexpr const char* kBoolInt = "(I)Z";
constexpr const char* kVoidBytesInt = "([BI)V";
constexpr const char* kVoidStringString = "(Ljava/lang/String;Ljava/lang/String;)V";

// Leaving out the arguments fits only signatures without parameters, such as kVoid.
void callActivity(const char* method, const char* signature, const std::vector<host::Arg>& args = {}) {
    host::callStaticVoidMethod(host::activityClassPath(), method, signature, args);
}

}  // namespace

void JNIBridge::disableScreenLock() { callActivity("disableScreenLock", kVoid); }

void JNIBridge::enableScreenLock() { callActivity("enableScreenLock", kVoid); }

void JNIBridge::setXAPKPath() { callActivity("setXAPKPath", kVoid); }

void JNIBridge::googleCloudSave(const char* data, int size, int fileIndex) {
    // A null pointer with size 0 is accepted as an ordinary empty save. The other cases are set to
    // 0 before the cast below, where a negative size would turn into a huge unsigned one.
    if (size < 0 || (!data && size > 0)) {
        engine::logWarning("googleCloudSave: no bytes for file %d (size %d), sending an empty copy", fileIndex, size);
        size = 0;
    }
    host::Arg bytes = host::Arg::bytes(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(size));
    // Has to stay above the move into the argument list, after which the bytes may no longer be
    // read here.
    engine::log("googleCloudSave data size: %d, and slot index : %d, and result size: %d", size, fileIndex,
                static_cast<int>(bytes.asBytes().size()));
    // Built in place: the copy above is the only one the game makes.
    std::vector<host::Arg> args;
    // Room for both arguments is taken at once, so adding the second does not regrow the vector
    // and relocate the first. A braced list would copy the bytes, because its elements are const.
    args.reserve(2);
    args.push_back(std::move(bytes));
    args.emplace_back(int32_t{fileIndex});
    callActivity("googleCloudSave", kVoidBytesInt, args);
}

void JNIBridge::googleCloudLoad(int fileIndex) {
    callActivity("googleCloudLoad", kVoidInt, {host::Arg(int32_t{fileIndex})});
}

void JNIBridge::googleAnalyticSendScreen(const std::string& screenName) {
    callActivity("googleAnalyticSendScreen", kVoidString, {host::Arg(screenName)});
}

void JNIBridge::sendKlemvoEventID(const std::string& couponCode) {
    // The Java method has a different name from this one; renaming either side means keeping this
    // string equal to the Java name.
    callActivity("checkKlemvoEvent", kVoidString, {host::Arg(couponCode)});
}

void JNIBridge::requestIAB(const std::string& productId, const std::string& transactionTag) {
    // Both parameters are strings, so the signature would not reveal a swap: the product id goes
    // first, the tag second.
    callActivity("requestIAB", kVoidStringString, {host::Arg(productId), host::Arg(transactionTag)});
}

// --- generic helpers ----------------------------------------------------------

void JNIBridge::jniCommonVoidCall(const std::string& method, const std::string& classPath) {
    // The class path comes first in the host call but second in these helpers. Both are strings,
    // so the compiler does not notice an exchange.
    host::callStaticVoidMethod(classPath, method, kVoid);
}

void JNIBridge::jniCommonVoidCall(const std::string& method, const std::string& classPath, int value) {
    host::callStaticVoidMethod(classPath, method, kVoidInt, {host::Arg(int32_t{value})});
}

void JNIBridge::jniCommonVoidCall(const std::string& method, const std::string& classPath, float value) {
    host::callStaticVoidMethod(classPath, method, kVoidFloat, {host::Arg(value)});
}

void JNIBridge::jniCommonVoidCall(const std::string& method, const std::string& classPath,
                                  const std::string& text) {
    host::callStaticVoidMethod(classPath, method, kVoidString, {host::Arg(text)});
}

void JNIBridge::jniCommonVoidCall(const std::string& method, const std::string& classPath,
                                  const std::string& text, bool flag) {
    host::callStaticVoidMethod(classPath, method, kVoidStringBool, {host::Arg(text), host::Arg(flag)});
}

void JNIBridge::jniCommonVoidCall(const std::string& method, const std::string& classPath,
                                  const std::string& text, int64_t value) {
    // J carries 64 bits, so a value such as 3000000000, too large for the int overload, passes
    // whole.
    host::callStaticVoidMethod(classPath, method, kVoidStringLong, {host::Arg(text), host::Arg(value)});
}

void JNIBridge::jniCommonVoidCall(const std::string& method, const std::string& classPath,
                                  const std::string& text, int value) {
    host::callStaticVoidMethod(classPath, method, kVoidStringInt, {host::Arg(text), host::Arg(int32_t{value})});
}

int JNIBridge::jniCommonIntCall(const std::string& method, const std::string& classPath, const std::string& text) {
    return host::callStaticIntMethod(classPath, method, kIntString, {host::Arg(text)});
}

int JNIBridge::jniCommonIntCall(const std::string& method, const std::string& classPath, const std::string& text,
                                bool flag) {
    return host::callStaticIntMethod(classPath, method, kIntStringBool, {host::Arg(text), host::Arg(flag)});
}

float JNIBridge::jniCommonFloatCall(const std::string& method, const std::string& classPath) {
    return host::callStaticFloatMethod(classPath, method, kFloat);
}

bool JNIBridge::jniCommonBoolCall(const std::string& method, const std::string& classPath) {
    return host::callStaticBoolMethod(classPath, method, kBool);
}

bool JNIBridge::jniCommonBoolCall(const std::string& method, const std::string& classPath, int value) {
    return host::callStaticBoolMethod(classPath, method, kBoolInt, {host::Arg(int32_t{value})});
}
