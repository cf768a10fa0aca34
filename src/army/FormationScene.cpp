/*
 * Turns the campaign's stored formations into live boards when the screen opens, and the live
 * boards into stored records again when it is left. init sets the fields and the visible size
 * first, because the build steps lay everything out by that size. In between, screenMode and
 * openPanelId together tell what lies on top of the boards, and the back key reads them to close
 * one layer at a time. The frame update does nothing but roll the two money counters towards the
 * campaign's values. Leaving goes through worldCallback, whose order of steps decides what gets
 * saved.
 */
#include "army/FormationScene.h"

#include "army/BattleMacroLayer.h"
#include "army/FormationBoard.h"
#include "army/FormationSceneTexts.h"
#include "army/FormationStyle.h"
#include "army/UnitListLayer.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "core/MacroNames.h"
#include "core/RollingCounter.h"
#include "core/RankTable.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/platform/KeyValueStore.h"
#include "shell/CounterLabel.h"
#include "shell/GoogleAnalyticsTracker.h"
#include "shell/PanelChrome.h"
#include "shell/SceneWithLayer.h"
#include "shell/ScreenTable.h"

// Creation, the rolling counters, the panel protocol, the back key, the
// locked-class notice and leaving. Paging, board editing, the detail panels
// and the macro editor have files of their own.

using engine::Vec2;

namespace {
constexpr const char* kTutorialKey = "tutorial_formation";
constexpr float kTutorialDelay = 1.0f;
constexpr int kLeftSlot = 0;
constexpr int kCentreSlot = 1;
constexpr int kRightSlot = 2;
constexpr float kNoticeOutX = -500.0f;
constexpr float kNoticeInX = 100.0f;
constexpr float kNoticeFromTop = 240.0f;

}  // namespace

engine::Scene* FormationScene::createScene() { return sceneWithLayer<FormationScene>(); }

FormationScene* FormationScene::create() { return engine::createAndInit<FormationScene>(); }

FormationScene::~FormationScene() {
    removeAllChildren();
    boards.clear();
    tiles.clear();
    // These pointers sit in a plain vector, so the retain held for each bar has to be released by
    // hand; the two RefVectors above drop their own references when cleared.
    for (engine::Sprite* bar : macroBars) bar->release();
    macroBars.clear();
}

bool FormationScene::init() {
    if (!Layer::init()) return false;

    // 1. Fields.
    GoogleAnalyticsTracker::sendScreen(GoogleAnalyticsTracker::kFormationScene);
    dataManager = DataManager::getInstance();
    auto* director = engine::Director::getInstance();
    visibleSize = director->getVisibleSize();
    touchMoved = inputLocked = noticeShown = false;
    currentBoardIndex = 1;
    // buildBoards numbers the placed units from here upwards, one serial for each stored record,
    // across all boards.
    nextSerial = kFirstSerial;
    dragUnit = nullptr;
    selectedMacroCell = nullptr;
    draggedMacroBar = nullptr;
    screenMode = ModeBoards;
    userData = UserData::getInstance();
    userData->reflashUnitLevelTable(false);
    openPanelId = PanelNone;
    clipboardClassId = 0;
    clipboardFilled = false;
    // The counters roll up to the campaign's values from zero.
    shownWarFunds = shownOrbs = 0;

    // 2. Input, at fixed priority 1 so that menus go first.
    auto* dispatcher = director->getEventDispatcher();
    auto* touches = engine::EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const std::vector<engine::Touch*>& t) { onTouchesBegan(t); };
    touches->onTouchesMoved = [this](const std::vector<engine::Touch*>& t) { onTouchesMoved(t); };
    touches->onTouchesEnded = [this](const std::vector<engine::Touch*>& t) { onTouchesEnded(t); };
    touches->onTouchesCancelled = [this](const std::vector<engine::Touch*>& t) { onTouchesCancelled(t); };
    dispatcher->addEventListenerWithFixedPriority(touches, 1, this);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](int code) { onKeyReleased(code); };
    dispatcher->addEventListenerWithFixedPriority(keys, 1, this);

    // 3. The screen's pictures and buttons, then 4-5 the boards.
    buildScreen();
    buildBoards();

    // 6. Panels, notice, the frame update.
    buildDetailPanels();
    buildMacroPanel();
    buildNotice();
    // Scheduled after buildScreen, which makes the two counter labels that each update writes to.
    scheduleUpdate();

    // 7. The help window opens by itself on the first visit only, even when
    // the screen is left within that second.
    auto& store = engine::KeyValueStore::shared();
    if (!store.getBool(kTutorialKey, false)) {
        scheduleOnce(&FormationScene::tutorialEvent, kTutorialDelay);
        store.setBool(kTutorialKey, true);
    }
    return true;
}

