/*
 * Builds the player's card strip and runs charging, readiness and deployment for both sides of a
 * battle. After init() has prepared cards, enemy formations and a possible boss, update()
 * refreshes gauges per frame, while mainEvent() charges cards and deploys the enemy every 0.1
 * seconds. Each side keeps its state in CastingInfo entries, whose formationIndex points into that
 * side's formation list, and pays with ether held by the host. Charging waits until setHost() has
 * been called and the host reports battle state 1. The touch checks scroll the strip or send out a
 * tapped card.
 */
#include "battle/BattleEntryLayer.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleBoard.h"
#include "battle/BattleStripHost.h"
#include "battle/MapTile.h"
#include "battle/SixteenBitTextures.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "core/DataRecords.h"
#include "core/StripScroll.h"
#include "core/UnitFormObj.h"
#include "core/UnitTempObj.h"
#include "core/UserData.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/TextUtils.h"

namespace {

constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
constexpr int kTagNumber = 1;
constexpr int kTagReadyMark = 2;
constexpr int kTagCost = 3;
constexpr int kTagGauge = 4;
// Shared by all unit pictures on a card, so they have to be found by looping over the children, as
// activeEntryBoard() does, not by a single tag lookup.
constexpr int kTagUnitPicture = 100;
// Stage rows with this index or higher belong to the neutral enemy, lower ones to the other
// nations.
constexpr int kFirstNeutralStage = 5000;
constexpr int kTopStageLevel = 300;
constexpr int kDeployGapTicks = 6;
constexpr int kEnemyGroundLimit = 20;
constexpr int kMaxDeployTicks = 100;
constexpr int kEnemyCondition[6] = {10102, 0, 0, 0, 0, 0};
constexpr int kEnemyProcess[6] = {20101, 0, 0, 0, 0, 0};
const engine::Color3B kInactive{80, 80, 80};

engine::Label* shadowNumber(const std::string& text, float size) {
    auto* label = engine::Label::createWithTTF(text, kNumberFont, size);
    label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    return label;
}

}  // namespace

BattleEntryLayer* BattleEntryLayer::create() {
    // A failed init() is answered with a plain delete because the layer has not been handed to
    // autorelease yet. On success the caller has to add or retain the layer to keep it.
    auto* layer = new BattleEntryLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

BattleEntryLayer::BattleEntryLayer() = default;

// Only the enemy formations were allocated by this layer. The pointers in playerFormations come
// from UserData and must not be deleted here.
BattleEntryLayer::~BattleEntryLayer() {
    for (UnitFormObj* f : enemyFormations) delete f;
}

bool BattleEntryLayer::init() {
    if (!engine::Layer::init()) return false;
    dataManager = DataManager::getInstance();
    userData = UserData::getInstance();
    playerFormations = userData->formations;
    auto* frames = engine::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("ui/management.plist");
    frames->addSpriteFramesWithFile("ui/battleUI.plist");
    // The tiles must exist before makePlayerCards(), which looks them up to place the unit
    // pictures, and the sheets above must be loaded before card sprites are created by frame name.
    createTileMap();
    makePlayerCards();
    makeEnemyFormations();
    drawBoss();
    scheduleUpdate();
    // The timers start here, before the host is set, so their callbacks have to cope with a null
    // battleScene.
    schedule(&BattleEntryLayer::mainEvent, 0.1f);
    schedule(&BattleEntryLayer::moveScreenUpdate);
    return true;
}

// Lays out a 3 by 3 diamond: a column step goes right and up, a row step left and up, and columns
// rise a further 3.2 each. Column 2, row 0 gives (64, 22.4); column 0, row 2 gives (-64, 16).
void BattleEntryLayer::createTileMap() {
    tiles.clear();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const engine::Vec2 base(32.0f * static_cast<float>(c - r),
                                    16.0f * static_cast<float>(c + r) - 16.0f + 3.2f * static_cast<float>(c));
            tiles.pushBack(MapTile::create(base, c, r, static_cast<float>(c)));
        }
}

