/*
 * Sets up the isometric board shared by castle management and battle, and puts units on it. init
 * works in a fixed order: the tile map gives the tower count, towers mark their tiles as slots,
 * and only then can manBattleTowers fill those slots. Tiles use their own coordinates, and
 * boardOffset, set once in init, turns them into positions on this layer. Draw order mostly comes
 * from 3000 minus y, so things lower on the screen cover those behind. Garrison units enter
 * through genTowerOnUnit and field waves through setUnitFormation, both taking serials from
 * nextSerial and ending up in units.
 */
#include "battle/BattleBoard.h"

#include <algorithm>

#include "battle/DamageObject.h"
#include "battle/MapTile.h"
#include "battle/SixteenBitTextures.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "core/UnitTempObj.h"
#include "core/UserData.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Director.h"
#include "engine/2d/Menu.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/Animate.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/TextUtils.h"

using engine::TextUtils::format;
using engine::Vec2;

namespace {

// effectBatches[i] is loaded from entry i, so the order here is the index by which an effect finds
// its batch. Inserting a picture in the middle shifts every later one.
constexpr const char* kEffectPictures[BattleBoard::kEffectBatchCount] = {
    "effect/detectingEffect.png", "effect/smokeEff.png",  "effect/lightningEffect.png", "effect/elecshork.png",
    "effect/fireFrameEff.png",    "effect/fireBomb.png",  "effect/fireBomb2.png",       "effect/fireBall.png",
    "effect/loungexflow.png",     "effect/explotion.png", "effect/protect.png",         "effect/fireBomb3.png",
    "effect/fireBomb4.png",       "effect/fireBomb5.png", "effect/sunkenEff.png",       "effect/magicCircle.png",
    "effect/shockEffect.png",
};

// Map set of CastleNo 1..41.
constexpr int kMapSetOfCastle[41] = {
    1, 1, 1, 1, 8, 8, 1, 1, 2, 8,  // 1..10
    2, 2, 2, 5, 5, 5, 5, 5, 5, 4,  // 11..20
    4, 2, 4, 4, 4, 4, 7, 6, 6, 6,  // 21..30
    6, 3, 8, 3, 3, 3, 3, 3, 6, 7,  // 31..40
    7,                             // 41
};

// Half of a 120 by 60 diamond, the same size as one frame of the water sheet. One step along a
// column or a row moves by these amounts on screen.
constexpr float kTileHalfWidth = 60.0f;
constexpr float kTileHalfHeight = 30.0f;
constexpr int kHeroSerial = 50000;
// The castle takes this serial itself, and the walls take it plus their row, 30002 to 30009.
// nextSerial must not run into these or the other fixed serials.
constexpr int kCastleSerial = 30000;
constexpr int kBlankSerials[2] = {40001, 40002};
constexpr int kNoFightLevel = 100;
const Vec2 kOffBoard(-999.0f, -999.0f);
const Vec2 kUnitFoot(-60.0f, -20.0f);  // base position to a wall's or blank's stand point
constexpr int kWaterFrames = 16;

int tileHeight(int column, int row) {
    // The castle columns are tested first, so the corner at column 24, row 0 counts as castle
    // ground with height 6, not as a tower tile with height 3. tileKindAt uses the same order and
    // the two must stay in step.
    if (column >= 24) return 6;
    if (row == 0 || row == 11) return 3;
    return 0;
}

int tileKindAt(int column, int row) {
    if (column >= 24) return TileCastle;
    if (row == 0 || row == 11) return TileTowerRow;
    if (row == 1 || row == 10) return TileWater;
    return TilePlain;
}

// Small shift of the castle picture for map sets that need one; the other sets use none.
Vec2 castleSetOffset(int set) {
    switch (set) {
    case 4: return {2, 0};
    case 5: return {0, 3};
    case 7: return {5, 0};
    case 8: return {4, 0};
    default: return {0, 0};
    }
}

}  // namespace

BattleBoard* BattleBoard::create() { return engine::createAndInit<BattleBoard>(); }

BattleBoard::BattleBoard() = default;

