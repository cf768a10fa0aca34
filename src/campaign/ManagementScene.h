/*
 * Declares one layer that holds the state of the castle screen and the callbacks that change it.
 * Button callbacks open a window, the window's own buttons confirm, and the confirming method
 * charges UserData, tells the BattleBoard what to place or remove and redraws the affected labels.
 * The windows share popupMode, payBusy and the board's inputLocked flag, so the order in which one
 * closes and the next opens matters. The engine, board and panel objects are held as plain
 * pointers, and several of them are null while their window is closed.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/2d/Scene.h"
#include "engine/base/Types.h"
#include "battle/CastleBoardOwner.h"
#include "shell/PanelHost.h"

namespace engine {
class EventListenerKeyboard;
class EventListenerTouchAllAtOnce;
class Label;
class Menu;
class MenuItem;
class MenuItemSprite;
class MenuItemToggle;
class Ref;
class Sprite;
class Touch;
}  // namespace engine

class BattleBoard;
class MapTile;
class BuildListLayer;
class DataManager;
class OptionLayer;
class PopupLayer;
class PurchaseLayer;
class TutorialLayer;
class UserData;
struct CastleObj;

// The screen on which the player develops one of his castles: its board in
// castle mode, the money, the buildings, repairs, the Orbs-to-ether exchange,
// the defenders on the towers, and the way into the castle's pub.
class ManagementScene : public engine::Layer, public PanelHost, public CastleBoardOwner {
public:
    // Tells which window is in front. Opening the build list or the build popup sets its value,
    // and closing either one puts PopupNone back.
    enum PopupMode { PopupNone = 0, PopupBuildList = 1, PopupBuild = 2, PopupExchange = 3 };

    // The edit menu greys out its upgrade button once the saved level reaches this value, so level
    // 29 can still be raised and level 30 cannot.
    static constexpr int kMaxBuildingLevel = 30;
    // War funds for one missing point of durability: a castle at 750 of 1000 costs 250 * 4 = 1000
    // to repair.
    static constexpr int kRepairPricePerPoint = 4;
    // The base figure, before the castle's AP reduction is applied. The build popup and the
    // payment both pass it through getEffectAPSalePointInCastle, so the shown and the charged
    // amount agree.
    static constexpr int kBuildAP = 10;
    static constexpr float kBaseExchangeRate = 12.5f;
    static constexpr float kExchangeRatePerLevel = 0.125f;
    static constexpr float kExchangeMasterFactor = 1.2f;
    static constexpr float kSliderLeft = 55.0f;
    static constexpr float kSliderRight = 575.0f;
    static constexpr float kSliderY = 156.0f;

    static engine::Scene* createScene();
    static ManagementScene* create();

    ManagementScene();
    ~ManagementScene() override;
    bool init() override;
    void update(float dt) override;

    const char* typeName() const override { return "ManagementScene"; }

    // --- prices and texts of the building kinds ------------------------------------
    static int getBuildWarFundsCost(int kind);
    static int getBuildOrbsCost(int kind);
    // The level is the one being bought, not the one that stands: raising a level 4 building asks
    // for the price with level 5.
    static int getUpgradeWarFundsCost(int kind, int level);
    static int getUpgradeOrbsCost(int kind, int level);
    static std::string getBuildDescription(int kind, int classId);
    // The level bar on a building picture (the board's twin draws the same).
    static void addLabelBarImage(engine::Sprite* building, int level, int bonus, const std::string& name);

    // --- panel host -----------------------------------------------------------------
    void allClosePopupMenu(int panelId) override;
    void setPanelLock(bool locked) override;
    // A panel that is about to change the screen calls through the host interface, and the castle
    // is saved before the switch.
    void prepareToLeave() override { currentCastleSave(); }

    // --- screen ---------------------------------------------------------------------
    void tutorialEvent(float dt);
    void worldCallback(engine::Ref* sender);
    void currentCastleSave();
    void closeBuildPop();
    void updateCastleDurability(bool refill) override;
    void updateIncreaseInfo();
    // Must be called after each change to the defenders or the buildings, because the visibility
    // of the two batch buttons is counted from the board's tiles.
    void reflashBatchBtnCheck() override;
    float computeExchangeRate() const;

    // --- repair -----------------------------------------------------------------------
    void castleRepairProcess() override;
    void pop_repairCastleCallback(engine::Ref* sender);

    // --- exchange ---------------------------------------------------------------------
    void showExchangPop(bool show);
    void processExchangeCallback(engine::Ref* sender);
    void closeExchangeCallback(engine::Ref* sender);
    void setSliderX(float windowX);

    // --- defenders --------------------------------------------------------------------
    void setBatchUnitCallback(engine::Ref* sender);
    void setBatchDelCallback(engine::Ref* sender);
    // Takes the price of one defender; the total is worked out inside from the places that are
    // free.
    void showBatchUnitPop(int classId, int cost);
    void pop_setBatchUnitCallback(engine::Ref* sender);
    void pop_setBatchDelCallback(engine::Ref* sender);
    void pop_hiddenCallback(engine::Ref* sender);
    // True when the unit stands on the selected tile; its price is then the
    // caller's to take.
    bool addUnitOnTile(int classId);
    // Locks the screen and the board for half a second after a batch popup is confirmed, so that
    // the same touch does not also act on what lies behind it.
    void processEndFewDelay();

    // --- build list, build popup, edit menu ---------------------------------------------
    void showBulidListLayer(bool show, int listId) override;
    // Swaps one list for another by closing the present one and opening the next a moment later.
    void changeBuildLayer(int listId);
    void preCallback(engine::Ref* sender);
    void closeCallback(engine::Ref* sender);
    // Returns 0 when the build popup was opened and 1 when the class is not available, in which
    // case the list stays open.
    int buildUnitObject(int kind, int classId);
    // For an upgrade the caller must set the board's buildLevel to the target level first; kind
    // and class are read from the saved slot.
    void showBuildPopup(bool show, bool isNew);
    void addBuildConstruct();
    void buildByFundsCallback(engine::Ref* sender);
    void buildByOrbsCallback(engine::Ref* sender);
    void closeBuildCallback(engine::Ref* sender);
    void showEditMenu(bool show, int kind) override;
    void editUpgradeCallback(engine::Ref* sender);
    void editRemoveCallback(engine::Ref* sender);
    void editExchangeCallback(engine::Ref* sender);
    void editEnterPubCallback(engine::Ref* sender);
    void editCancelCallback(engine::Ref* sender);
    void pop_cancelCallback(engine::Ref* sender);
    void pop_removeBuildCallback(engine::Ref* sender);
    void removePop();

    // --- input ----------------------------------------------------------------------------
    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches);
    void onKeyReleased(int code);

    // --- fields -----------------------------------------------------------------------------
    CastleObj* currentCastle = nullptr;
    BattleBoard* castleBoard = nullptr;
    // Blocks the batch buttons. The board has a flag of its own with the same name, and the two
    // are not always set together.
    bool inputLocked = false;
    int popupMode = PopupNone;
    // Set by the first press on a pay button and left set after the payment, so a second press
    // while the popup slides away is ignored. It is cleared when the build list or the build popup
    // opens and when the edit menu closes.
    bool payBusy = false;
    bool dragged = false;
    engine::Vec2 touchStart;
    engine::Vec2 lastTouch;
    // True while the defender list was opened to fill all free places instead of one tile. Closing
    // the list resets it.
    bool batchMode = false;
    int batchClassId = 0;
    // The total quoted in the batch popup: a unit price of 50 with 6 free places gives 300.
    int batchTotalCost = 0;
    // Chooses between build and upgrade prices, and between the two ways of changing the slot,
    // when the player pays.
    bool isNewBuild = true;
    int displayedWarFunds = 0;
    int displayedOrbs = 0;
    int displayedEther = 0;
    int displayedActivePoint = 0;
    int maxActivePointValue = 0;
    std::vector<engine::Sprite*> heroIcons;
    engine::Sprite* heroUnderFinger = nullptr;
    bool heroPopupActive = false;
    float exchangeRate = kBaseExchangeRate;
    int exchangeOrbsAtOpen = 0;
    int exchangeEtherAtOpen = 0;
    int exchangeOrbs = 0;
    int exchangeEther = 0;
    bool sliderGrabbed = false;
    // Kept for reuse: it slides off the top of the screen when closed and is not destroyed.
    engine::Sprite* buildPopup = nullptr;
    engine::Sprite* exchangePopup = nullptr;
    // Made anew at each opening and null while closed, unlike the build popup.
    engine::Sprite* editMenu = nullptr;
    // Null while no list is open, which the batch button uses as its test.
    BuildListLayer* buildListLayer = nullptr;
    // A child of buildPopup, replaced each time the popup opens.
    engine::Sprite* buildPreview = nullptr;
    PopupLayer* batchPlacePopup = nullptr;
    PopupLayer* batchRemovePopup = nullptr;
    PopupLayer* repairPopup = nullptr;
    // Created for each question and dropped by removePop, while the repair and batch popups are
    // shown and hidden again through showPopAction.
    PopupLayer* removeConfirmPopup = nullptr;

    // Screen parts the rules redraw.
    engine::Label* warFundsLabel = nullptr;
    engine::Label* orbsLabel = nullptr;
    engine::Label* etherLabel = nullptr;
    engine::Label* durabilityLabel = nullptr;
    engine::Sprite* durabilityBar = nullptr;
    engine::Label* apLabel = nullptr;
    engine::Sprite* apBar = nullptr;
    engine::Label* incomeLabel = nullptr;
    engine::Sprite* heroSkillPopup = nullptr;
    engine::Label* heroSkillLabel = nullptr;
    engine::MenuItemToggle* pauseToggle = nullptr;
    engine::MenuItemSprite* batchPlaceButton = nullptr;
    engine::MenuItemSprite* batchRemoveButton = nullptr;
    engine::MenuItemSprite* listCloseButton = nullptr;
    engine::MenuItemSprite* listBackButton = nullptr;
    engine::Sprite* listBackground[2] = {};
    // Build popup parts.
    engine::Sprite* buildTitleNew = nullptr;
    engine::Sprite* buildTitleUpgrade = nullptr;
    engine::Label* buildDescriptionLabel = nullptr;
    engine::Label* buildDaysLabel = nullptr;
    engine::Label* orbsPriceLabel = nullptr;
    engine::Label* fundsPriceLabel = nullptr;
    // Exchange popup parts.
    engine::Label* exchangeRateLabel = nullptr;
    engine::Label* exchangeOrbsLabel = nullptr;
    engine::Label* exchangeEtherLabel = nullptr;
    engine::Label* exchangeFormulaLabel = nullptr;
    engine::Sprite* sliderKnob = nullptr;
    // Panels.
    OptionLayer* optionLayer = nullptr;
    TutorialLayer* tutorialLayer = nullptr;
    PurchaseLayer* fundsStore = nullptr;
    PurchaseLayer* orbsStore = nullptr;

private:
    void buildLayout();
    void buildHud();
    void buildButtons();
    void buildHeroIcons();
    void buildPopups();
    void buildBuildPopup();
    void buildExchangePopup();
    void buildConfirmPopups();
    void redrawActivePoint();
    void redrawDurability();
    void slideIn(engine::Node* window);
    void slideOut(engine::Node* window);
    bool isPaused() const;
    int castleNo() const;
    void showNotice(int textId, const engine::Color3B& color);
    engine::Sprite* heroIconAt(const engine::Vec2& point) const;
    void showHeroAbility(engine::Sprite* icon);
    // The tiles that take a defender: free ones, or taken ones.
    int countDefenderPlaces(bool taken) const;
    // Leaves once: the world map, or the pub.
    bool beginLeave();
    // AP, then the purse, then the slot; nothing changes on a refusal.
    void payForBuilding(bool withOrbs);
    // The selected slot 0..7; -1 when none.
    int selectedSlot() const;
    // The tiles that take a defender, in board order.
    std::vector<MapTile*> defenderPlaces() const;

    DataManager* _dataManager = nullptr;
    UserData* _userData = nullptr;
    engine::Size _visible;
    engine::Vec2 _origin;
    // Guards beginLeave, so that two quick presses cannot start two screen changes.
    bool _leaving = false;
    // Counts the calls of processEndFewDelay; a timer that carries an older number leaves the lock
    // alone.
    int _lockGeneration = 0;
    // The price of a single defender, kept from the list so that the confirmation can price the
    // places again.
    int _batchUnitCost = 0;  // the 0.5 s unlock belongs to the lock that armed it
    engine::EventListenerTouchAllAtOnce* _touchListener = nullptr;
    engine::EventListenerKeyboard* _keyListener = nullptr;
};