void FormationScene::buildScreen() {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    const Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
    auto* frames = engine::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(FormationStyle::kSheet);
    frames->addSpriteFramesWithFile("ui/purchase.plist");
    frames->addSpriteFramesWithFile(dataManager->localizationPath + "btn_local.plist");
    frames->addSpriteFramesWithFile("ui/popUp.plist");

    // Creates, anchors and adds a sprite in one go, and returns it so that the caller can still
    // scale or flip it.
    auto place = [this](const char* frame, const Vec2& at, const Vec2& anchor, int z) {
        engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frame);
        s->setAnchorPoint(anchor);
        s->setPosition(at);
        addChild(s, z);
        return s;
    };
    place("bg_formation.png", Vec2(W / 2 + o.x, o.y), Vec2(0.5f, 0.0f), 0);

    selectEffect = FormationStyle::makeBlinkingMarker();
    addChild(selectEffect, 10);
    selectCursor = place("selectCursor.png", FormationStyle::kParked, Vec2(0.5f, 0.5f), 10);

    place("formationTitle.png", Vec2(0.0f, H + o.y), Vec2(0.0f, 1.0f), 6);
    place("warfundsBar.png", Vec2(W + o.x, H + o.y), Vec2(1.0f, 1.0f), 6);

    warFundsLabel = FormationStyle::makeLabel(engine::TextUtils::format("%d", shownWarFunds),
                                              FormationStyle::kNumberFont, 16);
    warFundsLabel->setAnchorPoint(Vec2(1.0f, 1.0f));
    warFundsLabel->setPosition(W + o.x - 20.0f, H + o.y - 10.0f);
    addChild(warFundsLabel, 13);
    orbsLabel = FormationStyle::makeLabel(engine::TextUtils::format("%d", shownOrbs), FormationStyle::kNumberFont, 16);
    orbsLabel->setAnchorPoint(Vec2(1.0f, 1.0f));
    orbsLabel->setPosition(W + o.x - 330.0f, H + o.y - 10.0f);
    addChild(orbsLabel, 13);

    auto* world = PanelChrome::button("btn_world", false, false, engine::menuCallback(this, &FormationScene::worldCallback));
    world->setAnchorPoint(Vec2::ZERO);
    // The menu itself sits at half the screen width, so its buttons take x from the centre. At a
    // width of 1000 and no origin offset, -500 + 20 lands 20 from the left edge of the screen.
    world->setPosition(-W / 2 + o.x + 20.0f, o.y + 10.0f);
    world->setName("worldButton");
    auto* buyFunds = PanelChrome::button("btn_buyFunds", false, false, [this](engine::Ref*) { openStore(PanelWarFunds); });
    buyFunds->setAnchorPoint(Vec2(1.0f, 1.0f));
    buyFunds->setPosition(W / 2 + o.x - 12.0f, H + o.y - 6.0f);
    buyFunds->setName("buyFundsButton");
    auto* buyOrbs = PanelChrome::button("btn_buyOrbs", false, false, [this](engine::Ref*) { openStore(PanelOrbs); });
    buyOrbs->setAnchorPoint(Vec2(1.0f, 1.0f));
    buyOrbs->setPosition(W / 2 + o.x - 320.0f, H + o.y - 6.0f);
    buyOrbs->setName("buyOrbsButton");
    auto* left = PanelChrome::button("btn_nextSelect", true, false,
                                     engine::menuCallback(this, &FormationScene::boardNextCallBack));
    // One arrow picture serves both sides; the negative scale mirrors it for the left.
    left->setScaleX(-1.0f);
    left->setPosition(o.x - 280.0f, o.y + 190.0f);
    left->setName("leftArrow");
    auto* right = PanelChrome::button("btn_nextSelect", true, false,
                                      engine::menuCallback(this, &FormationScene::boardPreCallBack));
    right->setPosition(o.x + 280.0f, o.y + 190.0f);
    right->setName("rightArrow");
    auto* help = PanelChrome::button("btn_tutorial", false, false, [this](engine::Ref*) { openHelp(); });
    help->setAnchorPoint(Vec2(0.0f, 1.0f));
    help->setPosition(-W / 2 + o.x + 30.0f, H - 240.0f + o.y);
    help->setName("helpButton");
    engine::Menu* menu = engine::Menu::create(world, buyFunds, buyOrbs, left, right, help);
    menu->setPosition(W / 2, 0.0f);
    addChild(menu, 6);

    engine::Sprite* stripFrame = place("formation_unitBar.png", Vec2(W / 2 + o.x, H + o.y), Vec2(0.5f, 1.0f), 5);
    // The bar's frame is stretched fifty times in width to form the strip behind the unit list;
    // the side shades below are stretched in height in the same way.
    stripFrame->setScaleX(50.0f);
    unitList = UnitListLayer::create();
    unitList->owner = this;
    unitList->setPosition(Vec2::ZERO);
    addChild(unitList, 5);

    place("sideBG.png", o, Vec2::ZERO, 4)->setScaleY(80.0f);
    engine::Sprite* rightShade = place("sideBG.png", Vec2(W + o.x, o.y), Vec2(1.0f, 0.0f), 4);
    rightShade->setScaleY(80.0f);
    rightShade->setFlippedX(true);

    buildPanels();
}