// Returns null for any position outside columns and rows 0 to 2, so callers must check the result.
MapTile* BattleEntryLayer::getCurrentTileAtXY(int column, int row) const {
    for (MapTile* t : tiles)
        if (t->column == column && t->row == row) return t;
    return nullptr;
}

// The target is 18.5% of the cost, cut to a whole number and capped. Cost 500 gives 92, cost 2200
// would give 407 and is held at 400, and a cost of 5 or less gives 0, meaning no charge is needed.
int BattleEntryLayer::chargeTargetOf(int cost) {
    return std::min(kMaxChargeTarget, static_cast<int>(static_cast<float>(cost) * 0.185f));
}

// The level rises by 10 for every 6 full days after day 10. Integer division keeps days 10 to 15
// at 0; day 16 gives 10 and day 28 gives 30.
int BattleEntryLayer::enemyLevelOfDay(int gameDay) { return gameDay < 10 ? 0 : ((gameDay - 10) / 6) * 10; }

// Relies on the rows being sorted: indexes below 5000 first, and genLevel ascending within each
// group, since both breaks end the search early. The result points into rows, so it is valid only
// while that vector stays unchanged.
std::vector<const StageInfo*> BattleEntryLayer::enemyStageRows(const std::vector<StageInfo>& rows, int gameDay,
                                                               int enemyNation) {
    const int level = enemyLevelOfDay(gameDay);
    const bool neutral = enemyNation == NationNeutral;
    std::vector<const StageInfo*> taken;
    for (const StageInfo& row : rows) {
        if (neutral && row.index < kFirstNeutralStage) continue;
        if (!neutral && row.index >= kFirstNeutralStage) break;
        // Levels past the top reuse the top rows. Day 202 gives level 320, which takes the rows of
        // level 300.
        if (row.genLevel == level || (level >= kTopStageLevel && row.genLevel == kTopStageLevel)) {
            taken.push_back(&row);
            continue;
        }
        if (row.genLevel > level) break;
    }
    return taken;
}

// Adds one playerCards entry per formation, including empty ones, so an entry's position equals
// its formation index. Sprites are made just for the filled formations, and n counts those: with
// formation 1 empty, formation 2 gets cardIndex 1 and sits directly beside formation 0.
void BattleEntryLayer::makePlayerCards() {
    int n = 0;
    for (int i = 0; i < static_cast<int>(playerFormations.size()); ++i) {
        UnitFormObj* formation = playerFormations[static_cast<size_t>(i)];
        CastingInfo info;
        info.formationIndex = i;
        if (!formation || formation->formUnits.empty()) {
            info.empty = true;
            playerCards.push_back(info);
            continue;
        }
        auto* card = engine::Sprite::createWithSpriteFrameName("battleFormBoard.png");
        card->setAnchorPoint({0.5f, 0.0f});
        card->setPosition(static_cast<float>(n * kCardSpacing + 150), 20);
        addChild(card, 2, i);
        cardSprites.pushBack(card);
        const engine::Size size = card->getContentSize();

        auto* number = shadowNumber(engine::TextUtils::format("%02d", i + 1), 32);
        number->setAnchorPoint({0, 0});
        number->setPosition(4, 110);
        card->addChild(number, 302, kTagNumber);
        auto* mark = engine::Sprite::createWithSpriteFrameName("readySpr.png");
        mark->setAnchorPoint({1, 0});
        mark->setPosition(size.width + 20, 24);
        mark->setOpacity(0);
        card->addChild(mark, 303, kTagReadyMark);
        // Starts blank because the cost is not known until addUnitImage() has added up the units.
        auto* costLabel = shadowNumber("", 16);
        costLabel->setAnchorPoint({1, 0});
        costLabel->setPosition(size.width - 16, 0);
        card->addChild(costLabel, 303, kTagCost);
        auto* gauge = engine::Sprite::create("ui/gauge_smallBar.png");
        gauge->setAnchorPoint({0, 0});
        gauge->setPosition(10, 19);
        gauge->setTextureRect(engine::Rect(0, 0, 0, 6));
        card->addChild(gauge, 303, kTagGauge);
        // A black copy one unit lower and to the left, at z-order 301 beneath the gauge's 303,
        // forms the backing that shows where the gauge is not filled.
        auto* gaugeBack = engine::Sprite::create("ui/gauge_smallBar.png");
        gaugeBack->setAnchorPoint({0, 0});
        gaugeBack->setPosition(9, 18);
        gaugeBack->setColor(engine::Color3B::BLACK);
        card->addChild(gaugeBack, 301);

        addUnitImage(card, formation, info);
        costLabel->setString(engine::TextUtils::format("%d", info.cost));
        stripWidth += 200;
        info.cardIndex = n;
        playerCards.push_back(info);
        // Must follow addUnitImage(), or the unit pictures would miss the dimming.
        activeEntryBoard(card, false);
        ++n;
    }
}

