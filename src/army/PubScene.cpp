/*
 * Builds the pub screen and switches it between two arrangements: the strip of heroes with the
 * exit button, and one hero brought forward with the dialog box, talk menu and cancel button. init
 * reads the player's data, registers input, builds the layout and then starts the per-frame update
 * and the typing tick. The menus are built once, parked outside the view and slid in and out by
 * addCurrentHero and removeCurrentHero. The amounts on screen are separate copies, which update
 * rolls towards the values in UserData.
 */
#include "army/PubScene.h"

#include "army/HeroCardListLayer.h"
#include "core/DataManager.h"
#include "core/HeroCard.h"
#include "core/RankTable.h"
#include "core/RollingCounter.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "engine/event/EventDispatcher.h"
#include "shell/CounterLabel.h"
#include "shell/GoogleAnalyticsTracker.h"
#include "shell/HudGauge.h"
#include "shell/PanelChrome.h"
#include "shell/PopupLayer.h"
#include "shell/PurchaseLayer.h"
#include "shell/SceneWithLayer.h"

namespace {

constexpr const char* kMusic = "sound/BGM_Bar_loop.mp3";
constexpr const char* kPubSheet = "ui/pubScene.plist";
constexpr const char* kManagementSheet = "ui/management.plist";
constexpr const char* kPurchaseSheet = "ui/purchase.plist";
constexpr const char* kNotoFont = "fonts/NotoSansCJKjp-Medium.otf";
constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
constexpr const char* kClick = "sound/se_click1.wav";
constexpr float kMenuMove = 0.2f;
// Longer than kMenuMove, so a menu leaving at once (0.2 s) has cleared its place before a delayed
// one (0.3 s) starts to come in.
constexpr float kMenuDelay = 0.3f;

// Text ids for getLocalStringData. The talk and ask texts take one integer, the point cost; the
// other two are used as they stand.
constexpr int kTalkTitle = 10370;
constexpr int kAskTitle = 10371;
constexpr int kBeerTitle = 10372;
constexpr int kEmptyPub = 10373;

const engine::Color3B kTitleColour{245, 234, 199};

using PanelChrome::frameButton;

using PanelChrome::shadowLabel;

}  // namespace

engine::Scene* PubScene::createScene() { return sceneWithLayer<PubScene>(); }

PubScene* PubScene::create() { return engine::createAndInit<PubScene>(); }

PubScene::PubScene() = default;

// Gives back the reference addCurrentHero took. With no hero forward there is nothing to release,
// because removeCurrentHero has already done so and cleared the pointer.
PubScene::~PubScene() {
    if (currentHero) currentHero->release();
    currentHero = nullptr;
    removeAllChildren();
}

