#pragma once

// What the campaign tells the store window whose buy button was pressed last.
// The store panel implements it; the campaign does not know the screen.
class PurchaseListener {
public:
    virtual ~PurchaseListener() = default;
    virtual void successPurchase(int funds, int orbs, bool fundsPack) = 0;
    virtual void removePop() = 0;
};
