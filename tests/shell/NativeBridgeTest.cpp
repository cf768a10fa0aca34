#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "core/CloudCopy.h"
#include "core/FileOperation.h"
#include "core/UserData.h"
#include "engine/base/Log.h"
#include "host/NativeCallbacks.h"
#include "shell/GooglePlayIAB.h"
#include "shell/JNIBridge.h"
#include "shell/NativeCallbacks.h"

namespace bridge_test {
namespace {

namespace fs = std::filesystem;

// A purchase of this product credits 50000 war funds and 12500 orbs, the amounts the billing tests
// expect.
const std::string kOrbs10 = "com.qvx.ambervault2_ad.raising_orbs10";

// An empty list gives an empty string, which is why an expected effect with no events begins with
// " | ".
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : "; ") + s;
    return out;
}

class NativeBridgeTest : public BridgeTest {
protected:
    // The billing's busy state, set by a request the host never answers.
    void makeBillingBusy() {
        // The answer mode must be set before the request goes out. With no answer coming, only the
        // callback under test can end the busy state.
        recording.setAnswerMode("requestIAB", host::AnswerMode::Never);
        GooglePlayIAB::sharedInstance()->requestIAB(kOrbs10, "101");
        ASSERT_TRUE(GooglePlayIAB::sharedInstance()->isBusy());
    }

    // What the screens heard, then the state the callbacks may change.
    std::string effect() {
        // Events and state go into one string so that a row also fails on a side effect it did not
        // expect. A progress of 50 reads "download.refreshProgress 50 | downloadFile=0 cloud=1
        // busy=1", where cloud=1 is CloudWaiting.
        DataManager* dm = data();
        return joined(heard.events) + " | downloadFile=" + std::to_string(dm->isDownloadFile()) +
               " cloud=" + std::to_string(dm->cloudTransferState) +
               " busy=" + std::to_string(GooglePlayIAB::sharedInstance()->isBusy());
    }

    // Counts lines, not occurrences: a line holding the fragment twice counts once.
    size_t linesContaining(const std::string& fragment) {
        size_t n = 0;
        for (const auto& line : engine::Log::lines())
            if (line.text.find(fragment) != std::string::npos) ++n;
        return n;
    }
};

// None is for the billing answers, which go to no screen; all three screens are live for those
// rows.
enum class Target { Download, Title, WorldMap, None };

struct Routed {
    const char* name;
    Target target;
    // Whether the target itself is live; it has no effect when the target is None.
    bool live;
    std::function<void()> deliver;
    std::string expected;
};

