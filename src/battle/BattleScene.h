#pragma once

#include <string>

#include "battle/BattleStripHost.h"
#include "engine/2d/Scene.h"
#include "engine/base/Types.h"
#include "shell/PanelHost.h"

namespace engine {
class EventListenerKeyboard;
class EventListenerTouchAllAtOnce;
class Label;
class Menu;
class MenuItem;
class MenuItemSprite;
class MenuItemToggle;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class BattleBoard;
class BattleEntryLayer;
class DataManager;
class HeroEntryList;
class OptionLayer;
class PopupLayer;
class TutorialLayer;
class UserData;
struct CastleObj;

enum BattleState { BattleSetUp = 0, BattleRunning = 1, BattleCounting = 2, BattleShown = 3 };

// The screen of one fight: the board, the deployment strip, the heroes panel,
// the head-up display and buttons, both sides' ether, the end of the fight,
// its rewards and what it leaves in the campaign.
//
// create() gives the bare screen the board reads and writes (the fight's
// tests stand it beside a board); createScene() builds the whole screen.
class BattleScene : public engine::Layer, public PanelHost, public BattleStripHost {
public:
    static constexpr int kHeroCooldownTicks = 300;
    static constexpr int kCastleCount = 41;

    static engine::Scene* createScene();
    static BattleScene* create();

    BattleScene();
    ~BattleScene() override;
    bool init() override;
    // The whole screen from the hand-over values; false (logged) when they are
    // out of range or the board cannot be built.
    bool initScreen();
    void update(float dt) override;

    const char* typeName() const override { return "BattleScene"; }

    // The only way ether is gained: team 1's gain is multiplied by the boost
    // rate, any other team's is not. The point is where the ball came from.
    void drawEtherBall(int amount, const engine::Vec2& point, int team);

    // --- the fight (BattleScene.cpp) ---
    void startEvent(float dt);
    void tutorialEvent(float dt);
    void centerMovingAtUnitAttack(int formationIndex, int team) override;
    void centerMovingAtUnitDefense(int formationIndex, int team) override;
    void etherDisappaerProcess(int amount);

    // --- end of the fight (BattleSceneEnd.cpp) ---
    void gameEndState();
    void leaveBattle();

    // --- input and buttons (BattleSceneInput.cpp) ---
    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches);
    void onKeyReleased(int code);
    void changeSpeedCallback(engine::Ref* sender);
    void showEntryCallback(engine::Ref* sender);
    void blankCallBack(engine::Ref* sender);
    void pop_cancelCallback(engine::Ref* sender);
    void pop_goToWorldCallback(engine::Ref* sender);
    void removePop();
    // Panel protocol.
    void allClosePopupMenu(int panelId) override;
    void setPanelLock(bool locked) override;
    bool panelsMayOpen() const override { return battleState == BattleRunning; }
    bool takesPanel(int panelId) const override { return panelId == PanelOption; }
    bool leaveInPlace(int sceneId) override;

    // --- heroes (BattleSceneHeroes.cpp) ---
    void showHeroesCallback(engine::Ref* sender);
    void closeHeroesCallback() override;
    void closeHeroesButton(engine::Ref* sender) { (void)sender; closeHeroesCallback(); }
    void heroBtnCoolTimeCheck() override;
    void showHeroCardActiveAbility(int heroId) override;
    void showNotEnoughEtherPop() override;

    // --- what the strip and the heroes panel reach ---
    int battleStateNow() const override { return battleState; }
    int& playerEtherRef() override { return playerEther; }
    int& enemyEtherRef() override { return enemyEther; }
    bool isCostFree() const override { return costFree; }
    bool isTouchMoved() const override { return touchMoved; }
    BattleBoard* hostBoard() const override { return battleBoard; }
    engine::Node* hostSideMenu() const override;
    engine::Node* hostUnitLimitNotice() const override;

    // --- fields, in order ---
    DataManager* dataManager = nullptr;
    UserData* userData = nullptr;
    engine::Vec2 touchStart;
    bool touchMoved = false;
    bool inputLocked = false;
    bool costFree = false;
    bool heroesAvailable = true;
    int costFreeSeconds = 0;
    int etherBoostSeconds = 0;
    int etherGainRate = 1;
    // Labels; the fight's tests may stand other nodes in.
    engine::Node* costFreeLabel = nullptr;
    engine::Node* etherBoostLabel = nullptr;
    engine::Label* unitLimitNotice = nullptr;
    int touchOwner = 0;
    int playerEther = 0;
    int enemyEther = 0;
    int shownPlayerEther = 0;
    int shownEnemyEther = 0;
    int battleState = BattleSetUp;
    int resultStep = 0;
    int battleResult = 0;
    std::string attackerName;
    std::string defenderName;
    engine::Size visibleSize;
    engine::Sprite* durabilityGauge = nullptr;
    engine::Sprite* stripBackground = nullptr;
    engine::Label* leftEtherLabel = nullptr;
    engine::Label* rightEtherLabel = nullptr;
    engine::Label* durabilityLabel = nullptr;
    engine::Label* timeLabel = nullptr;
    engine::MenuItemToggle* speedToggle = nullptr;
    engine::MenuItemToggle* stripToggle = nullptr;
    engine::MenuItemToggle* pauseToggle = nullptr;
    engine::MenuItemSprite* heroesButton = nullptr;
    engine::MenuItemSprite* blackCover = nullptr;
    engine::MenuItemSprite* closeButton = nullptr;
    engine::Menu* sideMenu = nullptr;
    engine::Sprite* cooldownGauge = nullptr;
    int heroCooldown = 0;
    int heroCooldownMax = kHeroCooldownTicks;
    int cooldownGaugeHeight = 0;
    int cooldownGaugeWidth = 0;
    bool heroReady = true;
    CastleObj* attackerCastle = nullptr;
    CastleObj* defenderCastle = nullptr;
    engine::Label* rankLabel = nullptr;
    engine::Label* fundsLabel = nullptr;
    engine::Sprite* resultBoard = nullptr;
    int countUpValue = 0;
    int rewardRankPoints = 0;
    int rewardWarFunds = 0;
    BattleBoard* battleBoard = nullptr;
    BattleEntryLayer* entryLayer = nullptr;
    OptionLayer* optionLayer = nullptr;
    TutorialLayer* tutorialLayer = nullptr;
    HeroEntryList* heroEntryList = nullptr;
    PopupLayer* confirmPopup = nullptr;

private:
    bool screenBuilt = false;
    bool leaving = false;
    float pinchDistanceNow = 0.0f;
    engine::EventListenerTouchAllAtOnce* touchListener = nullptr;
    engine::EventListenerKeyboard* keyListener = nullptr;

    bool playerDefends() const;
    bool isPaused() const;
    bool isHelpShown() const;
    void buildHud();
    void buildMenus();
    void buildPanels();
    void startFight();
    void rollEther();
    void endCheck();
    void countUp();
    void showResultMessage();
    void writeBack();
    void slideResultBoard();
    void deployWave(int formationIndex, int team, bool attackSide);
    void moveTo(engine::Node* node, const engine::Vec2& to);
};
