/*
 * Builds the campaign map screen and routes its input. init reads the player's state, then creates
 * the panels, the bars and buttons, the castle menu, the clouds and the map layer, and ends by
 * scheduling the day change or the start event. The figures on the bars are shown copies that
 * update moves toward UserData frame by frame, so game code changes the real values and the labels
 * follow. Touches pass a row of gates before they reach the map layer, and mapActionMode then
 * picks the popup or menu that also gets them. Scene changes go through leaveFor, whose leaving
 * flag shuts out further touches and key actions.
 */
#include "campaign/WorldMapScene.h"

#include <algorithm>

#include "campaign/WorldMapBlur.h"
#include "campaign/WorldMapLayer.h"
#include "campaign/WorldMapNodes.h"
#include "campaign/WorldMapRules.h"
#include "core/CastleMap.h"
#include "core/DataManager.h"
#include "core/RollingCounter.h"
#include "core/RankTable.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/TextUtils.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/event/Touch.h"
#include "engine/platform/KeyValueStore.h"
#include "shell/GoogleAnalyticsTracker.h"
#include "shell/OptionLayer.h"
#include "shell/PopupLayer.h"
#include "shell/PurchaseLayer.h"
#include "shell/SceneWithLayer.h"
#include "shell/ScreenTable.h"
#include "shell/TutorialLayer.h"

using WorldMapNodes::kNumberFont;
using WorldMapNodes::kTextFont;

namespace {
// Codes that onKeyReleased compares with the released key; it drops other codes without a
// reaction.
constexpr int kBackKey = 6;
constexpr int kHomeKey = 21;
}  // namespace

// --- rule tables ----------------------------------------------------------------

int WorldMapScene::getRankIndex(int rankPoints) { return RankTable::getRankIndex(rankPoints); }
// The rules live in RankTable and CastleMap. Change a threshold or a castle link there, since
// these members just pass the argument on.
int WorldMapScene::getMaxActivePoint(int grade) { return RankTable::getMaxActivePoint(grade); }
int WorldMapScene::getCurrentRankPoint(int grade) { return RankTable::getCurrentRankPoint(grade); }
int WorldMapScene::getFormationCount(int grade) { return RankTable::getFormationCount(grade); }
engine::Sprite* WorldMapScene::getGradeSprite(int grade) { return RankTable::getGradeSprite(grade); }
std::string WorldMapScene::getCastleName(int castleNo) { return CastleMap::getCastleName(castleNo); }
std::vector<int> WorldMapScene::getCastleConnectInfo(int castleNo) { return CastleMap::getCastleConnectInfo(castleNo); }
int WorldMapScene::getCastlePowerValue(int castleNo) { return CastleMap::getCastlePowerValue(castleNo); }

// --- life cycle ---------------------------------------------------------------------

engine::Scene* WorldMapScene::createScene() { return sceneWithLayer<WorldMapScene>(); }

WorldMapScene* WorldMapScene::create() { return engine::createAndInit<WorldMapScene>(); }

