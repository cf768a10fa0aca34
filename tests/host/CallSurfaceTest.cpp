/*
 * Checks the bridge through which the game calls static methods of its host, by sending calls to a
 * recording host and reading what arrived. A call goes from class path, method name, signature and
 * arguments to a lookup, and ends as a recorded call or as a recorded miss with a reason and a
 * default result. The tests cover the calls the game makes, near misses in each part of the
 * lookup, arguments of the wrong kind, no host at all, and scripted or missing methods. The
 * installed host, the class paths, the log and the task queue are global, so the fixture resets
 * them around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"
#include "host/CallSurface.h"
#include "host/NativeCallbacks.h"
#include "host/RecordingHost.h"

namespace {

using host::Arg;
using host::ClassRole;
using host::MissReason;
using host::ReturnKind;

class CallSurfaceTest : public ::testing::Test {
protected:
    // The log and the task queue outlive a test, so leftovers are cleared before the recording
    // host is installed. Capture has to be on for the tests that count log lines.
    void SetUp() override {
        engine::Log::setCapture(true);
        engine::Log::clear();
        engine::TaskQueue::clear();
        host::installHost(&recording);
    }
    // The host is uninstalled here, before the recording member is destroyed. The class paths are
    // put back because one test changes them.
    void TearDown() override {
        host::installHost(nullptr);
        host::setActivityClassPath(activityDefault);
        host::setGameServicesClassPath(servicesDefault);
        engine::TaskQueue::clear();
        engine::Log::clear();
        engine::Log::setCapture(false);
    }

    static std::string pathOf(ClassRole role) { return host::classPathOf(role); }

    // Counts lines of one level that contain the fragment; tests pass a method name to tie the
    // line to its call.
    size_t linesAt(engine::LogLevel level, const std::string& fragment) {
        size_t n = 0;
        for (const auto& line : engine::Log::lines())
            if (line.level == level && line.text.find(fragment) != std::string::npos) ++n;
        return n;
    }

    // Calls through the flavour of `kind`; the result is widened for comparison.
    static double call(ReturnKind kind, const std::string& path, const std::string& method,
                       const std::string& signature, const std::vector<Arg>& args) {
        // Void gives 0 and bool gives 1 or 0, so one comparison with 0.0 covers the default result
        // of each flavour. The -1 below is reached only by a value outside the enum and would fail
        // that comparison.
        switch (kind) {
            case ReturnKind::Void: host::callStaticVoidMethod(path, method, signature, args); return 0;
            case ReturnKind::Int: return host::callStaticIntMethod(path, method, signature, args);
            case ReturnKind::Float: return host::callStaticFloatMethod(path, method, signature, args);
            case ReturnKind::Bool: return host::callStaticBoolMethod(path, method, signature, args) ? 1 : 0;
        }
        return -1;
    }

    // Read when the fixture object is built, before the test body runs, so they hold the paths to
    // restore.
    const std::string activityDefault = host::activityClassPath();
    const std::string servicesDefault = host::gameServicesClassPath();
    host::RecordingHost recording;
};

struct OutboundRow {
    ClassRole role;
    const char* method;
    const char* signature;
    ReturnKind kind;
    std::vector<Arg> args;
};

// Every method the game calls, with the exact signature it is looked up by.
std::vector<OutboundRow> outboundTable() {
    using A = std::vector<Arg>;
    const ClassRole act = ClassRole::Activity;
    const ClassRole gs = ClassRole::GameServices;
    const ReturnKind V = ReturnKind::Void;
    return {
        {act, "disableScreenLock", "()V", V, {}},
        {act, "enableScreenLock", "()V", V, {}},
        {act, "setXAPKPath", "()V", V, {}},
        {act, "googleCloudSave", "([BI)V", V, A{std::vector<uint8_t>{0, 255, 7, 0}, 12}},
        {act, "googleCloudLoad", "(I)V", V, A{3}},
        {act, "googleAnalyticSendScreen", "(Ljava/lang/String;)V", V, A{"World Map Scene"}},
        {act, "checkKlemvoEvent", "(Ljava/lang/String;)V", V, A{"KLEMVO-7"}},
        {act, "requestIAB", "(Ljava/lang/String;Ljava/lang/String;)V", V,
         A{"com.qvx.ambervault2_ad.raising_orbs10", "101"}},
        {gs, "isSignedIn", "()Z", ReturnKind::Bool, {}},
        {gs, "gameServicesSignIn", "()V", V, {}},
        {gs, "gameServicesSignOut", "()V", V, {}},
        {gs, "submitScore", "(Ljava/lang/String;J)V", V, A{"amv2_rank_points", int64_t{5000000000}}},
        {gs, "unlockAchievement", "(Ljava/lang/String;)V", V, A{"ach_first_win"}},
        {gs, "stepAchievement", "(Ljava/lang/String;I)V", V, A{"ach_days", 4}},
        {gs, "showAchievements", "()V", V, {}},
        {gs, "showLeaderboard", "(Ljava/lang/String;)V", V, A{"amv2_rank_points"}},
        {gs, "showAd", "()V", V, {}},
        {gs, "hideAd", "()V", V, {}},
        {gs, "showUnityAds", "()V", V, {}},
    };
}

TEST_F(CallSurfaceTest, EveryOutboundMethodReachesTheHostExactlyAsCalled) {
    // The lambda reads this variable by reference. It goes up once per row, so the first call must
    // be stamped 41, the next 42, and a stamp taken at any other time would not match.
    long frame = 40;
    recording.setFrameCounter([&] { return frame; });
    for (const OutboundRow& row : outboundTable()) {
        SCOPED_TRACE(row.method);
        ++frame;
        size_t before = recording.calls().size();
        call(row.kind, pathOf(row.role), row.method, row.signature, row.args);
        // ASSERT, because back() below would otherwise look at an older call.
        ASSERT_EQ(recording.calls().size(), before + 1);
        const host::RecordedCall& got = recording.calls().back();
        EXPECT_EQ(got.frame, frame);
        EXPECT_EQ(got.call.role, row.role);
        EXPECT_EQ(got.call.classPath, pathOf(row.role));
        EXPECT_EQ(got.call.method, row.method);
        EXPECT_EQ(got.call.signature, row.signature);
        EXPECT_EQ(got.call.args, row.args);
    }
    EXPECT_TRUE(recording.misses().empty());
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 0u);
}

// A call that must not be served and the reason it should be recorded under. A well-formed lookup
// with no matching method is NoMethod; a signature the bridge can't use for that call is
// RefusedShape.
struct MissRow {
    const char* what;
    ClassRole role;
    const char* method;
    const char* signature;
    ReturnKind kind;
    std::vector<Arg> args;
    MissReason reason;
};

TEST_F(CallSurfaceTest, ALookupThatDiffersInOnePlaceIsAMissWithTheDefaultResult) {
    // Whatever a served call would have answered, a miss must not.
    recording.setSignedIn(true);
    recording.scriptResult(ClassRole::GameServices, "ratio", "()F", 2.5f);
    recording.scriptResult(ClassRole::GameServices, "count", "(Ljava/lang/String;)I", int32_t{9});
    const ClassRole act = ClassRole::Activity;
    const ClassRole gs = ClassRole::GameServices;
    const std::vector<MissRow> rows = {
        // Shapes the bridge can build, but not the host's signature: a quiet miss.
        {"long for int", gs, "stepAchievement", "(Ljava/lang/String;J)V", ReturnKind::Void,
         {"ach_days", int64_t{4}}, MissReason::NoMethod},
        {"bool return for void", act, "googleCloudLoad", "(I)Z", ReturnKind::Bool, {3}, MissReason::NoMethod},
        {"int parameter", gs, "isSignedIn", "(I)Z", ReturnKind::Bool, {0}, MissReason::NoMethod},
        {"method name case", gs, "issignedIn", "()Z", ReturnKind::Bool, {}, MissReason::NoMethod},
        {"wrong class", act, "isSignedIn", "()Z", ReturnKind::Bool, {}, MissReason::NoMethod},
        {"int script, bool flag", gs, "count", "(Ljava/lang/String;Z)I", ReturnKind::Int, {"x", true},
         MissReason::NoMethod},
        {"isDownload is not provided", act, "isDownload", "()Z", ReturnKind::Bool, {}, MissReason::NoMethod},
        // Not a shape at all: refused.
        {"lower-case return", act, "disableScreenLock", "()v", ReturnKind::Void, {}, MissReason::RefusedShape},
        {"missing semicolon", act, "googleAnalyticSendScreen", "(Ljava/lang/String)V", ReturnKind::Void,
         {"Title Scene"}, MissReason::RefusedShape},
        {"float call on a bool shape", gs, "ratio", "()Z", ReturnKind::Float, {}, MissReason::RefusedShape},
        {"int call on a float shape", gs, "ratio", "()F", ReturnKind::Int, {}, MissReason::RefusedShape},
    };
    for (const MissRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Cleared for each row so that the line counts below belong to this call.
        engine::Log::clear();
        size_t served = recording.calls().size();
        size_t missed = recording.misses().size();
        // For void rows the helper returns 0 in any case; there the unchanged call count is the
        // real check.
        EXPECT_EQ(call(row.kind, pathOf(row.role), row.method, row.signature, row.args), 0.0);
        EXPECT_EQ(recording.calls().size(), served);
        ASSERT_EQ(recording.misses().size(), missed + 1);
        const host::RecordedMiss& miss = recording.misses().back();
        EXPECT_EQ(miss.reason, row.reason);
        EXPECT_EQ(miss.call.method, row.method);
        EXPECT_EQ(miss.call.signature, row.signature);
        // A missing method is an ordinary case and logs at debug level; a refused shape points to
        // a mistake in the caller and logs an error.
        if (row.reason == MissReason::NoMethod) {
            EXPECT_EQ(linesAt(engine::LogLevel::Debug, row.method), 1u);
            EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 0u);
        } else {
            EXPECT_EQ(linesAt(engine::LogLevel::Error, row.method), 1u);
        }
    }
    // The exact triples are still served.
    EXPECT_TRUE(host::callStaticBoolMethod(pathOf(gs), "isSignedIn", "()Z"));
    EXPECT_FLOAT_EQ(host::callStaticFloatMethod(pathOf(gs), "ratio", "()F"), 2.5f);
    EXPECT_EQ(host::callStaticIntMethod(pathOf(gs), "count", "(Ljava/lang/String;)I", {"x"}), 9);
}

TEST_F(CallSurfaceTest, ArgumentsThatDoNotFitTheSignatureAreRefusedBeforeTheHostActs) {
    const std::string act = pathOf(ClassRole::Activity);
    const std::string gs = pathOf(ClassRole::GameServices);
    struct Row {
        const char* what;
        std::string path;
        const char* method;
        const char* signature;
        std::vector<Arg> args;
    };
    // Here the method and signature are right and only the arguments differ in kind or number.
    // Nothing is converted: 5 does not pass as a long, 1.0f does not pass as an int, and false
    // does not pass as a string.
    const std::vector<Row> rows = {
        {"int instead of bytes", act, "googleCloudSave", "([BI)V", {7, 0}},
        {"bytes and long index", act, "googleCloudSave", "([BI)V", {std::vector<uint8_t>{1}, int64_t{0}}},
        {"int instead of long", gs, "submitScore", "(Ljava/lang/String;J)V", {"board", 5}},
        {"one argument short", act, "requestIAB", "(Ljava/lang/String;Ljava/lang/String;)V",
         {"com.qvx.ambervault2_ad.raising_orbs1"}},
        {"one argument extra", act, "disableScreenLock", "()V", {true}},
        {"float instead of int", act, "googleCloudLoad", "(I)V", {1.0f}},
        {"bool instead of string", gs, "unlockAchievement", "(Ljava/lang/String;)V", {false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        engine::Log::clear();
        host::callStaticVoidMethod(row.path, row.method, row.signature, row.args);
        ASSERT_FALSE(recording.misses().empty());
        // Told apart from NoMethod, because the lookup itself succeeded.
        EXPECT_EQ(recording.misses().back().reason, MissReason::ArgumentMismatch);
        EXPECT_EQ(linesAt(engine::LogLevel::Error, row.method), 1u);
    }
    // Checked once after the loop, so it covers the rows together.
    EXPECT_TRUE(recording.calls().empty());
    // Nothing acted: no copy stored, the screen flag untouched, no answer queued.
    EXPECT_TRUE(recording.cloudCopies().empty());
    EXPECT_FALSE(recording.screenKeptOn());
    EXPECT_EQ(recording.pendingAnswers(), 0u);
}

TEST_F(CallSurfaceTest, WithoutAHostEveryCallIsSkippedWithTheDefault) {
    host::installHost(nullptr);
    const std::string gs = pathOf(ClassRole::GameServices);
    // This host is no longer installed. Its state would answer true, so the false below shows that
    // it was not asked.
    recording.setSignedIn(true);
    EXPECT_FALSE(host::callStaticBoolMethod(gs, "isSignedIn", "()Z"));
    EXPECT_EQ(host::callStaticIntMethod(gs, "count", "(Ljava/lang/String;)I", {"x"}), 0);
    EXPECT_EQ(host::callStaticFloatMethod(gs, "ratio", "()F"), 0.0f);
    host::callStaticVoidMethod(gs, "showAd", "()V");
    EXPECT_TRUE(recording.calls().empty());
    EXPECT_FALSE(recording.bannerShown());
    // The four calls above each log one debug line. Running without a host is a normal condition,
    // so there are no errors.
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Debug), 4u);
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 0u);
}

TEST_F(CallSurfaceTest, AHostUninstallsItselfWhenDestroyed) {
    {
        // The inner scope ends this host while it is still installed. Without the removal in its
        // destructor the global pointer would be left dangling.
        host::RecordingHost shortLived;
        host::installHost(&shortLived);
        EXPECT_EQ(host::currentHost(), &shortLived);
    }
    // The result is nullptr and not the fixture's recording host: installing replaces the former
    // host, and the end of the new one does not bring it back.
    EXPECT_EQ(host::currentHost(), nullptr);
    EXPECT_FALSE(host::callStaticBoolMethod(pathOf(ClassRole::GameServices), "isSignedIn", "()Z"));
}

TEST_F(CallSurfaceTest, ClassPathsAreSettingsThatMoveTheMethodsWithThem) {
    const std::string oldPath = host::gameServicesClassPath();
    recording.setSignedIn(true);
    // The role follows the path. After the change the old path belongs to no role, so a method
    // that was served there a moment ago becomes a miss with role Unknown, while the new path
    // serves it. TearDown restores the default.
    host::setGameServicesClassPath("org/example/Services");
    EXPECT_EQ(host::roleOf("org/example/Services"), ClassRole::GameServices);
    EXPECT_EQ(host::roleOf(oldPath), ClassRole::Unknown);
    EXPECT_FALSE(host::callStaticBoolMethod(oldPath, "isSignedIn", "()Z"));
    EXPECT_TRUE(host::callStaticBoolMethod("org/example/Services", "isSignedIn", "()Z"));
    ASSERT_EQ(recording.misses().size(), 1u);
    EXPECT_EQ(recording.misses()[0].call.role, ClassRole::Unknown);
    ASSERT_EQ(recording.calls().size(), 1u);
    EXPECT_EQ(recording.calls()[0].call.role, ClassRole::GameServices);
}

TEST_F(CallSurfaceTest, ScriptedResultsAndTheSignedInState) {
    const std::string gs = pathOf(ClassRole::GameServices);
    // Signed out is the state a new recording host starts in.
    EXPECT_FALSE(host::callStaticBoolMethod(gs, "isSignedIn", "()Z"));
    recording.setSignedIn(true);
    EXPECT_TRUE(host::callStaticBoolMethod(gs, "isSignedIn", "()Z"));
    // A script takes precedence over the state.
    recording.scriptResult(ClassRole::GameServices, "isSignedIn", "()Z", false);
    EXPECT_FALSE(host::callStaticBoolMethod(gs, "isSignedIn", "()Z"));
    // Removing the scripts uncovers the signed-in state, which the script had hidden but not
    // changed.
    recording.clearScripts();
    EXPECT_TRUE(host::callStaticBoolMethod(gs, "isSignedIn", "()Z"));

    // A script also makes its method exist for the host: these names are not among the calls the
    // game makes, yet they are served. The -3 checks that a negative result survives the way back.
    recording.scriptResult(ClassRole::Activity, "lookup", "(Ljava/lang/String;Z)I", int32_t{-3});
    recording.scriptResult(ClassRole::Activity, "flag", "(I)Z", true);
    const std::string act = pathOf(ClassRole::Activity);
    EXPECT_EQ(host::callStaticIntMethod(act, "lookup", "(Ljava/lang/String;Z)I", {"k", true}), -3);
    EXPECT_TRUE(host::callStaticBoolMethod(act, "flag", "(I)Z", {1}));
    // A scripted value of the wrong kind is not passed off as the right one.
    recording.scriptResult(ClassRole::Activity, "wrong", "()F", true);
    // A bool scripted for a float method gives the default and an error line, instead of turning
    // true into 1.0.
    EXPECT_EQ(host::callStaticFloatMethod(act, "wrong", "()F"), 0.0f);
    EXPECT_EQ(linesAt(engine::LogLevel::Error, "wrong"), 1u);
    EXPECT_EQ(recording.countOf("lookup"), 1u);
    EXPECT_EQ(recording.callsTo("flag").at(0).call.args, std::vector<Arg>{1});
}

TEST_F(CallSurfaceTest, AMissingMethodGivesTheDefaultAndNoAnswer) {
    const std::string gs = pathOf(ClassRole::GameServices);
    int rewards = 0;
    host::NativeCallbacks callbacks;
    // Counts rewards, so an answer to the ad call would show even if it came frames later.
    callbacks.unityAdsReward = [&](int) { ++rewards; };
    host::setNativeCallbacks(callbacks);
    recording.setSignedIn(true);
    recording.setAnswerMode("isSignedIn", host::AnswerMode::Missing);
    recording.setAnswerMode("showUnityAds", host::AnswerMode::Missing);
    recording.setAnswerMode("showAd", host::AnswerMode::Missing);

    EXPECT_FALSE(host::callStaticBoolMethod(gs, "isSignedIn", "()Z"));
    host::callStaticVoidMethod(gs, "showUnityAds", "()V");
    host::callStaticVoidMethod(gs, "showAd", "()V");
    // Five frames of host ticks and queue runs give a late answer time to turn up before its
    // absence is checked.
    for (int frame = 0; frame < 5; ++frame) {
        recording.tick();
        engine::TaskQueue::drain();
    }
    EXPECT_EQ(rewards, 0);
    EXPECT_FALSE(recording.bannerShown());
    EXPECT_TRUE(recording.calls().empty());
    // The missing mode is recorded the same way as a method the host does not have, one miss per
    // call.
    ASSERT_EQ(recording.misses().size(), 3u);
    for (const auto& miss : recording.misses()) EXPECT_EQ(miss.reason, MissReason::NoMethod);

    // The signed-in state was kept while the method was missing, so the same call now answers
    // true.
    recording.setAnswerMode("isSignedIn", host::AnswerMode::Auto);
    EXPECT_TRUE(host::callStaticBoolMethod(gs, "isSignedIn", "()Z"));
    // The callback refers to the local counter, so it has to be removed before this test returns.
    host::clearNativeCallbacks();
}

}  // namespace