namespace {
// A unit leaving for good: the links it keeps to others (and to itself, in its
// own skill list) go, so no reference cycle outlives the board.
void dropLinks(Unit* unit) {
    if (!unit) return;
    unit->skillTargets.clear();
    unit->target = unit->currentAttMeUnit = unit->ownerUnit = nullptr;
}
}  // namespace

// The order matters. Children go first, then the links between units are cut while the lists still
// hold the units, and only after that are the references given up. Clearing the lists earlier
// could leave dropLinks with units that no longer exist.
BattleBoard::~BattleBoard() {
    removeAllChildren();
    for (Unit* u : units) dropLinks(u);
    for (Unit* u : pendingRemoval) dropLinks(u);
    for (Unit* u : wallUnits) dropLinks(u);
    // These four are kept by an explicit retain instead of a list, so each needs its own release.
    // Any of them may be null if its creation failed.
    for (Unit** held : {&heroUnit, &castleUnit, &blankUnits[0], &blankUnits[1]}) {
        dropLinks(*held);
        if (*held) (*held)->release();
        *held = nullptr;
    }
    units.clear();
    pendingRemoval.clear();
    wallUnits.clear();
    damageObjects.clear();
    buildMenus.clear();
    for (engine::SpriteBatchNode*& batch : effectBatches) {
        if (batch) batch->release();
        batch = nullptr;
    }
    if (waterBatch) waterBatch->release();
    waterBatch = nullptr;
    tiles.clear();
}

// A failed creation is logged here and comes back as null, so callers only have to skip the unit.
Unit* BattleBoard::makeBoardUnit(int classId, int team, int serial, const Vec2& position, int level,
                                 bool simpleLook) {
    Unit* unit = Unit::create(classId, team, serial, position, level, simpleLook);
    if (!unit) engine::logError("BattleBoard: unit of class %d could not be made", classId);
    return unit;
}

bool BattleBoard::init() {
    if (!Layer::init()) return false;
    dataManager = DataManager::getInstance();
    userData = UserData::getInstance();
    const int castleIndex = dataManager->defenderCastleIndex;
    // Checked before anything is built, since the castle and its garrison are later looked up with
    // this index.
    if (castleIndex < 0 || castleIndex >= UserData::kCastleCount) {
        engine::logError("BattleBoard: no castle at defender index %d; no board", castleIndex);
        return false;
    }
    auto* director = engine::Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    const Vec2 visible(visibleSize.width, visibleSize.height);

    // The invisible caster of the hero abilities.
    heroUnit = makeBoardUnit(ClassHeroCaster, TeamPlayer, kHeroSerial, kOffBoard, kNoFightLevel, true);
    if (heroUnit) {
        heroUnit->retain();
        addChild(heroUnit, -999);
        heroUnit->onBoard = true;
    }

    // Must be set before the board is positioned and the map chosen, because both depend on the
    // mode.
    boardMode = dataManager->sceneId;
    touchState = buildKind = buildClassId = 0;
    inputLocked = trashMode = meteorRunning = earthquakeRunning = focusMoving = false;
    stolenFunds = turretCount = tickSkip = removedUnitCount = spentEther = soundCount = 0;
    aliveCount[0] = aliveCount[1] = groundCount[0] = groundCount[1] = 0;
    soundLimit = 3;
    nextSerial = kFirstSerial;
    battleClock = kBattleSeconds;
    managementScene = nullptr;
    battleScene = nullptr;
    selectedBuildMenu = nullptr;

    {
        SixteenBitTextures sixteenBit;
        for (int i = 0; i < kEffectBatchCount; ++i) {
            effectBatches[i] = engine::SpriteBatchNode::create(kEffectPictures[i], 29);
            if (effectBatches[i]) effectBatches[i]->retain();
        }
    }

    tileCursor = engine::Sprite::create("ui/selectTile_B.png");
    if (tileCursor) {
        tileCursor->setPosition(kOffBoard);
        tileCursor->setOpacity(180);
        tileCursor->setColor(engine::Color3B(255, 165, 0));
        addChild(tileCursor, 10);
    }

    basePosition = Vec2(-300.0f, -800.0f);
    setPosition(basePosition);
    setAnchorPoint(Vec2(1.0f, 1.0f));
    // Taken from basePosition, not from the shifted position set next, so the opening view can
    // differ by mode without moving anything on the board. A 960 by 640 view with origin 0 gives
    // (1260, 1440); the layer itself then starts at (-2400, -1600) in management and (-1700,
    // -1300) otherwise.
    boardOffset = visible + visibleOrigin - basePosition;
    setPosition(getPosition() + (boardMode == SceneManagement ? Vec2(-2100.0f, -800.0f) : Vec2(-1400.0f, -500.0f)));
    lastBoardPos = getPosition();

    mapIndex = getMapIndex();
    createTileMap(mapIndex);
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(format("map/mapSet%02d.plist", mapIndex));

    placeGroundPictures();
    placeCastle();
    placeWallsAndBlanks();
    // towerCount was set by createTileMap. The towers must stand before manBattleTowers runs, as
    // it only uses tower tiles whose towerSlot is set.
    for (int n = 1; n <= towerCount; ++n) addTowerBuildProcess(n, false);
    if (boardMode == SceneBattle) manBattleTowers();

    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/management.plist");
    buildSlots();
    if (boardMode == SceneManagement) setUpCastleMode();

    // Only a battle needs the per-frame update and the sound timer, while scrolling is wanted in
    // both modes.
    if (boardMode == SceneBattle) {
        scheduleUpdate();
        schedule(&BattleBoard::soundEvent, 0.2f);
    }
    schedule(&BattleBoard::moveScreenUpdate);
    return true;
}

