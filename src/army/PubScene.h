/*
 * Keeps the state of a pub screen in which one hero at a time is spoken to. Touches and keys
 * arrive at the input handlers and buttons at the callbacks, and both work on the same fields:
 * currentHero tells whether a hero is forward, talkState the phase of the talk, and typingState
 * how far the spoken line has got. init must run before the rest, since it calls the build methods
 * that fill the node pointers. The displayed amounts follow the stored ones and decide nothing.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/2d/Scene.h"
#include "engine/base/Types.h"
#include "shell/PanelHost.h"

namespace engine {
class EventListenerKeyboard;
class EventListenerTouchAllAtOnce;
class Label;
class LabelAtlas;
class Menu;
class MenuItem;
class MenuItemSprite;
class Ref;
class Sprite;
class Touch;
}  // namespace engine

class DataManager;
class HeroCard;
class HeroCardListLayer;
class PopupLayer;
class PurchaseLayer;
class UserData;
struct HeroDialog;
struct HeroInfo;

// The pub of one of the player's castles: the free heroes staying there sit
// on a strip; the player picks one, talks with him, buys him beers and, once
// he trusts the player enough, tests him for recruitment.
class PubScene : public engine::Layer, public PanelHost {
public:
    // TalkChoosing is the resting state. In either of the others the back key acts as the cancel
    // button instead of leaving the pub.
    enum TalkState { TalkChoosing = 0, TalkTalking = 1, TalkTesting = 2 };

    // Base costs in active points, before the castle's own adjustment; the button titles show the
    // adjusted numbers.
    static constexpr int kTalkAP = 4;
    static constexpr int kTestAP = 12;
    static constexpr int kBeerPrice = 300;
    static constexpr int kMacroDrawCeiling = 2500;
    static constexpr int kCooldownTicks = 60;  // actionBusy ends at the tick after
    static constexpr int kGeneralQuestions = 50;
    static constexpr int kTestQuestions = 5;
    static constexpr int kPassMark = 3;
    // Marks the title label among a button's children, so insertBtnTitle can find and replace it.
    static constexpr int kTitleTag = 1000;

    static engine::Scene* createScene();
    static PubScene* create();

    PubScene();
    ~PubScene() override;
    bool init() override;
    void update(float dt) override;

    const char* typeName() const override { return "PubScene"; }

    // --- panel host ---------------------------------------------------------
    void allClosePopupMenu(int panelId) override;

    // --- buttons --------------------------------------------------------------
    void backCallback(engine::Ref* sender);
    void talkCallback(engine::Ref* sender);
    void drinkCallback(engine::Ref* sender);
    void scoutCallback(engine::Ref* sender);
    void pop_scoutStartCallback(engine::Ref* sender);
    void answerCallback(engine::Ref* sender);
    void cancelCallback(engine::Ref* sender);
    void heroInfoCallback(engine::Ref* sender);
    void pop_cancelCallback(engine::Ref* sender);
    void pop_endScoutSuccessCallback(engine::Ref* sender);
    void pop_endScoutFailCallback(engine::Ref* sender);

    // --- the hero brought forward ----------------------------------------------
    void addCurrentHero(int heroId, int beerCount);
    void removeCurrentHero();
    void setHeroCardDetailInfo();
    void setAnswerString(int questionId);
    // The condition code learnt, or 0.
    int getNewBattleMacro(int points);

    // --- speech ------------------------------------------------------------------
    void dialogStartString(const std::string& text);
    // Serves two clocks at once, the typing of a line and the end of actionBusy, so unscheduling
    // it would stop both.
    void messageInterval(float dt);

    void insertBtnTitle(engine::MenuItem* item, const std::string& text, const engine::Color3B& color);
    void showTalkMenu(bool show);
    void showAnswerMenu(bool show);
    void showBackMenu(bool show);
    void showCancelMenu(bool show);
    void showInfoMenu(bool show);
    void showExplainBox(bool show);
    void removePop();

    // --- input ----------------------------------------------------------------------
    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches);
    void onKeyReleased(int code);

    // --- fields ------------------------------------------------------------------------
    bool inputLocked = false;
    int talkState = TalkChoosing;
    HeroCard* currentHero = nullptr;  // retained
    // Looked up in UserData by the current hero's id; this class does not delete it.
    HeroInfo* currentHeroInfo = nullptr;
    // While true, messageInterval raises actionCooldown by one per tick, then clears both for the
    // next action.
    bool actionBusy = false;
    int actionCooldown = 0;
    // Stays true after the last letter has appeared, until a touch ends it. That touch is spent on
    // the line even when the text is already complete.
    bool speechActive = false;
    // 0 before the first line, 1 while a line is being typed, 2 when it is complete.
    int typingState = 0;
    // Held as UTF-16 so that one step shows a whole kana or common kanji, which would take three
    // bytes in UTF-8.
    std::u16string targetText;
    std::u16string shownText;
    int questionId = 0;
    int questionNumber = 0;
    int correctCount = 0;
    std::vector<int> askedQuestions;
    // The state the panel is in or sliding towards.
    bool explainShown = false;
    // What the screen shows at this moment, which lags behind UserData while a counter rolls.
    // Whether the player can pay must be judged by UserData.
    int displayedWarFunds = 0;
    int displayedOrbs = 0;
    int displayedActivePoint = 0;
    int maxActivePointValue = 0;
    // Set while a popup is open, during which the back key does nothing; removePop clears it.
    PopupLayer* pubPopup = nullptr;

    // This pointer and the node pointers after it refer to nodes in the scene, which owns them, so
    // the destructor does not release them one by one.
    HeroCardListLayer* heroList = nullptr;
    engine::Label* dialogLabel = nullptr;
    engine::Sprite* dialogBox = nullptr;
    engine::Label* warFundsLabel = nullptr;
    engine::Label* orbsLabel = nullptr;
    engine::LabelAtlas* dayLabel = nullptr;
    engine::Label* apLabel = nullptr;
    engine::Sprite* apBar = nullptr;
    engine::Menu* exitMenu = nullptr;
    engine::Menu* cancelMenu = nullptr;
    engine::Menu* infoMenu = nullptr;
    engine::Menu* talkMenu = nullptr;
    engine::Menu* answerMenu = nullptr;
    engine::MenuItemSprite* talkButton = nullptr;
    engine::MenuItemSprite* askButton = nullptr;
    engine::MenuItemSprite* beerButton = nullptr;
    // Slot k holds the button with tag k + 1, slot 0 being the top one.
    engine::MenuItemSprite* answerButtons[4] = {};
    engine::Sprite* explainPanel = nullptr;
    engine::Label* biographyLabel = nullptr;
    engine::Label* activeAbilityLabel = nullptr;
    engine::Label* castleAbilityLabel = nullptr;
    engine::Label* emptyPubLabel = nullptr;
    PurchaseLayer* fundsStore = nullptr;
    PurchaseLayer* orbsStore = nullptr;

private:
    void buildLayout();
    void buildMoneyBar();
    void buildMenus();
    void buildDialogAndPanel();
    void buildStores();
    void refreshTalkTitles();
    void redrawActivePoint();
    // Starts the 0.6 s guard; false when one is running.
    bool beginAction();
    int castleNo() const;
    const HeroDialog* currentDialog() const;
    // One of the current hero's lines, by kind.
    void sayGreeting();
    void sayLine(const std::string& line);
    void showNotice(int textId);
    void showGain(int gain);
    void openResultPopup(const std::string& text, void (PubScene::*callback)(engine::Ref*));
    void endScout(engine::Ref* sender, bool recruited);
    int drawGeneralQuestion();
    // A question the table holds; an error line and a general question when not.
    int checkedQuestion(int questionId);
    void moveMenu(engine::Node* menu, const engine::Vec2& to, float delay);

    DataManager* _dataManager = nullptr;
    UserData* _userData = nullptr;
    engine::Size _visible;
    engine::Vec2 _origin;
    bool _speechTouch = false;  // the touch that began on a line serves only it
    // Set by the first backCallback and not cleared again, so leaving happens once.
    bool _leaving = false;
    engine::EventListenerTouchAllAtOnce* _touchListener = nullptr;
    engine::EventListenerKeyboard* _keyListener = nullptr;
};