bool PubScene::init() {
    if (!Layer::init()) return false;
    GoogleAnalyticsTracker::sendScreen(GoogleAnalyticsTracker::kPubScene);
    engine::AudioEngine::playBackgroundMusic(kMusic, true);

    _dataManager = DataManager::getInstance();
    _userData = UserData::getInstance();
    auto* director = engine::Director::getInstance();
    _visible = director->getVisibleSize();
    _origin = director->getVisibleOrigin();

    _touchListener = engine::EventListenerTouchAllAtOnce::create();
    _touchListener->onTouchesBegan = [this](const std::vector<engine::Touch*>& t) { onTouchesBegan(t); };
    _touchListener->onTouchesMoved = [this](const std::vector<engine::Touch*>& t) { onTouchesMoved(t); };
    _touchListener->onTouchesEnded = [this](const std::vector<engine::Touch*>& t) { onTouchesEnded(t); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(_touchListener, 1, this);
    _keyListener = engine::EventListenerKeyboard::create();
    _keyListener->onKeyReleased = [this](int code) { onKeyReleased(code); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(_keyListener, 1, this);

    // Must be set before buildLayout, which prints them in the money bar. They start equal to the
    // stored amounts, so the counters do not roll on entry.
    displayedWarFunds = _userData->warFunds;
    displayedOrbs = _userData->orbs;
    // The grade is worked out afresh from the rank points because the maximum depends on it.
    // Points above that maximum are cut in UserData itself, not just on screen: with a maximum of
    // 40, a stored 45 becomes 40.
    _userData->rankGrade = RankTable::getRankIndex(_userData->rankPoints);
    maxActivePointValue = RankTable::getMaxActivePoint(_userData->rankGrade);
    _userData->activePoint = std::min(_userData->activePoint, maxActivePointValue);
    displayedActivePoint = _userData->activePoint;

    buildLayout();

    heroList = HeroCardListLayer::create(this);
    if (heroList) {
        heroList->setPosition(0, 0);
        addChild(heroList, 1);
    }
    // A list that could not be created and a list without heroes get the same message, so the
    // screen is not left blank. The first test also keeps heroCount from being read through a null
    // pointer.
    if (!heroList || heroList->heroCount == 0) {
        emptyPubLabel = engine::Label::createWithTTF(_dataManager->getLocalStringData(kEmptyPub), kNotoFont, 24,
                                                     engine::Size(1000, 400), engine::TextHAlignment::CENTER,
                                                     engine::TextVAlignment::CENTER);
        emptyPubLabel->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
        emptyPubLabel->setPosition(_visible.width / 2, _visible.height / 2);
        addChild(emptyPubLabel, 30);
    }

    scheduleUpdate();
    // Runs beside update: this tick types the spoken line and counts down the guard between
    // actions, while update only rolls the counters.
    schedule(&PubScene::messageInterval, 0.01f);
    return true;
}

// Castle numbers start at 1 while the selected index starts at 0, so index 0 gives castle 1.
int PubScene::castleNo() const { return _dataManager->selectedCastleIndex + 1; }

// The sheets must be in the frame cache before any sprite or button is made, since those look up
// their frames by name. The last sheet comes from the folder of the current language.
void PubScene::buildLayout() {
    auto* frames = engine::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kPubSheet);
    frames->addSpriteFramesWithFile(kManagementSheet);
    frames->addSpriteFramesWithFile(kPurchaseSheet);
    frames->addSpriteFramesWithFile(_dataManager->localizationPath + "btn_local.plist");

    float w = _visible.width, h = _visible.height, ox = _origin.x, oy = _origin.y;
    auto* background = engine::Sprite::createWithSpriteFrameName("pubBG.png");
    background->setAnchorPoint({0.5f, 0});
    background->setPosition(w / 2 + ox, oy);
    background->setOpacity(150);
    addChild(background, 0);

    auto* title = engine::Sprite::createWithSpriteFrameName("pubTitle.png");
    title->setAnchorPoint({0, 1});
    title->setPosition(0, h + oy);
    addChild(title, 12);

    auto* top = engine::Sprite::createWithSpriteFrameName("titleBG_top.png");
    top->setAnchorPoint({0.5f, 1});
    top->setPosition(w / 2 + ox, h + oy);
    top->setScaleX(50);
    addChild(top, 11);

    buildMoneyBar();
    buildMenus();
    buildDialogAndPanel();
    buildStores();
}

void PubScene::buildMoneyBar() {
    float w = _visible.width, h = _visible.height, ox = _origin.x, oy = _origin.y;
    auto* bar = engine::Sprite::createWithSpriteFrameName("warfundsBar.png");
    bar->setAnchorPoint({1, 1});
    bar->setPosition(w + ox, h + oy);
    addChild(bar, 12);

    warFundsLabel = shadowLabel(engine::TextUtils::format("%d", displayedWarFunds), kNumberFont, 16);
    // Anchored at the right edge, so a longer amount grows to the left and keeps its distance from
    // the screen's edge.
    warFundsLabel->setAnchorPoint({1, 1});
    warFundsLabel->setPosition(w + ox - 20, h + oy - 10);
    addChild(warFundsLabel, 13);
    orbsLabel = shadowLabel(engine::TextUtils::format("%d", displayedOrbs), kNumberFont, 16);
    orbsLabel->setAnchorPoint({1, 1});
    orbsLabel->setPosition(w + ox - 330, h + oy - 10);
    addChild(orbsLabel, 13);

    // The lambda reads fundsStore when the button is pressed, not now: buildStores runs after this
    // method, and the store can still be null then if its creation failed. The orbs button works
    // the same way.
    auto* buyFunds = frameButton("btn_buyFunds", [this](engine::Ref* sender) {
        if (fundsStore) fundsStore->showPopCallback(sender);
    });
    buyFunds->setAnchorPoint({1, 1});
    buyFunds->setPosition(w + ox - 12, h + oy - 6);
    auto* buyOrbs = frameButton("btn_buyOrbs", [this](engine::Ref* sender) {
        if (orbsStore) orbsStore->showPopCallback(sender);
    });
    buyOrbs->setAnchorPoint({1, 1});
    buyOrbs->setPosition(w + ox - 320, h + oy - 6);
    auto* buyMenu = engine::Menu::create(buyFunds, buyOrbs);
    buyMenu->setPosition(0, 0);
    addChild(buyMenu, 13);

    HudGauge::DayPanel panel = HudGauge::addDayPanel(this, _userData->gameDay, _visible);
    dayLabel = panel.day;
    apLabel = panel.points;
    apBar = panel.bar;
    // Draws the starting value here, because update redraws the gauge only when the rolled number
    // has changed.
    redrawActivePoint();
}

void PubScene::redrawActivePoint() { HudGauge::show(apLabel, apBar, displayedActivePoint, maxActivePointValue); }

void PubScene::buildMenus() {
    float w = _visible.width, h = _visible.height, ox = _origin.x, oy = _origin.y;
    auto* exit = frameButton("btn_exit", engine::menuCallback(this, &PubScene::backCallback));
    exit->setAnchorPoint({0, 0});
    // The item's x is relative to its menu, which stands at w / 2, so the halves cancel. With w =
    // 1000 and ox = 0 the item is at -480, the menu at 500, and the button appears at 20.
    exit->setPosition(ox + 20 - w / 2, oy + 10);
    exitMenu = engine::Menu::create(exit);
    exitMenu->setPosition(w / 2, 0);
    addChild(exitMenu, 12);

    auto* cancel = frameButton("btn_cancel", engine::menuCallback(this, &PubScene::cancelCallback));
    cancel->setAnchorPoint({0, 0});
    cancel->setPosition(ox + 20 - w / 2, oy + 10);
    cancelMenu = engine::Menu::create(cancel);
    // Starts 100 below its shown place, which is the same as the exit button's; the two take turns
    // there as a hero comes and goes.
    cancelMenu->setPosition(w / 2, -100);
    addChild(cancelMenu, 12);

    auto* info = frameButton("btn_info", engine::menuCallback(this, &PubScene::heroInfoCallback));
    infoMenu = engine::Menu::create(info);
    infoMenu->setPosition(w / 2 + 820, h / 2 + 190);
    addChild(infoMenu, 13);

    talkButton = frameButton("btn_longBar", engine::menuCallback(this, &PubScene::talkCallback));
    askButton = frameButton("btn_longBar", engine::menuCallback(this, &PubScene::scoutCallback));
    beerButton = frameButton("btn_longBar", engine::menuCallback(this, &PubScene::drinkCallback));
    talkButton->setAnchorPoint({0, 0});
    talkButton->setPosition(0, 120);
    askButton->setAnchorPoint({0, 0});
    askButton->setPosition(0, 60);
    beerButton->setAnchorPoint({0, 0});
    beerButton->setPosition(0, 0);
    // The beer title has no number in it and is set once. The other two carry a cost and go
    // through refreshTalkTitles, which needs their buttons to exist already.
    insertBtnTitle(beerButton, _dataManager->getLocalStringData(kBeerTitle), kTitleColour);
    refreshTalkTitles();
    talkMenu = engine::Menu::create(talkButton, askButton, beerButton);
    talkMenu->setPosition(-800, 100);
    addChild(talkMenu, 13);

    answerMenu = engine::Menu::create();
    // Builds the answers from top to bottom: k = 0 gives y 180 and tag 1, k = 3 gives y 0 and tag
    // 4. The tag is what tells the buttons apart, since they share one callback.
    for (int k = 0; k < 4; ++k) {
        auto* button = frameButton("btn_longBar", engine::menuCallback(this, &PubScene::answerCallback));
        button->setAnchorPoint({0, 0});
        button->setPosition(0, 180 - 60 * k);
        button->setTag(k + 1);
        answerMenu->addChild(button, k);
        answerButtons[k] = button;
    }
    answerMenu->setPosition(-800, 100);
    addChild(answerMenu, 13);
}

// Writes the current point costs into the talk and ask titles. The base costs go in negated, as -4
// and -12, and come back adjusted for this castle. It can be called again at any time, because
// insertBtnTitle replaces the old title.
void PubScene::refreshTalkTitles() {
    insertBtnTitle(talkButton,
                   engine::TextUtils::formatChecked(_dataManager->getLocalStringData(kTalkTitle), {engine::ArgKind::Int},
                                                    {_userData->getEffectAPSalePointInCastle(castleNo(), -kTalkAP)}),
                   kTitleColour);
    insertBtnTitle(askButton,
                   engine::TextUtils::formatChecked(_dataManager->getLocalStringData(kAskTitle), {engine::ArgKind::Int},
                                                    {_userData->getEffectAPSalePointInCastle(castleNo(), -kTestAP)}),
                   kTitleColour);
}

void PubScene::buildDialogAndPanel() {
    float w = _visible.width, h = _visible.height;
    dialogBox = engine::Sprite::createWithSpriteFrameName("dialogBox.png");
    dialogBox->setAnchorPoint({0.5f, 1});
    // Anchored at its top edge and parked 500 above the view; addCurrentHero lowers it to h - 80.
    // The label is its child and so travels with it.
    dialogBox->setPosition(w / 2 - 100, h + 500);
    addChild(dialogBox, 13);
    dialogLabel = engine::Label::createWithTTF("", kNotoFont, 18, engine::Size(630.5f, 160.5f));
    dialogLabel->setTextColor(engine::Color4B(75, 58, 6, 255));
    dialogLabel->setAnchorPoint({0, 0});
    dialogLabel->setPosition(12, 55);
    dialogBox->addChild(dialogLabel);

    explainPanel = engine::Sprite::createWithSpriteFrameName("cardExplainBG.png");
    explainPanel->setPosition(w / 2 + 800, h / 2);
    addChild(explainPanel, 20);
    // The fixed width of 240 wraps the text, and the anchor at the top left makes it start at y
    // and run downwards, so a short text stays under its heading place instead of floating in the
    // middle.
    auto panelLabel = [this](float y, float height, engine::Color4B colour) {
        auto* label = engine::Label::createWithTTF("", kNotoFont, 13, engine::Size(240, height));
        label->setTextColor(colour);
        label->setAnchorPoint({0, 1});
        label->setPosition(34, y);
        explainPanel->addChild(label);
        return label;
    };
    biographyLabel = panelLabel(472, 200, engine::Color4B(133, 225, 255, 255));
    activeAbilityLabel = panelLabel(264, 100, engine::Color4B(155, 255, 111, 255));
    castleAbilityLabel = panelLabel(146, 100, engine::Color4B(155, 255, 111, 255));
}

// Both stores exist from the start but wait 1000 above the view, at a z order over the rest of the
// scene. One that could not be created is skipped and stays null, so users of these pointers must
// test them.
void PubScene::buildStores() {
    fundsStore = PurchaseLayer::create(PanelWarFunds);
    orbsStore = PurchaseLayer::create(PanelOrbs);
    for (PurchaseLayer* store : {fundsStore, orbsStore}) {
        if (!store) continue;
        store->setPosition(_visible.width / 2, _visible.height + 1000);
        addChild(store, 100);
    }
}

// Removes the previous title by its tag before adding the new one; without that, each refresh
// would lay another text over the last. The label is a child of the button and moves with it. A
// null item is ignored.
void PubScene::insertBtnTitle(engine::MenuItem* item, const std::string& text, const engine::Color3B& color) {
    if (!item) return;
    item->removeChildByTag(kTitleTag);
    auto* label = engine::Label::createWithTTF(text, kNotoFont, 20);
    label->setAnchorPoint({0, 0.5f});
    label->setTextColor(engine::Color4B(color.r, color.g, color.b, 255));
    label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    label->setPosition(30, item->getContentSize().height / 2);
    item->addChild(label, 1, kTitleTag);
}

// Moves each shown number one step nearer to the stored one per frame. The active points pass no
// label, because a change there must redraw both a text and a bar, which redrawActivePoint does.
void PubScene::update(float /*dt*/) {
    if (CounterLabel::roll(displayedActivePoint, RollingCounter::stepPoints(displayedActivePoint, _userData->activePoint),
                           nullptr))
        redrawActivePoint();
    CounterLabel::roll(displayedOrbs, RollingCounter::stepMoney(displayedOrbs, _userData->orbs), orbsLabel);
    CounterLabel::roll(displayedWarFunds, RollingCounter::stepMoney(displayedWarFunds, _userData->warFunds), warFundsLabel);
}

// --- menus ------------------------------------------------------------------------

void PubScene::moveMenu(engine::Node* menu, const engine::Vec2& to, float delay) {
    if (!menu) return;
    // Ends a slide still running or waiting for its delay. Otherwise two moves would set the
    // position in turn, and a show that was still waiting could bring back a menu hidden since.
    menu->stopAllActions();
    if (delay > 0)
        menu->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::MoveTo::create(kMenuMove, to)));
    else
        menu->runAction(engine::MoveTo::create(kMenuMove, to));
}

