/*
 * Holds the state of one campaign screen and declares the steps that work on it. A castle action
 * runs through shared members: selectedCastle and targetCastle name the two castles, mapActionMode
 * tells which step is current, and showCastleActionPop builds the popup whose buttons lead to the
 * act and cancel callbacks. The transport popup adds its own state, the ether amount, the day
 * count and two hero lists, which becomes a real transport on confirmation. Castles are stored as
 * indices from 0, while getCastleName takes a number from 1, so callers add 1.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/2d/Scene.h"
#include "engine/base/RefVector.h"
#include "shell/LiveWorldMap.h"
#include "shell/PanelHost.h"
#include "shell/SceneChange.h"

namespace engine {
class EventListener;
class Label;
class LabelAtlas;
class Menu;
class MenuItemSprite;
class Sprite;
class Touch;
}  // namespace engine

class DataManager;
class OptionLayer;
class PopupLayer;
class PurchaseLayer;
class TutorialLayer;
class ScrollMenu;
class UserData;
class WorldMapLayer;

// The search state of the transport's day count.
struct castleTempInfo {
    // Zero-based index of the castle the search starts from.
    int castle = 0;
    // Counts from 1: findDate adds depth - 1 to the days it finds, so a search begun at depth 1
    // adds nothing.
    int depth = 1;
    std::vector<int> visited;
};

// The campaign hub: the map of the 41 castles, the head-up display, the
// castle menu, transports and invasions, the day change with its notices and
// the promotions. While it exists the data manager holds it, so the host's
// coupon and rewarded-video answers find it.
class WorldMapScene : public engine::Layer, public PanelHost, public LiveWorldMap {
public:
    // The two popup modes follow their target modes: cancelActCallback steps back from 4 to 2 and
    // from 5 to 3, so the player can pick another target. The popup that answers an enemy attack
    // has no mode of its own.
    enum ActionMode { ModeIdle = 0, ModeCastleMenu = 1, ModeTransportTarget = 2, ModeInvasionTarget = 3,
                      ModeTransportPopup = 4, ModeInvasionPopup = 5 };
    // Also the limit on icons in the transport popup: a thirteenth hero in the castle gets no icon
    // and can't be sent from it.
    static constexpr int kHeroIconSlots = 12;
    static constexpr int kMaxSummaryHeroes = 16;

    static engine::Scene* createScene();
    static WorldMapScene* create();
    bool init() override;
    ~WorldMapScene() override;
    void update(float dt) override;
    const char* typeName() const override { return "WorldMapScene"; }

    // --- rule tables ---------------------------------------------------------
    static int getRankIndex(int rankPoints);
    static int getMaxActivePoint(int grade);
    static int getCurrentRankPoint(int grade);
    static int getFormationCount(int grade);
    static engine::Sprite* getGradeSprite(int grade);
    static std::string getCastleName(int castleNo);
    static std::vector<int> getCastleConnectInfo(int castleNo);
    static int getCastlePowerValue(int castleNo);
    // Positions in the popup's own space, not on the screen. The travelling heroes use the same
    // slots shifted to the right.
    static const engine::Vec2 heroIconSlots[kHeroIconSlots];

    // --- the bridge and the panels -------------------------------------------
    void couponEventResult(int code) override;
    void unityRewardSucess(bool ok) override;
    void allClosePopupMenu(int panelId) override;

    // --- buttons ---------------------------------------------------------------
    void formationCallback(engine::Ref* sender);
    void cardCallback(engine::Ref* sender);
    void developCallback(engine::Ref* sender);
    void moveCallback(engine::Ref* sender);
    void invasionCallback(engine::Ref* sender);
    void cancelCallback(engine::Ref* sender);
    void allUpgradeCallback(engine::Ref* sender);
    void pop_hiddenCallback(engine::Ref* sender);
    void pop_setBatchUpgradeCallback(engine::Ref* sender);
    void removePop();
    void removeSpr(engine::Node* node);

    // --- castle menu -------------------------------------------------------------
    bool showCastleMenu(int index);
    void closeCastleMenu();
    void showAlarmPanel(const std::string& text);
    void updateIncreaseInfo();

    // --- touches and keys ------------------------------------------------------------
    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches);
    void onKeyReleased(int code);

    // --- transports and invasions ----------------------------------------------------
    void showCastleActionPop(int kind);
    // Adds its result to dayCandidates instead of returning it, and adds nothing when there is no
    // route.
    void findDate(castleTempInfo info, int target);
    void sortHeroIcon();
    static bool sortCompare(const engine::Node* a, const engine::Node* b);
    void transportActCallback(engine::Ref* sender);
    void invasionActCallback(engine::Ref* sender);
    // The player defends here, so no action points are taken, unlike in invasionActCallback.
    void aggressionActCallback(engine::Ref* sender);
    // Goes back to choosing a target, whereas cancelActBlankCallback drops the action and returns
    // to idle.
    void cancelActCallback(engine::Ref* sender);
    void cancelActBlankCallback(engine::Ref* sender);
    // Leaves mapActionMode and the map's input lock alone; the cancel callbacks reset both after
    // calling it.
    void removeCastleActionPop();

    // --- day change, notices, promotions ---------------------------------------------
    void nextCallback(engine::Ref* sender);
    void pop_nextDayCallback(engine::Ref* sender);
    void pop_cancelCallback(engine::Ref* sender);
    void newDayEvent(float dt);
    void tutorialEvent(float dt);
    void startEvent(float dt);
    void pop_closeNewClassCallback(engine::Ref* sender);
    void pop_closeRankCallback(engine::Ref* sender);
    void pop_detroyNationCallback(engine::Ref* sender);
    void checkDestroyedNations();
    void pop_gameoverCallback(engine::Ref* sender);
    void pop_goToTitleCallback(engine::Ref* sender);
    void pop_goToReviewCallback(engine::Ref* sender);
    void couponCallback(engine::Ref* sender);
    void pop_couponCallback(engine::Ref* sender);
    bool showUnityAdsPop();
    void pop_goToUnityAdsMovie(engine::Ref* sender);
    void pop_unityAdsCancelCallback(engine::Ref* sender);

    // --- state ---------------------------------------------------------------------
    WorldMapLayer* mapLayer = nullptr;
    // Guards the confirm buttons: a transport or an invasion goes ahead only while its own popup
    // mode is set.
    int mapActionMode = ModeIdle;
    // Zero-based, with -1 for no castle, so it must pass isCastleIndex before it is used to index
    // the castle list.
    int selectedCastle = -1;
    int targetCastle = -1;
    uint8_t sceneLocked = 1;
    uint8_t formationExists = 0;
    int attacksOnPlayer = 0;
    uint8_t rankUpPending = 0;
    int oldRankGrade = 0;
    int shownWarFunds = 0;
    int shownOrbs = 0;
    int shownActivePoint = 0;
    int todayMaxActivePoint = 0;
    uint8_t apHintShown = 0;
    int batchUpgradeFunds = 0;
    int batchUpgradeAP = 0;
    PopupLayer* currentPopup = nullptr;
    PopupLayer* batchUpgradePopup = nullptr;

    // The transport popup.
    int transportEther = 0;
    // Copies of both castles' ether, taken when the popup opens, so sliding changes the labels
    // without touching the castles.
    int sourceEther = 0;
    int targetEther = 0;
    // Days of the shortest route, without hero abilities. A fast traveller turns the shown and the
    // sent count into 1 but leaves this value as it is.
    int transportDays = 999;
    std::vector<int> dayCandidates;
    // Icons on the left stay, those on the right travel, and the tag of an icon is its hero id. An
    // icon being dragged is in neither list.
    engine::RefVector<engine::Sprite> stayingHeroIcons;
    engine::RefVector<engine::Sprite> travellingHeroIcons;
    // Child of the scene rather than of the popup, so removing the popup doesn't remove it.
    engine::Sprite* draggedHeroIcon = nullptr;
    uint8_t knobGrabbed = 0;
    uint8_t heroDragging = 0;

    // Nodes tests and the pieces read.
    engine::Sprite* actionPopup = nullptr;
    engine::Sprite* castleMenu = nullptr;
    engine::MenuItemSprite* invasionButton = nullptr;
    engine::MenuItemSprite* allUpgradeButton = nullptr;
    engine::MenuItemSprite* couponButton = nullptr;
    engine::Sprite* buildSummary = nullptr;
    engine::Label* incomeLabel = nullptr;
    engine::Label* dayLabel = nullptr;  // the transport popup's day count
    engine::Label* actionPointLabel = nullptr;
    engine::Label* warFundsLabel = nullptr;
    engine::Label* orbsLabel = nullptr;
    OptionLayer* optionLayer = nullptr;
    PurchaseLayer* fundsStore = nullptr;
    PurchaseLayer* orbsStore = nullptr;
    TutorialLayer* tutorialLayer = nullptr;

private:
    void buildPanels();
    // A screen through the table; refused with a warning while its row is missing.
    bool canLeaveFor(SceneChange::Screen screen) const;
    bool leaveFor(const SceneChange::Route& route, engine::Ref* pressed = nullptr);
    bool optionPaused() const;
    void buildLayout();
    void buildCastleMenu();
    void buildMap();
    void buildClouds();
    engine::Sprite* bobbingNote(const std::string& text, float size, const engine::Size& box,
                                const engine::Color3B& color, const engine::Vec2& at);
    void refreshActionPoints();
    void closeMenuAndIdle();
    void moveBottomMenus(bool targetMode);
    void fadeInfo(bool in, float seconds);
    void enterTargetMode(int mode, int textId);
    // Keeps the popup as currentPopup (removing the old one) with its back-key action.
    void keepPopup(PopupLayer* popup, std::function<void()> onBack);
    void addTimedNotice(const std::string& text, float seconds, const engine::Color3B& color);
    void savePoint();
    // The chain's step after the new classes: the rank-up, else the nations.
    void rankUpOrNations();
    bool popupButton(engine::Ref* sender);
    // Expects the attacker, the defender and the battle side to be set in the data manager
    // beforehand.
    void startBattle(engine::Ref* sender);
    void openHeroIcon(engine::Sprite* icon, const engine::Vec2& touch);
    void dropHeroIcon(const engine::Vec2& touch);
    bool actionPopupTouchBegan(const engine::Vec2& point);
    void actionPopupTouchMoved(const engine::Vec2& point);
    void actionPopupTouchEnded(const engine::Vec2& point);
    // Assumes that the popup rests in the middle of the view.
    engine::Vec2 toPopupSpace(const engine::Vec2& screen) const;
    void refreshSliderLabels();
    void showTransportDays();
    bool travellerIsFast() const;

    DataManager* dataManager = nullptr;
    UserData* userData = nullptr;
    engine::Size visible;
    engine::Vec2 origin;
    engine::Menu* bottomMenu = nullptr;
    engine::Menu* cancelMenu = nullptr;
    engine::Sprite* infoBar = nullptr;
    engine::Label* infoLabel = nullptr;
    engine::Sprite* alarmPanel = nullptr;
    engine::Label* alarmLabel = nullptr;
    engine::Sprite* incomeBar = nullptr;
    engine::Sprite* apGauge = nullptr;
    engine::Sprite* sliderKnob = nullptr;
    engine::Label* amountLabel = nullptr;
    engine::Label* sourceEtherLabel = nullptr;
    engine::Label* targetEtherLabel = nullptr;
    engine::Sprite* heroInfoPanel = nullptr;
    engine::Label* heroInfoLabel = nullptr;
    engine::EventListener* touchListener = nullptr;
    engine::EventListener* keyListener = nullptr;
    std::function<void()> popupBack;
    // While set, the act and cancel callbacks of the action popup return at once, so nothing
    // changes during the move to another screen.
    uint8_t leaving = 0;
    uint8_t couponPending = 0;
    uint8_t videoPending = 0;
};