// Returns false when the base layer fails. A picture, label or panel that cannot be created just
// leaves its own part out, which is why so many pointers are tested later.
bool WorldMapScene::init() {
    if (!engine::Layer::init()) return false;
    GoogleAnalyticsTracker::sendScreen(GoogleAnalyticsTracker::kWorldMapScene);
    dataManager = DataManager::getInstance();
    userData = UserData::getInstance();
    userData->reflashUnitLevelTable(false);
    // The touch handlers return early while this is set, and init leaves it set, so the map cannot
    // be dragged during the opening.
    sceneLocked = 1;
    mapActionMode = ModeIdle;
    openPanelId = PanelNone;
    selectedCastle = -1;

    auto* director = engine::Director::getInstance();
    visible = director->getVisibleSize();
    origin = director->getVisibleOrigin();

    auto* touch = engine::EventListenerTouchAllAtOnce::create();
    touch->onTouchesBegan = [this](const std::vector<engine::Touch*>& t) { onTouchesBegan(t); };
    touch->onTouchesMoved = [this](const std::vector<engine::Touch*>& t) { onTouchesMoved(t); };
    touch->onTouchesEnded = [this](const std::vector<engine::Touch*>& t) { onTouchesEnded(t); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(touch, 1, this);
    touchListener = touch;
    // The screen holds its own reference, so the pointer stays valid for the destructor even when
    // a scene change has made the dispatcher drop the listener. The same goes for the key
    // listener.
    touchListener->retain();
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](int code) { onKeyReleased(code); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1, this);
    keyListener = keys;
    keyListener->retain();

    // The sheets must be loaded before the builders below run, because those look up their
    // pictures by frame name.
    auto* frames = engine::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("ui/worldMap.plist");
    frames->addSpriteFramesWithFile(RankTable::kGradeSheet);
    frames->addSpriteFramesWithFile("ui/purchase.plist");
    frames->addSpriteFramesWithFile(dataManager->localizationPath + "btn_local.plist");

    // Rank first: the action-point maximum follows the grade.
    oldRankGrade = userData->rankGrade;
    const int grade = getRankIndex(userData->rankPoints);
    // A computed grade below the stored one is ignored, so this step can raise the rank but not
    // lower it. With 4 stored, a computed 5 stores 5 and sets rankUpPending, while a computed 3
    // changes nothing. oldRankGrade keeps the value from before the rise.
    if (grade > userData->rankGrade) {
        rankUpPending = 1;
        userData->rankGrade = grade;
    }
    todayMaxActivePoint = getMaxActivePoint(userData->rankGrade);
    // Trims a surplus and refills nothing: with a maximum of 12, 15 points become 12 and 3 points
    // stay 3.
    if (userData->activePoint > todayMaxActivePoint) userData->activePoint = todayMaxActivePoint;
    // The shown copies start at the real values, so update has nothing to roll until something
    // changes one of them.
    shownActivePoint = userData->activePoint;
    shownWarFunds = userData->warFunds;
    shownOrbs = userData->orbs;

    buildPanels();
    buildLayout();
    buildCastleMenu();
    buildClouds();
    buildMap();

    if (engine::ParticleSystemQuad* particles = engine::ParticleSystemQuad::create("particle/titleParticle.plist")) {
        particles->setPosition(visible.width / 2 + origin.x, origin.y);
        addChild(particles, 2);
    }

    // One board holding at least one unit is enough; null and empty boards are passed over.
    for (const UnitFormObj* board : userData->formations)
        if (board && !board->formUnits.empty()) formationExists = 1;
    if (!formationExists)
        bobbingNote(dataManager->getLocalStringData(10678), 14, {220, 84}, {255, 200, 0}, {125, 130});

    attacksOnPlayer = 0;
    // Counts the engagements aimed at castles of the player's nation. The index check must stand
    // before the lookup: for a target of -1 the && stops there, while the cast to size_t would
    // turn it into a huge index.
    for (const engageInfo& e : userData->engageEvents)
        if (WorldMapRules::isCastleIndex(e.targetIndex) &&
            userData->castles[static_cast<size_t>(e.targetIndex)]->nation == userData->myNation)
            ++attacksOnPlayer;
    if (attacksOnPlayer > 0) {
        if (engine::Sprite* notice = engine::Sprite::createWithSpriteFrameName("notiPopBG.png")) {
            notice->setOpacity(220);
            notice->setAnchorPoint({0, 1});
            // The sprite helper in buildLayout names each picture after its frame, so this lookup
            // depends on buildLayout having run. Without the plate, the notice is measured from
            // the top of the visible area.
            engine::Node* plate = getChildByName("rankPointBG.png");
            float plateY = plate ? plate->getPositionY() : visible.height;
            notice->setPosition(100, plateY - 80);
            std::string text = engine::TextUtils::formatChecked(dataManager->getLocalStringData(10679),
                                                                {engine::ArgKind::Int}, {attacksOnPlayer});
            if (engine::Label* label = WorldMapNodes::shadowLabel(text, kTextFont, 13, {200, 70})) {
                label->setTextColor({255, 234, 0, 255});
                label->setAnchorPoint({0, 1});
                label->setPosition(75, 88);
                notice->addChild(label);
            }
            addChild(notice, 12);
        }
    }

    userData->destroyNationsCheck();
    updateIncreaseInfo();

    // This popup stays a child of the screen and is hidden through showPopAction, unlike the
    // popups of keepPopup, which are removed on closing. At z 1001 it draws above their 1000.
    batchUpgradePopup = PopupLayer::showPopLayer(
        "", dataManager->getLocalStringData(10040), dataManager->getLocalStringData(10041),
        [this](engine::Ref* s) { pop_hiddenCallback(s); }, [this](engine::Ref* s) { pop_setBatchUpgradeCallback(s); },
        true, false);
    if (batchUpgradePopup) {
        batchUpgradePopup->setPosition(visible.width / 2, visible.height / 2);
        addChild(batchUpgradePopup, 1001);
    }

    scheduleUpdate();
    // Just one of the two events is queued, for one second later. The clouds wait 0.5 s and then
    // move for 1.2 s, so the event comes while they are still parting, at 1.0 s of 1.7 s.
    if (dataManager->newDayPending)
        scheduleOnce([this](float dt) { newDayEvent(dt); }, "newDayEvent", 1.0f);
    else
        scheduleOnce([this](float dt) { startEvent(dt); }, "startEvent", 1.0f);
    // Registered at the very end, so code that reaches the screen through DataManager finds it
    // fully built. The destructor takes the entry back.
    dataManager->setWorldMapScene(this);
    return true;
}

WorldMapScene::~WorldMapScene() {
    // Cleared just when the entry still points here. If a newer map screen has registered itself
    // in the meantime, its entry has to survive the end of this one.
    if (dataManager && dataManager->getWorldMapScene() == static_cast<LiveWorldMap*>(this))
        dataManager->setWorldMapScene(nullptr);
    // Leaving through a scene change drops them first; any other end of the
    // screen must not leave them pointing here.
    if (engine::Director* director = engine::Director::peekInstance()) {
        for (engine::EventListener* l : {touchListener, keyListener})
            if (l) director->getEventDispatcher()->removeEventListener(l);
    }
    // Balances the two retain calls in init. It has to follow the removal above, which still uses
    // the pointers.
    for (engine::EventListener* l : {touchListener, keyListener})
        if (l) l->release();
    stayingHeroIcons.clear();
    travellingHeroIcons.clear();
    dayCandidates.clear();
    // Done here and not left to the base class, while the members still exist: button callbacks
    // capture this, and the map layer holds a pointer back to the screen.
    removeAllChildren();
}

