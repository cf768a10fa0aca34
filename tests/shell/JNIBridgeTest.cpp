/*
 * Calls the game's outbound helpers and checks what arrives at a recording host: class role,
 * method name, signature and arguments. The describe overloads turn calls into text, and expected
 * rows go through the same code, so a mismatch shows as two readable strings. Tables of closures
 * drive the larger tests, and the recorder is cleared between steps where counts or lists must
 * cover a single step. The later tests look at the other direction: the host's answers, the
 * defaults when a method is missing, and the state the host keeps.
 */
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "core/BuildSettings.h"
#include "core/FileOperation.h"
#include "engine/base/Log.h"
#include "shell/AchievementIds.h"
#include "shell/GoogleAnalyticsTracker.h"
#include "shell/JNIBridge.h"
#include "shell/NativeUtils.h"

namespace bridge_test {
namespace {

using host::Arg;
using host::ClassRole;

// The type is part of the text, so int 4 and long 4 differ and a value passed in the wrong width
// fails the comparison. %g drops trailing zeros, so 0.25f becomes float 0.25.
std::string describe(const Arg& arg) {
    char buf[64];
    switch (arg.kind()) {
        case Arg::Kind::String: return "string \"" + arg.asString() + "\"";
        case Arg::Kind::Bool: return arg.asBool() ? "bool true" : "bool false";
        case Arg::Kind::Int: return "int " + std::to_string(arg.asInt());
        case Arg::Kind::Long: return "long " + std::to_string(arg.asLong());
        case Arg::Kind::Float:
            std::snprintf(buf, sizeof buf, "float %g", static_cast<double>(arg.asFloat()));
            return buf;
        case Arg::Kind::Bytes: {
            std::string out = "bytes[";
            for (uint8_t b : arg.asBytes()) {
                // out starts as the six characters of bytes[, so a size above 6 means that a byte
                // has been written and a space is due. The bytes 61, 62 and 00 give bytes[61 62
                // 00].
                std::snprintf(buf, sizeof buf, "%s%02x", out.size() > 6 ? " " : "", b);
                out += buf;
            }
            return out + "]";
        }
    }
    return "?";
}

std::string describe(ClassRole role, const std::string& method, const std::string& signature,
                     const std::vector<Arg>& args) {
    // A call of probe with -3 ends in: probe (I)V | int -3. The order of the arguments is kept, so
    // swapped arguments give a different text.
    std::string out = std::string(host::roleName(role)) + " " + method + " " + signature;
    for (const Arg& a : args) out += " | " + describe(a);
    return out;
}

std::string describe(const host::Call& c) { return describe(c.role, c.method, c.signature, c.args); }

class JNIBridgeTest : public BridgeTest {
protected:
    // Everything that reached the host since the last clear: served calls and
    // lookups that found no method (a refused shape or argument list would be
    // the bridge's own fault, and is reported as such).
    std::vector<std::string> reached() {
        // Served calls come first and misses after them, so the list does not show the order
        // between the two groups. The test that compares it makes one call at a time.
        std::vector<std::string> out;
        for (const auto& c : recording.calls()) out.push_back(describe(c.call));
        for (const auto& m : recording.misses()) {
            std::string line = describe(m.call);
            // The added marker makes the text differ from the expected one, so a refused call
            // fails its row and the output names the reason.
            if (m.reason != host::MissReason::NoMethod) line += "  <-- " + std::string(host::missReasonName(m.reason));
            out.push_back(line);
        }
        return out;
    }
};

// call runs the helper under test, and the fields from role on state by hand what must arrive. A
// row can thus show where the two names differ: sendKlemvoEventID arrives as checkKlemvoEvent.
struct Outbound {
    const char* name;
    std::function<void()> call;
    ClassRole role;
    std::string method;
    std::string signature;
    std::vector<Arg> args;
};

TEST_F(JNIBridgeTest, EveryOutboundCallReachesTheHostWithItsClassMethodSignatureAndArguments) {
    const ClassRole A = ClassRole::Activity;
    const ClassRole G = ClassRole::GameServices;
    const std::string act = host::activityClassPath();
    // Carries a zero byte in the middle: the array holds the given length, not a C string.
    static const char kSave[] = {'a', 'b', '\0', 'c', 'd', 'e'};
    const std::string lb = BuildSettings::leaderboardId();
    const std::string orbs10 = "com.qvx.ambervault2_ad.raising_orbs10";

    // Several values are chosen to reveal losses. The save passes 5 of its 6 bytes, so the last
    // one must not arrive, and null with size 16 must arrive as an empty array. 1 << 40 does not
    // fit in 32 bits, so a narrowing would show. stepAchievement is given 37 and 100 but sends
    // only 37. In the generic rows the C++ type of the argument selects the signature: 9 gives I,
    // true gives Z and 0.25f gives F.
    const std::vector<Outbound> rows = {
        // the host activity
        {"disableScreenLock", [] { JNIBridge::disableScreenLock(); }, A, "disableScreenLock", "()V", {}},
        {"enableScreenLock", [] { JNIBridge::enableScreenLock(); }, A, "enableScreenLock", "()V", {}},
        {"setXAPKPath", [] { JNIBridge::setXAPKPath(); }, A, "setXAPKPath", "()V", {}},
        {"googleCloudSave", [] { JNIBridge::googleCloudSave(kSave, 5, 4); }, A, "googleCloudSave", "([BI)V",
         {Arg(std::vector<uint8_t>{'a', 'b', 0, 'c', 'd'}), Arg(int32_t{4})}},
        {"googleCloudSave null", [] { JNIBridge::googleCloudSave(nullptr, 16, 12); }, A, "googleCloudSave",
         "([BI)V", {Arg(std::vector<uint8_t>{}), Arg(int32_t{12})}},
        {"googleCloudLoad", [] { JNIBridge::googleCloudLoad(7); }, A, "googleCloudLoad", "(I)V", {Arg(int32_t{7})}},
        {"googleAnalyticSendScreen", [] { JNIBridge::googleAnalyticSendScreen("Pub Scene"); }, A,
         "googleAnalyticSendScreen", "(Ljava/lang/String;)V", {Arg("Pub Scene")}},
        {"sendKlemvoEventID", [] { JNIBridge::sendKlemvoEventID("KLEMVO-2015"); }, A, "checkKlemvoEvent",
         "(Ljava/lang/String;)V", {Arg("KLEMVO-2015")}},
        {"requestIAB", [&] { JNIBridge::requestIAB(orbs10, "101"); }, A, "requestIAB",
         "(Ljava/lang/String;Ljava/lang/String;)V", {Arg(orbs10), Arg("101")}},
        {"keepBackLightOn true", [] { FileOperation::keepBackLightOn(true); }, A, "disableScreenLock", "()V", {}},
        {"keepBackLightOn false", [] { FileOperation::keepBackLightOn(false); }, A, "enableScreenLock", "()V", {}},
        {"sendScreen", [] { GoogleAnalyticsTracker::sendScreen(GoogleAnalyticsTracker::kDevelopmentScene); }, A,
         "googleAnalyticSendScreen", "(Ljava/lang/String;)V", {Arg("Development Scene")}},
        // the games-service helper class
        {"isSignedIn", [] { NativeUtils::isSignedIn(); }, G, "isSignedIn", "()Z", {}},
        {"signIn", [] { NativeUtils::signIn(); }, G, "gameServicesSignIn", "()V", {}},
        {"signOut", [] { NativeUtils::signOut(); }, G, "gameServicesSignOut", "()V", {}},
        {"submitScore", [&] { NativeUtils::submitScore(lb, 2'000'000'000); }, G, "submitScore",
         "(Ljava/lang/String;J)V", {Arg(lb), Arg(int64_t{2'000'000'000})}},
        {"submitScore negative", [&] { NativeUtils::submitScore(lb, -5); }, G, "submitScore",
         "(Ljava/lang/String;J)V", {Arg(lb), Arg(int64_t{-5})}},
        {"unlockAchievement", [] { NativeUtils::unlockAchievement(AchievementIds::kStorePurchase); }, G,
         "unlockAchievement", "(Ljava/lang/String;)V", {Arg(AchievementIds::kStorePurchase)}},
        {"stepAchievement", [] { NativeUtils::stepAchievement(AchievementIds::kDaysPlayed, 37, 100); }, G,
         "stepAchievement", "(Ljava/lang/String;I)V", {Arg(AchievementIds::kDaysPlayed), Arg(int32_t{37})}},
        {"showAchievements", [] { NativeUtils::showAchievements(); }, G, "showAchievements", "()V", {}},
        {"showLeaderboard", [&] { NativeUtils::showLeaderboard(lb); }, G, "showLeaderboard",
         "(Ljava/lang/String;)V", {Arg(lb)}},
        {"showAd", [] { NativeUtils::showAd(); }, G, "showAd", "()V", {}},
        {"hideAd", [] { NativeUtils::hideAd(); }, G, "hideAd", "()V", {}},
        {"showUnityAds", [] { NativeUtils::showUnityAds(); }, G, "showUnityAds", "()V", {}},
        // the generic helpers, one row per argument shape
        {"void ()", [&] { JNIBridge::jniCommonVoidCall("probe", act); }, A, "probe", "()V", {}},
        {"void (int)", [&] { JNIBridge::jniCommonVoidCall("probe", act, -3); }, A, "probe", "(I)V", {Arg(int32_t{-3})}},
        {"void (float)", [&] { JNIBridge::jniCommonVoidCall("probe", act, 0.25f); }, A, "probe", "(F)V",
         {Arg(0.25f)}},
        {"void (string)", [&] { JNIBridge::jniCommonVoidCall("probe", act, "text"); }, A, "probe",
         "(Ljava/lang/String;)V", {Arg("text")}},
        {"void (string, bool)", [&] { JNIBridge::jniCommonVoidCall("probe", act, "text", true); }, A, "probe",
         "(Ljava/lang/String;Z)V", {Arg("text"), Arg(true)}},
        {"void (string, long)", [&] { JNIBridge::jniCommonVoidCall("probe", act, "text", int64_t{1} << 40); }, A,
         "probe", "(Ljava/lang/String;J)V", {Arg("text"), Arg(int64_t{1} << 40)}},
        {"void (string, int)", [&] { JNIBridge::jniCommonVoidCall("probe", act, "text", 9); }, A, "probe",
         "(Ljava/lang/String;I)V", {Arg("text"), Arg(int32_t{9})}},
        {"int (string)", [&] { JNIBridge::jniCommonIntCall("probe", act, "text"); }, A, "probe",
         "(Ljava/lang/String;)I", {Arg("text")}},
        {"int (string, bool)", [&] { JNIBridge::jniCommonIntCall("probe", act, "text", false); }, A, "probe",
         "(Ljava/lang/String;Z)I", {Arg("text"), Arg(false)}},
        {"float ()", [&] { JNIBridge::jniCommonFloatCall("probe", act); }, A, "probe", "()F", {}},
        {"bool ()", [&] { JNIBridge::jniCommonBoolCall("probe", act); }, A, "probe", "()Z", {}},
        {"bool (int)", [&] { JNIBridge::jniCommonBoolCall("probe", act, 12); }, A, "probe", "(I)Z",
         {Arg(int32_t{12})}},
    };

    for (const Outbound& row : rows) {
        SCOPED_TRACE(row.name);
        recording.clearRecords();
        row.call();
        // Comparing with a list of one entry fails on no call, on a doubled call and on an extra
        // call, as well as on wrong content.
        EXPECT_EQ(reached(), std::vector<std::string>{describe(row.role, row.method, row.signature, row.args)});
    }
}

TEST_F(JNIBridgeTest, TheTenScreenNamesReachTheHostExactly) {
    const std::vector<std::pair<const char*, const char*>> names = {
        {GoogleAnalyticsTracker::kTitleScene, "Title Scene"},
        {GoogleAnalyticsTracker::kSelectDataScene, "Select Data Scene"},
        {GoogleAnalyticsTracker::kPrologueScene, "Prologue Scene"},
        {GoogleAnalyticsTracker::kWorldMapScene, "World Map Scene"},
        {GoogleAnalyticsTracker::kFormationScene, "Formation Scene"},
        {GoogleAnalyticsTracker::kPubScene, "Pub Scene"},
        {GoogleAnalyticsTracker::kHeroCardScene, "Hero Card Scene"},
        {GoogleAnalyticsTracker::kDevelopmentScene, "Development Scene"},
        {GoogleAnalyticsTracker::kBattleScene, "Battle Scene"},
        {GoogleAnalyticsTracker::kEndingScene, "Ending Scene"},
    };
    for (const auto& [constant, text] : names) GoogleAnalyticsTracker::sendScreen(constant);
    auto sent = recording.callsTo("googleAnalyticSendScreen");
    // Ends the test when the counts differ, because the loop below indexes sent by the positions
    // in names.
    ASSERT_EQ(sent.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(sent[i].call.args.at(0).asString(), names[i].second);
}

TEST_F(JNIBridgeTest, GoogleCloudSaveLogsTheSizeTheIndexAndTheArrayLength) {
    static const char kBytes[40] = {};
    JNIBridge::googleCloudSave(kBytes, 32, 3);
    EXPECT_TRUE(engine::Log::contains("googleCloudSave data size: 32, and slot index : 3, and result size: 32"));
    // A negative size becomes 0 and is not turned into a huge unsigned length. The index 5 is
    // still passed on.
    JNIBridge::googleCloudSave(kBytes, -8, 5);
    EXPECT_TRUE(engine::Log::contains("googleCloudSave data size: 0, and slot index : 5, and result size: 0"));
    // Even an empty copy goes out: the title's save poll waits for the host's answer.
    EXPECT_EQ(recording.countOf("googleCloudSave"), 2u);
    // Copies are kept by index, so the empty one for 5 leaves the 32 bytes for 3 in place. at()
    // throws if no copy for that index arrived.
    EXPECT_EQ(recording.cloudCopies().at(3), std::vector<uint8_t>(32, 0));
    EXPECT_TRUE(recording.cloudCopies().at(5).empty());
}

TEST_F(JNIBridgeTest, TheScreenStaysOnExactlyWhileTheLastRequestSaysSo) {
    FileOperation::keepBackLightOn(true);
    EXPECT_TRUE(recording.screenKeptOn());
    FileOperation::keepBackLightOn(true);
    // One release is enough after two requests: requests are not counted, and the last one
    // decides. Two parts of the game that both want the screen on cannot rely on pairing their
    // calls.
    FileOperation::keepBackLightOn(false);
    EXPECT_FALSE(recording.screenKeptOn());
}

// served and fallback are texts because the helpers return different types, and call converts its
// result to match. std::to_string prints a float with six decimals, so 2.5 is expected as
// 2.500000.
struct Returned {
    const char* name;
    std::string method;
    std::string signature;
    host::Value scripted;
    std::function<std::string()> call;
    std::string served;
    std::string fallback;
};

TEST_F(JNIBridgeTest, HelpersReturnTheHostsAnswerAndTheDefaultWhenTheMethodIsMissing) {
    const std::string act = host::activityClassPath();
    // The method names differ from row to row. setAnswerMode goes by the name alone, so a shared
    // name would still be missing for the rows that follow.
    const std::vector<Returned> rows = {
        {"int (string)", "probeInt", "(Ljava/lang/String;)I", int32_t{42},
         [&] { return std::to_string(JNIBridge::jniCommonIntCall("probeInt", act, "x")); }, "42", "0"},
        {"int (string, bool)", "probeIntFlag", "(Ljava/lang/String;Z)I", int32_t{-7},
         [&] { return std::to_string(JNIBridge::jniCommonIntCall("probeIntFlag", act, "x", true)); }, "-7", "0"},
        {"float ()", "probeFloat", "()F", 2.5f,
         [&] { return std::to_string(JNIBridge::jniCommonFloatCall("probeFloat", act)); }, "2.500000", "0.000000"},
        {"bool ()", "probeBool", "()Z", true,
         [&] { return std::string(JNIBridge::jniCommonBoolCall("probeBool", act) ? "true" : "false"); }, "true",
         "false"},
        {"bool (int)", "probeBoolInt", "(I)Z", true,
         [&] { return std::string(JNIBridge::jniCommonBoolCall("probeBoolInt", act, 3) ? "true" : "false"); },
         "true", "false"},
    };
    for (const Returned& row : rows) {
        SCOPED_TRACE(row.name);
        // The scripted value has the type that the signature returns and differs from the default,
        // so the first check cannot pass by falling back.
        recording.scriptResult(ClassRole::Activity, row.method, row.signature, row.scripted);
        EXPECT_EQ(row.call(), row.served);
        recording.setAnswerMode(row.method, host::AnswerMode::Missing);
        // Drops what the served call recorded, so the single miss counted below belongs to the
        // second call.
        recording.clearRecords();
        EXPECT_EQ(row.call(), row.fallback);
        ASSERT_EQ(recording.misses().size(), 1u);
        EXPECT_EQ(recording.misses()[0].reason, host::MissReason::NoMethod);
    }
}

TEST_F(JNIBridgeTest, AMissingHostMethodIsSkippedAndTheGameGoesOn) {
    // The host is set to signed in first, so the false below must come from the default for a
    // missing method and not from the host's state.
    recording.setSignedIn(true);
    EXPECT_TRUE(NativeUtils::isSignedIn());
    recording.setAnswerMode("isSignedIn", host::AnswerMode::Missing);
    EXPECT_FALSE(NativeUtils::isSignedIn());

    recording.setAnswerMode("disableScreenLock", host::AnswerMode::Missing);
    recording.setAnswerMode("showUnityAds", host::AnswerMode::Missing);
    recording.clearRecords();
    FileOperation::keepBackLightOn(true);
    NativeUtils::showUnityAds();
    EXPECT_FALSE(recording.screenKeptOn());
    // A call to a missing method is kept among the misses and not among the calls. The two counted
    // next are disableScreenLock, sent by keepBackLightOn, and showUnityAds.
    EXPECT_TRUE(recording.calls().empty());
    EXPECT_EQ(recording.misses().size(), 2u);
    // Nothing was asked, so nothing answers.
    frames(3);
    // The three frames give a late answer time to turn up. Both queues must be empty, so the game
    // is not left with an answer to a request that never got through.
    EXPECT_EQ(recording.pendingAnswers(), 0u);
    EXPECT_EQ(engine::TaskQueue::pending(), 0u);

    // Other methods still work.
    NativeUtils::showAd();
    // Missing is set per method name, so this call to the same class as showUnityAds still
    // arrives.
    EXPECT_TRUE(recording.bannerShown());
}

}  // namespace
}  // namespace bridge_test