void BattleBoard::placeGroundPictures() {
    const Vec2 visible(visibleSize.width, visibleSize.height);
    auto ground = [this](const char* frame, const Vec2& at, int z) {
        engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(format(frame, mapIndex));
        if (!s) return;
        s->setAnchorPoint(Vec2::ZERO);
        s->setPosition(at);
        addChild(s, z);
    };
    // Three pictures climb to the upper right in steps of (720, 360), each drawn beneath the one
    // before. With a 960 by 640 view they start at (540, 672), (1260, 1032) and (1980, 1392).
    // secondFieldPos is kept because placeCastle measures from it.
    const Vec2 first = Vec2(-720.0f, -768.0f) + visible - basePosition;
    secondFieldPos = first + Vec2(720.0f, 360.0f);
    ground("map_field_%02d.png", first, -997);
    ground("map_field_%02d.png", secondFieldPos, -998);
    ground("map_build_%02d.png", secondFieldPos + Vec2(720.0f, 360.0f), -999);
}

void BattleBoard::placeCastle() {
    const int castleIndex = dataManager->defenderCastleIndex;
    const Vec2 p = secondFieldPos + Vec2(715.0f, 380.0f) + castleSetOffset(mapIndex);
    // Always the defender's colour, whoever holds it.
    castleUnit = makeBoardUnit(ClassCastle, TeamEnemy, kCastleSerial, p, kNoFightLevel, false);
    if (!castleUnit) return;
    // The unit is not added as a child here, only its picture is, so this reference is what keeps
    // it alive. The picture therefore takes board coordinates, not ones relative to the unit.
    castleUnit->retain();
    const CastleObj* castle = userData->castles.at(static_cast<size_t>(castleIndex));
    castleUnit->hp = castle->durability;
    castleUnit->maxHp = castle->getMaxDurability();
    castleUnit->bodySprite = engine::Sprite::createWithSpriteFrameName(format("map_castle_%02d.png", mapIndex));
    if (castleUnit->bodySprite) {
        castleUnit->bodySprite->setAnchorPoint(Vec2::ZERO);
        castleUnit->bodySprite->setPosition(p);
        addChild(castleUnit->bodySprite, -996);
    }
    castleUnit->onBoard = true;
}