// Places the unit pictures and also fills in info.cost and info.chargeTarget, so it must run
// before info is copied into playerCards. A unit whose tile is off the card gets no picture but
// still counts towards the cost and has its battle sheet loaded.
void BattleEntryLayer::addUnitImage(engine::Sprite* card, UnitFormObj* formation, CastingInfo& info) {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/battleUI.plist");
    int sum = 0;
    for (const UnitTempObj* unit : formation->formUnits) {
        if (!unit) continue;
        const std::string name = Unit::getUnitClassName(unit->classId);
        if (MapTile* tile = getCurrentTileAtXY(unit->tileX, unit->tileY)) {
            auto* picture = engine::Sprite::createWithSpriteFrameName("battleFrom_" + name + ".png");
            const engine::Vec2 at = tile->basePos + engine::Vec2(95, 70);
            picture->setPosition(at);
            // Lower pictures are drawn in front: y 54 gets z-order 246, y 124.4 gets 175. These
            // values stay below the labels and marks at 301 and up.
            card->addChild(picture, static_cast<int>(300 - at.y), kTagUnitPicture);
        } else {
            engine::logWarning("BattleEntryLayer: formation unit on tile (%d, %d) has no place on the card",
                               unit->tileX, unit->tileY);
        }
        {
            // The braces end sixteenBit's lifetime right after this sheet is loaded, before the
            // next card picture is created.
            SixteenBitTextures sixteenBit;
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("unit/" + name + "_blue-hd.plist");
        }
        sum += userData->getUsingEtherValue(unit->classId, dataManager->myNation);
    }
    info.cost = sum;
    info.chargeTarget = chargeTargetOf(sum);
}

// Turns the day's stage rows into formations owned by this layer, then adds one enemyCards entry
// per formation in the same order. These entries have no sprite; they carry just cost and charge.
// The unit sheets are loaded here too, so that none has to be loaded when a wave is sent.
void BattleEntryLayer::makeEnemyFormations() {
    const int nation = dataManager->enemyNation;
    for (const StageInfo* row : enemyStageRows(dataManager->stageInfoList, userData->gameDay, nation)) {
        auto* formation = new UnitFormObj();
        for (const PosInfo& pos : row->formDataList)
            formation->formUnits.push_back(new UnitTempObj(pos.classID, 100, pos.x, pos.y, kEnemyCondition,
                                                           kEnemyProcess));
        enemyFormations.push_back(formation);
    }
    SixteenBitTextures sixteenBit;
    auto* frames = engine::SpriteFrameCache::getInstance();
    for (size_t i = 0; i < enemyFormations.size(); ++i) {
        CastingInfo info;
        info.formationIndex = static_cast<int>(i);
        for (const UnitTempObj* unit : enemyFormations[i]->formUnits) {
            info.cost += userData->getUsingEtherValue(unit->classId, nation);
            const std::string name = Unit::getUnitClassName(unit->classId);
            // The sheet name depends on the enemy: red sheets for a nation, and for neutrals a
            // name without the -hd suffix for classes from ClassSpider to ClassLastGiantBoss.
            if (nation != NationNeutral)
                frames->addSpriteFramesWithFile("unit/" + name + "_red-hd.plist");
            else if (unit->classId >= ClassSpider && unit->classId <= ClassLastGiantBoss)
                frames->addSpriteFramesWithFile("unit/" + name + ".plist");
            else
                frames->addSpriteFramesWithFile("unit/" + name + "-hd.plist");
        }
        info.chargeTarget = chargeTargetOf(info.cost);
        enemyCards.push_back(info);
    }
}

