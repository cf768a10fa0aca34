#pragma once

#include <array>
#include <set>
#include <string>

// One store pack: its product code (category x 1000 + pack), the billing's
// product id and what a purchase credits.
struct PaidProduct {
    int code;
    const char* productId;
    int warFunds;
    int orbs;
    bool fundsPack() const { return code < 2000; }
};

// The ten packs in store order: War Funds 1001..1005, then Orbs 2001..2005.
const std::array<PaidProduct, 10>& paidProducts();
// Null for any id that is not one of the ten.
const PaidProduct* findPaidProduct(const std::string& productId);

// The bridge to the host's billing. One purchase at a time: busy from a
// request until the host's answer, its end of purchase, or a store window
// opening again.
//
// Each purchase record is credited once: its "orderId" is its identity, and
// an order already credited in this process is ignored. A record without one
// is credited only while a request is pending. The credit goes to the slot
// that was being played when the request was made, also when the player has
// left that campaign since.
class GooglePlayIAB {
public:
    static GooglePlayIAB* sharedInstance();
    // Tests: the next sharedInstance starts idle again.
    static void destroyInstanceForTests();

    // Ignored while a purchase is under way.
    void requestIAB(const std::string& productId, const std::string& transactionTag);
    // The host's purchase record: a prefix, then ":" and one JSON object
    // whose "productId" names the pack. The matching pack is credited and
    // saved; anything else credits nothing. Always ends the busy state.
    void responseIAB(const std::string& record);
    // The end of any purchase flow, also a cancelled one.
    void processEndIAB();

    bool isBusy() const { return busy; }

private:
    GooglePlayIAB() = default;
    // The slot a credit without a remembered request goes to: the campaign in
    // memory, else none (0).
    static int slotInPlay();
    void credit(const PaidProduct& pack);

    bool busy = false;
    int requestSlot = 0;
    std::set<std::string> creditedOrders;
};