// Creates the defender's wall units, one for each row from 2 to 9 in column 24, and two blank
// units for the attacking side in column 2. When the player attacks, the walls are enemies and the
// blanks are the player's. None are added as children; wallUnits and the explicit retain hold
// them.
void BattleBoard::placeWallsAndBlanks() {
    const bool playerAttacks = dataManager->battleSide == SidePlayerAttacks;
    for (int row = 2; row <= 9; ++row) {
        MapTile* t = tileOnGrid(24, row);
        const Vec2 p = (t ? t->basePos : Vec2::ZERO) + boardOffset + kUnitFoot;
        Unit* wall = makeBoardUnit(ClassWall, playerAttacks ? TeamEnemy : TeamPlayer, kCastleSerial + row, p,
                                   kNoFightLevel, false);
        if (!wall) continue;
        wallUnits.pushBack(wall);
        wall->onBoard = true;
    }
    const int blankRows[2] = {6, 5};
    for (int i = 0; i < 2; ++i) {
        MapTile* t = tileOnGrid(2, blankRows[i]);
        const Vec2 p = (t ? t->basePos : Vec2::ZERO) + boardOffset + kUnitFoot;
        blankUnits[i] = makeBoardUnit(ClassBlank, playerAttacks ? TeamPlayer : TeamEnemy, kBlankSerials[i], p,
                                      kNoFightLevel, false);
        if (!blankUnits[i]) continue;
        blankUnits[i]->retain();
        blankUnits[i]->onBoard = true;
    }
}

// The player's classes and those of nations 1 to 3 have a level per class, stored from index 0:
// class 5 of nation 2 is nationUnitLevels[1][4]. A class outside the player's set has no entry
// there and gets level 1. Any other enemy nation uses the single monsterLevel.
int BattleBoard::levelOfClassForTeam(int classId, int team) const {
    if (team == TeamPlayer || (dataManager->enemyNation >= 1 && dataManager->enemyNation <= 3)) {
        if (!isPlayerClass(classId)) {
            engine::logWarning("BattleBoard: no level kept for class %d; level 1", classId);
            return 1;
        }
        if (team == TeamPlayer) return userData->unitLevels[classId - 1];
        return userData->nationUnitLevels[dataManager->enemyNation - 1][classId - 1];
    }
    return userData->monsterLevel;
}

void BattleBoard::manBattleTowers() {
    const int castleIndex = dataManager->defenderCastleIndex;
    const CastleObj* castle = userData->castles.at(static_cast<size_t>(castleIndex));
    SixteenBitTextures sixteenBit;

    // When the player defends, the garrison was chosen beforehand and each unit returns to its
    // saved tile. Records with an unusable class or tile are skipped with a warning and the rest
    // are still placed.
    if (dataManager->battleSide == SidePlayerDefends) {
        const int team = castle->nation == userData->myNation ? TeamPlayer : TeamEnemy;
        // Copied: placing a defender never changes the garrison, but stay safe.
        const std::vector<UnitTempObj*> garrison = castle->garrison;
        for (const UnitTempObj* rec : garrison) {
            if (!rec) continue;
            if (!isPlayerClass(rec->classId)) {
                engine::logWarning("BattleBoard: garrison unit of class %d is not placed", rec->classId);
                continue;
            }
            MapTile* t = getTileAtXY(rec->tileX, rec->tileY);
            if (!t) {
                engine::logWarning("BattleBoard: garrison unit on missing tile (%d, %d) skipped", rec->tileX,
                                   rec->tileY);
                continue;
            }
            genTowerOnUnit(rec->classId, userData->unitLevels[rec->classId - 1], team, t, false);
        }
        return;
    }

    const int nation = dataManager->enemyNation;
    // The first class is added without a condition in both branches, so the pool is never empty
    // and the random index below is valid. A nation's other classes join only when their level is
    // above 0.
    std::vector<int> classes;
    if (nation >= 1 && nation <= 3) {
        classes.push_back(2);
        for (int c : {3, 5, 7, 8, 13, 25})
            if (userData->nationUnitLevels[nation - 1][c - 1] > 0) classes.push_back(c);
    } else {
        const int day = userData->gameDay;
        classes.push_back(55);
        // Each pair is a day and the class that joins once that day has passed. On day 45 the pool
        // holds 55, 61 and 63.
        const std::pair<int, int> grows[] = {{19, 61}, {39, 63}, {59, 64}, {69, 69}, {79, 72}, {89, 74}};
        for (const auto& [after, cls] : grows)
            if (day > after) classes.push_back(cls);
    }
    const int day = userData->gameDay;
    // Integer division makes the defence denser as days pass: day 1 gives 4, so one tile in five
    // is chosen; day 26 gives 2, one in three; from day 39 it is 0 and every tile is. Past day 49
    // the draw is skipped, which also keeps a negative bound out of randInt.
    const int spread = (50 - day) / 12;
    engine::Random& random = engine::Random::shared();
    for (MapTile* t : tiles) {
        const bool chosen = day > 49 || random.randInt(0, spread) == 0;
        if (!chosen) continue;
        // Besides the castle tiles, only tower tiles with a tower on them can take a defender.
        const bool place = (t->tileKind == TileTowerRow && t->towerSlot) || t->tileKind == TileCastle;
        if (!place) continue;
        const int cls = classes[static_cast<size_t>(random.randInt(0, static_cast<int>(classes.size()) - 1))];
        const int level = (nation >= 1 && nation <= 3) ? userData->nationUnitLevels[nation - 1][cls - 1]
                                                       : userData->monsterLevel;
        genTowerOnUnit(cls, level, TeamEnemy, t, false);
    }
}