// Each row starts with the other screens live, the target live or not, the
// cloud transfer waiting and the billing busy; the host's answer must change
// nothing until the frame's queue drain.
TEST_F(NativeBridgeTest, EachCallbackReachesItsScreenOnlyWhenItIsLive) {
    // The state each row starts from, and keeps unless the callback is meant to change it.
    const std::string idle = "downloadFile=0 cloud=1 busy=1";
    // Progress is clamped to 0..100, so 250 arrives as 100 and -7 as 0, and any reward other than
    // 0 counts as 1. A null cloud copy stays distinct from one of 0 bytes, and index 13 is passed
    // on unchecked by the bridge. With no download scene, the end of the download sets the flag
    // instead of being lost. Both billing rows turn busy=1 into busy=0 and touch nothing else.
    const std::vector<Routed> rows = {
        {"refreshProgress", Target::Download, true, [] { host::deliverRefreshProgress(50); },
         "download.refreshProgress 50 | " + idle},
        {"refreshProgress above 100", Target::Download, true, [] { host::deliverRefreshProgress(250); },
         "download.refreshProgress 100 | " + idle},
        {"refreshProgress below 0", Target::Download, true, [] { host::deliverRefreshProgress(-7); },
         "download.refreshProgress 0 | " + idle},
        {"refreshProgress, no download scene", Target::Download, false, [] { host::deliverRefreshProgress(50); },
         " | " + idle},
        {"endDownload", Target::Download, true, [] { host::deliverEndDownload(); },
         "download.scheduleEndDownload | " + idle},
        {"endDownload, no download scene", Target::Download, false, [] { host::deliverEndDownload(); },
         " | downloadFile=1 cloud=1 busy=1"},
        {"googlePlaySignedResult", Target::Title, true, [] { host::deliverGooglePlaySignedResult(); },
         "title.refreshSignBtn out | " + idle},
        {"googlePlaySignedResult, no title", Target::Title, false, [] { host::deliverGooglePlaySignedResult(); },
         " | " + idle},
        // The cloud answers go to the title's transfer, which alone moves the state.
        {"googlePlayCloudSaveComplete", Target::Title, true, [] { host::deliverGooglePlayCloudSaveComplete(); },
         "title.cloudSaveComplete | " + idle},
        {"googlePlayCloudSaveComplete, no title", Target::Title, false,
         [] { host::deliverGooglePlayCloudSaveComplete(); }, " | " + idle},
        {"googleCloudDataLoad null", Target::Title, true, [] { host::deliverGoogleCloudDataLoad(std::nullopt, 3); },
         "title.cloudDataLoad null 3 | " + idle},
        {"googleCloudDataLoad 0 bytes", Target::Title, true,
         [] { host::deliverGoogleCloudDataLoad(std::vector<uint8_t>{}, 12); }, "title.cloudDataLoad 0 12 | " + idle},
        {"googleCloudDataLoad, index out of range", Target::Title, true,
         [] { host::deliverGoogleCloudDataLoad(std::vector<uint8_t>(300, 7), 13); },
         "title.cloudDataLoad 300 13 | " + idle},
        {"googleCloudDataLoad null, no title", Target::Title, false,
         [] { host::deliverGoogleCloudDataLoad(std::nullopt, 3); }, " | " + idle},
        {"resultKlemvoEvent 0", Target::WorldMap, true, [] { host::deliverResultKlemvoEvent(0); },
         "map.couponEventResult 0 | " + idle},
        {"resultKlemvoEvent 6", Target::WorldMap, true, [] { host::deliverResultKlemvoEvent(6); },
         "map.couponEventResult 6 | " + idle},
        {"resultKlemvoEvent, no map", Target::WorldMap, false, [] { host::deliverResultKlemvoEvent(0); },
         " | " + idle},
        {"unityAdsReward 1", Target::WorldMap, true, [] { host::deliverUnityAdsReward(1); },
         "map.unityRewardSucess 1 | " + idle},
        {"unityAdsReward 0", Target::WorldMap, true, [] { host::deliverUnityAdsReward(0); },
         "map.unityRewardSucess 0 | " + idle},
        {"unityAdsReward 2 counts as watched", Target::WorldMap, true, [] { host::deliverUnityAdsReward(2); },
         "map.unityRewardSucess 1 | " + idle},
        {"unityAdsReward, no map", Target::WorldMap, false, [] { host::deliverUnityAdsReward(1); }, " | " + idle},
        {"processEndIAB", Target::None, true, [] { host::deliverProcessEndIAB(); },
         " | downloadFile=0 cloud=1 busy=0"},
        {"responseIAB null", Target::None, true, [] { host::deliverResponseIAB(std::nullopt); },
         " | downloadFile=0 cloud=1 busy=0"},
    };

    for (const Routed& row : rows) {
        SCOPED_TRACE(row.name);
        dropScreens();
        heard = Heard{};
        data()->setDownloadFile(false);
        data()->cloudTransferState = CloudWaiting;
        // The previous row may have left its billing busy, so each row gets a new instance and
        // makes its own request.
        GooglePlayIAB::destroyInstanceForTests();
        makeBillingBusy();
        // A screen that is not the target is always made live, so an answer sent to the wrong one
        // would be heard. A row with Title and false has the download and map screens live and no
        // title.
        if (row.target != Target::Download || row.live) makeDownloadLive();
        if (row.target != Target::Title || row.live) makeTitleLive();
        if (row.target != Target::WorldMap || row.live) makeWorldMapLive();

        row.deliver();
        // The delivery has returned but no frame has run, so the effect must still be the starting
        // state.
        EXPECT_EQ(effect(), " | " + idle) << "ran before the queue drain";
        frame();
        EXPECT_EQ(effect(), row.expected);
    }
}

