/*
 * Plays purchase answers from the host against two save slots and checks where the credit lands:
 * in the campaign in memory, in the slot's file and in the slot index. SetUp makes both slots,
 * keeps their starting money in start and loads slot 1. A test then calls buy, feeds records
 * through answer or end, which also run a frame, and compares money. readBack restarts the game
 * process and drops the billing object, so checks on the campaign in memory or on isBusy must come
 * before it.
 */
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "core/DataManager.h"
#include "core/SaveStream.h"
#include "core/UserData.h"
#include "engine/base/Log.h"
#include "host/FaithfulHost.h"
#include "host/NativeCallbacks.h"
#include "shell/GooglePlayIAB.h"

namespace bridge_test {
namespace {

const std::string kOrbs10 = "com.qvx.ambervault2_ad.raising_orbs10";
const std::string kFunds1 = "com.qvx.ambervault2_ad.raising_funds1";

struct Money {
    int funds = 0;
    int orbs = 0;
    bool operator==(const Money&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Money& m) {
    return out << "{" << m.funds << ", " << m.orbs << "}";
}

// Two used slots on disk; the test plays slot 1.
class BillingTest : public BridgeTest {
public:
    void SetUp() override {
        BridgeTest::SetUp();
        recording.setAnswerMode("requestIAB", host::AnswerMode::Manual);
        for (int slot : {2, 1}) {
            data()->currentSlot = slot;
            data()->makeNewData();
        }
        // The braced list is evaluated left to right, and both reads release the campaign and move
        // currentSlot. play(1) has to come after them, or buy would run with slot 2 current and no
        // campaign loaded.
        start = {readSlot(1), readSlot(2)};
        play(1);
    }

    // The campaign of a slot in memory, as the save-slot list leaves it.
    void play(int slot) {
        UserData::releaseInstance();
        data()->currentSlot = slot;
        data()->changeMyNation();
        UserData::getInstance();
    }

    // What the next start of the process reads from the slot's file and the index.
    std::pair<Money, Money> readBack(int slot) {
        // The restart comes first so that both amounts are read from disk and not from objects the
        // purchase has just changed. The index is read before the campaign is loaded, so loading
        // cannot influence it.
        restartGameProcess();
        GooglePlayIAB::destroyInstanceForTests();
        DataManager* dm = data();
        Money index{dm->getSlotData(slot)->warFunds, dm->getSlotData(slot)->orbs};
        UserData::releaseInstance();
        dm->currentSlot = slot;
        dm->changeMyNation();
        UserData* user = UserData::getInstance();
        Money file{user->warFunds, user->orbs};
        // Leaves no campaign in memory and currentSlot on the slot just read, so a caller that
        // wants to go on playing has to call play again.
        UserData::releaseInstance();
        return {file, index};
    }
    Money readSlot(int slot) { return readBack(slot).first; }

    void buy(const std::string& productId = kOrbs10) { GooglePlayIAB::sharedInstance()->requestIAB(productId, "101"); }
    void answer(std::optional<std::string> record) {
        host::deliverResponseIAB(std::move(record));
        frame();
    }
    void end() {
        host::deliverProcessEndIAB();
        frame();
    }

