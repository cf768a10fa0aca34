/*
 * Sets up and refreshes the castle screen for the castle selected in DataManager. init fixes the
 * castle, builds the layout, then fills the labels from UserData, and adds the board and the
 * confirm popups last. Game code changes the real figures at once, and update moves the displayed
 * copies towards them frame by frame. The castle is addressed in two ways, by a 0-based index into
 * castles and by the 1-based castleNo(), so each call has to get the right one. Many child layers
 * may fail to be created, and the callbacks test their pointers when they run.
 */
#include "campaign/ManagementScene.h"

#include <algorithm>

#include "battle/BattleBoard.h"
#include "campaign/BuildListLayer.h"
#include "core/CastleMap.h"
#include "core/CastleObj.h"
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
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/KeyValueStore.h"
#include "shell/CounterLabel.h"
#include "shell/GoogleAnalyticsTracker.h"
#include "shell/HudGauge.h"
#include "shell/OptionLayer.h"
#include "shell/PanelChrome.h"
#include "shell/PopupLayer.h"
#include "shell/PurchaseLayer.h"
#include "shell/SceneWithLayer.h"
#include "shell/TutorialLayer.h"

namespace {

constexpr const char* kMusic = "sound/BGM_develop.mp3";
constexpr const char* kTutorialKey = "tutorial_management";
constexpr const char* kNotoFont = "fonts/NotoSansCJKjp-Medium.otf";
constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";

constexpr int kBatchPlaceText = 10328;
constexpr int kBatchRemoveText = 10329;
constexpr int kCancelText = 10040;
constexpr int kOkText = 10041;

// Specialty icon and text of a castle, by its specialty.
struct Specialty {
    // Compared with CastleMap::getCastlePowerValue in buildLayout. A castle whose value has no row
    // here simply gets no icon and no text.
    int ability;
    const char* icon;
    int textId;
};
constexpr Specialty kSpecialties[] = {
    {2001, "icon_mak.png", 10739}, {2006, "icon_def.png", 10740}, {2007, "icon_eth.png", 10741},
    {2010, "icon_ass.png", 10742}, {2013, "icon_ran.png", 10743}, {2016, "icon_agi.png", 10744},
    {2019, "icon_mag.png", 10745},
};

using PanelChrome::frameButton;

using PanelChrome::shadowLabel;


}  // namespace

engine::Scene* ManagementScene::createScene() { return sceneWithLayer<ManagementScene>(); }

ManagementScene* ManagementScene::create() { return engine::createAndInit<ManagementScene>(); }

ManagementScene::ManagementScene() = default;

ManagementScene::~ManagementScene() { removeAllChildren(); }

// Index 0 is castle 1. Names, specialties, hero lists and hero bonuses take this number, while
// castles[] and getTotalTowerLevelInCastle take the index. It reads _dataManager, so it can be
// used only after init has set that pointer.
int ManagementScene::castleNo() const { return _dataManager->selectedCastleIndex + 1; }

bool ManagementScene::isPaused() const { return engine::Director::getInstance()->isPaused(); }

