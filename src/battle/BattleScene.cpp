/*
 * Builds the battle screen around a BattleBoard and runs the fight's opening and its
 * frame-by-frame display. createScene calls initScreen, which checks the castles handed over in
 * DataManager, sets the starting state and builds HUD, menus, board and panels in that order. One
 * second later startEvent shows the start notice, whose action calls startFight; from then on
 * update refreshes the castle gauge, rolls the ether labels and checks for the end. Each side's
 * ether exists twice: the real pool, which gains and losses change, and a shown value that follows
 * it. The attacker is drawn on the left and the defender on the right, so code that places the
 * player's own items asks playerDefends first.
 */
#include "battle/BattleScene.h"

#include <algorithm>
#include <climits>

#include "battle/BattleBoard.h"
#include "battle/BattleEntryLayer.h"
#include "battle/BattleOutcome.h"
#include "battle/HeroEntryList.h"
#include "battle/Unit.h"
#include "core/CastleMap.h"
#include "core/CastleObj.h"
#include "core/DataManager.h"
#include "core/FileOperation.h"
#include "core/UnitFormObj.h"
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
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/platform/KeyValueStore.h"
#include "shell/GoogleAnalyticsTracker.h"
#include "shell/OptionLayer.h"
#include "shell/ScrollMenu.h"
#include "shell/TutorialLayer.h"

namespace {

constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
constexpr const char* kNotoFont = "fonts/NotoSansCJKjp-Medium.otf";
// Indexed by nation number through flagOf, so the order of the names matters.
constexpr const char* kFlagFrames[4] = {"nation_e.png", "nation_m.png", "nation_a.png", "nation_y.png"};
// Full width of the durability gauge's texture area. buildHud and update both cut the bar from it,
// so the two stay in step.
constexpr float kGaugeWidth = 312.0f;

// Adds in 64 bits and clamps to the int range, so a huge gain stops at the limit instead of
// wrapping: 2147483000 plus 1000 gives 2147483647.
int addClamped(int pool, long long gain) {
    const long long sum = static_cast<long long>(pool) + gain;
    return static_cast<int>(sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : sum));
}

engine::Label* shadowLabel(const std::string& text, const char* font, float size) {
    auto* label = engine::Label::createWithTTF(text, font, size);
    label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    return label;
}

// A nation outside 0..3 gets the first flag, which keeps the array access in range.
const char* flagOf(int nation) { return kFlagFrames[nation >= 0 && nation < 4 ? nation : 0]; }

}  // namespace