// --- construction pieces --------------------------------------------------------------

engine::Sprite* WorldMapScene::bobbingNote(const std::string& text, float size, const engine::Size& box,
                                           const engine::Color3B& color, const engine::Vec2& at) {
    // The note becomes a child of the screen, so callers may ignore the returned pointer. It is
    // null when the frame is missing.
    engine::Sprite* note = engine::Sprite::createWithSpriteFrameName("nextDayMsgBG.png");
    if (!note) return nullptr;
    engine::Label* label = engine::Label::createWithTTF(text, kTextFont, size, box, engine::TextHAlignment::CENTER,
                                                        engine::TextVAlignment::CENTER);
    if (label) {
        label->setTextColor({color.r, color.g, color.b, 255});
        label->setPosition(note->getContentSize().width / 2, 67);
        note->addChild(label);
    }
    // Cascading makes the label fade together with its plate. The opacity starts at 0 so that
    // FadeIn brings both up over 0.4 s.
    note->setCascadeOpacityEnabled(true);
    note->setPosition(at);
    note->setOpacity(0);
    note->runAction(engine::FadeIn::create(0.4f));
    WorldMapNodes::bob(note, 8, 0.4f);
    addChild(note, 100);
    return note;
}

// Lays out the fixed parts around the map, measured from the edges of the visible area. The
// labels, gauge and bars kept in members can stay null, so code that uses them later has to test
// them first.
void WorldMapScene::buildLayout() {
    const float W = visible.width, H = visible.height, ox = origin.x, oy = origin.y;
    // Adds a picture under its frame name, so that other code can find it with getChildByName. The
    // result is null, and nothing is added, when the frame is missing.
    auto sprite = [this](const char* frame, const engine::Vec2& at, const engine::Vec2& anchor, int z) {
        engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frame);
        if (s) {
            s->setAnchorPoint(anchor);
            s->setPosition(at);
            s->setName(frame);
            addChild(s, z);
        }
        return s;
    };
    engine::Sprite* title = sprite("worldTitle.png", {0, H + oy}, {0, 1}, 12);
    // The rank plate, flag and grade picture hang below the title by this height. If the title is
    // missing it counts as 0 and they move up.
    const float titleHeight = title ? title->getContentSize().height : 0;
    sprite("warfundsBar.png", {W + ox, H + oy}, {1, 1}, 12);

    warFundsLabel = WorldMapNodes::shadowLabel(engine::TextUtils::format("%d", shownWarFunds), kNumberFont, 16);
    orbsLabel = WorldMapNodes::shadowLabel(engine::TextUtils::format("%d", shownOrbs), kNumberFont, 16);
    if (warFundsLabel) {
        warFundsLabel->setAnchorPoint({1, 1});
        warFundsLabel->setPosition(W + ox - 20, H + oy - 10);
        addChild(warFundsLabel, 13);
    }
    if (orbsLabel) {
        orbsLabel->setAnchorPoint({1, 1});
        orbsLabel->setPosition(W + ox - 330, H + oy - 10);
        addChild(orbsLabel, 13);
    }

    // The top menu: the stores and the option column, each opening its panel.
    std::vector<engine::MenuItem*> top;
    // A button that could not be created is dropped here, so the vector handed to the menu holds
    // no null item.
    auto place = [&top](engine::MenuItemSprite* item, const engine::Vec2& at, const engine::Vec2& anchor) {
        if (!item) return;
        item->setAnchorPoint(anchor);
        item->setPosition(at);
        top.push_back(item);
    };
    // Items are placed relative to their menu, so each screen position has this subtracted first.
    // With W = 1024 and ox = 0, the funds button at x 1012 becomes 1012 - 512 = 500 inside a menu
    // standing at 512. The menus must then be set to the same point.
    const engine::Vec2 menuOrigin{W / 2, 0};
    // The callback reads the store pointer when it is pressed, not when it is built, and does
    // nothing if that panel could not be created.
    place(WorldMapNodes::button("btn_buyOrbs_n.png", "btn_buyOrbs_s.png",
                                [this](engine::Ref* s) { if (orbsStore) orbsStore->showPopCallback(s); }),
          engine::Vec2(W + ox - 320, H + oy - 6) - menuOrigin, {1, 1});
    place(WorldMapNodes::button("btn_buyFunds_n.png", "btn_buyFunds_s.png",
                                [this](engine::Ref* s) { if (fundsStore) fundsStore->showPopCallback(s); }),
          engine::Vec2(W + ox - 12, H + oy - 6) - menuOrigin, {1, 1});
    engine::MenuItemSprite* option = WorldMapNodes::button(
        "btn_setting_n.png", "btn_setting_s.png", [this](engine::Ref* s) { if (optionLayer) optionLayer->showOptionPopCallback(s); });
    // Distance between neighbours in the option column: button height plus a gap of 4. A height of
    // 60 gives 64, which puts the fourth entry 3 * 64 = 192 below the first.
    const float step = option ? option->getContentSize().height + 4 : 0;
    const engine::Vec2 column = engine::Vec2(ox + 30, H + oy - 170) - menuOrigin;
    place(option, column, {0, 1});
    // The two faces get no callback of their own, because the toggle takes the press, swaps the
    // face and calls pauseCallback.
    if (auto* pause = engine::MenuItemToggle::createWithCallback(
            [this](engine::Ref* s) { if (optionLayer) optionLayer->pauseCallback(s); },
            WorldMapNodes::button("btn_pause_n.png", "btn_pause_s.png", nullptr),
            WorldMapNodes::button("btn_play_n.png", "btn_play_s.png", nullptr))) {
        pause->setAnchorPoint({0, 1});
        pause->setPosition(column - engine::Vec2(0, step));
        top.push_back(pause);
    }
    place(WorldMapNodes::button("btn_community_n.png", "btn_community_s.png",
                                [this](engine::Ref* s) { if (optionLayer) optionLayer->showCommunityPopCallback(s); }),
          column - engine::Vec2(0, 2 * step), {0, 1});
    place(WorldMapNodes::button("btn_tutorial_n.png", "btn_tutorial_s.png",
                                [this](engine::Ref* s) { if (tutorialLayer) tutorialLayer->showPopCallback(s); }),
          column - engine::Vec2(0, 3 * step), {0, 1});
    if (engine::Menu* menu = engine::Menu::createWithArray(top)) {
        menu->setPosition(menuOrigin);
        addChild(menu, 12);
    }

    // The bottom bar.
    std::vector<engine::MenuItem*> bottom;
    engine::MenuItemSprite* formation = WorldMapNodes::button(
        "btn_formation_n.png", "btn_formation_s.png", [this](engine::Ref* s) { formationCallback(s); });
    // Used twice: to set the card button right beside this one, and on the other side to step the
    // coupon button past the next button, which is thereby taken to be equally wide.
    const float formationWidth = formation ? formation->getContentSize().width : 0;
    if (formation) {
        formation->setAnchorPoint({0, 0});
        formation->setPosition(engine::Vec2(ox + 20, oy + 10) - menuOrigin);
        bottom.push_back(formation);
    }
    if (engine::MenuItemSprite* card =
            WorldMapNodes::button("btn_card_n.png", "btn_card_s.png", [this](engine::Ref* s) { cardCallback(s); })) {
        card->setAnchorPoint({0, 0});
        card->setPosition(engine::Vec2(ox + 20 + formationWidth, oy + 10) - menuOrigin);
        // The list is refreshed right before myHeroCount is read, so the test does not rest on an
        // older count. Without heroes the button stays visible but grey and disabled.
        userData->reflashMyHeroList();
        if (userData->myHeroCount == 0) {
            card->setEnabled(false);
            card->setColor({100, 100, 100});
        }
        bottom.push_back(card);
    }
    if (engine::MenuItemSprite* next =
            WorldMapNodes::button("btn_next_n.png", "btn_next_s.png", [this](engine::Ref* s) { nextCallback(s); })) {
        next->setAnchorPoint({1, 0});
        next->setPosition(engine::Vec2(W + ox - 20, oy + 10) - menuOrigin);
        bottom.push_back(next);
    }
    bottomMenu = engine::Menu::createWithArray(bottom);
    if (bottomMenu) {
        bottomMenu->setPosition(menuOrigin);
        addChild(bottomMenu, 12);
    }

    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    // The button needs all three at once: a year before 2016, Korean as the language and no coupon
    // flag in the key-value store. Its extra sheet is loaded just in that case.
    if (dataManager->todayYear < 2016 && dataManager->language == LanguageKorean && !store.getBool("Klemvo_coupon")) {
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui_extra/extra.plist");
        couponButton = WorldMapNodes::button("btn_coupon_n.png", "btn_coupon_s.png",
                                             [this](engine::Ref* s) { couponCallback(s); });
        if (couponButton) {
            couponButton->setAnchorPoint({1, 0});
            couponButton->setPosition(engine::Vec2(W + ox - 20 - formationWidth, oy + 10) - menuOrigin);
            if (engine::Menu* menu = engine::Menu::create(couponButton)) {
                menu->setPosition(menuOrigin);
                addChild(menu, 12);
            }
        }
    }

    if (engine::MenuItemSprite* cancel = WorldMapNodes::button("btn_cancel_n.png", "btn_cancel_s.png",
                                                               [this](engine::Ref* s) { cancelCallback(s); })) {
        cancel->setAnchorPoint({1, 0});
        cancel->setPosition(engine::Vec2(W + ox - 20, oy + 10) - menuOrigin);
        cancelMenu = engine::Menu::create(cancel);
        if (cancelMenu) {
            // Parked below the screen: the button has the same place within its menu as the next
            // button has in the bottom bar, so raising this menu by 100 puts it exactly there.
            cancelMenu->setPosition(W / 2, -100);
            addChild(cancelMenu, 12);
        }
    }

    engine::Sprite* plate = sprite("rankPointBG.png", {ox, H + oy - titleHeight - 20}, {0, 1}, 12);
    (void)plate;
    // Nations 1 to 3 map to entries 0 to 2, so nation 2 shows nation_a.png. Any other value shows
    // no flag and must not reach the array.
    static const char* const kFlags[] = {"nation_m.png", "nation_a.png", "nation_y.png"};
    if (userData->myNation >= 1 && userData->myNation <= 3)
        sprite(kFlags[userData->myNation - 1], {ox + 20, H + oy - titleHeight}, {0, 1}, 13);
    if (engine::Sprite* gradePicture = getGradeSprite(userData->rankGrade)) {
        gradePicture->setAnchorPoint({0, 1});
        gradePicture->setPosition(ox + 120, H + oy - titleHeight - 12);
        addChild(gradePicture, 13);
    }
    // Shows the points held against the threshold of the following grade, so at grade 4 the second
    // number is that of grade 5. The picture strip starts at '.', which ASCII follows with '/' and
    // the digits, so one strip serves both the numbers and the slash.
    if (engine::LabelAtlas* points = engine::LabelAtlas::create(
            engine::TextUtils::format("%d / %d", userData->rankPoints, getCurrentRankPoint(userData->rankGrade + 1)),
            "ui/numSpr.png", 44, 82, '.')) {
        points->setScale(0.5f);
        points->setAnchorPoint({0, 1});
        points->setPosition(ox + 260, H - 76);
        addChild(points, 13);
    }

    incomeBar = sprite("titleBG_top.png", {W, H - 130}, {0, 1}, 13);
    if (incomeBar) {
        incomeBar->setRotation(90);
        // Stays invisible until updateIncreaseInfo finds an income to show and raises the opacity
        // to 220.
        incomeBar->setOpacity(0);
        // The stretched strip at the top comes from the same frame and gets that frame's name, so
        // this bar needs its own to be told apart in a lookup.
        incomeBar->setName("incomeBar");
    }
    incomeLabel = WorldMapNodes::shadowLabel("", kTextFont, 14, {600, 600}, engine::TextHAlignment::RIGHT,
                                             engine::TextVAlignment::TOP);
    if (incomeLabel) {
        incomeLabel->setTextColor({255, 221, 129, 255});
        incomeLabel->setAnchorPoint({1, 1});
        incomeLabel->setPosition(W - 14, H - 134);
        addChild(incomeLabel, 14);
    }
    // Both strips are widened 50 times and drawn at z 11: in front of the map and the clouds,
    // behind the buttons and figures at 12 and 13.
    if (engine::Sprite* top = sprite("titleBG_top.png", {W / 2 + ox, H + oy}, {0.5f, 1}, 11)) top->setScaleX(50);
    if (engine::Sprite* low = sprite("titleBG_bottom.png", {W / 2 + ox, oy}, {0.5f, 0}, 11)) low->setScaleX(50);

    if (engine::Sprite* days = sprite("days.png", {W - 10, H - 56}, {1, 1}, 12)) {
        if (engine::LabelAtlas* day =
                engine::LabelAtlas::create(engine::TextUtils::format("%d", userData->gameDay), "ui/numSpr2.png", 30, 46, '.')) {
            day->setScale(0.8f);
            day->setAnchorPoint({1, 0});
            day->setPosition(182, 32);
            days->addChild(day);
        }
        actionPointLabel = WorldMapNodes::shadowLabel("", kNumberFont, 16);
        if (actionPointLabel) {
            actionPointLabel->setAnchorPoint({1, 0});
            actionPointLabel->setPosition(178, 10);
            days->addChild(actionPointLabel, 13);
        }
        apGauge = engine::Sprite::create("ui/gauge_smallBar.png");
        if (apGauge) {
            apGauge->setAnchorPoint({0, 0});
            apGauge->setPosition(5, 6);
            days->addChild(apGauge);
        }
    }
    // Fills the label and cuts the gauge for the first time. update redraws them just when the
    // number changes, so without this call the label would stay empty.
    refreshActionPoints();

    infoBar = sprite("infoMsgBG.png", {W / 2, H - 200}, {0.5f, 0.5f}, 12);
    if (infoBar) {
        infoBar->setOpacity(0);
        infoLabel = engine::Label::createWithTTF("", kTextFont, 18, {756, 70}, engine::TextHAlignment::CENTER,
                                                 engine::TextVAlignment::CENTER);
        if (infoLabel) {
            // Bar and text are both at opacity 0, so code that shows a message has to raise both.
            infoLabel->setOpacity(0);
            infoLabel->setPosition(infoBar->getContentSize().width / 2, infoBar->getContentSize().height / 2);
            infoBar->addChild(infoLabel);
        }
    }
    // Created far off screen and kept there until an event needs it.
    alarmPanel = sprite("castleAlarmEventPop.png", {-999, -999}, {0, 0.5f}, 20);
    if (alarmPanel) {
        alarmLabel = WorldMapNodes::shadowLabel("", kTextFont, 14, {204, 280});
        if (alarmLabel) {
            alarmLabel->setAnchorPoint({0, 1});
            alarmLabel->setPosition(14, 318);
            alarmPanel->addChild(alarmLabel);
        }
    }
}