void FormationScene::buildBoards() {
    // The tiles must exist first, because the stored units below are placed by looking up their
    // column and row.
    createTileMap();
    const float W = visibleSize.width;
    boardSlots[kLeftSlot] = Vec2(W / 2 - 588.0f, 0.0f);
    boardSlots[kCentreSlot] = Vec2(W / 2, 0.0f);
    boardSlots[kRightSlot] = Vec2(W / 2 + 274.0f, 0.0f);

    boardCount = RankTable::getFormationCount(userData->rankGrade);
    // Clamps the count to 5..12, so 3 becomes 5 and 14 becomes 12. The lower bound also keeps
    // boards 1, 2 and the last one distinct; with a count of 2 the same board would be added to
    // the scene twice below.
    if (boardCount < 5 || boardCount > kBoardTotal) boardCount = boardCount < 5 ? 5 : kBoardTotal;

    boards.clear();
    // All twelve boards are made and filled, even those above boardCount. writeBoardsBack rewrites
    // the formations from these boards, so a skipped one would lose its stored units on leaving.
    for (int i = 0; i < kBoardTotal; ++i) {
        FormationBoard* board = FormationBoard::create();
        board->addBoardNumber(i + 1);
        board->setAnchorPoint(Vec2(0.5f, 0.5f));
        boards.pushBack(board);
        // A formation that is absent leaves its board empty, but the board still takes its place
        // so that index i stays board i + 1.
        if (static_cast<size_t>(i) >= userData->formations.size() || !userData->formations[i]) continue;
        for (const UnitTempObj* stored : userData->formations[i]->formUnits) {
            if (!stored) continue;
            MapTile* tile = getCurrentTileAtXY(stored->tileX, stored->tileY);
            if (!tile) {
                engine::logWarning("FormationScene: board %d holds a class %d unit on tile (%d, %d), which does "
                                   "not exist; it is dropped",
                                   i + 1, stored->classId, stored->tileX, stored->tileY);
            }
            // With a null tile this adds nothing and returns null, which is how the unit reported
            // above gets dropped. Its serial is used up all the same.
            board->addNewUnit(stored->classId, nextSerial, stored->macroConditions, stored->macroProcesses, tile);
            ++nextSerial;
        }
    }

    // Takes a board number counted from 1. Just the three boards passed through here become
    // children of the scene; the others stay alive through the references in boards.
    auto show = [this](int number, int slot, float scale) {
        FormationBoard* board = boards.at(static_cast<size_t>(number - 1));
        board->setPosition(boardSlots[slot]);
        board->setScale(scale);
        addChild(board, 3);
        return board;
    };
    currentBoard = show(1, kCentreSlot, 1.0f);
    show(2, kRightSlot, kSideScale);
    // The last board stands to the left of the first, so the row reads as a ring: with a count of
    // 5 the slots hold boards 5, 1 and 2.
    show(boardCount, kLeftSlot, kSideScale);
}