// The talk and answer menus share the place (50, 100). Showing this one waits until the answers,
// hidden in the same moment, have slid away; hiding it starts at once.
void PubScene::showTalkMenu(bool show) {
    moveMenu(talkMenu, show ? engine::Vec2(50, 100) : engine::Vec2(-800, 100), show ? kMenuDelay : 0);
}

void PubScene::showAnswerMenu(bool show) {
    moveMenu(answerMenu, show ? engine::Vec2(50, 100) : engine::Vec2(-800, 100), 0);
}

void PubScene::showBackMenu(bool show) {
    moveMenu(exitMenu, engine::Vec2(_visible.width / 2, show ? 0.0f : -100.0f), 0);
}

void PubScene::showCancelMenu(bool show) {
    moveMenu(cancelMenu, engine::Vec2(_visible.width / 2, show ? 0.0f : -100.0f), 0);
}

void PubScene::showInfoMenu(bool show) {
    float x = _visible.width / 2 + (show ? 420.0f : 820.0f);
    moveMenu(infoMenu, engine::Vec2(x, _visible.height / 2 + 190), show ? kMenuDelay : 0);
}

void PubScene::showExplainBox(bool show) {
    // Records the goal when the slide starts, not when it ends, so pressing the info button in
    // mid-slide turns the panel round.
    explainShown = show;
    float x = _visible.width / 2 + (show ? 260.0f : 800.0f);
    explainPanel->stopAllActions();
    explainPanel->runAction(engine::MoveTo::create(kMenuMove, {x, _visible.height / 2}));
}