void WorldMapScene::buildPanels() {
    const engine::Vec2 centre{visible.width / 2, visible.height / 2};
    optionLayer = OptionLayer::create();
    if (optionLayer) {
        optionLayer->setPosition(centre);
        addChild(optionLayer, 100);
    }
    fundsStore = PurchaseLayer::create(PanelWarFunds);
    orbsStore = PurchaseLayer::create(PanelOrbs);
    for (PurchaseLayer* store : {fundsStore, orbsStore}) {
        if (!store) continue;
        // The stores wait 1000 units above the top edge, out of sight.
        store->setPosition(visible.width / 2, visible.height + 1000);
        addChild(store, 100);
    }
    tutorialLayer = TutorialLayer::create();
    if (tutorialLayer) {
        tutorialLayer->reloadLayer(SceneWorldMap);
        tutorialLayer->setPosition(centre);
        // Above the other panels at z 100 and below the popups at 1000.
        addChild(tutorialLayer, 110);
    }
}

void WorldMapScene::buildClouds() {
    const float W = visible.width, H = visible.height, ox = origin.x, oy = origin.y;
    for (int i = 0; i < 2; ++i) {
        engine::Sprite* cloud = engine::Sprite::create("ui/cloudSpr.png");
        if (!cloud) continue;
        const engine::Size size = cloud->getContentSize();
        // Stretches the picture to 1.3 screen widths and 1.5 screen heights whatever its own size:
        // on a width of 1024, a picture 512 wide gets 1024 / 512 * 1.3 = 2.6. The test keeps an
        // empty picture from causing a division by zero.
        if (size.width > 0 && size.height > 0) cloud->setScale(W / size.width * 1.3f, H / size.height * 1.5f);
        cloud->setAnchorPoint({1, 0});
        if (i == 0) {
            cloud->setPosition(W + ox + 200, oy + 100);
        } else {
            cloud->setRotation(180);
            cloud->setPosition(ox - 200, H + oy - 100);
        }
        // The first cloud slides left by one screen width and the second, turned by 180 degrees,
        // slides right, so the two part and uncover the map.
        const float dx = i == 0 ? -W : W;
        // After half a second the move, the fade and the growth run together for 1.2 s. The last
        // step removes the node, since an invisible sprite at scale 10 would otherwise stay in the
        // scene.
        cloud->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.5f),
            engine::Spawn::create(engine::EaseOut::create(engine::MoveBy::create(1.2f, {dx, 0}), 0.9f),
                                  engine::FadeOut::create(1.2f), engine::ScaleTo::create(1.2f, 10)),
            engine::CallFuncN::create([this](engine::Node* n) { removeSpr(n); })));
        addChild(cloud, 10);
    }
}

