/*
 * Plays the coupon, ad plane and transport toasts against the project's data. The coupon and plane
 * tests open the map, tap through popups and let the recording host capture the call, then answer
 * it at once or when the test delivers the result. They check the effects on the live user, the
 * saved slot, the labels and the log. A host set to answer by hand must be switched before the tap
 * that makes the call. The toast test opens no map and only compares formatted strings.
 */
#include "campaign/AdPlane.h"
#include "campaign/WorldMapFixture.h"
#include "campaign/WorldMapRules.h"
#include "host/NativeCallbacks.h"

namespace {

using namespace worldmap_test;

// The plane flies anywhere on the map; a finger reaches it on the screen.
void bringIntoView(WorldMapScene* m, AdPlane* plane) {
    // The map layer can be scrolled and scaled, so the screen point is converted to the layer's
    // own coordinates first.
    plane->setPosition(m->mapLayer->convertToNodeSpace({400, 300}));
    plane->setNewPosMoving();
}

class WorldMapCouponTest : public WorldMapTest {
protected:
    // The default boot is English in 2017, where no coupon button exists, so this one picks Korean
    // and a day in 2015.
    void SetUp() override { bootWith(engine::DeviceLanguage::Korean, {2015, 6, 1}); }
};

TEST_F(WorldMapCouponTest, CodeReachesTheHostAndAnAcceptedAnswerCreditsAndSavesOnce) {
    // With a manual answer the test can look at the sent code and note the balances before any
    // credit arrives.
    recordingHost().setAnswerMode("checkKlemvoEvent", host::AnswerMode::Manual);
    WorldMapScene* m = openMap();
    ASSERT_NE(m->couponButton, nullptr);
    testing_support::tap(m->couponButton);
    PopupLayer* pop = settledPopup();
    ASSERT_NE(pop, nullptr);
    ASSERT_NE(pop->getEditBox(), nullptr);
    pop->getEditBox()->setText("AMBER-2015");
    tapIn(pop, text(10041));
    auto calls = recordingHost().callsTo("checkKlemvoEvent");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].call.args.size(), 1u);
    EXPECT_EQ(calls[0].call.args[0].asString(), "AMBER-2015");

    // Read after sending and before the answer, so the differences below belong to the answer
    // alone.
    const int orbs = user->orbs, funds = user->warFunds;
    host::deliverResultKlemvoEvent(0);
    stepFrames(2);
    EXPECT_EQ(user->orbs, orbs + 1000);
    EXPECT_EQ(user->warFunds, funds + 100000);
    EXPECT_TRUE(engine::KeyValueStore::shared().getBool("Klemvo_coupon"));
    EXPECT_FALSE(m->couponButton->isVisible());
    // The live user could change without a save; reading slot 1 back shows that the credit was
    // stored too.
    EXPECT_EQ(DataManager::getInstance()->getSlotData(1)->orbs, orbs + 1000);
    EXPECT_NE(testing_support::findLabelWithText(WorldMapRules::couponResultText(0)), nullptr);
    // A second answer nobody asked for changes nothing.
    host::deliverResultKlemvoEvent(0);
    // A second credit would show as orbs + 2000; instead the answer only leaves one log line.
    stepFrames(2);
    EXPECT_EQ(user->orbs, orbs + 1000);
    EXPECT_EQ(linesContaining("coupon result 0 with no code sent"), 1u);
}

TEST_F(WorldMapCouponTest, RefusalsOnlyShowTheirTextAndAnEmptyCodeIsNotSent) {
    recordingHost().setAnswerMode("checkKlemvoEvent", host::AnswerMode::Manual);
    WorldMapScene* m = openMap();
    testing_support::tap(m->couponButton);
    // The edit box is still untouched here, so confirming must not reach the host.
    tapIn(settledPopup(), text(10041));
    EXPECT_EQ(recordingHost().countOf("checkKlemvoEvent"), 0u);

    // The second round taps the same button again, so a refusal has to leave it usable.
    for (int code : {2, 9}) {
        testing_support::tap(m->couponButton);
        PopupLayer* pop = settledPopup();
        pop->getEditBox()->setText("USED");
        tapIn(pop, text(10041));
        const int orbs = user->orbs;
        host::deliverResultKlemvoEvent(code);
        stepFrames(2);
        EXPECT_EQ(user->orbs, orbs);
        EXPECT_FALSE(engine::KeyValueStore::shared().getBool("Klemvo_coupon"));
    }
    EXPECT_NE(testing_support::findLabelWithText("이미 사용한 코드입니다."), nullptr);
}

// The fixture's default boot differs in both language and year.
TEST_F(WorldMapTest, NoCouponOutsideKoreanOr2015) {
    WorldMapScene* m = openMap();
    EXPECT_EQ(m->couponButton, nullptr);
}

