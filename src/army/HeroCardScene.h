#pragma once

#include <cstdint>

#include "core/HeroCard.h"
#include "engine/2d/Label.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/RefVector.h"
#include "shell/PanelHost.h"

class DataManager;
class PurchaseLayer;
class UserData;

// The gallery of the player's heroes: a fanned deck of at most ten cards with
// the front card's texts, leafed both ways with wrap-around, the money
// counters with the two stores, and the way back to the world map. It changes
// no campaign data.
class HeroCardScene : public engine::Layer, public PanelHost {
public:
    static engine::Scene* createScene();
    static HeroCardScene* create();
    bool init() override;
    ~HeroCardScene() override;
    const char* typeName() const override { return "HeroCardScene"; }

    static constexpr int kMaxDeck = 10;

    void update(float dt) override;
    void cardNextCallBack(engine::Ref* sender);
    void cardPreCallBack(engine::Ref* sender);
    int getCardIndex(int i) const;
    void setHeroCardDetailInfo();
    void backCallback(engine::Ref* sender);
    void allClosePopupMenu(int panelId) override;
    void onKeyReleased(int code);

    // Deck slot j (0 the front).
    engine::Vec2 slotPosition(int j) const;

    engine::RefVector<HeroCard> heroCards;
    std::vector<engine::Sprite*> pageDots;
    int currentIndex = 0;
    int cardCount = 0;
    int deckSize = 0;
    HeroCard* currentCard = nullptr;
    int shownWarFunds = 0;
    int shownOrbs = 0;
    uint8_t inputLocked = 0;
    engine::Label* warFundsLabel = nullptr;
    engine::Label* orbsLabel = nullptr;
    engine::Label* biographyLabel = nullptr;
    engine::Label* activeAbilityLabel = nullptr;
    engine::Label* castleAbilityLabel = nullptr;
    engine::Label* pageLabel = nullptr;
    engine::Label* castleNameLabel = nullptr;
    engine::MenuItemSprite* leftArrow = nullptr;
    engine::MenuItemSprite* rightArrow = nullptr;
    engine::MenuItemSprite* backButton = nullptr;
    PurchaseLayer* fundsStore = nullptr;
    PurchaseLayer* orbsStore = nullptr;

private:
    void buildChrome();
    void buildDeck();
    void buildCastle();
    void showPage();
    bool leafBlocked() const { return inputLocked || isPanelLocked(); }
    void placeCard(HeroCard* card, const engine::Vec2& at, int z);

    DataManager* dataManager = nullptr;
    UserData* userData = nullptr;
    engine::Size visibleSize;
    engine::Vec2 origin;
};