void WorldMapScene::buildMap() {
    mapLayer = WorldMapLayer::create();
    if (!mapLayer) return;
    // The layer starts locked; allClosePopupMenu and the back key's panel branch are among the
    // places that unlock it.
    mapLayer->inputLocked = 1;
    mapLayer->mapScene = this;
    dataManager->firstWorldMapCenterIndex();
    const castleInfo* centre = mapLayer->getCastleInfo(dataManager->worldMapCenterIndex);
    // An index without castle info falls back to castle 0, whose entry has to exist because centre
    // is dereferenced right after.
    if (!centre) centre = mapLayer->getCastleInfo(0);
    // The layer moves against the castle's position to bring it near the middle. With a width of
    // 1024, origin 0 and the castle at x 600, the layer goes to 512 + 100 - 600 - 102.4 = -90.4,
    // which shows the castle at 509.6.
    const engine::Vec2 at = engine::Vec2(visible.width / 2 + origin.x + 100, visible.height / 2 + origin.y) -
                            centre->position - engine::Vec2(visible.width / 10, 0);
    addChild(mapLayer, 7);

    WorldMapBlur* blur = WorldMapBlur::create();
    if (blur) {
        addChild(blur, 9);
        mapLayer->blurLayer = blur;
    }
    mapLayer->placeAt(at);
    if (engine::Sprite* vignette = engine::Sprite::create("ui/maskingBG.png")) {
        vignette->setScale(visible.width / 512, visible.height / 512);
        vignette->setPosition(visible.width / 2, visible.height / 2);
        // Drops the picture's own colour and multiplies what lies behind it by 1 - alpha: alpha 0
        // leaves the map as it is, alpha 1 turns it black. The sprite must therefore be drawn
        // after the map, hence z 8 over 7.
        vignette->setBlendFunc({engine::BlendFactor::Zero, engine::BlendFactor::OneMinusSrcAlpha});
        addChild(vignette, 8);
    }
}