void FormationScene::buildNotice() {
    notice = engine::Sprite::createWithSpriteFrameName("noticePopBG3.png");
    notice->setOpacity(180);
    notice->setAnchorPoint(Vec2(0.0f, 1.0f));
    // Starts beyond the left edge, hung by its top-left corner. At a height of 640 its top is at
    // 400, and the slides below change nothing but x.
    notice->setPosition(kNoticeOutX, visibleSize.height - kNoticeFromTop);
    notice->setName("notice");
    addChild(notice, 100);
    noticeLabel = FormationStyle::makeLabel("Unit Open Condition", FormationStyle::kTextFont, 14,
                                            engine::Size(400, 150));
    noticeLabel->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    noticeLabel->setTextColor(engine::Color4B(168, 255, 0, 255));
    noticeLabel->setPosition(185.0f, 66.0f);
    notice->addChild(noticeLabel, 2);
}

// --- every frame --------------------------------------------------------------------

void FormationScene::update(float) { stepCounters(); }

void FormationScene::stepCounters() {
    // The shown amount is kept apart from the campaign's, so a change to orbs or war funds rolls
    // on the label over several frames instead of jumping.
    CounterLabel::roll(shownOrbs, RollingCounter::stepMoney(shownOrbs, userData->orbs), orbsLabel);
    CounterLabel::roll(shownWarFunds, RollingCounter::stepMoney(shownWarFunds, userData->warFunds), warFundsLabel);
}

// --- panels and keys ----------------------------------------------------------------

void FormationScene::allClosePopupMenu(int panelId) {
    // The stores are put away when a different panel takes over. Passing PanelNone or the panel
    // already open just records the id.
    if (panelId != PanelNone && panelId != openPanelId) putStoresAway();
    openPanelId = panelId;
}

void FormationScene::setPanelLock(bool locked) {
    PanelHost::setPanelLock(locked);
    inputLocked = locked;
    // The list scrolls by its own flag, so inputLocked alone would leave it moving under an open
    // panel.
    if (unitList) unitList->scrollLocked = locked;
}

void FormationScene::tutorialEvent(float) { showHelp(true); }

// Closes the topmost layer and no more. From the macro list with no panel open, the first press
// returns to the details, the second to the boards, and the third leaves for the world map.
void FormationScene::onKeyReleased(int code) {
    if (code == engine::KeyCode::Home) {
        engine::log("You pressed home button");
        return;
    }
    if (code != engine::KeyCode::Back) return;
    FormationStyle::playSound(FormationStyle::kClickSound);
    engine::log("You pressed back button");
    // Closing the macro list leads back to the details of the same unit, so its marker stays; in
    // the other modes the marker is moved out of sight.
    if (screenMode != ModeMacroList) parkSelection();

    if (isHelpShown()) {
        showHelp(false);
        openPanelId = PanelNone;
    } else if (openPanelId != PanelNone) {
        allClosePopupMenu(PanelCloseAll);
        // The call above leaves PanelCloseAll in openPanelId. Without this reset the next press
        // would take this branch again instead of closing the layer beneath.
        openPanelId = PanelNone;
        setPanelLock(false);
    } else if (screenMode == ModeMacroList) {
        screenMode = ModeDetails;
        clearMacroList();
    } else if (screenMode == ModeDetails) {
        showUnitDetailInfo(false);
        screenMode = ModeBoards;
    } else {
        // There is no button behind a key press; worldCallback accepts null and then has nothing
        // to disable.
        worldCallback(nullptr);
    }
}

// --- locked-class notice -----------------------------------------------------------------

