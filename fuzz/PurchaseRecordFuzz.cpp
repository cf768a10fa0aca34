// Feeds arbitrary purchase records to the billing bridge, as the host hands
// them over. A record credits at most one known pack, and the busy state ends.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "shell/GooglePlayIAB.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::bootQuietly();
    DataManager::getInstance();
    UserData::getInstance();
    engine::Log::clear();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UserData* user = UserData::getInstance();
    // Start each input poor, so crediting can never saturate the counters.
    user->warFunds = 0;
    user->orbs = 0;
    GooglePlayIAB* billing = GooglePlayIAB::sharedInstance();
    billing->requestIAB("com.qvx.ambervault2_ad.raising_funds1", "fuzz");
    billing->responseIAB(std::string(reinterpret_cast<const char*>(data), size));
    if (billing->isBusy()) fuzz::fail("purchase record", "still busy after an answer");
    bool credited = user->warFunds != 0 || user->orbs != 0;
    bool known = false;
    for (const PaidProduct& p : paidProducts())
        if (user->warFunds == p.warFunds && user->orbs == p.orbs) known = true;
    if (credited && !known) fuzz::fail("purchase record", "credited something that is no pack");
    // Forget the orders credited, so memory stays flat over millions of inputs.
    GooglePlayIAB::destroyInstanceForTests();
    engine::Log::clear();
    return 0;
}