// --- every frame -----------------------------------------------------------------------

void WorldMapScene::refreshActionPoints() {
    if (actionPointLabel)
        actionPointLabel->setString(engine::TextUtils::format("%d /%d", shownActivePoint, todayMaxActivePoint));
    if (apGauge) {
        // A maximum of 0 gives an empty gauge in place of a division by zero.
        float share = todayMaxActivePoint > 0 ? static_cast<float>(shownActivePoint) / todayMaxActivePoint : 0;
        // The gauge is cut, not scaled, to whole units of its 172 width: 7 of 20 points give 0.35
        // * 172 = 60.2, so 60 are shown.
        apGauge->setTextureRect(engine::Rect(0, 0, static_cast<float>(static_cast<int>(share * 172)), 4));
    }
}

void WorldMapScene::update(float dt) {
    (void)dt;
    if (shownActivePoint != userData->activePoint) {
        shownActivePoint = RollingCounter::stepPoints(shownActivePoint, userData->activePoint);
        refreshActionPoints();
    }
    // The flag keeps the note from being added again in each frame while the points stay below 1.
    // The real value is tested, so the note can come before the rolling figure reaches 0.
    if (!apHintShown && userData->activePoint < 1) {
        apHintShown = 1;
        bobbingNote(dataManager->getLocalStringData(10680), 16, {220, 100}, {133, 225, 255},
                    {visible.width - 125, 130});
    }
    // Gives the next figure to show. When it equals the present one the label is left alone, which
    // spares rebuilding its text in every frame.
    int orbs = RollingCounter::stepMoney(shownOrbs, userData->orbs);
    if (orbs != shownOrbs) {
        shownOrbs = orbs;
        if (orbsLabel) orbsLabel->setString(engine::TextUtils::format("%d", shownOrbs));
    }
    int funds = RollingCounter::stepMoney(shownWarFunds, userData->warFunds);
    if (funds != shownWarFunds) {
        shownWarFunds = funds;
        if (warFundsLabel) warFundsLabel->setString(engine::TextUtils::format("%d", shownWarFunds));
    }
}