TEST_F(NativeBridgeTest, AnswersFromAnotherThreadRunOnlyInTheNextFrameOnTheMainLoop) {
    makeDownloadLive();
    makeWorldMapLive();
    // The test's own thread drives the frames, so it is the main loop here.
    const std::thread::id mainLoop = std::this_thread::get_id();

    // Through the host, and straight into the game's entries.
    recording.deliverFromAnotherThread([] {
        host::deliverRefreshProgress(30);
        host::deliverUnityAdsReward(1);
    });
    std::thread direct([] {
        NativeBridgeCallbacks::resultKlemvoEvent(2);
        NativeBridgeCallbacks::endDownload();
    });
    // Joining guarantees that the calls have been made, so an empty list below means they are
    // waiting in the queue and not merely late.
    direct.join();
    EXPECT_TRUE(heard.events.empty());

    frame();
    // Answers run in order of arrival, whether they came through the host or straight into the
    // game's entries.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"download.refreshProgress 30", "map.unityRewardSucess 1",
                                                      "map.couponEventResult 2", "download.scheduleEndDownload"}));
    for (const auto& id : heard.threads) EXPECT_EQ(id, mainLoop);
}

// A call already on the main thread gets no shortcut. Running at once would let a callback act in
// the middle of the code that triggered it.
TEST_F(NativeBridgeTest, TheGamesEntriesQueueEvenOnTheMainThread) {
    makeWorldMapLive();
    makeTitleLive();
    NativeBridgeCallbacks::unityAdsReward(0);
    NativeBridgeCallbacks::googlePlayCloudSaveComplete();
    EXPECT_TRUE(heard.events.empty());
    frame();
    EXPECT_EQ(heard.events, (std::vector<std::string>{"map.unityRewardSucess 0", "title.cloudSaveComplete"}));
}

TEST_F(NativeBridgeTest, AnswersWaitWhileTheApplicationIsInTheBackground) {
    makeWorldMapLive();
    director()->stopAnimation();
    host::deliverResultKlemvoEvent(1);
    // While the animation is stopped these frames do not drain the queue. The answer is kept, and
    // the first frame after the restart delivers it once.
    frames(3);
    EXPECT_TRUE(heard.events.empty());
    director()->startAnimation();
    frame();
    EXPECT_EQ(heard.events, std::vector<std::string>{"map.couponEventResult 1"});
}

// --- cloud copies ----------------------------------------------------------------

TEST_F(NativeBridgeTest, CloudCopiesTravelThroughTheHostByteForByteAndNothingIsWrittenByTheBridge) {
    makeTitleLive();
    SaveBytes plain;
    ASSERT_TRUE(CloudCopy::exportFile(0, plain));
    const std::string path = FileOperation::getFilePath(0);
    // Kept as plain bytes to compare with both the host's stored copy and the one that comes back.
    const std::vector<uint8_t> sent(plain.begin(), plain.end());

    // The length is passed along because the copy is binary and a zero byte would cut it short if
    // it were treated as a C string.
    JNIBridge::googleCloudSave(reinterpret_cast<const char*>(plain.data()), int(plain.size()), 0);
    EXPECT_TRUE(heard.events.empty()) << "never answered inside the call";
    frame();
    EXPECT_EQ(heard.events, std::vector<std::string>{"title.cloudSaveComplete"});
    ASSERT_EQ(recording.cloudCopies().count(0), 1u);
    EXPECT_EQ(recording.cloudCopies().at(0), sent);

    // With the local file removed, any file found at this path at the end must have been written
    // by the bridge.
    fs::remove(path);
    JNIBridge::googleCloudLoad(0);
    JNIBridge::googleCloudLoad(5);  // never saved: the host answers null
    frame();
    // The list is never cleared in this test, so the earlier save event is still at its head.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"title.cloudSaveComplete",
                                                      "title.cloudDataLoad " + std::to_string(sent.size()) + " 0",
                                                      "title.cloudDataLoad null 5"}));
    // Two loads were answered but the null one brings no bytes, so the title holds a single copy.
    ASSERT_EQ(title->copies.size(), 1u);
    EXPECT_EQ(title->copies[0], sent);
    EXPECT_EQ(linesContaining("loadDataSize: " + std::to_string(sent.size())), 1u);
    EXPECT_FALSE(fs::exists(path)) << "only the title's transfer writes save files";
}