// The table is read from index 0, so index 4 is castle number 5 and gives set 8. An index outside
// the table falls back to set 1.
int BattleBoard::getMapIndexOfCastle(int castleIndex) {
    if (castleIndex < 0 || castleIndex >= 41) return 1;
    return kMapSetOfCastle[castleIndex];
}

int BattleBoard::getMapIndex() const {
    const int index = boardMode == SceneManagement ? dataManager->selectedCastleIndex : dataManager->defenderCastleIndex;
    return getMapIndexOfCastle(index);
}

void BattleBoard::createTileMap(int set) {
    tiles.clear();
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // Columns run to the upper right and rows to the upper left. Column 24, row 2 lands at
            // x 60 * 22 = 1320 and y 30 * 26 - 720 = 60.
            const Vec2 base(kTileHalfWidth * static_cast<float>(column - row),
                            kTileHalfHeight * static_cast<float>(column + row) - 720.0f);
            MapTile* t = MapTile::create(base, column, row, static_cast<float>(tileHeight(column, row)));
            if (!t) continue;
            t->tileKind = tileKindAt(column, row);
            tiles.pushBack(t);
        }
    }
    // Held between 0 and kMaxTowers, because every number up to it is later used as a tower slot.
    towerCount = std::min(kMaxTowers, userData->getTotalTowerLevelInCastle(dataManager->defenderCastleIndex));
    if (towerCount < 0) towerCount = 0;
    if (boardMode == SceneManagement) {
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/management.plist");
        for (MapTile* t : tiles)
            if (t->tileKind == TileCastle) addCastleTileButtons(t, static_cast<int>(3000.0f - (t->centre + boardOffset).y));
    }

    // These sets get no water, so anything that applies to all maps has to come before this
    // return.
    if (set == 4 || set == 5 || set == 6) return;
    // The batch is made once and serves only as the source of the texture; the water sprites are
    // added to the board itself.
    if (!waterBatch) {
        waterBatch = engine::SpriteBatchNode::create("effect/waterEffect.png", 29);
        if (waterBatch) waterBatch->retain();
    }
    if (!waterBatch) return;
    engine::Texture* texture = waterBatch->getTexture();
    const engine::Color3B tint = set == 7 ? engine::Color3B(233, 0, 0)
                                 : set == 8 ? engine::Color3B(67, 97, 20)
                                            : engine::Color3B(0, 174, 255);
    const float delay = 0.1f * dataManager->battleSpeedFactor;
    std::vector<engine::SpriteFrame*> frames;
    // The frames lie in a grid four wide. Frame 6 is in column 2, row 1, so its rectangle starts
    // at (240, 60).
    for (int k = 0; k < kWaterFrames; ++k)
        frames.push_back(engine::SpriteFrame::createWithTexture(
            texture, engine::Rect(static_cast<float>(k % 4) * 120.0f, static_cast<float>(k / 4) * 60.0f, 120, 60)));
    for (MapTile* t : tiles) {
        if (t->tileKind != TileWater) continue;
        engine::Sprite* water = engine::Sprite::createWithTexture(texture, engine::Rect(0, 0, 120, 60));
        if (!water) continue;
        water->setBlendFunc(engine::BlendFunc::ADDITIVE);
        water->setPosition(t->centre + boardOffset);
        water->setColor(tint);
        addChild(water, -990);
        engine::Animation* loop = engine::Animation::createWithSpriteFrames(frames, delay);
        water->runAction(engine::RepeatForever::create(engine::Animate::create(loop)));
    }
}