// Decides once, during init(), whether a boss may appear in this battle. It takes a defending
// player, a neutral enemy, a day after 20 and a draw of 0. Later days widen the choice: on day 45
// the candidates are ClassFirstGiantBoss, 90 and 91.
void BattleEntryLayer::drawBoss() {
    bossPending = false;
    bossClass = 0;
    const int day = userData->gameDay;
    if (dataManager->battleSide != SidePlayerDefends || day <= 20 || dataManager->enemyNation != NationNeutral) return;
    if (engine::Random::shared().randInt(0, 5) != 0) return;
    std::vector<int> candidates{ClassFirstGiantBoss};
    if (day > 30) candidates.push_back(90);
    if (day > 40) candidates.push_back(91);
    if (day > 50) candidates.push_back(92);
    if (day > 60) candidates.push_back(93);
    bossClass = candidates[static_cast<size_t>(
        engine::Random::shared().randInt(0, static_cast<int>(candidates.size()) - 1))];
    bossPending = true;
}

// Guards the timer callbacks; the null check comes first because the host is set after creation.
bool BattleEntryLayer::running() const { return battleScene && battleScene->battleStateNow() == 1; }

// Null for an empty formation, so callers must be ready to go without a sprite.
engine::Sprite* BattleEntryLayer::cardOf(const CastingInfo& info) const {
    if (info.empty || info.cardIndex < 0 || info.cardIndex >= static_cast<int>(cardSprites.size())) return nullptr;
    return cardSprites.at(static_cast<size_t>(info.cardIndex));
}

// Tints the board, the unit pictures and the cost label. The number, gauge and ready mark keep
// their own colours.
void BattleEntryLayer::activeEntryBoard(engine::Sprite* card, bool active) {
    if (!card) return;
    const engine::Color3B colour = active ? engine::Color3B::WHITE : kInactive;
    card->setColor(colour);
    for (engine::Node* child : card->getChildren())
        if (child->getTag() == kTagUnitPicture || child->getTag() == kTagCost) child->setColor(colour);
}