TEST_F(NativeBridgeTest, CloudAnswersWithNoTitleLiveAreDroppedAndLogged) {
    host::deliverGooglePlayCloudSaveComplete();
    host::deliverGoogleCloudDataLoad(std::vector<uint8_t>(400, 1), 2);
    frame();
    EXPECT_TRUE(heard.events.empty());
    // No transfer was started here, and a dropped answer must not move the state away from ready.
    EXPECT_EQ(data()->cloudTransferState, CloudReady);
    // Each fragment is found once: the two drops are logged with different texts, and the second
    // names the file index.
    EXPECT_EQ(linesContaining("answer dropped"), 1u);
    EXPECT_EQ(linesContaining("copy of file 2 dropped"), 1u);
}

// --- the host's other answers, end to end ------------------------------------

TEST_F(NativeBridgeTest, RequestsAnsweredByTheHostReachTheLiveScreensInALaterFrame) {
    makeTitleLive();
    makeWorldMapLive();
    // The answers are chosen before the requests that will draw them. Both use 0, so the value
    // heard below comes from here.
    recording.answers().couponAnswer = 0;
    recording.answers().videoAnswer = 0;

    NativeUtils::signIn();
    JNIBridge::sendKlemvoEventID("AMV2-COUPON");
    NativeUtils::showUnityAds();
    EXPECT_TRUE(heard.events.empty()) << "no answer inside the outbound call";
    frames(3);
    // The button reads "in" because signIn ran first; the same callback delivered without a
    // sign-in gives "out".
    EXPECT_EQ(heard.events, (std::vector<std::string>{"title.refreshSignBtn in", "map.couponEventResult 0",
                                                      "map.unityRewardSucess 0"}));
}

TEST_F(NativeBridgeTest, TheLaunchEndsTheLiveDownloadSceneOrIsRememberedForItOnce) {
    makeDownloadLive();
    recording.launch({0, 50, 100}, false);
    frames(6);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"download.refreshProgress 0", "download.refreshProgress 50",
                                                      "download.refreshProgress 100",
                                                      "download.scheduleEndDownload"}));
    // The live scene took the end of the download, so the flag must stay down or a scene built
    // later would end at once.
    EXPECT_FALSE(data()->isDownloadFile());
}

TEST_F(NativeBridgeTest, AnEarlyEndOfDownloadIsRememberedForTheSceneStillToBeBuilt) {
    recording.launch({0, 50, 100}, true);
    frames(3);
    EXPECT_TRUE(data()->isDownloadFile());
    // Only the end is remembered. The progress values have no scene to go to and are dropped.
    EXPECT_TRUE(heard.events.empty());
}

// --- billing -------------------------------------------------------------------

TEST_F(NativeBridgeTest, OnePurchaseAtATimeIsCreditedSavedAndEndsTheBusyState) {
    GooglePlayIAB* iab = GooglePlayIAB::sharedInstance();
    UserData* user = UserData::getInstance();
    const int funds = user->warFunds;
    const int orbs = user->orbs;

    iab->requestIAB(kOrbs10, "101");
    // Arrives while the first purchase is open. It never reaches the host and is not queued for
    // later, so the totals below include the first product alone.
    iab->requestIAB("com.qvx.ambervault2_ad.raising_funds1", "101");
    EXPECT_TRUE(iab->isBusy());
    EXPECT_EQ(recording.countOf("requestIAB"), 1u) << "a second buy while one is under way is ignored";
    frames(2);
    EXPECT_FALSE(iab->isBusy());
    EXPECT_EQ(user->warFunds, funds + 50000);
    EXPECT_EQ(user->orbs, orbs + 12500);
    EXPECT_EQ(linesContaining("[GooglePlayIAB::responseIAB] productId : " + kOrbs10), 1u);
    EXPECT_EQ(linesContaining("test-0001"), 0u) << "the record (here its order id) is never logged";

    // The balances must now come from the saved file. The billing and user objects are fetched
    // again from here on, since the earlier pointers belong to the process that ended.
    restartGameProcess();
    EXPECT_EQ(UserData::getInstance()->orbs, orbs + 12500) << "saved at once";

    // A cancelled purchase only ends the busy state.
    recording.answers().billingBuys = false;
    // The host now answers without a purchase: the busy state ends as usual and the orbs stay at
    // the saved amount.
    GooglePlayIAB::sharedInstance()->requestIAB(kOrbs10, "101");
    frames(2);
    EXPECT_FALSE(GooglePlayIAB::sharedInstance()->isBusy());
    EXPECT_EQ(UserData::getInstance()->orbs, orbs + 12500);
}

