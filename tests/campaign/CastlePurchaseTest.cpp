/*
 * Checks that Orbs credited by a store purchase while the exchange window is open are neither lost
 * nor overwritten when the exchange is confirmed. The test starts a purchase, leaves it
 * unanswered, opens the exchange, delivers the answer and only then confirms. It then leaves the
 * castle and restarts the game to read the result back from the save.
 */
#include <gtest/gtest.h>

#include "ManagementFixture.h"
#include "host/FaithfulHost.h"
#include "host/NativeCallbacks.h"
#include "shell/GooglePlayIAB.h"
#include "shell/NativeCallbacks.h"
#include "shell/PurchaseLayer.h"

namespace campaign_test {
namespace {

class CastlePurchaseTest : public ManagementTest {
protected:
    void SetUp() override {
        ManagementTest::SetUp();
        GooglePlayIAB::destroyInstanceForTests();
        NativeBridgeCallbacks::install();
        // Manual mode leaves the purchase request pending, so the test decides when the answer
        // arrives: after the slider has fixed the amount to spend.
        recordingHost().setAnswerMode("requestIAB", host::AnswerMode::Manual);
    }
    void TearDown() override {
        NativeBridgeCallbacks::uninstall();
        GooglePlayIAB::destroyInstanceForTests();
        ManagementTest::TearDown();
    }
};

// The exchange spends Orbs chosen from what was held when it opened; a pack
// credited while it is open must survive its OK, in memory and in the save.
TEST_F(CastlePurchaseTest, APurchaseCreditedDuringTheExchangeSurvivesItsOk) {
    user->saveGame();
    open();
    ASSERT_NE(scene, nullptr);
    scene->orbsStore->showPopCallback(nullptr);
    stepSeconds(0.6f);
    scene->orbsStore->buyItemCallback(nullptr);
    ASSERT_EQ(recordingHost().countOf("requestIAB"), 1u);
    scene->orbsStore->closeCallback(nullptr);
    stepSeconds(0.6f);

    const int ether = castle->ether;
    scene->showExchangPop(true);
    scene->setSliderX(10000);
    ASSERT_EQ(scene->exchangeOrbs, 500);
    const int gained = scene->exchangeEther;

    host::deliverResponseIAB(host::purchaseRecord("com.qvx.ambervault2_ad.raising_orbs1", "castle-1"));
    testing_support::stepOneFrame();
    ASSERT_EQ(user->orbs, 1500);
    // The OK subtracts the 500 chosen earlier from the current 1500; writing back a balance
    // remembered from the opening would leave 0.
    scene->processExchangeCallback(nullptr);
    EXPECT_EQ(user->orbs, 1000) << "500 spent, the 1000 bought kept";
    EXPECT_EQ(castle->ether, ether + gained);

    scene->worldCallback(nullptr);
    restartGameProcess();
    UserData* again = UserData::getInstance();
    EXPECT_EQ(again->orbs, 1000);
    EXPECT_EQ(again->castles[kCastleIndex]->ether, ether + gained);
}

}  // namespace
}  // namespace campaign_test