    std::pair<Money, Money> start;
};

struct BillingRow {
    const char* name;
    std::function<void(BillingTest&)> run;
    int orbPacksSlot1;  // 10-Orbs packs credited to each slot
    int orbPacksSlot2;
    bool campaignAfter;  // a campaign is in memory once the answers are in
};

// The rows show what makes a record count. A repeated order id adds nothing, a new id adds a pack
// even after the end, and a record without an id counts only while a request is pending. When two
// records without an id follow one request, the first is credited and the second finds nothing
// pending, so one pack results.
TEST_F(BillingTest, EachPurchaseIsCreditedOnceToTheSlotThatAskedAndSavedAtOnce) {
    using host::purchaseRecord;
    const std::vector<BillingRow> rows = {
        {"the 10-Orbs pack",
         [](BillingTest& t) { t.buy(); t.answer(purchaseRecord(kOrbs10, "o-1")); t.end(); }, 1, 0, true},
        {"the same record twice",
         [](BillingTest& t) {
             t.buy();
             t.answer(purchaseRecord(kOrbs10, "o-1"));
             t.answer(purchaseRecord(kOrbs10, "o-1"));
             t.end();
             t.answer(purchaseRecord(kOrbs10, "o-1"));
         }, 1, 0, true},
        {"a new order id after the end of purchase",
         [](BillingTest& t) {
             t.buy();
             t.answer(purchaseRecord(kOrbs10, "o-1"));
             t.end();
             t.answer(purchaseRecord(kOrbs10, "o-2"));
         }, 2, 0, true},
        {"a cancel", [](BillingTest& t) { t.buy(); t.end(); }, 0, 0, true},
        {"an unknown product",
         [](BillingTest& t) { t.buy(); t.answer(purchaseRecord("com.qvx.ambervault2_ad.raising_orbs7", "o-1")); },
         0, 0, true},
        {"no product id", [](BillingTest& t) { t.buy(); t.answer("purchase:{\"orderId\":\"o-1\"}"); }, 0, 0, true},
        {"no order id while the request is pending",
         [](BillingTest& t) {
             t.buy();
             t.answer("purchase:{\"productId\":\"" + kOrbs10 + "\"}");
             t.answer("purchase:{\"productId\":\"" + kOrbs10 + "\"}");
         }, 1, 0, true},
        {"no order id, nothing pending",
         [](BillingTest& t) { t.buy(); t.end(); t.answer("purchase:{\"productId\":\"" + kOrbs10 + "\"}"); },
         0, 0, true},
        {"no campaign in memory (the save-slot list)",
         [](BillingTest& t) {
             t.buy();
             UserData::releaseInstance();
             t.answer(purchaseRecord(kOrbs10, "o-1"));
             t.answer(purchaseRecord(kOrbs10, "o-1"));
         }, 1, 0, false},
        {"another slot's campaign in memory",
         [](BillingTest& t) {
             t.buy();
             t.play(2);
             t.answer(purchaseRecord(kOrbs10, "o-1"));
             EXPECT_EQ(UserData::getInstance()->orbs, t.start.second.orbs) << "the campaign in memory is untouched";
         }, 1, 0, true},
    };

    for (const BillingRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets new slots and a new billing object, so o-1 in one row is not a repeat of
        // o-1 in the row before. The first TearDown undoes the setup GoogleTest has already run.
        TearDown();
        SetUp();
        recording.clearRecords();
        row.run(*this);
        EXPECT_FALSE(GooglePlayIAB::sharedInstance()->isBusy());
        EXPECT_EQ(UserData::hasInstance(), row.campaignAfter) << "no campaign is built to take a credit";
        const int packs = row.orbPacksSlot1 + row.orbPacksSlot2;
        EXPECT_EQ(recording.countOf("unlockAchievement"), size_t(packs)) << "the achievement on every credit";

        auto [file1, index1] = readBack(1);
        auto [file2, index2] = readBack(2);
        // Two packs on slot 1 must add 2 * 50000 = 100000 funds and 2 * 12500 = 25000 orbs. A slot
        // with zero packs must read back exactly its starting money.
        Money want1{start.first.funds + 50000 * row.orbPacksSlot1, start.first.orbs + 12500 * row.orbPacksSlot1};
        Money want2{start.second.funds + 50000 * row.orbPacksSlot2, start.second.orbs + 12500 * row.orbPacksSlot2};
        EXPECT_EQ(file1, want1);
        EXPECT_EQ(index1, want1);
        EXPECT_EQ(file2, want2);
        EXPECT_EQ(index2, want2);
    }
}

TEST_F(BillingTest, APurchaseForASlotNoLongerUsedIsRefusedNamingTheProduct) {
    buy(kFunds1);
    UserData::releaseInstance();
    data()->currentSlot = 1;
    // The slot is deleted after the request went out, so the answer arrives for a slot that has no
    // campaign left to credit.
    data()->deleteData();
    UserData::releaseInstance();
    expectErrorLog("no campaign for the purchase of " + kFunds1);
    expectErrorLog("slot 1 is not in use");
    answer(host::purchaseRecord(kFunds1, "o-1"));
    EXPECT_FALSE(UserData::hasInstance());
    EXPECT_EQ(readSlot(2), start.second);
}

TEST_F(BillingTest, AFailedSaveKeepsTheCreditInMemory) {
    buy();
    expectErrorLog("can not create file");
    expectErrorLog("the credit stays in memory");
    // Armed after SetUp and buy, so that the failure meets the save of the credit and is not used
    // up by the writes that made the slots.
    SaveStream::failNextWriteForTests(SaveStream::Fault::Rename);
    answer(host::purchaseRecord(kOrbs10, "o-1"));
    EXPECT_EQ(UserData::getInstance()->orbs, start.first.orbs + 12500);
}

// The record ends in two closing braces. A reader that stopped at the first one would cut the
// outer object short and be left with broken JSON. The check in memory comes first because
// readSlot releases the campaign.
TEST_F(BillingTest, ARecordWhoseFirstObjectIsNestedIsReadWhole) {
    buy();
    answer("{\"productId\":\"" + kOrbs10 + "\",\"orderId\":\"o-9\",\"extra\":{\"a\":1}}");
    EXPECT_EQ(UserData::getInstance()->orbs, start.first.orbs + 12500);
    EXPECT_EQ(readSlot(1).orbs, start.first.orbs + 12500);
}

}  // namespace
}  // namespace bridge_test