void BattleEntryLayer::update(float) {
    if (!running()) return;
    const int ether = battleScene->playerEtherRef();
    const bool costFree = battleScene->isCostFree();
    bool anyAffordable = false;
    for (CastingInfo& info : playerCards) {
        if (info.empty) continue;
        engine::Sprite* card = cardOf(info);
        // Ether can drop between two charging ticks, for instance when another card is sent, so
        // readiness is withdrawn here at once. The charge itself is kept.
        if (info.ready && ether < info.cost && !costFree) {
            info.ready = false;
            activeEntryBoard(card, false);
        }
        // The displayed value follows the real charge by one unit per frame, which smooths the
        // coarser steps of the 0.1 second tick.
        if (info.shownCharge < info.charge)
            ++info.shownCharge;
        else if (info.shownCharge > info.charge)
            --info.shownCharge;
        // While ether is short, charge keeps growing past its target, and this pulls both values
        // back. With target 92 and charge 95, shownCharge reaches 93 and then both become 92.
        // Charge does not fall below the target, so the card can become ready as soon as the ether
        // suffices.
        if (info.shownCharge > info.chargeTarget) info.charge = info.shownCharge = info.chargeTarget;
        if (ether >= info.cost) anyAffordable = true;
        if (playerOut && ether >= info.cost) playerOut = false;
        if (card)
            if (auto* gauge = dynamic_cast<engine::Sprite*>(card->getChildByTag(kTagGauge))) {
                // A card that needs no charge shows a full gauge.
                const float part = info.chargeTarget > 0 ? static_cast<float>(info.shownCharge) /
                                                               static_cast<float>(info.chargeTarget)
                                                         : 1.0f;
                // The width is cut to whole units: 46 of 92 gives half of 172, which is 86.
                gauge->setTextureRect(engine::Rect(0, 0, static_cast<float>(static_cast<int>(part * kGaugeWidth)), 4));
            }
    }
    // The player counts as out when no filled card is affordable, and stops being out once one is.
    // On the frame where this turns true, the enemy half below waits for the next frame.
    if (!playerOut && !anyAffordable) {
        playerOut = true;
        return;
    }
    const int enemyEther = battleScene->enemyEtherRef();
    bool enemyAffordable = false;
    for (CastingInfo& info : enemyCards) {
        if (info.ready && enemyEther < info.cost) info.ready = false;
        if (enemyEther >= info.cost) enemyAffordable = true;
        if (enemyOut && enemyEther >= info.cost) enemyOut = false;
    }
    if (!enemyOut && !enemyAffordable) enemyOut = true;
}

// Advances the cards by one tick. A card becomes ready when it is fully charged and affordable, or
// fully charged in cost-free mode. With target 92 and step 1, ticks 1 to 92 fill it and tick 93
// makes it ready; a battleSpeedFactor below 1 doubles the step and halves the filling time.
void BattleEntryLayer::chargePlayerCards() {
    const int ether = battleScene->playerEtherRef();
    const bool costFree = battleScene->isCostFree();
    const int step = dataManager->battleSpeedFactor < 1.0f ? 2 : 1;
    for (CastingInfo& info : playerCards) {
        if (info.empty) continue;
        engine::Sprite* card = cardOf(info);
        engine::Node* mark = card ? card->getChildByTag(kTagReadyMark) : nullptr;
        if (info.ready && info.cost > ether && !costFree) {
            info.ready = false;
            activeEntryBoard(card, false);
        }
        // A card that has just lost its readiness passes on to the branch below, which also hides
        // its ready mark.
        if (info.ready) continue;
        if (info.charge < info.chargeTarget || (ether < info.cost && !costFree)) {
            info.charge += step;
            if (mark) mark->setOpacity(0);
        } else {
            info.charge = info.chargeTarget;
            if (mark) mark->runAction(engine::FadeTo::create(0.1f, 255));
            info.ready = true;
            activeEntryBoard(card, true);
        }
    }
}

// Follows the same rules as the player's cards, but without a cost-free mode and without sprites
// to update.
void BattleEntryLayer::chargeEnemyCards() {
    const int ether = battleScene->enemyEtherRef();
    const int step = dataManager->battleSpeedFactor < 1.0f ? 2 : 1;
    for (CastingInfo& info : enemyCards) {
        if (info.ready && info.cost > ether) info.ready = false;
        if (info.ready) continue;
        if (info.charge < info.chargeTarget || ether < info.cost) {
            info.charge += step;
        } else {
            info.charge = info.chargeTarget;
            info.ready = true;
        }
    }
}

// Charging comes before deployEnemy(), so an enemy card that becomes ready can be sent in the same
// tick.
void BattleEntryLayer::mainEvent(float) {
    if (!running()) return;
    battleScene->heroBtnCoolTimeCheck();
    chargePlayerCards();
    chargeEnemyCards();
    deployEnemy();
    enemyDeployTicks = std::min(kMaxDeployTicks, enemyDeployTicks + 1);
}