void FormationScene::setUnitOpenConditon(Unit* unit) {
    if (!unit || !noticeLabel) return;
    std::string text = engine::TextUtils::formatChecked(dataManager->getLocalStringData(FormationSceneTexts::kLockedLead),
                                                        {engine::FormatArg(unit->displayName)});
    // Classes outside 3..25 give 0 and keep the lead sentence alone; class 3, for instance, gets
    // string 10154 appended.
    if (const int condition = FormationSceneTexts::unlockConditionId(unit->classId))
        text += dataManager->getLocalStringData(condition);
    noticeLabel->setString(text);
}

void FormationScene::slideNoticeIn(Unit* card) {
    const float y = visibleSize.height - kNoticeFromTop;
    // A slide still running would go on moving the notice against the new one. Each call starts
    // again from outside the screen, even when the notice is already in view.
    notice->stopAllActions();
    setUnitOpenConditon(card);
    notice->setPosition(kNoticeOutX, y);
    notice->runAction(engine::MoveTo::create(0.2f, Vec2(kNoticeInX, y)));
    noticeShown = true;
}

void FormationScene::slideNoticeOut() {
    // Makes the call harmless when nothing is shown, so callers need not check first.
    if (!noticeShown) return;
    noticeShown = false;
    notice->stopAllActions();
    notice->runAction(engine::MoveTo::create(0.1f, Vec2(kNoticeOutX, visibleSize.height - kNoticeFromTop)));
}

void FormationScene::removeSpr(engine::Node* node) {
    if (node) node->removeFromParent();
}

void FormationScene::reorderSpr(engine::Node* node) {
    // Applies the depth rule of FormationBoard::addNewUnit again, so a node that has moved up or
    // down sorts correctly among the units.
    if (node) node->setLocalZOrder(FormationStyle::depthOf(node->getPositionY()));
}

// --- leaving -------------------------------------------------------------------------------

void FormationScene::worldCallback(engine::Ref* sender) {
    FormationStyle::playSound(FormationStyle::kClickSound);
    // Keeps a second tap on the same button from saving and changing screens again.
    if (auto* button = dynamic_cast<engine::MenuItem*>(sender)) button->setEnabled(false);

    // writeBoardsBack reads the boards' unit lists, so a unit still being carried has to return to
    // its tile first or it would be missing from the save. The save in turn must follow the
    // write-back, or it would store the old formations.
    returnDragUnit();
    writeBoardsBack();
    const bool saved = userData->saveGame();
    // Both results are taken before either is tested, so the slot index is written even when the
    // slot file fails. A failure is logged and the screen is left all the same.
    const bool indexed = dataManager->saveSlotData(userData->getRuledWorldCount(), userData->gameDay,
                                                   userData->warFunds, userData->orbs, userData->clearCount);
    if (!saved || !indexed)
        engine::logError("FormationScene: the formations could not be saved (slot file %s, slot index %s); "
                         "the campaign keeps them until the next save",
                         saved ? "written" : "failed", indexed ? "written" : "failed");

    ScreenTable::go({SceneChange::Screen::Formation, SceneChange::Screen::WorldMap, SceneWorldMap});
}

void FormationScene::writeBoardsBack() {
    // Stops at the shorter of the two lists: boards without a stored formation are not written,
    // and formations beyond the boards keep what they had.
    for (size_t i = 0; i < boards.size() && i < userData->formations.size(); ++i) {
        UnitFormObj* stored = userData->formations[i];
        if (!stored) continue;
        // The record is emptied and rebuilt from the live units, so removed and moved units need
        // no tracking of their own.
        stored->clearUnits();
        for (const Unit* unit : boards[i]->units) {
            const MapTile* tile = unit->formationTile;
            if (!tile) continue;
            // The tile is stored as column and row, not as a pointer, because the tiles belong to
            // this screen and are made anew by buildBoards on the next visit.
            stored->formUnits.push_back(new UnitTempObj(unit->classId, unit->hp, tile->column, tile->row,
                                                        unit->macroConditions, unit->macroProcesses));
        }
    }
}

std::string FormationScene::getMacroName(int code) { return MacroNames::getMacroName(code); }
