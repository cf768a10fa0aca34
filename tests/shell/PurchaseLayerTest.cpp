/*
 * Drives the store windows with taps and simulated time, and checks what reaches the host, what
 * the user is credited and which notice appears. A purchase goes from the tap on the buy button to
 * a recorded requestIAB call and comes back through deliverResponseIAB, after which a frame is run
 * before the balances are read. The answer mode has to be set before the buy, since it decides
 * whether the request stays open.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "engine/base/TextUtils.h"
#include "host/FaithfulHost.h"
#include "host/NativeCallbacks.h"
#include "support/NodeFinder.h"

namespace panel_test {
namespace {

using testing_support::tap;

const std::string kOrbs10 = "com.qvx.ambervault2_ad.raising_orbs10";

class PurchaseLayerTest : public PanelTest {
protected:
    // The amounts go in with the pack's own currency first: 10387 takes orbs then funds (12500,
    // 50000), while 10386 starts with the funds (100000, 50). Swapped amounts would give a text
    // that no notice shows.
    std::string noticeText(int id, int a, int b) {
        return engine::TextUtils::formatChecked(text(id), {engine::ArgKind::Int, engine::ArgKind::Int}, {a, b});
    }
    void open(PurchaseLayer* store) {
        store->showPopCallback(nullptr);
        stepSeconds(0.6f);
    }
    // The wait lets one carousel step finish. A second tap that comes a single frame after the
    // first is ignored, so without the wait repeated calls could move fewer packs than asked.
    void arrow(PurchaseLayer* store, bool right) {
        tap(right ? store->rightArrow : store->leftArrow);
        stepSeconds(0.2f);
    }
    std::string packFrame(PurchaseLayer* store) { return store->packPicture->getSpriteFrameName(); }
};

TEST_F(PurchaseLayerTest, TheCarouselWrapsWithItsPicturesAndPrices) {
    FixtureHost* host = runHost(SceneWorldMap);
    PurchaseLayer* store = host->orbs;
    open(store);
    EXPECT_EQ(store->priceLabel->getString(), "USD $0.99");
    arrow(store, false);
    EXPECT_EQ(store->packIndex, 5);
    EXPECT_EQ(store->priceLabel->getString(), "USD $99.99");
    EXPECT_EQ(packFrame(store), "paidOrb_100.png");
    arrow(store, true);
    EXPECT_EQ(store->packIndex, 1);
    EXPECT_EQ(packFrame(store), "paidOrb_1.png");
    // From pack 1, five steps right show packs 2, 3, 4, 5 and 1 again, so the list starts with the
    // second price and ends with the first.
    const std::vector<std::string> prices = {"USD $4.99", "USD $9.99", "USD $49.99", "USD $99.99", "USD $0.99"};
    for (const std::string& price : prices) {
        arrow(store, true);
        EXPECT_EQ(store->priceLabel->getString(), price);
    }
    // Two quick taps move one pack.
    tap(store->rightArrow);
    stepFrames(1);
    tap(store->rightArrow);
    stepSeconds(0.3f);
    EXPECT_EQ(store->packIndex, 2);
    // The stores keep separate positions: the orbs store is now on pack 2 while the funds store
    // still shows its first picture.
    EXPECT_EQ(packFrame(host->funds), "paidCoin_1.png");
    EXPECT_EQ(PurchaseLayer::getPaidProductName(1003), "com.qvx.ambervault2_ad.raising_funds10");
    EXPECT_EQ(PurchaseLayer::getPaidProductName(3001), "");
}

TEST_F(PurchaseLayerTest, ABuySendsThePackShownOnceAndTheCreditIsAnnouncedAfterADelay) {
    recordingHost().setAnswerMode("requestIAB", host::AnswerMode::Manual);
    FixtureHost* host = runHost(SceneWorldMap);
    PurchaseLayer* store = host->orbs;
    open(store);
    arrow(store, true);
    arrow(store, true);
    tap(store->buyButton);
    tap(store->buyButton);
    auto calls = recordingHost().callsTo("requestIAB");
    ASSERT_EQ(calls.size(), 1u) << "a buy while one is under way calls nothing";
    EXPECT_EQ(calls[0].call.args[0].asString(), kOrbs10);
    EXPECT_EQ(calls[0].call.args[1].asString(), "101");

    UserData* user = UserData::getInstance();
    // Balances are read after the request but before its answer, so the checks below measure only
    // what the answer adds.
    const int funds = user->warFunds;
    const int orbs = user->orbs;
    host::deliverResponseIAB(host::purchaseRecord(kOrbs10, "o-1"));
    frame();
    EXPECT_EQ(user->orbs, orbs + 12500);
    EXPECT_EQ(user->warFunds, funds + 50000);
    const std::string notice = noticeText(10387, 12500, 50000);
    stepSeconds(0.3f);
    EXPECT_EQ(testing_support::findLabelWithText(notice), nullptr) << "not before 0.4 s";
    stepSeconds(0.15f);
    EXPECT_NE(testing_support::findLabelWithText(notice), nullptr);
    EXPECT_EQ(effectsPlayed("sound/se_ring.wav"), 1);
    EXPECT_EQ(recordingHost().countOf("unlockAchievement"), 1u);
}

TEST_F(PurchaseLayerTest, TheNoticeShowsWhileTheWindowSlidesOutButNotAfterItDied) {
    recordingHost().setAnswerMode("requestIAB", host::AnswerMode::Manual);
    FixtureHost* host = runHost(SceneFormation);
    PurchaseLayer* store = host->funds;
    open(store);
    tap(store->buyButton);
    // Two frames after the close the window is still sliding out, so the answer arrives while
    // there is a window to announce it.
    store->closeCallback(nullptr);
    stepFrames(2);
    host::deliverResponseIAB(host::purchaseRecord("com.qvx.ambervault2_ad.raising_funds1", "o-1"));
    frame();
    stepSeconds(0.5f);
    EXPECT_NE(testing_support::findLabelWithText(noticeText(10386, 100000, 50)), nullptr);

    // The screen goes; a late answer is credited without a notice.
    open(store);
    tap(store->buyButton);
    director()->replaceScene(engine::Scene::create());
    stepFrames(2);
    EXPECT_EQ(UserData::getInstance()->purchaseLayer, nullptr) << "the dead window is forgotten";
    const int funds = UserData::getInstance()->warFunds;
    host::deliverResponseIAB(host::purchaseRecord("com.qvx.ambervault2_ad.raising_funds1", "o-2"));
    frame();
    stepSeconds(0.5f);
    EXPECT_EQ(UserData::getInstance()->warFunds, funds + 100000);
    // The single ring belongs to the first purchase, so the late credit added its funds without a
    // sound.
    EXPECT_EQ(effectsPlayed("sound/se_ring.wav"), 1);
}

TEST_F(PurchaseLayerTest, OpeningAStoreEndsARequestTheHostNeverAnswered) {
    recordingHost().setAnswerMode("requestIAB", host::AnswerMode::Never);
    FixtureHost* host = runHost(SceneHeroCards);
    open(host->orbs);
    tap(host->orbs->buyButton);
    EXPECT_TRUE(GooglePlayIAB::sharedInstance()->isBusy());
    host->orbs->closeCallback(nullptr);
    open(host->orbs);
    // A request left open would make the next buy do nothing, so it must be cleared before the
    // second tap for the count to reach 2.
    EXPECT_FALSE(GooglePlayIAB::sharedInstance()->isBusy());
    tap(host->orbs->buyButton);
    EXPECT_EQ(recordingHost().countOf("requestIAB"), 2u);
}

}  // namespace
}  // namespace panel_test