// Sends at most one wave or boss per call. When the player attacks, the enemy may not have more
// units on the ground than the player has alive, with 20 as the upper bound; otherwise the limit
// is 20.
void BattleEntryLayer::deployEnemy() {
    BattleBoard* board = battleScene->hostBoard();
    if (!board) return;
    const int limit = dataManager->battleSide == SidePlayerAttacks
                          ? std::min(kEnemyGroundLimit, board->aliveCount[TeamPlayer - 1])
                          : kEnemyGroundLimit;
    // A wave sets the counter to 0 and mainEvent() raises it to 1 in the same tick, so the next
    // wave can come seven ticks later, after about 0.7 seconds.
    if (enemyDeployTicks <= kDeployGapTicks || board->groundCount[TeamEnemy - 1] >= limit) return;
    int& ether = battleScene->enemyEtherRef();
    // The boss goes out when it is pending, 1000 ether is there and the draw gives 0. In all other
    // cases an ordinary wave is tried. The draw is made only after the first two conditions hold.
    if (!bossPending || ether < kBossEther || engine::Random::shared().randInt(0, 20) != 0) {
        std::vector<CastingInfo*> able;
        for (CastingInfo& info : enemyCards)
            if (info.ready && info.cost <= ether) able.push_back(&info);
        if (able.empty()) return;
        CastingInfo& pick = *able[static_cast<size_t>(
            engine::Random::shared().randInt(0, static_cast<int>(able.size()) - 1))];
        // ether is a reference into the host, so this subtraction spends the enemy's real supply.
        ether -= pick.cost;
        board->spentEther += pick.cost;
        pick.ready = false;
        pick.shownCharge = pick.charge = 0;
        enemyDeployTicks = 0;
        if (dataManager->battleSide == SidePlayerDefends)
            battleScene->centerMovingAtUnitAttack(pick.formationIndex, TeamEnemy);
        else
            battleScene->centerMovingAtUnitDefense(pick.formationIndex, TeamEnemy);
        return;
    }
    sendBoss();
}

// Expects deployEnemy() to have checked the board and the ether. Clearing bossPending first limits
// a battle to one boss, as nothing sets it again after init().
void BattleEntryLayer::sendBoss() {
    bossPending = false;
    BattleBoard* board = battleScene->hostBoard();
    {
        SixteenBitTextures sixteenBit;
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("unit/" + Unit::getUnitClassName(bossClass) +
                                                                         ".plist");
    }
    // The boss lives on the stack, so the pointer passed to setUnitFormation() is valid only until
    // this function returns.
    UnitTempObj boss(bossClass, userData->monsterLevel, 1, 1, kEnemyCondition, kEnemyProcess);
    board->setUnitFormation({&boss}, true, TeamEnemy);
    battleScene->enemyEtherRef() -= kBossEther;
}

const UnitFormObj* BattleEntryLayer::formationOf(int formationIndex, int team) const {
    const std::vector<UnitFormObj*>& list = team == TeamPlayer ? playerFormations : enemyFormations;
    // The range test must stay ahead of the element access. A null slot in the list is reported
    // like a bad index.
    if (formationIndex < 0 || formationIndex >= static_cast<int>(list.size()) || !list[static_cast<size_t>(formationIndex)]) {
        engine::logError("BattleEntryLayer: formation %d of team %d does not exist; nothing deployed", formationIndex,
                         team);
        return nullptr;
    }
    return list[static_cast<size_t>(formationIndex)];
}

bool BattleEntryLayer::touchBeganCheck(const engine::Vec2& point) {
    return point.y < kStripTouchHeight && !stripHidden;
}

