#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/PurchaseListener.h"
#include "engine/2d/Label.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"

class DataManager;
class PopupLayer;
class UserData;

// What the store shows of a pack; the price is a fixed text of the window.
struct PackArt {
    const char* picture;
    const char* bonusTag;
    const char* price;
};

// One store window (War Funds or Orbs): five packs on a wrapping carousel and
// a buy button that asks the host's billing for the pack shown. A panel of its
// host (PanelHost), parked at (W / 2, H + 1000) while hidden.
class PurchaseLayer : public engine::Layer, public PurchaseListener {
public:
    static PurchaseLayer* create();
    // create, then reloadLayer(category): what every host does.
    static PurchaseLayer* create(int category);
    bool init() override;
    ~PurchaseLayer() override;
    const char* typeName() const override { return "PurchaseLayer"; }

    // category: 1 War Funds (PanelWarFunds), 2 Orbs (PanelOrbs). Once per layer.
    void reloadLayer(int category);

    void showPopCallback(engine::Ref* sender);
    void closeCallback(engine::Ref* sender);
    void showPurchasePop(bool show);
    void globalClosePopup(int id);
    // The host's allClosePopupMenu: parked at once, without animation.
    void putAway();
    void prevPackCallback(engine::Ref* sender);
    void nextPackCallback(engine::Ref* sender);
    void changePurcaseImage(bool forward);
    void buyItemCallback(engine::Ref* sender);
    // The product id of a ProductCode; empty for any other code.
    static std::string getPaidProductName(int code);
    // The art of a ProductCode (pack 1 of the category for any other).
    static const PackArt& packArt(int code);

    void successPurchase(int funds, int orbs, bool fundsPack) override;
    void removePop() override;

    DataManager* dataManager = nullptr;
    UserData* userData = nullptr;
    int panelId = 0;
    int packIndex = 1;
    uint8_t shown = 0;
    uint8_t slideBusy = 0;
    engine::Size visibleSize;
    engine::Sprite* background = nullptr;
    engine::Sprite* packPicture = nullptr;
    engine::Sprite* incomingPicture = nullptr;
    engine::Label* priceLabel = nullptr;
    engine::MenuItemSprite* leftArrow = nullptr;
    engine::MenuItemSprite* rightArrow = nullptr;
    engine::MenuItemSprite* buyButton = nullptr;
    engine::MenuItemSprite* closeButton = nullptr;
    PopupLayer* blankPopup = nullptr;

private:
    engine::Sprite* makePackPicture() const;
    void becomeTheNotifiedWindow();
    int noticeCount = 0;
};

// By pack 1..5: War Funds packs, then Orb packs.
extern const std::array<PackArt, 5> kFundsPackArt;
extern const std::array<PackArt, 5> kOrbsPackArt;