bool ManagementScene::init() {
    if (!Layer::init()) return false;
    GoogleAnalyticsTracker::sendScreen(GoogleAnalyticsTracker::kDevelopmentScene);
    engine::AudioEngine::playBackgroundMusic(kMusic, true);
    castleBoard = nullptr;
    _dataManager = DataManager::getInstance();
    _userData = UserData::getInstance();
    auto* director = engine::Director::getInstance();
    _visible = director->getVisibleSize();
    _origin = director->getVisibleOrigin();

    // One castle on both sides of the board: the one the player opened.
    int selected = _dataManager->selectedCastleIndex;
    // The corrected index is written back to DataManager and not just kept locally, because
    // castleNo() and updateCastleDurability read it from there again. An index of -1, for example,
    // becomes 0 and castleNo() then gives 1.
    if (selected < 0 || selected >= static_cast<int>(_userData->castles.size())) {
        engine::logError("ManagementScene: castle index %d out of range; the first castle is shown", selected);
        selected = 0;
        _dataManager->selectedCastleIndex = 0;
    }
    // The defender index follows the already corrected selection, so this check has to come after
    // the one above.
    if (_dataManager->defenderCastleIndex != selected) {
        engine::logError("ManagementScene: defender castle %d is not the selected castle %d; the selected one is used",
                         _dataManager->defenderCastleIndex, selected);
        _dataManager->defenderCastleIndex = selected;
    }
    currentCastle = _userData->castles[selected];
    isNewBuild = true;

    _touchListener = engine::EventListenerTouchAllAtOnce::create();
    // The handlers capture this without owning it, so the listeners must not outlive the scene.
    _touchListener->onTouchesBegan = [this](const std::vector<engine::Touch*>& t) { onTouchesBegan(t); };
    _touchListener->onTouchesMoved = [this](const std::vector<engine::Touch*>& t) { onTouchesMoved(t); };
    _touchListener->onTouchesEnded = [this](const std::vector<engine::Touch*>& t) { onTouchesEnded(t); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(_touchListener, 1, this);
    _keyListener = engine::EventListenerKeyboard::create();
    _keyListener->onKeyReleased = [this](int code) { onKeyReleased(code); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(_keyListener, 1, this);

    // Creates the labels and bars that the next lines write to without a null test, so it has to
    // run before them.
    buildLayout();

    // The order matters: points give the grade, the grade gives the cap, and the cap limits the
    // active points. With a cap of 10, a stored 12 is cut to 10 in the user data itself, not just
    // on screen.
    _userData->rankGrade = RankTable::getRankIndex(_userData->rankPoints);
    maxActivePointValue = RankTable::getMaxActivePoint(_userData->rankGrade);
    _userData->activePoint = std::min(_userData->activePoint, maxActivePointValue);
    // The displayed copies start at the real values, so the counters do not climb from 0 when the
    // screen opens. They are taken after the cap has been applied to the active points.
    displayedActivePoint = _userData->activePoint;
    displayedWarFunds = _userData->warFunds;
    displayedOrbs = _userData->orbs;
    displayedEther = currentCastle->ether;
    warFundsLabel->setString(engine::TextUtils::format("%d", displayedWarFunds));
    orbsLabel->setString(engine::TextUtils::format("%d", displayedOrbs));
    etherLabel->setString(engine::TextUtils::format("%d", displayedEther));
    redrawActivePoint();
    // False keeps the damage the castle has; only a value above the maximum is lowered.
    updateCastleDurability(false);
    // Has to be known before updateIncreaseInfo below, which prints it in the income text.
    exchangeRate = computeExchangeRate();
    if (exchangeRateLabel) exchangeRateLabel->setString(engine::TextUtils::format("Exchange Rate x %.2f", exchangeRate));

    castleBoard = BattleBoard::create();
    if (castleBoard) {
        // The board gets its way back to the scene before it is added as a child. At z 2 it lies
        // above the sky and below the panels and buttons.
        castleBoard->managementScene = this;
        addChild(castleBoard, 2);
    }
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("unit/unit_simpleAni-hd.plist");
    scheduleUpdate();

    auto& store = engine::KeyValueStore::shared();
    // The flag is stored when the tutorial is scheduled, not when it has been shown. Leaving the
    // screen within the first second therefore still counts as having seen it.
    if (!store.getBool(kTutorialKey, false)) {
        scheduleOnce(&ManagementScene::tutorialEvent, 1.0f);
        store.setBool(kTutorialKey, true);
    }
    updateIncreaseInfo();
    reflashBatchBtnCheck();
    buildConfirmPopups();
    return true;
}

void ManagementScene::tutorialEvent(float /*dt*/) {
    // Opened by the timer and not by a button, so there is no sender to pass on.
    if (tutorialLayer) tutorialLayer->showPopCallback(nullptr);
}

// --- layout ----------------------------------------------------------------------------

void ManagementScene::buildLayout() {
    // The frame sheets are loaded first because the sprites below are looked up by frame name. The
    // button sheet comes from the path of the current language.
    auto* frames = engine::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("ui/management.plist");
    frames->addSpriteFramesWithFile("ui/purchase.plist");
    frames->addSpriteFramesWithFile(_dataManager->localizationPath + "btn_local.plist");

    float w = _visible.width, h = _visible.height, ox = _origin.x, oy = _origin.y;
    auto* sky = engine::Sprite::create("ui/bg_sky01.png");
    sky->setPosition(w / 2 + ox, h / 2 + oy);
    engine::Size skySize = sky->getContentSize();
    // Width and height are scaled separately, so the picture fills the screen even if its
    // proportions change: 480 x 320 on a 960 x 480 screen gets 2 and 1.5. A picture without a size
    // is left alone, which avoids dividing by zero.
    if (skySize.width > 0 && skySize.height > 0) sky->setScale(w / skySize.width, h / skySize.height);
    addChild(sky, 1);

    auto* title = engine::Sprite::createWithSpriteFrameName("manageTitle.png");
    title->setAnchorPoint({0, 1});
    title->setPosition(0, h + oy);
    addChild(title, 12);
    auto* moneyBar = engine::Sprite::createWithSpriteFrameName("warfundsBar.png");
    moneyBar->setAnchorPoint({1, 1});
    moneyBar->setPosition(w + ox, h + oy);
    addChild(moneyBar, 12);
    warFundsLabel = shadowLabel("0", kNumberFont, 16);
    warFundsLabel->setAnchorPoint({1, 1});
    warFundsLabel->setPosition(w + ox - 20, h + oy - 10);
    addChild(warFundsLabel, 13);
    orbsLabel = shadowLabel("0", kNumberFont, 16);
    orbsLabel->setAnchorPoint({1, 1});
    orbsLabel->setPosition(w + ox - 330, h + oy - 10);
    addChild(orbsLabel, 13);

    for (const char* frame : {"titleBG_top.png", "titleBG_bottom.png"}) {
        // Both names begin with the eight characters "titleBG_", so character 8 is the 't' of top
        // or the 'b' of bottom. Renaming a frame would break this test.
        bool top = frame[8] == 't';
        auto* edge = engine::Sprite::createWithSpriteFrameName(frame);
        edge->setAnchorPoint({0.5f, top ? 1.0f : 0.0f});
        edge->setPosition(w / 2 + ox, top ? h + oy : oy);
        edge->setScaleX(50);
        addChild(edge, 11);
    }

    float titleHeight = title->getContentSize().height;
    static const char* const kEmblems[] = {"nation_m.png", "nation_a.png", "nation_y.png"};
    // The clamp keeps the table index within 0 to 2: nation 0 shows the first emblem and nation 5
    // the third.
    int nation = std::clamp(_dataManager->myNation, 1, 3);
    auto* emblem = engine::Sprite::createWithSpriteFrameName(kEmblems[nation - 1]);
    emblem->setAnchorPoint({0, 1});
    emblem->setPosition(ox + 20, h - titleHeight + oy);
    addChild(emblem, 13);

    // The castle panel and its texts hang from this height. With h = 640, a title 60 high and
    // origin 0 it is 560, which puts the ether figure at 476 and the income text at 424.
    float panelY = h - titleHeight - 20 + oy;
    auto* panel = engine::Sprite::createWithSpriteFrameName("manageDur.png");
    panel->setAnchorPoint({0, 1});
    panel->setPosition(ox, panelY);
    addChild(panel, 12);
    auto* name = engine::Label::createWithTTF(CastleMap::getCastleName(castleNo()), kNotoFont, 32);
    name->enableOutline(engine::Color4B::BLACK, 1);
    name->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    name->setAnchorPoint({0, 1});
    name->setPosition(emblem->getContentSize().width + 22, panelY + 8);
    addChild(name, 13);
    durabilityLabel = shadowLabel("", kNumberFont, 16);
    durabilityLabel->setAnchorPoint({1, 0});
    durabilityLabel->setPosition(298, panelY - 60);
    addChild(durabilityLabel, 13);
    etherLabel = shadowLabel("0", kNumberFont, 16);
    etherLabel->setAnchorPoint({1, 0});
    etherLabel->setPosition(298, panelY - 84);
    addChild(etherLabel, 13);
    durabilityBar = engine::Sprite::create("ui/gauge_smallBar.png");
    durabilityBar->setAnchorPoint({0, 0});
    // The bar is a child of the panel, so this position is relative to the panel, unlike those of
    // the labels, which are children of the scene.
    durabilityBar->setPosition(125, 24);
    panel->addChild(durabilityBar, 2);

    auto* info = engine::Sprite::createWithSpriteFrameName("manageInfo_bg.png");
    info->setAnchorPoint({0, 1});
    info->setPosition(0, panelY - 88);
    addChild(info, 5);
    int specialty = CastleMap::getCastlePowerValue(castleNo());
    for (const Specialty& s : kSpecialties) {
        if (s.ability != specialty) continue;
        auto* icon = engine::Sprite::createWithSpriteFrameName(s.icon);
        icon->setAnchorPoint({0, 1});
        icon->setPosition(120, panelY - 98);
        addChild(icon, 6);
        auto* text = engine::Label::createWithTTF(_dataManager->getLocalStringData(s.textId), kNotoFont, 10,
                                                  engine::Size(260, 40));
        text->setTextColor(engine::Color4B(130, 235, 150, 255));
        text->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
        text->setAnchorPoint({0, 1});
        text->setPosition(200, panelY - 92);
        addChild(text, 6);
    }
    // Created empty, and filled by updateIncreaseInfo at the end of init. The top left anchor
    // fixes the upper corner of its large box below the specialty.
    incomeLabel = engine::Label::createWithTTF("", kNotoFont, 14, engine::Size(600, 600));
    incomeLabel->setTextColor(engine::Color4B(255, 221, 129, 255));
    incomeLabel->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    incomeLabel->setAnchorPoint({0, 1});
    incomeLabel->setPosition(124, panelY - 136);
    addChild(incomeLabel, 6);

    // The gauge helper builds the day panel and hands back the two nodes that redrawActivePoint
    // updates later.
    HudGauge::DayPanel dayPanel = HudGauge::addDayPanel(this, _userData->gameDay, _visible);
    apLabel = dayPanel.points;
    apBar = dayPanel.bar;

    buildHeroIcons();
    buildButtons();
    buildPopups();
}

void ManagementScene::buildHeroIcons() {
    float w = _visible.width, h = _visible.height;
    int n = 0;
    for (int heroId : _userData->getHeroListInCastle(castleNo())) {
        auto* icon = engine::Sprite::createWithSpriteFrameName(engine::TextUtils::format("hero_small%02d.png", heroId));
        icon->setScale(0.8f);
        // Four icons to a row, filled from the right edge leftwards and then downwards. The sixth
        // hero (n = 5) is in column 1 of row 1, at w - 77 and h - 205.
        icon->setPosition(w - 32 - 45 * (n % 4), h - 160 - 45 * (n / 4));
        // The node's tag is the hero id, whereas n only decides the place in the grid.
        addChild(icon, 4, heroId);
        heroIcons.push_back(icon);
        ++n;
    }
    heroSkillPopup = engine::Sprite::createWithSpriteFrameName("heroSkillPop.png");
    // Parked beyond the upper right corner until it is needed; its label is a child and moves with
    // it.
    heroSkillPopup->setPosition(w + 300, h + 300);
    addChild(heroSkillPopup, 100);
    heroSkillLabel = engine::Label::createWithTTF("", kNotoFont, 12, engine::Size(190, 160));
    heroSkillLabel->setTextColor(engine::Color4B(155, 255, 111, 255));
    heroSkillLabel->setAnchorPoint({0, 1});
    heroSkillLabel->setPosition(36, 197);
    heroSkillPopup->addChild(heroSkillLabel);
}

void ManagementScene::buildButtons() {
    float w = _visible.width, h = _visible.height, ox = _origin.x, oy = _origin.y;
    // The menu sits at (W / 2, 0): its items are placed relative to that.
    auto at = [&](engine::MenuItem* item, float x, float y, engine::Vec2 anchor) {
        item->setAnchorPoint(anchor);
        // With w = 960, a button wanted at x = 20 gets -460, and the menu at 480 brings it back to
        // 20. The y value needs no change because the menu stands at height 0.
        item->setPosition(x - w / 2, y);
    };
    auto* menu = engine::Menu::create();
    menu->setPosition(w / 2, 0);
    addChild(menu, 12);

    // The stores, the option layer and the tutorial layer are made after the buttons, in
    // buildPopups. The callbacks therefore look up the member when tapped; capturing the pointer
    // here would store it before it is set.
    auto* buyFunds = frameButton("btn_buyFunds", [this](engine::Ref* s) {
        if (fundsStore) fundsStore->showPopCallback(s);
    });
    at(buyFunds, w + ox - 12, h + oy - 6, {1, 1});
    auto* buyOrbs = frameButton("btn_buyOrbs", [this](engine::Ref* s) {
        if (orbsStore) orbsStore->showPopCallback(s);
    });
    at(buyOrbs, w + ox - 320, h + oy - 6, {1, 1});
    auto* world = frameButton("btn_world", engine::menuCallback(this, &ManagementScene::worldCallback));
    at(world, ox + 20, oy + 10, {0, 0});
    batchPlaceButton = frameButton("btn_setRangeUnit", engine::menuCallback(this, &ManagementScene::setBatchUnitCallback));
    at(batchPlaceButton, w + ox - 20, oy + 10, {1, 0});
    batchRemoveButton = frameButton("btn_setDelUnit", engine::menuCallback(this, &ManagementScene::setBatchDelCallback));
    at(batchRemoveButton, w + ox - 160, oy + 10, {1, 0});
    for (auto [button, textId] : {std::pair{batchPlaceButton, kBatchPlaceText}, std::pair{batchRemoveButton, kBatchRemoveText}}) {
        auto* label = engine::Label::createWithTTF(_dataManager->getLocalStringData(textId), kNotoFont, 14,
                                                   engine::Size(150, 60), engine::TextHAlignment::CENTER,
                                                   engine::TextVAlignment::CENTER);
        label->enableOutline(engine::Color4B::BLACK, 1);
        label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
        // The position is inside the button, so the text follows wherever the button is moved.
        label->setPosition(60, 34);
        button->addChild(label, 1);
    }

    auto* settings = frameButton("btn_setting", [this](engine::Ref* s) {
        if (optionLayer) optionLayer->showOptionPopCallback(s);
    });
    at(settings, ox + 30, oy + h - 170, {0, 1});
    // One button height plus a gap of 4, used for the whole column. At a height of 56 the step is
    // 60, and the tops lie 170, 230, 290 and 350 below the upper edge.
    float step = settings->getContentSize().height + 4;
    // The toggle's own callback serves both states, so the two frames inside it are given none.
    auto* pause = engine::MenuItemToggle::createWithCallback(
        [this](engine::Ref* s) {
            if (optionLayer) optionLayer->pauseCallback(s);
        },
        {frameButton("btn_pause", nullptr), frameButton("btn_play", nullptr)});
    at(pause, ox + 30, oy + h - 170 - step, {0, 1});
    pauseToggle = pause;
    auto* community = frameButton("btn_community", [this](engine::Ref* s) {
        if (optionLayer) optionLayer->showCommunityPopCallback(s);
    });
    at(community, ox + 30, oy + h - 170 - 2 * step, {0, 1});
    auto* tutorial = frameButton("btn_tutorial", [this](engine::Ref* s) {
        if (tutorialLayer) tutorialLayer->showPopCallback(s);
    });
    at(tutorial, ox + 30, oy + h - 170 - 3 * step, {0, 1});

    listCloseButton = frameButton("btn_close", engine::menuCallback(this, &ManagementScene::closeCallback));
    // Set without the helper, so it is relative to the menu at w / 2: on screen this is w + 200,
    // beyond the right edge. Both list buttons wait at the same place.
    listCloseButton->setPosition(200 + w / 2, h / 2 - 50);
    listBackButton = frameButton("btn_pre", engine::menuCallback(this, &ManagementScene::preCallback));
    listBackButton->setPosition(200 + w / 2, h / 2 - 50);
    // The element type is spelled out because the list mixes the toggle with plain buttons, and
    // all of them are handled as MenuItem.
    for (engine::MenuItem* item : std::initializer_list<engine::MenuItem*>{buyFunds, buyOrbs, world, batchPlaceButton,
                                                                           batchRemoveButton, settings, pause, community,
                                                                           tutorial, listCloseButton, listBackButton})
        menu->addChild(item);

    for (int half = 0; half < 2; ++half) {
        auto* bg = engine::Sprite::createWithSpriteFrameName("buildListBG.png");
        // The two halves meet at the middle of the screen: the first has its right edge there and
        // reaches left, the second is mirrored and reaches right.
        bg->setAnchorPoint({half == 0 ? 1.0f : 0.0f, 0});
        bg->setFlippedX(half == 1);
        bg->setPosition(w / 2, h / 2 - 50);
        // Both halves are in place from the start but invisible, so showing the list background
        // takes only a change of opacity.
        bg->setOpacity(0);
        addChild(bg, 8);
        listBackground[half] = bg;
    }
}

void ManagementScene::buildPopups() {
    float w = _visible.width, h = _visible.height;
    buildBuildPopup();
    buildExchangePopup();

    optionLayer = OptionLayer::create();
    if (optionLayer) {
        optionLayer->setPosition(w / 2, h / 2);
        addChild(optionLayer, 100);
    }
    fundsStore = PurchaseLayer::create(PanelWarFunds);
    orbsStore = PurchaseLayer::create(PanelOrbs);
    // The stores start 1000 above the screen, unlike the option and tutorial layers, which are
    // placed at its centre. A store that could not be made stays null, and its button then does
    // nothing.
    for (PurchaseLayer* store : {fundsStore, orbsStore}) {
        if (!store) continue;
        store->setPosition(w / 2, h + 1000);
        addChild(store, 100);
    }
    tutorialLayer = TutorialLayer::create();
    if (tutorialLayer) {
        tutorialLayer->setPosition(w / 2, h / 2);
        tutorialLayer->reloadLayer(SceneManagement);
        // At z 110 the tutorial covers the options and the stores, which are at 100.
        addChild(tutorialLayer, 110);
    }
}

void ManagementScene::buildConfirmPopups() {
    float w = _visible.width, h = _visible.height;
    std::string cancel = _dataManager->getLocalStringData(kCancelText);
    std::string ok = _dataManager->getLocalStringData(kOkText);
    // The popups share the cancel callback and differ in the confirm method and in depth. The
    // depths from 1001 up put them above the other layers of the screen. A popup that could not be
    // made is returned as null and stored that way, so code that uses the three members has to
    // allow for it.
    auto make = [&](void (ManagementScene::*confirm)(engine::Ref*), int z) {
        PopupLayer* pop = PopupLayer::showPopLayer("", cancel, ok, engine::menuCallback(this, &ManagementScene::pop_hiddenCallback),
                                                   engine::menuCallback(this, confirm), true, false);
        if (pop) {
            pop->setPosition(w / 2 + _origin.x, h / 2 + _origin.y);
            addChild(pop, z);
        }
        return pop;
    };
    batchPlacePopup = make(&ManagementScene::pop_setBatchUnitCallback, 1001);
    batchRemovePopup = make(&ManagementScene::pop_setBatchDelCallback, 1002);
    repairPopup = make(&ManagementScene::pop_repairCastleCallback, 1003);
}

// --- rolling counters and figures ------------------------------------------------------------

void ManagementScene::redrawActivePoint() {
    // Draws the rolling copy and not the real points, so the number and the bar move together.
    HudGauge::show(apLabel, apBar, displayedActivePoint, maxActivePointValue);
}

void ManagementScene::redrawDurability() {
    // Durability has no rolling copy: the real value is drawn directly, so whoever changes it has
    // to call this.
    HudGauge::show(durabilityLabel, durabilityBar, currentCastle->durability, currentCastle->getMaxDurability());
}

// Nothing that spends or earns has to touch these labels. If BuildListLayer takes 300 from 1000
// war funds, the real value is 700 at once, while displayedWarFunds goes down in steps worked out
// by RollingCounter.
void ManagementScene::update(float /*dt*/) {
    // No label is passed because the points are shown as a gauge with a maximum, which
    // redrawActivePoint draws whenever roll returns true.
    if (CounterLabel::roll(displayedActivePoint, RollingCounter::stepPoints(displayedActivePoint, _userData->activePoint),
                           nullptr))
        redrawActivePoint();
    CounterLabel::roll(displayedEther, RollingCounter::stepEther(displayedEther, currentCastle->ether), etherLabel);
    CounterLabel::roll(displayedOrbs, RollingCounter::stepMoney(displayedOrbs, _userData->orbs), orbsLabel);
    CounterLabel::roll(displayedWarFunds, RollingCounter::stepMoney(displayedWarFunds, _userData->warFunds), warFundsLabel);
}

// With refill the castle goes to its maximum. Without it the value can only fall: 900 against a
// maximum of 800 becomes 800, while 500 stays 500. The gauge is redrawn in both cases.
void ManagementScene::updateCastleDurability(bool refill) {
    _userData->getTotalTowerLevelInCastle(_dataManager->selectedCastleIndex);
    int maximum = currentCastle->getMaxDurability();
    currentCastle->durability = refill ? maximum : std::min(currentCastle->durability, maximum);
    redrawDurability();
}

float ManagementScene::computeExchangeRate() const {
    float rate = kBaseExchangeRate + kExchangeRatePerLevel * static_cast<float>(currentCastle->getEtherLabLV());
    // The factor comes last and so multiplies the laboratory's share as well as the base. At
    // laboratory level 0 and without the hero effect the rate is just the base.
    if (_userData->isEffectExchangeMasterInCastle(castleNo())) rate *= kExchangeMasterFactor;
    return rate;
}

// Builds the whole income text anew from the castle's slots. It has to be called again after a
// change to the buildings, the heroes in the castle or exchangeRate, which it prints but does not
// compute.
void ManagementScene::updateIncreaseInfo() {
    int no = castleNo();
    int ether = 0, markets = 0;
    for (int s = 0; s < CastleObj::kSlots; ++s) {
        // The hero bonus counts once for each building and not once for the castle: markets of
        // level 2 and 3 with a bonus of 1 add up to 3 + 4 = 7.
        if (currentCastle->buildLayers[s] == BuildingEther)
            ether += currentCastle->buildLevels[s] + _userData->addEtherLevelByHero(no);
        if (currentCastle->buildLayers[s] == BuildingMarket)
            markets += currentCastle->buildLevels[s] + _userData->addMarketLevelByHero(no);
    }
    float x = static_cast<float>(markets * 120);
    // The 250 is a flat sum, added once however many markets there are. A market total of 5 gives
    // x = 600 and a range of 670 to 1150. Without a market both ends are 0, and the line is left
    // out below.
    int bonus = markets > 0 ? 250 : 0;
    int low = static_cast<int>(x * 0.7f) + bonus;
    int high = static_cast<int>(x * 1.5f) + bonus;
    using engine::ArgKind;
    std::string text;
    if (low > 0)
        text += engine::TextUtils::formatChecked(_dataManager->getLocalStringData(10333), {ArgKind::Int, ArgKind::Int},
                                                 {low, high});
    // This line is shown even without an ether building, as 38 to 86. An ether total of 2 gives
    // 294 to 342. The parts are joined without a separator, so any line break has to come from the
    // localized strings.
    text += engine::TextUtils::formatChecked(_dataManager->getLocalStringData(10334), {ArgKind::Int, ArgKind::Int},
                                             {ether * 128 + 38, ether * 128 + 86});
    // The exchange rate is mentioned only if the castle has a positive ether total.
    if (ether > 0)
        text += engine::TextUtils::formatChecked(_dataManager->getLocalStringData(10335), {ArgKind::Real},
                                                 {static_cast<double>(exchangeRate)});
    incomeLabel->setString(text);
}