void PubScene::heroInfoCallback(engine::Ref* /*sender*/) {
    engine::AudioEngine::playEffect(kClick);
    showExplainBox(!explainShown);
}

// --- the hero brought forward ------------------------------------------------------

void PubScene::addCurrentHero(int heroId, int beerCount) {
    float w = _visible.width, h = _visible.height;
    // A hero still forward is dropped at once, without the exit slide. Removing it from the parent
    // gives back the scene's reference, and release gives back the one held here.
    if (currentHero) {
        currentHero->removeFromParent();
        currentHero->release();
        currentHero = nullptr;
    }
    dialogBox->stopAllActions();
    dialogBox->runAction(engine::MoveTo::create(0.4f, {w / 2 - 100, h - 80}));

    currentHero = HeroCard::create(heroId, false);
    if (!currentHero) return;
    // Keeps the card alive for as long as currentHero points to it, whatever happens to its place
    // in the scene. Each path that clears the pointer must release it once.
    currentHero->retain();
    currentHero->beerCount = beerCount;
    currentHeroInfo = _userData->getHeroInfo(heroId);
    // The card starts below the view, rises 50 past its place in 0.4 s and settles back in 0.1 s.
    currentHero->setPosition(w / 2 + 320, -800);
    addChild(currentHero, 12);
    currentHero->runAction(engine::Sequence::create(engine::MoveTo::create(0.4f, {w / 2 + 320, h / 2 + 50}),
                                                    engine::MoveTo::create(0.1f, {w / 2 + 320, h / 2})));
    // Must come after currentHero is set, because it returns early without one and the panel would
    // keep the previous hero's texts.
    setHeroCardDetailInfo();
    showTalkMenu(true);
    showCancelMenu(true);
    showBackMenu(false);
    showInfoMenu(true);
    sayGreeting();
}