struct RecordRow {
    const char* name;
    // Null and an empty string are separate cases: no record at all, and a record without text.
    std::optional<std::string> record;
    // Funds and orbs are the expected gains, not totals.
    int funds;
    int orbs;
};

TEST_F(NativeBridgeTest, APurchaseRecordCreditsOnlyTheProductItNames) {
    std::vector<RecordRow> rows;
    // Each record its own order: one order is credited once only.
    for (const PaidProduct& p : paidProducts())
        rows.push_back({p.productId, host::purchaseRecord(p.productId, "tok-SECRET-1-" + std::to_string(p.code)),
                        p.warFunds, p.orbs});
    // The text before the object is optional, so the row without it is still credited. The id has
    // to be a string at the top level of a complete object and match exactly: one trailing space,
    // a number or a nested id earns nothing. The last row opens 100000 brackets and closes none;
    // the parser has to give up on it without running out of stack.
    rows.insert(rows.end(), {
        {"no prefix", "{\"productId\":\"" + kOrbs10 + "\",\"purchaseToken\":\"tok-SECRET-2\"}", 50000, 12500},
        {"malformed", "purchase:{\"productId\":\"" + kOrbs10 + "\",\"purchaseToken\":\"tok-SECRET-3\"", 0, 0},
        {"not an object", "\"" + kOrbs10 + "\"", 0, 0},
        {"an array", "[\"" + kOrbs10 + "\"]", 0, 0},
        {"numeric productId", "purchase:{\"productId\":2003,\"purchaseToken\":\"tok-SECRET-4\"}", 0, 0},
        {"unknown id", host::purchaseRecord("com.qvx.ambervault2_ad.raising_orbs7", "tok-SECRET-5"), 0, 0},
        {"id only in a nested object", "p:{\"a\":{\"productId\":\"" + kOrbs10 + "\"}}", 0, 0},
        {"id with a trailing space", host::purchaseRecord(kOrbs10 + " ", "tok-SECRET-6"), 0, 0},
        {"empty", std::string(), 0, 0},
        {"null", std::nullopt, 0, 0},
        {"deeply nested", "x:{\"productId\":" + std::string(100000, '[') , 0, 0},
    });

    // The host stays silent until told to answer, so the row's record is the only answer to each
    // request.
    recording.setAnswerMode("requestIAB", host::AnswerMode::Manual);
    UserData* user = UserData::getInstance();
    for (const RecordRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The request names the same product in every row while the record may name another, which
        // shows that the credit follows the record.
        GooglePlayIAB::sharedInstance()->requestIAB(kOrbs10, "101");
        ASSERT_TRUE(GooglePlayIAB::sharedInstance()->isBusy());
        // The same user gathers credits across the rows, so each row is judged by the difference.
        const int funds = user->warFunds;
        const int orbs = user->orbs;
        host::deliverResponseIAB(row.record);
        frame();
        // A record that earns nothing must still end the busy state, or the next row's request
        // would be ignored.
        EXPECT_FALSE(GooglePlayIAB::sharedInstance()->isBusy());
        EXPECT_EQ(user->warFunds - funds, row.funds);
        EXPECT_EQ(user->orbs - orbs, row.orbs);
    }
    // The tokens all share this fragment, so one search after the loop covers every row.
    EXPECT_EQ(linesContaining("tok-SECRET"), 0u) << "the purchase record must never reach the log";
}

}  // namespace
}  // namespace bridge_test
