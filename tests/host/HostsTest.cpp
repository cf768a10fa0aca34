/*
 * Drives a recording host and a desktop host through the static-call entry the game uses, and
 * checks what comes back through the native callbacks. A request goes in by class path, method and
 * signature. The host answers on a later tick, the answer is posted to the task queue, and
 * draining that queue runs a callback that writes one line of text. Tests therefore compare lists
 * of strings, frame by frame, so order, timing and count are checked together. The installed host,
 * callbacks, task queue and log are shared by the whole process, so the common fixture resets them
 * around each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"
#include "host/CallSurface.h"
#include "host/DesktopHost.h"
#include "host/NativeCallbacks.h"
#include "host/RecordingHost.h"

namespace {

namespace fs = std::filesystem;
using host::Arg;
using host::ClassRole;

// A product id that both hosts sell. The id ending in raising_gems5, used in the purchase test
// below, is the opposite case: it gets an end but no record.
const std::string kOrbs10 = "com.qvx.ambervault2_ad.raising_orbs10";

// Reaches whichever host is installed at that moment, so a test must call installHost() before
// using this.
void callActivity(const std::string& method, const std::string& signature, const std::vector<Arg>& args = {}) {
    host::callStaticVoidMethod(host::activityClassPath(), method, signature, args);
}

void callServices(const std::string& method, const std::string& signature = "()V",
                  const std::vector<Arg>& args = {}) {
    host::callStaticVoidMethod(host::gameServicesClassPath(), method, signature, args);
}

// Installs callbacks that write down what reaches the game, and on which thread.
class HostFixture : public ::testing::Test {
protected:
    // The queue and the log are emptied first, so nothing left by an earlier test in the process
    // can show up in this one's events or warning counts. Each callback then turns its arguments
    // into text, which lets a whole exchange be compared with one vector.
    void SetUp() override {
        engine::Log::setCapture(true);
        engine::Log::clear();
        engine::TaskQueue::clear();
        host::NativeCallbacks cb;
        cb.refreshProgress = [this](int p) { note("refreshProgress " + std::to_string(p)); };
        cb.endDownload = [this] { note("endDownload"); };
        // The callback carries no result, so it asks the host for the state as it runs. This also
        // proves that the state is already updated when the callback arrives.
        cb.googlePlaySignedResult = [this] {
            bool in = host::callStaticBoolMethod(host::gameServicesClassPath(), "isSignedIn", "()Z");
            note(std::string("googlePlaySignedResult ") + (in ? "in" : "out"));
        };
        cb.googlePlayCloudSaveComplete = [this] { note("googlePlayCloudSaveComplete"); };
        // The event text holds only the size, or "null" when there is no array, so an empty copy
        // reads "0" and stays distinct from a missing one. The bytes themselves go to loaded for
        // an exact comparison.
        cb.googleCloudDataLoad = [this](std::optional<std::vector<uint8_t>> bytes, int index) {
            loaded = bytes;
            note("googleCloudDataLoad " + (bytes ? std::to_string(bytes->size()) : std::string("null")) + " " +
                 std::to_string(index));
        };
        cb.resultKlemvoEvent = [this](int code) { note("resultKlemvoEvent " + std::to_string(code)); };
        cb.unityAdsReward = [this](int ok) { note("unityAdsReward " + std::to_string(ok)); };
        cb.processEndIAB = [this] { note("processEndIAB"); };
        cb.responseIAB = [this](std::optional<std::string> record) {
            note("responseIAB " + (record ? *record : std::string("null")));
        };
        // The lambdas capture this, so they must be removed before the fixture is destroyed;
        // TearDown does that.
        host::setNativeCallbacks(cb);
    }
    // The host is uninstalled while a host held as a fixture member still exists, since members
    // are destroyed only after TearDown. Clearing the queue drops answers that no frame has
    // drained.
    void TearDown() override {
        host::installHost(nullptr);
        host::clearNativeCallbacks();
        engine::TaskQueue::clear();
        engine::Log::clear();
        engine::Log::setCapture(false);
    }

    // No lock guards the two vectors, so this relies on callbacks running inside drain() on the
    // test's own thread. Some tests clear events but not threads, so an index in one list need not
    // match the same index in the other.
    void note(const std::string& event) {
        events.push_back(event);
        threads.push_back(std::this_thread::get_id());
    }

    // One frame as the app runs it: the host's tick, then the queue drain.
    void frame(host::FaithfulHost& h) {
        h.tick();
        // With worker answers, tick() only hands them to another thread. Without this wait,
        // drain() could run before they are posted and the answer would slip to a later frame at
        // random.
        if (h.answers().answerOnWorker) h.waitForWorker();
        engine::TaskQueue::drain();
    }
    // Returns only what these n frames added, by remembering the length beforehand. With two
    // events already noted and one new one, the result holds just the third.
    std::vector<std::string> frames(host::FaithfulHost& h, int n) {
        size_t from = events.size();
        for (int i = 0; i < n; ++i) frame(h);
        return {events.begin() + static_cast<long>(from), events.end()};
    }

    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    // Bytes of the latest cloud load. It is empty both before any load and after a null answer, so
    // a test that must tell these apart puts a marker value in first.
    std::optional<std::vector<uint8_t>> loaded;
};

// ---- recording host ----

class RecordingHostTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        host::installHost(&recording);
    }
    // GoogleTest builds a new fixture object for each test, so copies, flags and the order counter
    // start afresh and the first purchase is test-0001.
    host::RecordingHost recording;
};

// One request together with the events it must cause, in order.
struct RequestRow {
    const char* what;
    ClassRole role;
    const char* method;
    const char* signature;
    std::vector<Arg> args;
    std::vector<std::string> answer;
};

// The rows depend on how the test prepares the host: a 101-byte copy at index 5, nothing at index
// 7, and no earlier purchase, since the expected order id is test-0001.
std::vector<RequestRow> requestTable() {
    return {
        {"cloud save", ClassRole::Activity, "googleCloudSave", "([BI)V", {std::vector<uint8_t>{1, 2, 3}, 2},
         {"googlePlayCloudSaveComplete"}},
        {"cloud load of a copy", ClassRole::Activity, "googleCloudLoad", "(I)V", {5}, {"googleCloudDataLoad 101 5"}},
        {"cloud load, no copy", ClassRole::Activity, "googleCloudLoad", "(I)V", {7},
         {"googleCloudDataLoad null 7"}},
        {"coupon", ClassRole::Activity, "checkKlemvoEvent", "(Ljava/lang/String;)V", {"CODE"},
         {"resultKlemvoEvent 3"}},
        {"purchase", ClassRole::Activity, "requestIAB", "(Ljava/lang/String;Ljava/lang/String;)V", {kOrbs10, "101"},
         {"responseIAB purchase:{\"productId\":\"" + kOrbs10 + "\",\"orderId\":\"test-0001\"}", "processEndIAB"}},
        {"sign-in", ClassRole::GameServices, "gameServicesSignIn", "()V", {}, {"googlePlaySignedResult in"}},
        {"video", ClassRole::GameServices, "showUnityAds", "()V", {}, {"unityAdsReward 1"}},
    };
}

TEST_F(RecordingHostTest, EachRequestIsAnsweredExactlyOnceOneFrameLaterAndNeverInsideTheCall) {
    for (const RequestRow& row : requestTable()) {
        SCOPED_TRACE(row.what);
        // A new host for each row keeps the order counter at its start and stops a late answer
        // from one row being counted in the next.
        host::RecordingHost fresh;
        host::installHost(&fresh);
        fresh.setCloudCopy(5, std::vector<uint8_t>(101, 9));
        events.clear();

        host::callStaticVoidMethod(host::classPathOf(row.role), row.method, row.signature, row.args);
        // Draining without a tick exposes an answer that was posted straight from the call, before
        // the host had its frame.
        engine::TaskQueue::drain();
        EXPECT_TRUE(events.empty()) << "answered before its frame";
        EXPECT_EQ(frames(fresh, 1), row.answer);
        EXPECT_TRUE(frames(fresh, 10).empty()) << "answered twice";
        // The host is local to the loop body, so it is uninstalled before it goes out of scope.
        host::installHost(nullptr);
    }
}

// The video request is made first but has to wait three frames, while the coupon keeps its delay
// of one. So frame 1 gives the coupon, frame 2 nothing and frame 3 the video: delays are counted
// per request, and a later request may overtake an earlier one.
TEST_F(RecordingHostTest, AnAnswerWaitsForItsMethodsFrameCount) {
    recording.setAnswerMode("showUnityAds", host::AnswerMode::Auto, 3);
    callServices("showUnityAds");
    callActivity("checkKlemvoEvent", "(Ljava/lang/String;)V", {"A"});
    EXPECT_EQ(frames(recording, 1), std::vector<std::string>{"resultKlemvoEvent 3"});
    EXPECT_TRUE(frames(recording, 1).empty());
    EXPECT_EQ(frames(recording, 1), std::vector<std::string>{"unityAdsReward 1"});
    EXPECT_EQ(recording.pendingAnswers(), 0u);
}

// Indexes 0 and 12 are stored, while 13 and -1 are refused with one warning each. Four saves
// therefore give four completions but only two copies and two warnings; the completion alone does
// not tell the game that a save was kept.
TEST_F(RecordingHostTest, CloudCopiesRoundTripByIndexAndABadIndexStillCompletes) {
    std::vector<uint8_t> bytes(256);
    // Runs from 255 down to 0, so each byte value appears once and a store that treats zero or
    // high bytes specially would be noticed.
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(255 - i);
    callActivity("googleCloudSave", "([BI)V", {bytes, 12});
    callActivity("googleCloudSave", "([BI)V", {std::vector<uint8_t>{}, 0});
    callActivity("googleCloudSave", "([BI)V", {std::vector<uint8_t>{1}, 13});
    callActivity("googleCloudSave", "([BI)V", {std::vector<uint8_t>{1}, -1});
    EXPECT_EQ(frames(recording, 1), std::vector<std::string>(4, "googlePlayCloudSaveComplete"));
    EXPECT_EQ(recording.cloudCopies().size(), 2u);
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Warning), 2u);

    callActivity("googleCloudLoad", "(I)V", {12});
    EXPECT_EQ(frames(recording, 1), std::vector<std::string>{"googleCloudDataLoad 256 12"});
    EXPECT_EQ(loaded, bytes);
    // An empty copy is a copy, not a null array.
    callActivity("googleCloudLoad", "(I)V", {0});
    EXPECT_EQ(frames(recording, 1), std::vector<std::string>{"googleCloudDataLoad 0 0"});
    // Loading from a bad index still answers, with a null array and the index that was asked for.
    callActivity("googleCloudLoad", "(I)V", {13});
    EXPECT_EQ(frames(recording, 1), std::vector<std::string>{"googleCloudDataLoad null 13"});
}

TEST_F(RecordingHostTest, PurchasesAnswerRecordThenEndAndACancelOrUnknownProductOnlyEnds) {
    callActivity("requestIAB", "(Ljava/lang/String;Ljava/lang/String;)V", {kOrbs10, "101"});
    callActivity("requestIAB", "(Ljava/lang/String;Ljava/lang/String;)V", {"com.qvx.ambervault2_ad.raising_funds1", "101"});
    // This id is not for sale, so it only ends.
    callActivity("requestIAB", "(Ljava/lang/String;Ljava/lang/String;)V", {"com.qvx.ambervault2_ad.raising_gems5", "101"});
    const std::vector<std::string> bought = {
        "responseIAB purchase:{\"productId\":\"" + kOrbs10 + "\",\"orderId\":\"test-0001\"}",
        "processEndIAB",
        "responseIAB purchase:{\"productId\":\"com.qvx.ambervault2_ad.raising_funds1\",\"orderId\":\"test-0002\"}",
        "processEndIAB",
        "processEndIAB",
    };
    // All three requests are due in the first frame. The second would show any extra answer.
    EXPECT_EQ(frames(recording, 2), bought);

    // Answers can be changed while the host is installed, and the next request follows the new
    // setting.
    recording.answers().billingBuys = false;
    callActivity("requestIAB", "(Ljava/lang/String;Ljava/lang/String;)V", {kOrbs10, "101"});
    EXPECT_EQ(frames(recording, 3), std::vector<std::string>{"processEndIAB"});
}

TEST_F(RecordingHostTest, EveryProductIdBuysARecordNamingIt) {
    // Without this check an empty product list would let the loop below pass without testing
    // anything.
    ASSERT_EQ(host::productIds().size(), 10u);
    for (const std::string& id : host::productIds()) {
        SCOPED_TRACE(id);
        callActivity("requestIAB", "(Ljava/lang/String;Ljava/lang/String;)V", {id, "101"});
        std::vector<std::string> got = frames(recording, 1);
        ASSERT_EQ(got.size(), 2u);
        // Searching backwards from position 0 is a prefix test. The comparison stops after the
        // product id because the order number grows with each purchase.
        EXPECT_EQ(got[0].rfind("responseIAB purchase:{\"productId\":\"" + id + "\",", 0), 0u);
        EXPECT_EQ(got[1], "processEndIAB");
    }
}

// Sign-in changes the state only when its answer is delivered, so signedIn() is still false right
// after the request. Sign-out takes effect inside the call and needs no frame.
TEST_F(RecordingHostTest, SignInStateIsReadableWhenTheResultArrives) {
    recording.answers().signInSucceeds = false;
    callServices("gameServicesSignIn");
    EXPECT_EQ(frames(recording, 1), std::vector<std::string>{"googlePlaySignedResult out"});
    recording.answers().signInSucceeds = true;
    callServices("gameServicesSignIn");
    EXPECT_FALSE(recording.signedIn()) << "signed in before the platform answered";
    EXPECT_EQ(frames(recording, 1), std::vector<std::string>{"googlePlaySignedResult in"});
    callServices("gameServicesSignOut");
    EXPECT_FALSE(recording.signedIn());
    EXPECT_TRUE(frames(recording, 3).empty()) << "sign-out has no callback";
}

// The answer mode governs only the callback. Even under Never, the request is carried out.
TEST_F(RecordingHostTest, ManualAndNeverLeaveTheAnswerToTheTest) {
    recording.setAnswerMode("googleCloudSave", host::AnswerMode::Never);
    recording.setAnswerMode("requestIAB", host::AnswerMode::Manual);
    callActivity("googleCloudSave", "([BI)V", {std::vector<uint8_t>{4, 4}, 1});
    callActivity("requestIAB", "(Ljava/lang/String;Ljava/lang/String;)V", {kOrbs10, "101"});
    EXPECT_TRUE(frames(recording, 20).empty());
    // The call itself was served: recorded, and the copy kept.
    EXPECT_EQ(recording.countOf("googleCloudSave"), 1u);
    EXPECT_EQ(recording.cloudCopies().at(1), (std::vector<uint8_t>{4, 4}));
    EXPECT_EQ(recording.answerMode("requestIAB"), host::AnswerMode::Manual);

    // Late, duplicate and null answers go through untouched.
    host::deliverResponseIAB(std::nullopt);
    host::deliverResponseIAB(std::string());
    host::deliverProcessEndIAB();
    host::deliverProcessEndIAB();
    const std::vector<std::string> manual = {"responseIAB null", "responseIAB ", "processEndIAB", "processEndIAB"};
    EXPECT_EQ(frames(recording, 1), manual);
}

// Two disables followed by one enable end with the lock enabled, so this is a plain flag and not a
// counter of nested calls.
TEST_F(RecordingHostTest, FlagsFollowTheLastCall) {
    callActivity("disableScreenLock", "()V");
    EXPECT_TRUE(recording.screenKeptOn());
    callActivity("disableScreenLock", "()V");
    callActivity("enableScreenLock", "()V");
    EXPECT_FALSE(recording.screenKeptOn());
    callServices("showAd");
    EXPECT_TRUE(recording.bannerShown());
    callServices("hideAd");
    EXPECT_FALSE(recording.bannerShown());
    EXPECT_TRUE(frames(recording, 3).empty());
}

// No frame runs in this test: the sink is called inside setXAPKPath itself. With no archive path
// set, it is not called at all.
TEST_F(RecordingHostTest, TheArchivePathIsHandedOverBeforeSetXapkPathReturns) {
    std::vector<std::string> handed;
    recording.setArchivePathSink([&](const std::string& path) { handed.push_back(path); });
    callActivity("setXAPKPath", "()V");
    EXPECT_TRUE(handed.empty()) << "no archive, nothing handed over";
    recording.setArchivePath("/data/obb/main.1.com.qvx.ambervault2_ad.obb");
    callActivity("setXAPKPath", "()V");
    EXPECT_EQ(handed, std::vector<std::string>{"/data/obb/main.1.com.qvx.ambervault2_ad.obb"});
}

TEST_F(RecordingHostTest, AnswersFromTheWorkerThreadStillRunOnTheMainLoopInOrder) {
    recording.answers().answerOnWorker = true;
    recording.setCloudCopy(3, {7, 7, 7});
    callActivity("requestIAB", "(Ljava/lang/String;Ljava/lang/String;)V", {kOrbs10, "101"});
    callActivity("googleCloudLoad", "(I)V", {3});
    callServices("showUnityAds");
    // The frame is split by hand here so that events can be checked between the worker finishing
    // and the drain. At that point the answers are queued, but no callback may have run.
    recording.tick();
    recording.waitForWorker();
    EXPECT_TRUE(events.empty()) << "ran off the main loop";
    engine::TaskQueue::drain();
    const std::vector<std::string> expected = {
        "responseIAB purchase:{\"productId\":\"" + kOrbs10 + "\",\"orderId\":\"test-0001\"}",
        "processEndIAB",
        "googleCloudDataLoad 3 3",
        "unityAdsReward 1",
    };
    EXPECT_EQ(events, expected);
    for (std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());

    // Switching back to the main thread keeps the order of what the worker still holds.
    events.clear();
    callServices("showUnityAds");
    recording.tick();
    // With the flag off, frame() no longer waits for the worker. The video answer may still be on
    // its way, so the host itself has to keep it ahead of the coupon answer.
    recording.answers().answerOnWorker = false;
    callActivity("checkKlemvoEvent", "(Ljava/lang/String;)V", {"B"});
    EXPECT_EQ(frames(recording, 1), (std::vector<std::string>{"unityAdsReward 1", "resultKlemvoEvent 3"}));
}

// ---- desktop host ----

class DesktopHostTest : public HostFixture {
protected:
    // The process id separates test runs going on at the same time and the counter separates tests
    // within one run, so no test finds cloud copies stored by another.
    void SetUp() override {
        HostFixture::SetUp();
        static int counter = 0;
        folder = fs::temp_directory_path() /
                 ("amv_host_tests_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::create_directories(folder);
    }
    // The base class uninstalls the host before the folder goes away. The error_code form of
    // remove_all keeps a failed cleanup from throwing.
    void TearDown() override {
        HostFixture::TearDown();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Changes only the writable folder. With cloudFolder left alone, copies land in its "cloud"
    // subfolder, where the tests look for them.
    host::DesktopSettings settings() const {
        host::DesktopSettings s;
        s.writableFolder = folder.string();
        return s;
    }

    // A file that cannot be opened also gives an empty vector, so an empty copy needs a separate
    // check that its file exists.
    static std::vector<uint8_t> readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder;
};

TEST_F(DesktopHostTest, LaunchSendsTheStepsOnePerFrameThenExactlyOneEndDownload) {
    struct Row {
        const char* what;
        std::vector<int> steps;
        bool earlyEnd;
        std::vector<std::string> beforeFirstFrame;
        std::vector<std::string> frames;
    };
    // In the third row, 10 is dropped because it is below the 30 already sent, 120 is held to 100,
    // and the final 100 is sent again because equal is not lower. The result is 30, 100, 100.
    const std::vector<Row> rows = {
        {"defaults", {0, 50, 100}, false, {}, {"refreshProgress 0", "refreshProgress 50", "refreshProgress 100", "endDownload"}},
        {"no steps", {}, false, {}, {"endDownload"}},
        {"going down or out of range", {30, 10, 120, 100}, false, {},
         {"refreshProgress 30", "refreshProgress 100", "refreshProgress 100", "endDownload"}},
        {"early end", {0, 50, 100}, true, {"endDownload"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        host::DesktopSettings s = settings();
        s.downloadSteps = row.steps;
        s.earlyEnd = row.earlyEnd;
        // The host is not installed here: launch() and the frames work on the object directly,
        // without the static-call entry.
        host::DesktopHost desktop(s);
        events.clear();
        // With earlyEnd the end is posted inside launch(), so it arrives before any tick and no
        // progress steps follow.
        desktop.launch();
        engine::TaskQueue::drain();
        EXPECT_EQ(events, row.beforeFirstFrame);
        // The longest row needs four frames; the rest would reveal a repeated end.
        std::vector<std::string> got = frames(desktop, 20);
        EXPECT_EQ(got, row.frames);
        // One step per frame: the end comes in the frame after the last step.
        EXPECT_TRUE(desktop.launchEnded());
        desktop.launch();
        EXPECT_TRUE(frames(desktop, 5).empty()) << "a second launch answer";
    }
}

TEST_F(DesktopHostTest, CloudCopiesRoundTripByteForByteThroughTheFolder) {
    std::vector<uint8_t> every(512);
    // Because 37 is odd, each run of 256 entries contains every byte value once, starting at 11,
    // 48, 85. A text-mode write or a stop at a zero byte would change the file.
    for (size_t i = 0; i < every.size(); ++i) every[i] = static_cast<uint8_t>(i * 37 + 11);
    // One 0xff followed by 99 zeros catches a store that trims trailing zeros.
    std::vector<uint8_t> padded(100, 0);
    padded[0] = 0xff;
    {
        // This host is destroyed at the end of the block, so the loads further down can only be
        // served from the files.
        host::DesktopHost desktop(settings());
        host::installHost(&desktop);
        callActivity("googleCloudSave", "([BI)V", {every, 0});
        callActivity("googleCloudSave", "([BI)V", {padded, 12});
        callActivity("googleCloudSave", "([BI)V", {std::vector<uint8_t>{}, 7});
        EXPECT_EQ(frames(desktop, 1), std::vector<std::string>(3, "googlePlayCloudSaveComplete"));
        EXPECT_EQ(readFile(folder / "cloud" / "cloud_00.bin"), every);
        EXPECT_EQ(readFile(folder / "cloud" / "cloud_12.bin"), padded);
        EXPECT_TRUE(fs::exists(folder / "cloud" / "cloud_07.bin"));
        // Overwriting a copy replaces it whole.
        callActivity("googleCloudSave", "([BI)V", {std::vector<uint8_t>{1, 2}, 12});
        frames(desktop, 1);
        EXPECT_EQ(readFile(folder / "cloud" / "cloud_12.bin"), (std::vector<uint8_t>{1, 2}));
        host::installHost(nullptr);
    }
    // A later run reads what an earlier one stored.
    host::DesktopHost desktop(settings());
    host::installHost(&desktop);
    struct Row {
        int index;
        std::optional<std::vector<uint8_t>> copy;
    };
    // Index 3 was never saved and 13 is out of range, yet both answer with a null array. Index 7
    // must come back as an empty array instead.
    const std::vector<Row> rows = {
        {0, every}, {12, std::vector<uint8_t>{1, 2}}, {7, std::vector<uint8_t>{}}, {3, std::nullopt}, {13, std::nullopt}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        // A marker that matches no row, so a load that never reached the callback cannot pass on
        // the previous row's bytes.
        loaded = std::vector<uint8_t>{42};
        callActivity("googleCloudLoad", "(I)V", {row.index});
        std::vector<std::string> got = frames(desktop, 1);
        ASSERT_EQ(got.size(), 1u);
        // The index is the last word of the event text, so it is cut out after the final space.
        EXPECT_EQ(got[0].substr(got[0].rfind(' ') + 1), std::to_string(row.index)) << "answered another index";
        EXPECT_EQ(loaded, row.copy);
    }
    // Fails if storing or replacing a copy leaves a file with another extension in the folder.
    for (const auto& entry : fs::directory_iterator(folder / "cloud"))
        EXPECT_EQ(entry.path().extension(), ".bin") << "left behind " << entry.path();
}

TEST_F(DesktopHostTest, AFailedCloudStoreIsLoggedAndStillCompletes) {
    host::DesktopSettings s = settings();
    // A regular file stands where a parent directory is needed, so creating the cloud folder fails
    // whatever rights the test runs with. The temporary stream closes at the end of the statement,
    // so the file exists before the host starts.
    std::ofstream(folder / "plain-file") << "x";
    s.cloudFolder = (folder / "plain-file" / "cloud").string();
    host::DesktopHost desktop(s);
    host::installHost(&desktop);
    callActivity("googleCloudSave", "([BI)V", {std::vector<uint8_t>(200, 1), 4});
    // The game sees the same completion as for a good save; the failure shows only as a warning,
    // and later as a null load.
    EXPECT_EQ(frames(desktop, 1), std::vector<std::string>{"googlePlayCloudSaveComplete"});
    EXPECT_GE(engine::Log::count(engine::LogLevel::Warning), 1u);
    callActivity("googleCloudLoad", "(I)V", {4});
    EXPECT_EQ(frames(desktop, 1), std::vector<std::string>{"googleCloudDataLoad null 4"});
}

TEST_F(DesktopHostTest, PurchaseRecordsNameTheProductAndTheLogNeverHoldsARecord) {
    host::DesktopHost desktop(settings());
    host::installHost(&desktop);
    callActivity("requestIAB", "(Ljava/lang/String;Ljava/lang/String;)V", {kOrbs10, "101"});
    callActivity("requestIAB", "(Ljava/lang/String;Ljava/lang/String;)V", {kOrbs10, "101"});
    std::vector<std::string> got = frames(desktop, 1);
    const std::string first = "purchase:{\"productId\":\"" + kOrbs10 + "\",\"orderId\":\"desktop-0001\"}";
    const std::string second = "purchase:{\"productId\":\"" + kOrbs10 + "\",\"orderId\":\"desktop-0002\"}";
    EXPECT_EQ(got, (std::vector<std::string>{"responseIAB " + first, "processEndIAB", "responseIAB " + second,
                                             "processEndIAB"}));
    // The form the game cuts: a prefix without ":{", then one flat object.
    size_t cut = first.find(":{");
    EXPECT_EQ(first.substr(0, cut).find(":{"), std::string::npos);
    // The search begins just past the opening brace, so any hit would be a nested object.
    EXPECT_EQ(first.find('{', cut + 2), std::string::npos);
    EXPECT_EQ(first.back(), '}');

    bool productLogged = false;
    // The order id and the record must stay out of the log, while the product id must be in it.
    // That last check also proves the log was being captured, without which the three searches
    // would pass on no lines at all.
    for (const auto& line : engine::Log::lines()) {
        EXPECT_EQ(line.text.find("desktop-0001"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("orderId"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("purchase:{"), std::string::npos) << line.text;
        if (line.text.find("activity.requestIAB") != std::string::npos &&
            line.text.find(kOrbs10) != std::string::npos)
            productLogged = true;
    }
    EXPECT_TRUE(productLogged);
}

TEST_F(DesktopHostTest, SettingsShapeTheAnswers) {
    host::DesktopSettings s = settings();
    s.signInSucceeds = false;
    s.billingBuys = false;
    s.couponAnswer = 0;
    s.videoAnswer = 0;
    // With a delay of two, the first frame is empty and the second brings all four answers in
    // request order. The archive path ignores the delay, as it is handed over inside the call.
    s.answerDelayFrames = 2;
    s.archivePath = (folder / "main.obb").string();
    host::DesktopHost desktop(s);
    host::installHost(&desktop);
    std::vector<std::string> handed;
    desktop.setArchivePathSink([&](const std::string& path) { handed.push_back(path); });

    callActivity("setXAPKPath", "()V");
    EXPECT_EQ(handed, std::vector<std::string>{(folder / "main.obb").string()});
    callServices("gameServicesSignIn");
    callActivity("requestIAB", "(Ljava/lang/String;Ljava/lang/String;)V", {kOrbs10, "101"});
    callActivity("checkKlemvoEvent", "(Ljava/lang/String;)V", {"SECRET-CODE"});
    callServices("showUnityAds");
    EXPECT_TRUE(frames(desktop, 1).empty());
    const std::vector<std::string> expected = {"googlePlaySignedResult out", "processEndIAB", "resultKlemvoEvent 0",
                                               "unityAdsReward 0"};
    EXPECT_EQ(frames(desktop, 1), expected);
    // The coupon text typed by the player is a call argument that must not be written to the log.
    EXPECT_FALSE(engine::Log::contains("SECRET-CODE"));
}

TEST_F(DesktopHostTest, EveryCallIsLoggedWithItsRoleAndMethod) {
    host::DesktopHost desktop(settings());
    host::installHost(&desktop);
    callActivity("disableScreenLock", "()V");
    callActivity("googleAnalyticSendScreen", "(Ljava/lang/String;)V", {"Battle Scene"});
    callActivity("googleCloudLoad", "(I)V", {2});
    callServices("submitScore", "(Ljava/lang/String;J)V", {"amv2_rank_points", int64_t{1200}});
    callServices("stepAchievement", "(Ljava/lang/String;I)V", {"ach_days", 3});
    callServices("hideAd");
    for (const char* expected :
         {"activity.disableScreenLock", "activity.googleAnalyticSendScreen Battle Scene",
          "activity.googleCloudLoad index 2", "games-service.submitScore amv2_rank_points 1200",
          "games-service.stepAchievement ach_days", "games-service.hideAd"})
        EXPECT_TRUE(engine::Log::contains(expected)) << expected;
}

TEST_F(DesktopHostTest, WorkerThreadAnswersArriveOnTheMainLoopAndTheWorkerIsJoined) {
    host::DesktopSettings s = settings();
    s.answerThread = host::AnswerThread::Worker;
    {
        host::DesktopHost desktop(s);
        host::installHost(&desktop);
        desktop.launch();
        callActivity("googleCloudSave", "([BI)V", {std::vector<uint8_t>(150, 3), 1});
        callActivity("googleCloudLoad", "(I)V", {1});
        // Launch came first, so its first step leads frame 1, followed by the save and the load.
        // Frames 2 to 4 bring 50, 100 and the end, and the last two stay empty. The load already
        // sees the copy saved in the same frame.
        const std::vector<std::string> expected = {"refreshProgress 0", "googlePlayCloudSaveComplete",
                                                   "googleCloudDataLoad 150 1", "refreshProgress 50",
                                                   "refreshProgress 100", "endDownload"};
        EXPECT_EQ(frames(desktop, 6), expected);
        for (std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());

        // Handed over but not yet posted when the host goes away: still posted.
        callServices("showUnityAds");
        // There is deliberately no wait for the worker here, so the block may end while the answer
        // is still in its hands. The destructor has to let the worker finish posting before it
        // returns.
        desktop.tick();
        host::installHost(nullptr);
    }
    // The host is already gone, so the queued answer has to run without it.
    engine::TaskQueue::drain();
    EXPECT_EQ(events.back(), "unityAdsReward 1");
}

TEST_F(DesktopHostTest, CommandLineOptions) {
    struct Row {
        const char* option;
        bool taken;
        std::function<bool(const host::DesktopSettings&)> holds;
    };
    using S = const host::DesktopSettings&;
    // Refused rows check that the default survived: 3 for the coupon, 1 for the video and the
    // delay, three download steps. The coupon range ends at 6, so 6 is taken and 7 is not. An
    // empty step list is valid, but one empty entry, as in "10,,20", rejects the whole option.
    const std::vector<Row> rows = {
        {"--coupon=0", true, [](S s) { return s.couponAnswer == 0; }},
        {"--coupon=6", true, [](S s) { return s.couponAnswer == 6; }},
        {"--coupon=7", false, [](S s) { return s.couponAnswer == 3; }},
        {"--coupon=", false, [](S s) { return s.couponAnswer == 3; }},
        {"--coupon=2x", false, [](S s) { return s.couponAnswer == 3; }},
        {"--video=0", true, [](S s) { return s.videoAnswer == 0; }},
        {"--video=2", false, [](S s) { return s.videoAnswer == 1; }},
        {"--sign-in=fail", true, [](S s) { return !s.signInSucceeds; }},
        {"--sign-in=maybe", false, [](S s) { return s.signInSucceeds; }},
        {"--billing=cancel", true, [](S s) { return !s.billingBuys; }},
        {"--early-end", true, [](S s) { return s.earlyEnd; }},
        {"--answer-delay=0", true, [](S s) { return s.answerDelayFrames == 0; }},
        {"--answer-delay=-1", false, [](S s) { return s.answerDelayFrames == 1; }},
        {"--answer-thread=worker", true, [](S s) { return s.answerThread == host::AnswerThread::Worker; }},
        {"--download-steps=10,20", true, [](S s) { return s.downloadSteps == std::vector<int>{10, 20}; }},
        {"--download-steps=", true, [](S s) { return s.downloadSteps.empty(); }},
        {"--download-steps=10,,20", false, [](S s) { return s.downloadSteps.size() == 3; }},
        {"--archive=/tmp/main.obb", true, [](S s) { return s.archivePath == "/tmp/main.obb"; }},
        {"--cloud-folder=/tmp/c", true, [](S s) { return s.cloudFolder == "/tmp/c"; }},
        {"--fullscreen", false, [](S s) { return !s.earlyEnd; }},
        {"coupon=0", false, [](S s) { return s.couponAnswer == 3; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        // Fresh settings for each row, so a value taken from one option cannot hide a wrong result
        // in the next.
        host::DesktopSettings s;
        EXPECT_EQ(host::DesktopHost::applyOption(s, row.option), row.taken);
        EXPECT_TRUE(row.holds(s));
    }
}

}  // namespace