void PubScene::removeCurrentHero() {
    if (!currentHero) return;
    float w = _visible.width, h = _visible.height;
    // Back to the resting state, so the next back key leaves the pub instead of cancelling a talk
    // that is over.
    talkState = TalkChoosing;
    dialogBox->stopAllActions();
    dialogBox->runAction(engine::MoveTo::create(0.4f, {w / 2 - 100, h + 500}));
    // The leaving card belongs to its exit move alone: the pub lets go of it
    // at once, so a new pick never meets it.
    HeroCard* leaving = currentHero;
    currentHero = nullptr;
    currentHeroInfo = nullptr;
    // A quick cancel can come while the card is still rising; its entry move must end before the
    // exit move takes over the position.
    leaving->stopAllActions();
    leaving->runAction(engine::Sequence::create(engine::MoveTo::create(0.1f, {w / 2 + 320, h / 2 + 50}),
                                                engine::MoveTo::create(0.4f, {w / 2 + 320, -800}),
                                                engine::RemoveSelf::create()));
    // Comes after the exit move has been started. The scene still holds the card as a child, so it
    // lives until RemoveSelf takes it out at the end of the sequence.
    leaving->release();
    if (heroList) heroList->showCardList(true);
    showTalkMenu(false);
    showCancelMenu(false);
    showBackMenu(true);
    showInfoMenu(false);
    showExplainBox(false);
}