// The layer goes into the autorelease pool only after initScreen succeeds; until then this
// function owns it and can delete it directly. On failure the caller gets null and has to stay on
// a screen of its own.
engine::Scene* BattleScene::createScene() {
    auto* layer = new BattleScene();
    if (!layer->initScreen()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

BattleScene* BattleScene::create() { return engine::createAndInit<BattleScene>(); }

BattleScene::BattleScene() = default;

BattleScene::~BattleScene() {
    // screenBuilt is set right after the back light is switched on, so a layer rejected before
    // that point doesn't touch the light setting. One that fails later, at the board, does switch
    // it back.
    if (screenBuilt) FileOperation::keepBackLightOn(false);
}

// Fetches just the shared managers and the screen size. The hand-over check and all building are
// left to initScreen, which calls this first because it needs both managers.
bool BattleScene::init() {
    if (!Layer::init()) return false;
    dataManager = DataManager::getInstance();
    userData = UserData::getInstance();
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    return true;
}

// Reads the side from DataManager on each call instead of keeping a copy, so battleSide must not
// change while this screen is up, or left and right would swap in the middle of a fight.
bool BattleScene::playerDefends() const { return dataManager->battleSide == SidePlayerDefends; }

// Credits ether to a real pool; the label catches up through rollEther. The gain rate applies to
// the player alone, and any team other than TeamPlayer pays into the enemy's pool. The cast comes
// before the multiplication so that the product is formed in 64 bits and addClamped can limit it.
void BattleScene::drawEtherBall(int amount, const engine::Vec2&, int team) {
    if (team == TeamPlayer)
        playerEther = addClamped(playerEther, static_cast<long long>(amount) * etherGainRate);
    else
        enemyEther = addClamped(enemyEther, amount);
}

bool BattleScene::initScreen() {
    if (!init()) return false;
    const int a = dataManager->attackerCastleIndex, d = dataManager->defenderCastleIndex;
    const int count = static_cast<int>(userData->castles.size());
    // Both indices and the side are checked before anything is built, since the castles are read
    // by index below and the rest of the screen knows just these two sides.
    if (a < 0 || a >= count || d < 0 || d >= count ||
        (dataManager->battleSide != SidePlayerAttacks && dataManager->battleSide != SidePlayerDefends)) {
        engine::logError("BattleScene: hand-over out of range (attacker %d, defender %d, side %d); no battle", a, d,
                         dataManager->battleSide);
        return false;
    }
    GoogleAnalyticsTracker::sendScreen(GoogleAnalyticsTracker::kBattleScene);
    FileOperation::keepBackLightOn(true);
    screenBuilt = true;

    auto* director = engine::Director::getInstance();
    visibleSize = director->getVisibleSize();
    touchMoved = inputLocked = costFree = false;
    costFreeSeconds = etherBoostSeconds = 0;
    heroesAvailable = true;
    heroCooldown = 0;
    heroCooldownMax = kHeroCooldownTicks;
    etherGainRate = 1;
    heroReady = true;
    attackerCastle = userData->castles[static_cast<size_t>(a)];
    defenderCastle = userData->castles[static_cast<size_t>(d)];
    // The pools follow the player and the enemy, not the attacker and the defender, so the castles
    // swap roles with the side. The shown values start equal to the real ones, so nothing rolls at
    // the start.
    if (playerDefends()) {
        playerEther = shownPlayerEther = defenderCastle->ether;
        enemyEther = shownEnemyEther = attackerCastle->ether;
    } else {
        playerEther = shownPlayerEther = attackerCastle->ether;
        enemyEther = shownEnemyEther = defenderCastle->ether;
    }
    openPanelId = PanelNone;
    // Castle names are looked up by number, which is the list index plus 1.
    attackerName = CastleMap::getCastleName(a + 1);
    defenderName = CastleMap::getCastleName(d + 1);

    touchListener = engine::EventListenerTouchAllAtOnce::create();
    touchListener->onTouchesBegan = [this](const std::vector<engine::Touch*>& t) { onTouchesBegan(t); };
    touchListener->onTouchesMoved = [this](const std::vector<engine::Touch*>& t) { onTouchesMoved(t); };
    touchListener->onTouchesEnded = [this](const std::vector<engine::Touch*>& t) { onTouchesEnded(t); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(touchListener, 1, this);
    keyListener = engine::EventListenerKeyboard::create();
    keyListener->onKeyReleased = [this](int code) { onKeyReleased(code); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(keyListener, 1, this);

    optionLayer = OptionLayer::create();
    // The screen also works without this layer or the tutorial layer, so each later use of either
    // pointer needs the same null test.
    if (optionLayer) {
        optionLayer->setPosition(visibleSize.width / 2, visibleSize.height / 2);
        addChild(optionLayer, 100);
    }
    tutorialLayer = TutorialLayer::create();
    if (tutorialLayer) {
        tutorialLayer->reloadLayer(SceneBattle);
        tutorialLayer->setPosition(visibleSize.width / 2, visibleSize.height / 2);
        // Sits above the option layer at 100, so an open tutorial covers the options.
        addChild(tutorialLayer, 110);
    }

    // The HUD reads the castles, names and ether set above. The menus come before the panels
    // because the panels get this scene as their host, and the host getters return nodes that
    // buildMenus creates.
    buildHud();
    buildMenus();
    // Returning false here makes createScene delete the layer together with the HUD and menus
    // already attached to it.
    if (!(battleBoard = BattleBoard::create())) {
        engine::logError("BattleScene: the board could not be built; no battle");
        return false;
    }
    battleBoard->battleScene = this;
    addChild(battleBoard, 2);
    buildPanels();
    scheduleOnce(&BattleScene::startEvent, 1.0f);
    return true;
}

void BattleScene::buildHud() {
    const float w = visibleSize.width, h = visibleSize.height;
    const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
    auto* sky = engine::Sprite::create("ui/bg_sky01.png");
    sky->setPosition(o.x + w / 2, o.y + h / 2);
    const engine::Size skySize = sky->getContentSize();
    // Width and height are scaled separately so the sky fills the screen at any aspect ratio; the
    // size test avoids dividing by zero.
    if (skySize.width > 0 && skySize.height > 0) sky->setScale(w / skySize.width, h / skySize.height);
    addChild(sky, 1);
    auto* frames = engine::SpriteFrameCache::getInstance();
    // The sheets must be in the cache before the first createWithSpriteFrameName below, which
    // finds its picture by frame name. buildMenus and buildPanels also look up their frames by
    // name and run after this.
    for (const char* sheet : {"ui/management.plist", "ui/battleUI.plist", "ui/notice.plist", "ui/purchase.plist"})
        frames->addSpriteFramesWithFile(sheet);

    auto* clock = engine::Sprite::createWithSpriteFrameName("battle_timeBar.png");
    clock->setAnchorPoint({0.5f, 1});
    clock->setPosition(o.x + w / 2, o.y + h - 5);
    addChild(clock, 12);
    timeLabel = shadowLabel("10:00", kNumberFont, 20);
    timeLabel->setAnchorPoint({0.5f, 0});
    timeLabel->setPosition(o.x + w / 2 + 44, o.y + h - 28);
    addChild(timeLabel, 13);

    auto* attackerFlag = engine::Sprite::createWithSpriteFrameName(flagOf(attackerCastle->nation));
    attackerFlag->setAnchorPoint({0, 1});
    attackerFlag->setPosition(o.x + 20, o.y + h - 2);
    addChild(attackerFlag, 13);
    auto* defenderFlag = engine::Sprite::createWithSpriteFrameName(flagOf(defenderCastle->nation));
    defenderFlag->setAnchorPoint({1, 1});
    defenderFlag->setPosition(o.x + w - 20, o.y + h - 2);
    addChild(defenderFlag, 13);
    const float barY = o.y + h - 11;
    auto* attackBar = engine::Sprite::createWithSpriteFrameName("battle_attackBar.png");
    attackBar->setAnchorPoint({0, 1});
    attackBar->setPosition(o.x, barY);
    addChild(attackBar, 12);
    auto* defenseBar = engine::Sprite::createWithSpriteFrameName("battle_defenseBar.png");
    defenseBar->setAnchorPoint({1, 1});
    defenseBar->setPosition(o.x + w, barY);
    addChild(defenseBar, 12);
    const float flagWidth = attackerFlag->getContentSize().width;
    for (bool attacker : {true, false}) {
        auto* name = shadowLabel(attacker ? attackerName : defenderName, kNotoFont, 32);
        name->enableOutline(engine::Color4B::BLACK, 1);
        name->setAnchorPoint({attacker ? 0.0f : 1.0f, 1});
        name->setPosition(attacker ? o.x + flagWidth + 18 : o.x + w - flagWidth - 18, barY - 10);
        addChild(name, 13);
    }

    // The left label belongs to the attacker, which is the enemy when the player defends.
    // rollEther uses the same mapping and must be changed together with this.
    leftEtherLabel = shadowLabel(engine::TextUtils::format("%d", playerDefends() ? enemyEther : playerEther),
                                 kNumberFont, 16);
    leftEtherLabel->setAnchorPoint({1, 0});
    leftEtherLabel->setPosition(o.x + 286, barY - 76);
    addChild(leftEtherLabel, 13);
    rightEtherLabel = shadowLabel(engine::TextUtils::format("%d", playerDefends() ? playerEther : enemyEther),
                                  kNumberFont, 16);
    rightEtherLabel->setAnchorPoint({1, 0});
    rightEtherLabel->setPosition(o.x + w - 124, barY - 76);
    addChild(rightEtherLabel, 13);
    // At least 1, because it is the divisor of the gauge's share; the label still prints the
    // castle's own maximum.
    const int maxDurability = std::max(1, defenderCastle->getMaxDurability());
    durabilityLabel = shadowLabel(
        engine::TextUtils::format("%d / %d", defenderCastle->durability, defenderCastle->getMaxDurability()),
        kNumberFont, 16);
    durabilityLabel->setAnchorPoint({1, 0});
    durabilityLabel->setPosition(o.x + w - 124, barY - 114);
    addChild(durabilityLabel, 13);
    durabilityGauge = engine::Sprite::create("ui/gauge_bigBar.png");
    durabilityGauge->setAnchorPoint({1, 1});
    durabilityGauge->setPosition(o.x + w - 120, o.y + h - 92);
    const float part = std::clamp(static_cast<float>(defenderCastle->durability) / static_cast<float>(maxDurability),
                                  0.0f, 1.0f);
    const float gw = kGaugeWidth * part;
    // The sprite is anchored at its right edge and shows the right end of the texture, so the bar
    // empties from the left. At half durability gw is 156 and the cut starts at x 156.
    durabilityGauge->setTextureRect(engine::Rect(kGaugeWidth - gw, 0, gw, 12));
    addChild(durabilityGauge, 20);

    engine::Label* freeLabel = shadowLabel(dataManager->getLocalStringData(10032), kNotoFont, 16);
    freeLabel->setTextColor(engine::Color4B{120, 255, 0, 255});
    engine::Label* boostLabel = shadowLabel(dataManager->getLocalStringData(10030), kNotoFont, 16);
    boostLabel->setTextColor(engine::Color4B{255, 120, 0, 255});
    costFreeLabel = freeLabel;
    etherBoostLabel = boostLabel;
    // The two bonus labels go to the player's own side: right-aligned for a defender, left-aligned
    // for an attacker. They stay hidden until a bonus needs them.
    const bool defends = playerDefends();
    for (engine::Label* l : {freeLabel, boostLabel}) {
        l->setVisible(false);
        l->setAnchorPoint({defends ? 1.0f : 0.0f, 0});
        addChild(l, 13);
    }
    costFreeLabel->setPosition(defends ? o.x + w - 140 : o.x + 140, o.y + h - (defends ? 146 : 116));
    etherBoostLabel->setPosition(defends ? o.x + w - 140 : o.x + 140, o.y + h - (defends ? 166 : 136));
    auto* me = engine::Sprite::createWithSpriteFrameName("meSpr.png");
    // Centres the marker under the player's flag. The defender's flag is anchored at its right
    // edge, so half a width is subtracted there and added for the attacker's, which is anchored at
    // its left.
    me->setPosition(defends ? defenderFlag->getPositionX() - flagWidth / 2 : attackerFlag->getPositionX() + flagWidth / 2,
                    o.y + h - 150);
    addChild(me, 20);

    auto* top = engine::Sprite::createWithSpriteFrameName("titleBG_top.png");
    top->setAnchorPoint({0.5f, 1});
    top->setPosition(o.x + w / 2, o.y + h);
    top->setScaleX(50);
    addChild(top, 11);
}

void BattleScene::buildMenus() {
    const float w = visibleSize.width, h = visibleSize.height;
    // Builds an item from its normal and pressed frames. The items inside a toggle get no callback
    // of their own, since the toggle carries it.
    auto button = [](const std::string& n, const std::string& s, const engine::MenuCallback& cb) {
        return engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName(n),
                                              engine::Sprite::createWithSpriteFrameName(s), cb);
    };
    // Menus sit at (W / 2, 0): x below counts from the screen's middle.
    const float left = -w / 2, right = w / 2;
    auto* option = button("btn_setting_n.png", "btn_setting_s.png", [this](engine::Ref* s) {
        if (optionLayer) optionLayer->showOptionPopCallback(s);
    });
    option->setAnchorPoint({0, 1});
    option->setPosition(left + 30, h - 170);
    // The column is spaced by this one height: the pause button starts bh + 4 below the option
    // button and the help button 2 * bh + 8 below it. A taller pause picture would overlap the
    // help button.
    const float bh = option->getContentSize().height;
    pauseToggle = engine::MenuItemToggle::createWithCallback(
        [this](engine::Ref* s) {
            if (optionLayer) optionLayer->pauseCallback(s);
        },
        button("btn_pause_n.png", "btn_pause_s.png", nullptr), button("btn_play_n.png", "btn_play_s.png", nullptr));
    pauseToggle->setAnchorPoint({0, 1});
    pauseToggle->setPosition(left + 30, h - 170 - bh - 4);
    auto* help = button("btn_tutorial_n.png", "btn_tutorial_s.png", [this](engine::Ref* s) {
        // The help opens only during a running fight, so it can't cover the start notice or the
        // result.
        if (tutorialLayer && battleState == BattleRunning) tutorialLayer->showPopCallback(s);
    });
    help->setAnchorPoint({0, 1});
    help->setPosition(left + 30, h - 170 - 2 * bh - 8);
    sideMenu = engine::Menu::create(option, pauseToggle, help, nullptr);
    sideMenu->setPosition(w / 2, 0);
    addChild(sideMenu, 12);

    speedToggle = engine::MenuItemToggle::createWithCallback(
        engine::menuCallback(this, &BattleScene::changeSpeedCallback),
        button("btn_speed_x1.png", "btn_speed_x1.png", nullptr), button("btn_speed_x2.png", "btn_speed_x2.png", nullptr));
    speedToggle->setAnchorPoint({1, 1});
    speedToggle->setPosition(right - 2, h - 170);
    // A smaller speed factor means a faster fight, so a value below 0.9 selects the x2 picture.
    // Without this a fight entered at double speed would show x1.
    if (dataManager->battleSpeedFactor < 0.9f) speedToggle->setSelectedIndex(1);
    stripToggle = engine::MenuItemToggle::createWithCallback(
        engine::menuCallback(this, &BattleScene::showEntryCallback),
        button("btn_hiddenToggle1_n.png", "btn_hiddenToggle1_s.png", nullptr),
        button("btn_hiddenToggle2_n.png", "btn_hiddenToggle2_s.png", nullptr));
    stripToggle->setAnchorPoint({0, 0});
    stripToggle->setPosition(left + 20, 170);
    heroesButton = button("btn_heroes_n.png", "btn_heroes_s.png", engine::menuCallback(this, &BattleScene::showHeroesCallback));
    heroesButton->setAnchorPoint({1, 0});
    heroesButton->setPosition(right - 10, 170);
    auto* menu = engine::Menu::create(speedToggle, stripToggle, heroesButton, nullptr);
    menu->setPosition(w / 2, 0);
    addChild(menu, 12);

    unitLimitNotice = engine::Label::createWithTTF(dataManager->getLocalStringData(10033), kNotoFont, 16);
    unitLimitNotice->setTextColor(engine::Color4B{255, 0, 0, 255});
    unitLimitNotice->enableOutline(engine::Color4B::BLACK, 1);
    unitLimitNotice->enableShadow(engine::Color4B::BLACK, engine::Size(1, -1));
    // Starts invisible; the host getter hands it out so that it can be shown from outside this
    // class. As a child of the strip toggle it moves along with that button.
    unitLimitNotice->setOpacity(0);
    unitLimitNotice->setAnchorPoint({0, 0});
    unitLimitNotice->setPosition(stripToggle->getContentSize().width / 2 + 10, 8);
    stripToggle->addChild(unitLimitNotice, 13);

    const int castle = playerDefends() ? dataManager->defenderCastleIndex : dataManager->attackerCastleIndex;
    // The player's own castle decides, looked up by its number, the index plus 1. Without heroes
    // there the button is disabled and also moved 300 past the right edge, and heroesAvailable
    // records it.
    if (userData->getHeroListInCastle(castle + 1).empty()) {
        heroesButton->setEnabled(false);
        heroesButton->setPosition(right + 300, 170);
        heroesAvailable = false;
    }
    cooldownGauge = engine::Sprite::create("ui/gauge_smallBar2.png");
    cooldownGauge->setAnchorPoint({0, 0});
    cooldownGauge->setPosition(10, 20);
    // Attached to the button, so it moves with it; it is created even when the button is parked
    // off the screen, which keeps the pointer valid.
    heroesButton->addChild(cooldownGauge);
    cooldownGaugeWidth = static_cast<int>(cooldownGauge->getContentSize().width);
    cooldownGaugeHeight = static_cast<int>(cooldownGauge->getContentSize().height);

    closeButton = button("btn_close_n.png", "btn_close_s.png", engine::menuCallback(this, &BattleScene::closeHeroesButton));
    // Starts with its centre 40 past the right edge of the screen.
    closeButton->setPosition(right + 40, h / 2 + 264);
    auto* closeMenu = engine::Menu::create(closeButton, nullptr);
    closeMenu->setPosition(w / 2, 0);
    addChild(closeMenu, 101);
    auto* cover = engine::Sprite::create("ui/blackBG.png");
    blackCover = engine::MenuItemSprite::create(cover, engine::Sprite::create("ui/blackBG.png"),
                                                engine::menuCallback(this, &BattleScene::blankCallBack));
    blackCover->setScale(10, 8);
    blackCover->setOpacity(0);
    // Parked transparent above the screen until needed. At depth 99 it lies over the HUD but under
    // the hero list at 100 and the close button at 101, so those stay usable while the cover is in
    // place.
    blackCover->setPosition(0, h + 1000);
    auto* coverMenu = ScrollMenu::create(blackCover, nullptr);
    coverMenu->setPosition(w / 2, 0);
    addChild(coverMenu, 99);
}

// Depths stack the bottom of the screen: the board at 2, the strip background at 3, the entry
// layer at 4. Either panel may fail to build, and the scene then goes on without it.
void BattleScene::buildPanels() {
    const float w = visibleSize.width;
    entryLayer = BattleEntryLayer::create();
    if (entryLayer) {
        entryLayer->setHost(this);
        addChild(entryLayer, 4);
    }
    stripBackground = engine::Sprite::createWithSpriteFrameName("entryBG_bottom.png");
    stripBackground->setAnchorPoint({0.5f, 0});
    stripBackground->setPosition(w / 2, 0);
    stripBackground->setScaleX(50);
    stripBackground->setOpacity(180);
    addChild(stripBackground, 3);
    heroEntryList = HeroEntryList::create();
    if (heroEntryList) {
        // The list waits 1000 below the screen.
        heroEntryList->setPosition(0, -1000);
        heroEntryList->setHost(this);
        addChild(heroEntryList, 100);
    }
}

// Both getters return nodes made by buildMenus and owned by the scene's node tree; a host user
// must not release them.
engine::Node* BattleScene::hostSideMenu() const { return sideMenu; }
engine::Node* BattleScene::hostUnitLimitNotice() const { return unitLimitNotice; }

void BattleScene::startEvent(float) {
    engine::AudioEngine::playEffect("sound/voice_BattleStart.wav");
    const engine::Vec2 centre(visibleSize.width / 2, visibleSize.height / 2);
    auto* notice = engine::Sprite::createWithSpriteFrameName("notice_bg.png");
    notice->setPosition(centre);
    notice->setOpacity(0);
    addChild(notice, 100);
    auto* start = engine::Sprite::createWithSpriteFrameName("notice_start.png");
    start->setPosition(notice->getContentSize().width / 2, notice->getContentSize().height / 2);
    start->setOpacity(0);
    notice->addChild(start);
    // The captured reference keeps the scene alive for as long as the action holds the callback,
    // so startFight can't run on a deleted scene.
    engine::RefPtr<BattleScene> self(this);
    // The fight starts 0.5 + 1.3 = 1.8 seconds into the notice, while it is still fully visible;
    // the notice is gone after 3.6 seconds.
    notice->runAction(engine::Sequence::create(
        engine::FadeIn::create(0.5f), engine::DelayTime::create(1.3f), engine::CallFunc::create([self] { self->startFight(); }),
        engine::DelayTime::create(1.3f), engine::FadeOut::create(0.5f), engine::RemoveSelf::create()));
    // The text fades on its own, with one wait of 2.6 seconds in place of the notice's two of 1.3,
    // so both vanish together.
    start->runAction(engine::Sequence::create(engine::FadeIn::create(0.5f), engine::DelayTime::create(2.6f),
                                              engine::FadeOut::create(0.5f), engine::RemoveSelf::create()));
}

void BattleScene::startFight() {
    engine::AudioEngine::playEffect("sound/voice_Exterminate.wav");
    // Frame updates begin here and not in initScreen, so the end check can't run during the
    // opening.
    scheduleUpdate();
    if (battleBoard) {
        BattleBoard* board = battleBoard;
        // The board's clock work runs twice a second, separately from the frame updates. The key
        // names this timer, so it can be stopped without touching others.
        schedule([board](float dt) { board->timeEvent(dt); }, "battleTimeEvent", 0.5f);
    }
    battleState = BattleRunning;
    auto& store = engine::KeyValueStore::shared();
    // The flag is stored as soon as the pop-up is scheduled, so the tutorial opens by itself for
    // the first fight only; later it is reached through the help button.
    if (!store.getBool("tutorial_battle", false)) {
        scheduleOnce(&BattleScene::tutorialEvent, 0.5f);
        store.setBool("tutorial_battle", true);
    }
}

void BattleScene::tutorialEvent(float) {
    if (tutorialLayer) tutorialLayer->showTutorialPop(true);
}

void BattleScene::update(float) {
    if (!battleBoard) return;
    // Without a castle unit the label and gauge keep their last values.
    if (Unit* castle = battleBoard->castleUnit) {
        durabilityLabel->setString(engine::TextUtils::format("%d / %d", castle->hp, castle->maxHp));
        const float part =
            castle->maxHp > 0 ? std::clamp(static_cast<float>(castle->hp) / static_cast<float>(castle->maxHp), 0.0f, 1.0f)
                              : 0.0f;
        const float gw = kGaugeWidth * part;
        durabilityGauge->setTextureRect(engine::Rect(kGaugeWidth - gw, 0, gw, 12));
    }
    rollEther();
    // Two separate tests on purpose of order: when endCheck moves the state to BattleCounting,
    // countUp already runs in the same frame.
    if (battleState == BattleRunning) endCheck();
    if (battleState == BattleCounting) countUp();
}

// Moves the shown values one step per frame, in every battle state, since update calls it before
// looking at the state. It never changes the real pools, so costs must be checked against those
// and not against the labels.
void BattleScene::rollEther() {
    shownPlayerEther = BattleOutcome::rollStep(shownPlayerEther, playerEther);
    shownEnemyEther = BattleOutcome::rollStep(shownEnemyEther, enemyEther);
    const bool defends = playerDefends();
    leftEtherLabel->setString(engine::TextUtils::format("%d", defends ? shownEnemyEther : shownPlayerEther));
    rightEtherLabel->setString(engine::TextUtils::format("%d", defends ? shownPlayerEther : shownEnemyEther));
}

// Puts one formation on the board. Any team but TeamPlayer is treated as the enemy, and a
// formation the entry layer doesn't know deploys nothing.
void BattleScene::deployWave(int formationIndex, int team, bool attackSide) {
    if (!entryLayer || !battleBoard) return;
    const int side = team == TeamPlayer ? TeamPlayer : TeamEnemy;
    if (const UnitFormObj* formation = entryLayer->formationOf(formationIndex, side))
        battleBoard->setUnitFormation(formation->formUnits, attackSide, side);
}

// Despite their names, neither this function nor the next one moves a view; they deploy the wave
// and differ only in the attackSide flag passed to the board.
void BattleScene::centerMovingAtUnitAttack(int formationIndex, int team) { deployWave(formationIndex, team, true); }
void BattleScene::centerMovingAtUnitDefense(int formationIndex, int team) { deployWave(formationIndex, team, false); }

// Shows a red loss over the enemy's side, left when the player defends, and takes the amount from
// the enemy's pool. The pool changes 1.25 seconds later, after the label has grown, settled and
// waited, so enemyEther is unchanged when this returns.
void BattleScene::etherDisappaerProcess(int amount) {
    auto* label = engine::Label::createWithTTF(engine::TextUtils::format("-%d", amount), kNumberFont, 32);
    label->setTextColor(engine::Color4B{255, 0, 0, 255});
    label->setPosition(playerDefends() ? 360 : visibleSize.width - 360, visibleSize.height - 60);
    label->setScale(0.1f);
    addChild(label, 500);
    engine::RefPtr<BattleScene> self(this);
    label->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 1.5f), engine::ScaleTo::create(0.05f, 1.0f), engine::DelayTime::create(1.0f),
        engine::CallFunc::create([self, amount] {
            // Only a running fight loses ether; it never goes below nothing.
            if (self->battleState != BattleRunning) return;
            // A loss of 50 from a pool of 30 leaves 0; the shown value then rolls down to it.
            self->enemyEther = std::max(0, self->enemyEther - amount);
            engine::AudioEngine::playEffect("sound/se_ether.wav");
        }),
        engine::FadeOut::create(0.4f), engine::RemoveSelf::create()));
}
