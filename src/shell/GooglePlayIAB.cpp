#include "shell/GooglePlayIAB.h"

#include <memory>

#include <rapidjson/document.h>

#include "core/UserData.h"
#include "engine/base/Log.h"
#include "shell/JNIBridge.h"

namespace {

std::unique_ptr<GooglePlayIAB> gInstance;

// Product ids come from the host; keep a stray long one from flooding the log.
constexpr int kMaxLoggedIdChars = 80;

}  // namespace

const std::array<PaidProduct, 10>& paidProducts() {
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

void GooglePlayIAB::destroyInstanceForTests() { gInstance.reset(); }

void GooglePlayIAB::requestIAB(const std::string& productId, const std::string& transactionTag) {
    engine::log("[GooglePlayIAB::requestIAB] productID : %s, tID : %s", productId.c_str(), transactionTag.c_str());
    if (busy) return;
    busy = true;
    JNIBridge::requestIAB(productId, transactionTag);
}

void GooglePlayIAB::responseIAB(const std::string& record) {
    // The record carries the purchase token and signature: only its size and
    // the product id ever reach the log.
    engine::log("[GooglePlayIAB::responseIAB] purchase : %zu bytes", record.size());

    std::string json = record;
    size_t cut = json.find(":{");
    if (cut != std::string::npos) json.erase(0, cut + 1);

    rapidjson::Document doc;
    // Iterative: a hostile record nested deeply must not exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError()) {
        engine::log("[GooglePlayIAB::responseIAB] purchase fail : productId is Null");
        busy = false;
        return;
    }
    const rapidjson::Value* idValue = nullptr;
    if (doc.IsObject()) {
        // Looked up without comparing member iterators (ambiguous under C++20).
        if (doc.HasMember("productId") && doc["productId"].IsString()) idValue = &doc["productId"];
    }
    if (!idValue) {
        engine::log("[GooglePlayIAB::responseIAB] purchase fail : productId is Null");
        busy = false;
        return;
    }
    std::string productId(idValue->GetString(), idValue->GetStringLength());
    engine::log("[GooglePlayIAB::responseIAB] productId : %.*s", kMaxLoggedIdChars, productId.c_str());

    UserData* user = UserData::getInstance();
    engine::log("[GooglePlayIAB::responseIAB] user data load sucess!");
    engine::log("[GooglePlayIAB::responseIAB] check + %s", paidProducts().front().productId);

    if (const PaidProduct* pack = findPaidProduct(productId)) {
        user->inAppPurchaseSuccess(pack->warFunds, pack->orbs, pack->fundsPack());
        engine::log("[GooglePlayIAB::responseIAB] purchase success : %s", pack->fundsPack() ? "warfunds" : "orbs");
    } else {
        engine::logWarning("[GooglePlayIAB::responseIAB] unknown product, nothing credited");
    }
    busy = false;
}

void GooglePlayIAB::processEndIAB() { busy = false; }