// Fills the explain panel from the current hero. Without a dialog entry the biography is emptied,
// so the last hero's text does not remain. Each ability is set as its name in brackets with the
// explanation on the next line.
void PubScene::setHeroCardDetailInfo() {
    if (!currentHero) return;
    const HeroDialog* dialog = currentDialog();
    biographyLabel->setString(dialog ? dialog->biography : std::string());
    AbilityExplain active = HeroCard::getAbilityInfo(currentHero->activeSkillIndex);
    AbilityExplain castle = HeroCard::getAbilityInfo(currentHero->castleSkillIndex);
    activeAbilityLabel->setString("[" + active.name + "]\n" + active.explain);
    castleAbilityLabel->setString("[" + castle.name + "]\n" + castle.explain);
}

// Returns a pointer into the map, which the caller must not delete, or null when no hero is
// forward or the hero has no entry. Using find keeps a missing id from adding an empty entry.
const HeroDialog* PubScene::currentDialog() const {
    if (!currentHero) return nullptr;
    auto it = _dataManager->heroDialogMap.find(currentHero->heroId);
    return it == _dataManager->heroDialogMap.end() ? nullptr : &it->second;
}

// --- panels and leaving -------------------------------------------------------------

void PubScene::allClosePopupMenu(int panelId) {
    // PanelNone only clears the record, and the id already open leaves the stores alone. A
    // different id puts both away first: with PanelWarFunds open, a call with PanelOrbs puts both
    // away and then records PanelOrbs.
    if (panelId != PanelNone && panelId != openPanelId) {
        for (PurchaseLayer* store : {fundsStore, orbsStore})
            if (store) store->putAway();
    }
    openPanelId = panelId;
}

// Does nothing harmful when no popup is open. Clearing the pointer matters, because the back key
// is ignored while pubPopup is set.
void PubScene::removePop() {
    if (pubPopup) pubPopup->removePopLayer();
    pubPopup = nullptr;
}