TEST_F(WorldMapTest, PlaneTappedOffersTheVideoAndTheRewardFollowsTheAnswer) {
    // Half a second instead of the default 1.1 puts the first tap inside the locked second; the
    // 0.7 added later brings the total to 1.2, past it.
    WorldMapScene* m = openMap(true, 0.5f);
    ASSERT_NE(m->mapLayer->adPlane, nullptr);
    AdPlane* plane = m->mapLayer->adPlane;
    bringIntoView(m, plane);
    // Locked in the first second: no offer, still flying.
    testing_support::tap(plane->planeButton);
    stepFrames(1);
    EXPECT_EQ(m->currentPopup, nullptr);
    EXPECT_EQ(plane->offered, 0);
    stepSeconds(0.7f);

    testing_support::tap(plane->planeButton);
    EXPECT_EQ(popupText(), text(10752));
    EXPECT_EQ(plane->offered, 1);
    // The plane stands still while its offer is open; the next test shows it moving again after a
    // refusal.
    EXPECT_EQ(plane->getNumberOfRunningActions(), 0u);
    // Set by hand so that the check after the reward can see it cleared.
    DataManager::getInstance()->dailyBonusPending = true;
    const int orbs = user->orbs;
    tapIn(m->currentPopup, text(10041));
    // Accepting takes the plane off the map, so the local pointer is not used from here on.
    EXPECT_EQ(m->mapLayer->adPlane, nullptr);
    EXPECT_EQ(recordingHost().countOf("showUnityAds"), 1u);
    stepFrames(3);  // the host's answer: watched to the end
    EXPECT_EQ(user->orbs, orbs);
    // The reward comes a moment after the host's answer: the balance is unchanged after three
    // frames and 30 higher after this wait.
    stepSeconds(0.45f);
    EXPECT_EQ(user->orbs, orbs + 30);
    EXPECT_FALSE(DataManager::getInstance()->dailyBonusPending);
    EXPECT_EQ(DataManager::getInstance()->getSlotData(1)->orbs, orbs + 30);
    EXPECT_NE(testing_support::findLabelWithText(text(10754)), nullptr);
}

TEST_F(WorldMapTest, UnfinishedVideoPaysFiftyAndADeclinedOfferFliesOn) {
    recordingHost().setAnswerMode("showUnityAds", host::AnswerMode::Manual);
    WorldMapScene* m = openMap(true);
    AdPlane* plane = m->mapLayer->adPlane;
    ASSERT_NE(plane, nullptr);
    bringIntoView(m, plane);
    testing_support::tap(plane->planeButton);
    settledPopup();
    // Back counts as a refusal: the popup goes, the offered mark returns to 0 and the flight
    // resumes, so the same plane can be tapped again.
    testing_support::pressBack();  // declines
    stepFrames(1);
    EXPECT_EQ(m->currentPopup, nullptr);
    EXPECT_EQ(plane->offered, 0);
    EXPECT_GT(plane->getNumberOfRunningActions(), 0u);

    stepSeconds(1);  // the offer has slid away
    testing_support::tap(plane->planeButton);
    tapIn(settledPopup(), text(10041));
    const int orbs = user->orbs;
    // Answer 0 means the video was not watched to the end, which pays 50 where a full view pays
    // 30.
    host::deliverUnityAdsReward(0);
    stepSeconds(0.5f);
    EXPECT_EQ(user->orbs, orbs + 50);
    EXPECT_NE(testing_support::findLabelWithText(text(10753)), nullptr);
}

}  // namespace

namespace {

using namespace worldmap_test;

// The three transport toasts with the shipped texts, in each language's order.
class WorldMapToastTest : public WorldMapTest, public testing::WithParamInterface<engine::DeviceLanguage> {
protected:
    void SetUp() override { bootWith(GetParam(), {2017, 7, 14}); }
};

TEST_P(WorldMapToastTest, ShippedTextsTakeTheirArgumentsInTheLanguagesOrder) {
    DataManager* dm = DataManager::getInstance();
    // Japanese shares the Korean order: castles first, then ether or names. English puts ether and
    // names before the castles. The day count is last in both.
    const bool english = GetParam() == engine::DeviceLanguage::English;
    const std::string f1 = text(10691), f2 = text(10692), f3 = text(10693);
    // Ether and names choose the text: ether alone takes f1, names alone f2, both together f3.
    auto toast = [&](int ether, const std::string& names) {
        return WorldMapRules::transportToast(dm->language, ether, names, "Ash", "Elm", 4, f1, f2, f3);
    };
    using engine::TextUtils::format;
    EXPECT_EQ(toast(120, ""), english ? format(f1.c_str(), 120, "Ash", "Elm", 4) : format(f1.c_str(), "Ash", "Elm", 120, 4));
    EXPECT_EQ(toast(0, "A, B"),
              english ? format(f2.c_str(), "A, B", "Ash", "Elm", 4) : format(f2.c_str(), "Ash", "Elm", "A, B", 4));
    EXPECT_EQ(toast(7, "A"),
              english ? format(f3.c_str(), 7, "A", "Ash", "Elm", 4) : format(f3.c_str(), "Ash", "Elm", 7, "A", 4));
    EXPECT_EQ(linesContaining("left unformatted"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Languages, WorldMapToastTest,
                         testing::Values(engine::DeviceLanguage::English, engine::DeviceLanguage::Korean,
                                         engine::DeviceLanguage::Japanese));

}  // namespace