// One slot stands for a pair of towers, in rows 0 and 11 of the same column. Slots count down from
// the castle side: slot 1 is column kMaxTowers - 1, and the last slot is column 0. Calling it
// again for a slot replaces the towers there.
void BattleBoard::addTowerBuildProcess(int slot, bool withEffect) {
    if (slot < 1 || slot > kMaxTowers) {
        engine::logWarning("BattleBoard: no tower slot %d", slot);
        return;
    }
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(format("map/mapSet%02d.plist", mapIndex));
    for (int row : {0, 11}) {
        MapTile* t = tileOnGrid(kMaxTowers - slot, row);
        if (!t) continue;
        t->towerSlot = true;
        if (boardMode == SceneManagement) {
            const float y = (t->centre + boardOffset).y;
            addCastleTileButtons(t, static_cast<int>((row == 0 ? 6000.0f : 3000.0f) - y));
        }
        // The old picture is removed before its pointer is overwritten, otherwise it would stay on
        // the board under the new one.
        if (t->towerSprite && t->towerSprite->getParent() == this) removeChild(t->towerSprite);
        engine::Sprite* tower = engine::Sprite::createWithSpriteFrameName(format("map_tower_%02d.png", mapIndex));
        t->towerSprite = tower;
        if (!tower) continue;
        const Vec2 at = t->centre + boardOffset;
        tower->setPosition(at + Vec2(0.0f, -32.0f));
        // Row 0 is the near edge, so its tower is drawn 50 above the usual depth for its height.
        // Row 11 is the far edge, and its tower stays behind the units, just above the ground and
        // water.
        addChild(tower, row == 0 ? static_cast<int>(3050.0f - at.y) : -951);
        if (withEffect)
            showParticle("particle/buildObject.plist", tower->getPosition() + Vec2(0.0f, 100.0f), 5000,
                         0.5f * dataManager->battleSpeedFactor);
    }
}

// Only a shadow without a parent is added. One already on the board is just moved and given its
// new depth, and one under another node keeps its parent and depth.
void BattleBoard::placeShadow(Unit* unit, const Vec2& at, int z) {
    engine::Sprite* shadow = unit->shadowSprite;
    if (!shadow) return;
    shadow->setPosition(at);
    if (shadow->getParent() == this)
        shadow->setLocalZOrder(z);
    else if (!shadow->getParent())
        addChild(shadow, z);
}

