/*
 * Turns a store purchase into War Funds and Orbs for a campaign slot. requestIAB marks the flow
 * busy, remembers the slot and calls the host. The host's answer enters at responseIAB, which
 * parses the record, refuses repeated orders and unknown products, and hands the pack to credit.
 * That pays the campaign in memory when it is the right slot, and the saved slot otherwise. The
 * singleton holds the state that links these steps: the busy flag, the slot and the orders already
 * credited.
 */
#include "shell/GooglePlayIAB.h"

#include <memory>
#include <optional>

#include <rapidjson/document.h>

#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/base/Log.h"
#include "shell/AchievementIds.h"
#include "shell/JNIBridge.h"
#include "shell/NativeUtils.h"

namespace {

std::unique_ptr<GooglePlayIAB> gInstance;

// Product ids come from the host; keep a stray long one from flooding the log.
constexpr int kMaxLoggedIdChars = 80;

// A missing or non-string order id stays nullopt. An empty string is still a value and counts as
// an id.
struct PurchaseFields {
    std::string productId;
    std::optional<std::string> orderId;
};

// The record's object when it is one JSON object with a string "productId".
std::optional<PurchaseFields> readObject(const std::string& json) {
    rapidjson::Document doc;
    // Iterative: a hostile record nested deeply must not exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) return std::nullopt;
    // Looked up without comparing member iterators (ambiguous under C++20).
    if (!doc.HasMember("productId") || !doc["productId"].IsString()) return std::nullopt;
    PurchaseFields out;
    // Copied with its length, so a zero character inside the JSON string does not cut the id short
    // and make it equal to a known one.
    out.productId.assign(doc["productId"].GetString(), doc["productId"].GetStringLength());
    if (doc.HasMember("orderId") && doc["orderId"].IsString())
        out.orderId = std::string(doc["orderId"].GetString(), doc["orderId"].GetStringLength());
    return out;
}

// The object after the record's prefix; when that names no product (the
// first ":{" sat inside the object), the record read whole.
std::optional<PurchaseFields> readRecord(const std::string& record) {
    std::string json = record;
    size_t cut = json.find(":{");
    // The cut removes the colon but keeps the brace: tag:{"productId":"x"} has its match at 3, and
    // erasing 4 characters leaves {"productId":"x"}.
    if (cut != std::string::npos) json.erase(0, cut + 1);
    if (auto fields = readObject(json)) return fields;
    // A bare object such as {"a":{"b":1},"productId":"x"} is cut in its middle and fails to parse,
    // so the uncut record is tried. Without a cut both texts are the same and a second read would
    // gain nothing.
    if (cut != std::string::npos) return readObject(record);
    return std::nullopt;
}

}  // namespace

const std::array<PaidProduct, 10>& paidProducts() {
    // The columns are code, product id, War Funds and Orbs; each pack credits both amounts. The
    // table is static, so the pointers findPaidProduct returns stay valid after the call.
    static const std::array<PaidProduct, 10> products = {{
        {1001, "com.qvx.ambervault2_ad.raising_funds1", 100000, 50},
        {1002, "com.qvx.ambervault2_ad.raising_funds5", 575000, 250},
        {1003, "com.qvx.ambervault2_ad.raising_funds10", 1250000, 500},
        {1004, "com.qvx.ambervault2_ad.raising_funds50", 6750000, 2500},
        {1005, "com.qvx.ambervault2_ad.raising_funds100", 14500000, 5000},
        {2001, "com.qvx.ambervault2_ad.raising_orbs1", 5000, 1000},
        {2002, "com.qvx.ambervault2_ad.raising_orbs5", 25000, 5750},
        {2003, "com.qvx.ambervault2_ad.raising_orbs10", 50000, 12500},
        {2004, "com.qvx.ambervault2_ad.raising_orbs50", 250000, 67500},
        {2005, "com.qvx.ambervault2_ad.raising_orbs100", 500000, 145000},
    }};
    return products;
}

const PaidProduct* findPaidProduct(const std::string& productId) {
    for (const PaidProduct& p : paidProducts())
        if (productId == p.productId) return &p;
    return nullptr;
}