void WorldMapScene::updateIncreaseInfo() {
    WorldMapRules::IncomeRange range = WorldMapRules::increaseInfo(*userData);
    // Without an expected income the label and bar keep the state they have, which after
    // buildLayout means empty and invisible.
    if (range.minimum <= 0 || !incomeLabel) return;
    incomeLabel->setString(engine::TextUtils::formatChecked(dataManager->getLocalStringData(10681),
                                                            {engine::ArgKind::Int, engine::ArgKind::Int},
                                                            {range.minimum, range.maximum}));
    if (incomeBar) incomeBar->setOpacity(220);
}

// --- leaving ----------------------------------------------------------------------------

bool WorldMapScene::canLeaveFor(SceneChange::Screen screen) const {
    if (ScreenTable::has(screen)) return true;
    engine::logWarning("world map: the %s screen is not built yet; the button does nothing",
                       SceneChange::screenName(screen));
    return false;
}

// True means the change is under way. A target missing from ScreenTable is turned down before the
// pressed button is disabled, so that button stays usable.
bool WorldMapScene::leaveFor(const SceneChange::Route& route, engine::Ref* pressed) {
    if (leaving || !canLeaveFor(route.to)) return false;
    if (auto* item = dynamic_cast<engine::MenuItem*>(pressed)) item->setEnabled(false);
    // Set before the change starts, so a second request arriving during it stops at the first
    // test. A failed change takes the flag back, and the screen accepts input again.
    leaving = 1;
    if (!ScreenTable::go(route)) {
        leaving = 0;
        return false;
    }
    return true;
}

bool WorldMapScene::optionPaused() const { return optionLayer && optionLayer->paused; }

void WorldMapScene::removeSpr(engine::Node* node) {
    if (node) node->removeFromParent();
}

// Popup and back action are cleared together, so the back key cannot run an action that belonged
// to a popup already gone. Calling it with no popup open does no harm.
void WorldMapScene::removePop() {
    if (currentPopup) currentPopup->removePopLayer();
    currentPopup = nullptr;
    popupBack = nullptr;
}

// Keeps at most one popup: the earlier one goes first, even when the new one is null. onBack is
// what the back key runs for this popup; when it is empty, the key simply removes the popup.
void WorldMapScene::keepPopup(PopupLayer* popup, std::function<void()> onBack) {
    removePop();
    if (!popup) return;
    popup->setPosition(visible.width / 2, visible.height / 2);
    addChild(popup, 1000);
    currentPopup = popup;
    popupBack = std::move(onBack);
}

void WorldMapScene::addTimedNotice(const std::string& text, float seconds, const engine::Color3B& color) {
    // Not stored in currentPopup, so the back key and keepPopup leave the notice alone, and an
    // open popup stays open beneath it.
    if (PopupLayer* notice = PopupLayer::showPopLayer(text, seconds, color)) {
        notice->setPosition(visible.width / 2, visible.height / 2);
        addChild(notice, 1000);
    }
}

// Gate for popup button callbacks, which go on just when it returns true. The first press disables
// the item, so a quick second tap is refused and cannot act twice. A sender that is not a menu
// item, such as null, passes unless the screen is being left.
bool WorldMapScene::popupButton(engine::Ref* sender) {
    if (leaving) return false;
    if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) {
        if (!item->isEnabled()) return false;
        item->setEnabled(false);
    }
    WorldMapNodes::playClick();
    return true;
}

void WorldMapScene::savePoint() {
    // The slot data repeats a few figures of the game just saved, so the two are written together
    // to keep them in agreement.
    userData->saveGame();
    dataManager->saveSlotData(userData->getRuledWorldCount(), userData->gameDay, userData->warFunds, userData->orbs,
                              userData->clearCount);
}

// --- panels, touches, keys ----------------------------------------------------------------