void BattleBoard::genTowerOnUnit(int classId, int level, int team, MapTile* tile, bool castleMode) {
    if (!tile) return;
    const Vec2 p = tile->centre + boardOffset;
    SixteenBitTextures sixteenBit;
    Unit* unit = makeBoardUnit(classId, team, nextSerial++, p, level, castleMode);
    if (!unit) return;
    unit->tile = tile;
    // Every row is cleared first, so the rows not filled below stay empty. Class 5 gets three
    // condition and process pairs, the other classes one.
    for (int i = 0; i < Unit::kMacroRows; ++i) unit->macroConditions[i] = unit->macroProcesses[i] = 0;
    if (classId == 5) {
        const int conditions[3] = {10419, 10410, 10437};
        const int processes[3] = {20201, 20201, 20202};
        for (int i = 0; i < 3; ++i) {
            unit->macroConditions[i] = conditions[i];
            unit->macroProcesses[i] = processes[i];
        }
    } else {
        unit->macroConditions[0] = 10102;
        unit->macroProcesses[0] = 20101;
    }
    unit->playStartAni(p + Vec2(-100.0f, -100.0f));
    unit->attackSide = false;
    addChild(unit, unitDepth(unit));
    // The tower in row 0 is drawn at a high depth, so a shadow at -900 would vanish behind it;
    // 4100 lifts it in front. Elsewhere -900 is enough, being just above the far towers at -951.
    const bool frontRow = tile->row == 0 && tile->tileKind != TileCastle;
    placeShadow(unit, p, frontRow ? 4100 : -900);
    // In castle mode the tile remembers its unit and hides its add button. Otherwise the unit
    // starts with aiPhase 1 and the tile is not told about it.
    if (castleMode) {
        tile->placedUnit = unit;
        if (tile->addUnitButton) tile->addUnitButton->setOpacity(0);
    } else {
        unit->aiPhase = 1;
    }
    units.pushBack(unit);
    unit->onBoard = true;
}

// Brings one wave onto the field from a saved formation. The two sides are mirrored: cell (1, 2)
// becomes tile (1, 4) for the attackers and (22, 6) for the defenders. With the side's waveShift
// set, both land one row further on, at (1, 5) and (22, 7).
void BattleBoard::setUnitFormation(const std::vector<UnitTempObj*>& list, bool attackSide, int team) {
    SixteenBitTextures sixteenBit;
    for (const UnitTempObj* rec : list) {
        if (!rec) continue;
        MapTile* t = nullptr;
        Vec2 startOffset;
        if (attackSide) {
            t = getTileAtXY(2 - rec->tileX, (waveShift[0] ? 1 : 0) - rec->tileY + 6);
            startOffset = Vec2(100.0f, 100.0f);
        } else {
            t = getTileAtXY(21 + rec->tileX, rec->tileY + (waveShift[1] ? 1 : 0) + 4);
            startOffset = Vec2(-100.0f, -100.0f);
        }
        if (!t) {
            engine::logWarning("BattleBoard: formation unit at (%d, %d) has no tile; skipped", rec->tileX,
                               rec->tileY);
            continue;
        }
        const Vec2 p = t->centre + boardOffset;
        int level = levelOfClassForTeam(rec->classId, team);
        // A class not yet raised may have level 0, but a unit on the field fights with at least
        // level 1.
        if (level < 1) level = 1;
        Unit* unit = makeBoardUnit(rec->classId, team, nextSerial++, p, level, false);
        if (!unit) continue;
        unit->tile = t;
        // Enemy units of a player class, and enemy monsters from level 4 up, get their macros from
        // setBestMacro. Everyone else follows the rows saved in the record, so a level 3 monster
        // keeps its own.
        const bool best = team == TeamEnemy && (isPlayerClass(rec->classId) || (Unit::isMonster(rec->classId) && level >= 4));
        if (best) {
            unit->setBestMacro();
        } else {
            for (int i = 0; i < Unit::kMacroRows; ++i) {
                unit->macroConditions[i] = rec->macroConditions[i];
                unit->macroProcesses[i] = rec->macroProcesses[i];
            }
        }
        unit->attackSide = attackSide;
        unit->playStartAni(p + startOffset);
        // At y 700 the unit gets depth 2300, and the smoke one more, so it covers the unit as it
        // arrives.
        const int z = static_cast<int>(3000.0f - p.y);
        addChild(unit, z);
        placeShadow(unit, Unit::isGiantBoss(rec->classId) ? p - Vec2(0.0f, 80.0f) : p, -900);
        drawEffect(EffectSmoke, p, static_cast<float>(z + 1), 1, 1.0f, 1.0f, 1.0f);
        units.pushBack(unit);
        unit->onBoard = true;
    }
    // Flipped once after the whole list, so a wave keeps its shape and the next wave of that side
    // stands one row off. An empty list flips it too.
    if (attackSide)
        waveShift[0] = !waveShift[0];
    else
        waveShift[1] = !waveShift[1];
}