GooglePlayIAB* GooglePlayIAB::sharedInstance() {
    if (!gInstance) gInstance.reset(new GooglePlayIAB());
    return gInstance.get();
}

// Also forgets the credited orders and the remembered slot, as they live in the instance.
void GooglePlayIAB::destroyInstanceForTests() { gInstance.reset(); }

int GooglePlayIAB::slotInPlay() {
    return UserData::hasInstance() ? UserData::getInstance()->slotNumber : 0;
}

void GooglePlayIAB::requestIAB(const std::string& productId, const std::string& transactionTag) {
    engine::log("[GooglePlayIAB::requestIAB] productID : %s, tID : %s", productId.c_str(), transactionTag.c_str());
    if (busy) return;
    busy = true;
    // The busy flag and the slot are both set before the host is called, so an answer that came
    // during the call would find them.
    requestSlot = slotInPlay();
    JNIBridge::requestIAB(productId, transactionTag);
}

void GooglePlayIAB::responseIAB(const std::string& record) {
    // The record carries the purchase token and signature: only its size and
    // the product id ever reach the log.
    engine::log("[GooglePlayIAB::responseIAB] purchase : %zu bytes", record.size());
    // The old state is read before it is cleared, because the check for records without an order
    // id needs it further down. Clearing here covers every early return.
    const bool pending = busy;
    busy = false;

    std::optional<PurchaseFields> fields = readRecord(record);
    if (!fields) {
        engine::log("[GooglePlayIAB::responseIAB] purchase fail : productId is Null");
        return;
    }
    const char* id = fields->productId.c_str();
    engine::log("[GooglePlayIAB::responseIAB] productId : %.*s", kMaxLoggedIdChars, id);

    if (fields->orderId && creditedOrders.count(*fields->orderId)) {
        engine::logWarning("[GooglePlayIAB::responseIAB] already credited, ignored : %.*s", kMaxLoggedIdChars, id);
        return;
    }
    // A record with an order id passes even when nothing is pending, for example after
    // processEndIAB, since the id alone guards against a repeat.
    if (!fields->orderId && !pending) {
        engine::logWarning("[GooglePlayIAB::responseIAB] no order id and no purchase pending, ignored : %.*s",
                           kMaxLoggedIdChars, id);
        return;
    }
    engine::log("[GooglePlayIAB::responseIAB] check + %s", paidProducts().front().productId);
    const PaidProduct* pack = findPaidProduct(fields->productId);
    if (!pack) {
        engine::logWarning("[GooglePlayIAB::responseIAB] unknown product, nothing credited");
        return;
    }
    // Noted only once the pack is known, so a record with an unknown product does not use up its
    // order id.
    if (fields->orderId) creditedOrders.insert(*fields->orderId);
    credit(*pack);
}

void GooglePlayIAB::credit(const PaidProduct& pack) {
    // A remembered slot of 0 means no campaign was in memory at the request; the one in memory now
    // is used instead. If the request came from slot 2 and the player is now in slot 3, the first
    // test fails and the saved slot 2 is credited.
    const int slot = requestSlot ? requestSlot : slotInPlay();
    if (UserData::hasInstance() && UserData::getInstance()->slotNumber == slot) {
        engine::log("[GooglePlayIAB::responseIAB] user data load sucess!");
        UserData::getInstance()->inAppPurchaseSuccess(pack.warFunds, pack.orbs, pack.fundsPack());
    } else if (slot == 0 || !UserData::creditSavedSlot(slot, pack.warFunds, pack.orbs)) {
        // No campaign is built to take it: that would replace the slot being played.
        engine::logError("[GooglePlayIAB::responseIAB] no campaign for the purchase of %s", pack.productId);
        return;
    }
    engine::log("[GooglePlayIAB::responseIAB] purchase success : %s", pack.fundsPack() ? "warfunds" : "orbs");
    // Reached by both ways of crediting, but not when no campaign took the purchase.
    NativeUtils::unlockAchievement(AchievementIds::kStorePurchase);
}

// Leaves requestSlot alone, so a record with an order id that arrives afterwards still goes to the
// slot of its request.
void GooglePlayIAB::processEndIAB() { busy = false; }