void WorldMapScene::allClosePopupMenu(int panelId) {
    // A panel that opens passes its id here, and everything else is closed first. With the id of
    // the open panel, or with PanelNone, nothing is closed and the call just unlocks the map and
    // records the id.
    if (panelId != openPanelId && panelId != PanelNone) {
        if (fundsStore) fundsStore->putAway();
        if (orbsStore) orbsStore->putAway();
        if (optionLayer) optionLayer->putAway();
        closeCastleMenu();
        removeCastleActionPop();
        cancelCallback(nullptr);
    }
    if (mapLayer) mapLayer->inputLocked = 0;
    openPanelId = panelId;
}

void WorldMapScene::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (touches.empty() || leaving) return;
    // Tested ahead of the pause and the locks, so an open option panel keeps getting its touches
    // while they hold back the map.
    if (openPanelId == PanelOption) {
        if (optionLayer) optionLayer->touchBeganCheck(touches[0]->getLocation());
        return;
    }
    if (optionPaused() || sceneLocked || isPanelLocked()) return;
    const engine::Vec2 p = touches[0]->getLocation();
    if (mapLayer) mapLayer->touchBeganCheck(touches);
    if (mapActionMode == ModeTransportPopup) actionPopupTouchBegan(p);
    if (mapActionMode == ModeCastleMenu && castleMenu) {
        engine::Rect box = castleMenu->getBoundingBox();
        if (allUpgradeButton && allUpgradeButton->isVisible()) {
            // The batch button lies below the menu, outside its box, so the box grows downwards by
            // the button's height plus 10. A box from y 300 to 400 with a button 50 high becomes
            // 240 to 400. Otherwise a tap on the button would count as outside and close the menu.
            const float extra = allUpgradeButton->getContentSize().height + 10;
            box.origin.y -= extra;
            box.size.height += extra;
        }
        if (!box.containsPoint(p)) closeMenuAndIdle();
    }
}

void WorldMapScene::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    if (touches.empty() || leaving) return;
    if (openPanelId == PanelOption) {
        if (optionLayer) optionLayer->touchMoveCheck(touches[0]->getLocation());
        return;
    }
    // The gates are tested for each event anew, so a drag that began earlier stops moving the map
    // as soon as a lock is set.
    if (optionPaused() || sceneLocked || isPanelLocked()) return;
    if (mapLayer) mapLayer->touchMoveCheck(touches);
    if (mapActionMode == ModeTransportPopup) actionPopupTouchMoved(touches[0]->getLocation());
}

void WorldMapScene::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
    if (touches.empty() || leaving) return;
    if (openPanelId == PanelOption) {
        if (optionLayer) optionLayer->touchEndCheck(touches[0]->getLocation());
        return;
    }
    if (optionPaused() || sceneLocked || isPanelLocked()) return;
    if (mapLayer) mapLayer->touchEndCheck(touches);
    if (mapActionMode == ModeTransportPopup) actionPopupTouchEnded(touches[0]->getLocation());
}

void WorldMapScene::onKeyReleased(int code) {
    if (code == kHomeKey) {
        engine::logInfo("You pressed home button");
        return;
    }
    if (code != kBackKey) return;
    engine::logInfo("You pressed back button");
    if (leaving) return;
    WorldMapNodes::playClick();
    // The checks run from the topmost thing down to the map, and each branch returns, so one press
    // closes one thing. A new kind of popup or panel needs its place in this order.
    if (currentPopup) {
        // A popup that is not ready yet uses up the press, so the key does not act on what lies
        // beneath it.
        if (!currentPopup->ready) return;
        // Called through a copy, because the action may end in removePop, which clears popupBack
        // and would destroy the function while it is still running.
        std::function<void()> back = popupBack;
        if (back)
            back();
        else
            removePop();
        return;
    }
    if (batchUpgradePopup && batchUpgradePopup->shown) {
        batchUpgradePopup->showPopAction("", false);
        return;
    }
    if (optionPaused()) {
        // optionPaused was true, so optionLayer cannot be null here.
        optionLayer->pauseCallback(nullptr);
        return;
    }
    if (tutorialLayer && tutorialLayer->shown) {
        tutorialLayer->showTutorialPop(false);
        return;
    }
    if (openPanelId != PanelNone) {
        // PanelNone would skip the closing branch of allClosePopupMenu, so another id is passed
        // and openPanelId is set back to PanelNone by hand.
        allClosePopupMenu(PanelCloseAll);
        openPanelId = PanelNone;
        setPanelLock(false);
        if (mapLayer) mapLayer->inputLocked = 0;
        return;
    }
    if (mapActionMode == ModeCastleMenu) {
        closeMenuAndIdle();
        return;
    }
    // The remaining modes, such as the transport popup, share one way out through cancelCallback;
    // null stands for the missing button.
    if (mapActionMode != ModeIdle) {
        cancelCallback(nullptr);
        return;
    }
    PopupLayer* exit = PopupLayer::showPopLayer(
        dataManager->getLocalStringData(10357), dataManager->getLocalStringData(10040),
        dataManager->getLocalStringData(10041), [this](engine::Ref* s) { pop_cancelCallback(s); },
        [this](engine::Ref* s) { pop_goToTitleCallback(s); }, true, true);
    // Without a back action of its own, a second press of the back key removes the question and
    // the player stays on the map.
    keepPopup(exit, nullptr);
}