// Moves the strip by a damped step and keeps the reversed finger movement as the velocity for the
// later glide. A click sounds whenever more than 100 units have been dragged: moves of 60 and 50
// add up to 110, play it and restart the sum.
bool BattleEntryLayer::touchMoveCheck(const engine::Vec2& delta) {
    const float width = getContentSize().width;
    const float step = StripScroll::dampedStep(getPositionX(), delta.x, static_cast<float>(stripWidth), width);
    setPosition(getPositionX() + step, getPositionY());
    scrollVelocity = -delta.x;
    lastStripPos = getPosition();
    dragSoundDistance += std::fabs(scrollVelocity);
    if (dragSoundDistance > 100) {
        dragSoundDistance = 0;
        engine::AudioEngine::playEffect("sound/se_click2.wav");
    }
    return true;
}

// Continues the scroll after release. It acts only in touchState 2, which touchEndCheck() sets,
// and returns to 0 once the step counts as rest; that last step is still applied.
void BattleEntryLayer::moveScreenUpdate(float dt) {
    if (touchState != 2) return;
    const float step =
        StripScroll::glideStep(getPositionX(), static_cast<float>(stripWidth), getContentSize().width, scrollVelocity, dt);
    if (StripScroll::atRest(step)) touchState = 0;
    setPosition(getPositionX() + step, getPositionY());
    lastStripPos = getPosition();
}

// The defending side uses the defense call and the other side the attack call, the mirror image of
// the choice in deployEnemy().
void BattleEntryLayer::deployPlayerWave(int formationIndex) {
    if (dataManager->battleSide == SidePlayerDefends)
        battleScene->centerMovingAtUnitDefense(formationIndex, TeamPlayer);
    else
        battleScene->centerMovingAtUnitAttack(formationIndex, TeamPlayer);
}

// Starts the glide, then treats a touch that did not move as a tap on a card. Returns false only
// when the unit limit refuses it.
bool BattleEntryLayer::touchEndCheck(const engine::Vec2& point) {
    touchState = 2;
    BattleBoard* board = battleScene ? battleScene->hostBoard() : nullptr;
    if (!battleScene || !board) return true;
    // The comparison is strict: a wave may still go out with 40 units on the ground, and 41 are
    // refused.
    if (board->groundCount[TeamPlayer - 1] > kUnitLimit) {
        if (engine::Node* notice = battleScene->hostUnitLimitNotice()) {
            // Stopping the running actions lets a repeated tap restart the notice instead of
            // mixing two fades.
            notice->stopAllActions();
            notice->runAction(engine::Sequence::create(engine::FadeIn::create(0.2f), engine::DelayTime::create(3.0f),
                                                       engine::FadeOut::create(0.2f)));
        }
        engine::AudioEngine::playEffect("sound/se_cancel.wav");
        return false;
    }
    if (!battleScene->isTouchMoved()) {
        for (CastingInfo& info : playerCards) {
            engine::Sprite* card = cardOf(info);
            if (!card) continue;
            // Cards are children of the layer, so the scroll offset has to be added. With the
            // strip at 0, the first card accepts x from 90 to 210 and y from -40 to 160; the
            // spacing of 220 keeps these areas apart.
            const engine::Vec2 centre(card->getPositionX() + getPositionX(), 60 + getPositionY());
            if (!engine::Rect(centre.x - 60, centre.y - 100, 120, 200).containsPoint(point)) continue;
            if (info.ready) {
                engine::log("%d touch!", card->getTag());
                card->runAction(engine::Sequence::create(engine::ScaleTo::create(0.05f, 0.9f),
                                                         engine::ScaleTo::create(0.025f, 1.0f)));
                deployPlayerWave(info.formationIndex);
                engine::AudioEngine::playEffect("sound/se_menuOpen.wav");
                // Readiness and charge are cleared together, so the card has to fill from zero
                // before it can be sent again.
                info.ready = false;
                info.shownCharge = info.charge = 0;
                activeEntryBoard(card, false);
                if (!battleScene->isCostFree()) {
                    battleScene->playerEtherRef() -= info.cost;
                    board->spentEther += info.cost;
                }
            }
            // The search ends at the card that was hit, even if it is not ready and the tap has no
            // effect.
            break;
        }
    }
    dragSoundDistance = 0;
    return true;
}
