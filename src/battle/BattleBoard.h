#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/SkillActionTable.h"
#include "battle/Unit.h"
#include "battle/UnitPlaceIndex.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"

namespace engine {
class ActionInterval;
class Animation;
class Menu;
class MenuItem;
class ParticleSystem;
class Sprite;
class SpriteBatchNode;
class SpriteFrame;
class Texture;
}  // namespace engine

class BattleScene;
class BuffObj;
class DamageObject;
class DataManager;
struct HeroBattleAbility;
class CastleBoardOwner;
class MapTile;
class Unit;
class UserData;
struct UnitTempObj;

// DataManager's battleSide: who invades whom.
enum BattleSide { SidePlayerAttacks = 0, SidePlayerDefends = 1 };

// Frame-sheet effects of the board, one sheet each.
enum SheetEffectId {
    EffectDetecting = 20001,
    EffectSmoke = 20002,
    EffectLightning = 20003,
    EffectElecshork = 20004,
    EffectFireBomb = 20005,
    EffectFireBomb2 = 20006,
    EffectFireBomb3 = 20007,
    EffectFireBomb4 = 20008,
    EffectFireBomb5 = 20009,
    EffectFireBall = 20010,
    EffectProtect = 20011,
    EffectSunken = 20012,
    EffectMagicCircle = 20013,
    EffectShock = 20014,
    EffectExplotion = 20015,
    EffectLoungexflow = 20016,
};

// Floating result pictures; any other value shows the critical one.
enum ResultKind {
    ResultSuccess = 1,
    ResultFail = 2,
    ResultMiss = 3,
    ResultHeadShot = 4,
    ResultInstantDeath = 5,
    ResultSorry = 6,
    ResultCritical = 7,
};

// The isometric board a battle is fought on; the castle screen shows a castle
// on the same board (boardMode SceneManagement), where only the shared set-up
// steps run.
class BattleBoard : public engine::Layer {
public:
    static constexpr int kColumns = 26;
    static constexpr int kRows = 12;
    static constexpr int kTileCount = kColumns * kRows;
    static constexpr int kMaxTowers = 24;
    static constexpr int kEffectBatchCount = 17;
    static constexpr int kSlotCount = 8;
    static constexpr int kFirstSlotTag = 1001;
    static constexpr int kSlotZ = -900;
    static constexpr int kBattleSeconds = 600;
    static constexpr int kFirstSerial = 1001;
    static constexpr float kBoardSpan = 3000.0f;  // "the whole board" for ranges
    static constexpr float kRangeUnit = 90.0f;  // one step of a unit's range

    // Constructor, set-up from the data manager and the campaign, autorelease;
    // null when the set-up fails.
    static BattleBoard* create();

    BattleBoard();
    ~BattleBoard() override;
    bool init() override;
    void update(float dt) override;

    const char* typeName() const override { return "BattleBoard"; }

    // --- set-up (BattleBoard.cpp) -----------------------------------------------
    int getMapIndex() const;
    static int getMapIndexOfCastle(int castleIndex);
    void createTileMap(int mapIndex);
    void addTowerBuildProcess(int slot, bool withEffect);
    void genTowerOnUnit(int classId, int level, int team, MapTile* tile, bool castleMode);
    void setUnitFormation(const std::vector<UnitTempObj*>& list, bool attackSide, int team);

    // --- building slots (BattleBoardSlots.cpp) -----------------------------------
    void addBuildMenu(const engine::Vec2& pos, int kind, int classId, int level, int tag, bool finished,
                      bool recorded, bool effect);
    void addBuildUnderConstruct(const engine::Vec2& pos, int kind, int classId, int days, int tag, bool recorded,
                                bool effect);
    void addEmptyBuildMenu(const engine::Vec2& pos, int tag);
    void addLabelBarImage(engine::Sprite* building, int level, int bonus, const std::string& name);
    void addLabelRemainDate(engine::Sprite* front, int days);
    void buildBtnEnable(bool enabled);
    // Hero and specialty bonus of the board's castle for a building.
    int buildingBonus(int kind, int classId) const;

    // --- castle mode (BattleBoardCastle.cpp) --------------------------------------
    void setUpCastleMode();
    void managementUpdate(float dt);
    // The add-unit marker and the trash button of a defender place.
    void addCastleTileButtons(MapTile* tile, int markerZ);
    void changeBuildMenu(int level, int days, bool finished);
    void removeBuildMenuAndReset();
    void buildCallback(engine::Ref* sender);
    void upgradeCallback(engine::Ref* sender);
    void buildCancelCallback(engine::Ref* sender);
    void upgradeCancelCallback(engine::Ref* sender);
    // The castle branch of a touch end: trash mode, defender places.
    void castleTouchEnd(const engine::Vec2& point);
    void removeThisUnitCallback(engine::Ref* sender);
    void removeUnitByTile(MapTile* tile);
    void allTrashBtnHidden();
    void removeTowerBuildProcess(int index);
    void setUnitWithConsumeFund(const engine::Vec2& pos, int amount);
    void repairCallback(engine::Ref* sender);
    void processRepairEffect();

    // --- geometry, walking, removal (BattleBoardMovement.cpp) --------------------
    // Height counts twice; never below 1. Inline: every search asks it per unit.
    static float trueDistance(const engine::Vec2& a, const engine::Vec2& b) {
        const float dx = b.x - a.x;
        const float dy = 2.0f * (b.y - a.y);
        const float d = std::sqrt(dx * dx + dy * dy);
        return d < 1.0f ? 1.0f : d;
    }
    MapTile* getTileAtXY(int column, int row) const;
    MapTile* getCurrentTileAtPos(const engine::Vec2& p, bool shifted) const;
    MapTile* movingInsideTileCheck(const engine::Vec2& p) const;
    // Whether getCurrentTileAtPos (p, false) finds a tile. Kept per point: a
    // unit stuck on a corner asks it at every frame.
    bool isOnAnyTile(const engine::Vec2& p) const;
    engine::Vec2 getBestNearTilePos(const engine::Vec2& p) const;
    Unit* getExistUnitAtCurUnit(Unit* unit) const;
    // Whether getExistUnitAtCurUnit finds a unit; the frame loop asks only this.
    bool isUnitAtCurUnit(Unit* unit) const;
    Unit* getExistUnitAtCurPosition(const engine::Vec2& p) const;
    bool isExistUnitAndObjAtCurPosition(const engine::Vec2& p) const;
    // Whether a revealed mine lies in the overlap box of p.
    bool isMineAtPosition(const engine::Vec2& p) const;
    bool isAbleMeisterMakeObject(const engine::Vec2& p) const;
    engine::Vec2 resultGoalPos(Unit* unit);
    engine::Vec2 bestEmptyPostion(const engine::Vec2& from, const engine::Vec2& goal, MapTile* tile, int depth);
    float resultMoveSpeed(Unit* unit, const engine::Vec2& goal) const;
    void toMoveAction(engine::Node* node, Unit* unit);
    engine::Vec2 cutPosAtStart(const engine::Vec2& from, const engine::Vec2& to, float t) const;
    engine::Vec2 knuckbackPosAtStart(const engine::Vec2& from, const engine::Vec2& to) const;
    static float getArrowAngle(const engine::Vec2& a, const engine::Vec2& b);
    int unitDepth(const Unit* unit) const;
    void unitTaginfoMoving(Unit* unit) {
        if (present(unit)) refreshDepth(unit);
    }
    void updateUnitHpBar(Unit* unit);
    void toIdleAction(engine::Node* node, Unit* unit);
    void toIdleTurretAction(engine::Node* node, Unit* unit);
    void toDieProcess(Unit* unit);
    void removeAllTarget(Unit* unit);
    void removeUnit(Unit* unit);
    void removingUnit(Unit* unit);
    void removeSpr(engine::Node* node);
    void unitDieSound(int classId);
    static const char* dieSoundOfClass(int classId);

    // --- touches and camera (BattleBoardCamera.cpp) --------------------------------
    bool touchBeganCheck(const engine::Vec2& p);
    bool touchMoveCheck(const engine::Vec2& delta);
    bool touchEndCheck(const engine::Vec2& p);
    void moveScreenUpdate(float dt);
    // Two-finger move: the owner screen passes the finger distance.
    void pinchZoom(float distance);

    // --- effects and sounds (BattleBoardEffects.cpp) -------------------------------
    void playEffectSound(const std::string& file);
    void soundEvent(float dt);
    void drawArrow(engine::Node* node, Unit* shooter);
    void drawBolt(engine::Node* node, Unit* shooter);
    void drawBullet(engine::Node* node, Unit* shooter);
    void drawKnife(engine::Node* node, Unit* thrower);
    void drawKnifeAround(engine::Node* node, Unit* thrower);
    void drawBottle(engine::Node* node, Unit* thrower);
    void drawFireBall(engine::Node* node, Unit* caster);
    engine::Sprite* drawEffect(int id, const engine::Vec2& point, float z, int repeats, float scale,
                               float scaleXFactor, float scaleYFactor);
    void drawMagicCircleEffect(Unit* caster);
    void stopParticle(engine::Node* particle);
    // Shows a particle system for a time, then stops and removes it.
    engine::ParticleSystem* showParticle(const std::string& file, const engine::Vec2& point, int z, float seconds);
    void showDamageNum(int value, const engine::Vec2& point, int team);
    void showResultString(int kind, const engine::Vec2& point);
    void showSkillNameSpeech(Unit* speaker);
    // One of the three hit sounds, drawn with the engine generator.
    void playHitSound();

    // --- target selection (BattleBoardTargets.cpp) ----------------------------------
    Unit* getTargetByCondition(Unit* unit, int code);
    // The codes whose search picks at random (a draw at every search).
    static bool drawsATarget(int code) { return code == 10101 || code == 10105; }
    int targetHeight(const Unit* s, const Unit* u) const;
    float getAttackRange(const Unit* unit) const;
    float getCurrentSkillRange(const Unit* unit) const;
    void aroundUseSkill(Unit* caster, int n, bool allies, bool includeSelf);
    void getSearchingRangeUnit(Unit* caster, int n, bool allies);
    void allTeamDieUnitRegist(Unit* caster, bool allies);
    void getSearchingMemberCountUnit(Unit* caster, int n, bool unused);
    bool skillSearchTarget(Unit* unit);
    bool isDebuffCheckUnit(Unit* unit) const;
    bool isBuffCheckUnit(Unit* unit) const;
    bool isBuffCheckUnit(Unit* unit, int buffType) const;
    BuffObj* getBuffObject(Unit* unit, int buffType) const;
    BuffObj* getMakePotionObject(Unit* unit) const;
    int getCurrentBulletLevel(Unit* unit) const;
    static bool sortShortDistUnits(Unit* a, Unit* b);
    static bool sortShortDistUnitsByDecoy(Unit* a, Unit* b);
    Unit* getAggroTarget(Unit* unit) const;
    // A unit changed sides (charm): the search lists are built again.
    void unitsChanged();
    // Aggro, else the nearest qualifying enemy (or ally).
    Unit* getNearTarget(Unit* unit, bool allies);
    // A dead unit whose body is still on the field.
    bool isBody(const Unit* unit) const;
    // The ether of a unit's side; 0 without a battle screen.
    int teamEther(int team) const;

    // --- attacks and damage (BattleBoardDamage.cpp) -------------------------------------
    static const std::array<float, 5> teamDamageFactors;
    void toAttackAction(engine::Node* node, Unit* attacker);
    void toAttackTurretAction(engine::Node* node, Unit* turret);
    void attackImpact(Unit* attacker, Unit* target, int skill);
    void cannonImpact(engine::Node* ball, Unit* shooter, int kind);
    void damageProcessUnit(Unit* attacker, Unit* target, int damage);
    void damageProcessUnit(Unit* target, int damage);
    int defSubDamage(Unit* attacker, Unit* target, int damage);
    void damageUnit(Unit* attacker, Unit* target, int damage);
    void damageUnit(Unit* target, int damage);
    void headShot(Unit* attacker);
    void knockbackDamage(Unit* attacker, Unit* target, int damage);
    void toDamageAction(engine::Node* node, Unit* victim);
    void toSelfDamageAction(engine::Node* node, Unit* victim);
    void toDieAction(Unit* victim);
    void removeWaitAndHide(Unit* unit);
    void removeAllBuffUnit(Unit* unit);
    void drawBloodMark(const engine::Vec2& point);

    // --- frame loop and clock (BattleBoardLoop.cpp) ---------------------------------------
    void timeEvent(float dt);
    void searchingTargetProcess(Unit* unit);
    void actionDoingProcess(Unit* unit);
    bool skillAttackToTargetCheck(Unit* unit, int skillNo);
    void attackEnd(engine::Node* node, Unit* unit);
    void toEarthQuakeEnd();
    void allUnitToIdle();

    // --- statuses and buffs (BattleBoardStatus.cpp) ---------------------------------------
    void drawBuffUnit(Unit* unit, int buffType, int ticks);
    void removeBuffUnit(Unit* unit, int buffType);
    void icingUnit(Unit* unit);
    void shockUnit(Unit* unit);
    void shockImpact(engine::Node* node, Unit* caster);
    void removeUnitSpecailState(Unit* unit);
    void removeIce(Unit* unit);
    void healingUnit(Unit* unit, int amount);
    void healingProcessUnit(Unit* unit, int amount);
    void healImpact(engine::Node* node, Unit* caster);
    void bloodHeal(engine::Node* node, Unit* unit);
    void stopHealingWithEnd(engine::Node* particle, Unit* unit);
    void defenseUp(engine::Node* node, Unit* caster);
    void attackUp(engine::Node* node, Unit* caster);
    void allShieldUp(engine::Node* node, Unit* caster);
    void protectImpact(engine::Node* node, Unit* caster);
    void cureImpact(engine::Node* node, Unit* caster);
    void cureAndHealImpact(engine::Node* node, Unit* caster);
    void cureAndAttUp(engine::Node* node, Unit* caster);
    void charmUnit(engine::Node* node, Unit* target);
    void blindUnit(engine::Node* dust, Unit* target);
    void rebirthUnit(Unit* unit);
    void rebirthImpact(engine::Node* node, Unit* caster);
    void updatBulletCharge(engine::Node* node, Unit* sniper);
    void icingBottleImpact(Unit* thrower, Unit* target);
    void miracleBottleImpact(Unit* thrower, Unit* target);
    void protectBottleImpact(Unit* thrower, Unit* target);
    void rebirthBottleImpact(Unit* thrower, Unit* target);
    void healBottleImpact(Unit* thrower, Unit* target);

    // --- ground objects and auras (BattleBoardGround.cpp) -----------------------------------
    void makeFireObject(const engine::Vec2& point, int lifeTicks, int power, bool raised);
    void setMine(engine::Node* node, Unit* caster);
    void stopGatheringWithEnd(engine::Node* particles, Unit* caster);
    void drawBuffEffect(Unit* unit, int buffType);
    // Frames cut from a texture grid, left to right, top to bottom.
    static std::vector<engine::SpriteFrame*> sheetFrames(engine::Texture* texture, float w, float h, int columns,
                                                         int count);

    // --- spells on units, ground-object removal (BattleBoardCurses.cpp) ---------------------
    void drawSunken(engine::Node* node, Unit* caster);
    void drawSunkenSkill(engine::Node* node, Unit* caster);
    void drawShockEnergy(engine::Node* node, Unit* caster);
    void drawDust(engine::Node* node, Unit* thief);
    void drawSucksBlood(engine::Node* node, Unit* caster);
    void bloodImpact(engine::Node* node, Unit* caster);
    void drawBloodBall(engine::Node* node);
    void drawCharmEffect(engine::Node* node, Unit* caster);
    void darknessUnit(engine::Node* node, Unit* caster);
    void drawFireMultiBall(engine::Node* node, Unit* caster);
    void drawVolcanoImpact(engine::Node* node, Unit* caster);
    void removeDamageObj(DamageObject* object);

    // --- unit skills (BattleBoardSkills.cpp) --------------------------------------------------
    void allTeamUnitRegist(Unit* caster, bool allies, int percent);
    Unit* getTargetAliveUnit(Unit* caster);

    // --- stealth (BattleBoardStealth.cpp) -------------------------------------------------------
    void hideUnit(engine::Node* node, Unit* unit);
    void stealMoney(engine::Node* node, Unit* thief);
    void showStealingMoneySpeech(Unit* unit, int amount);
    // A point on the board: itself, else the nearest good tile position.
    engine::Vec2 insideBoard(const engine::Vec2& p) const;

    // --- moves (BattleBoardMoves.cpp) -----------------------------------------------------------
    void toComebackAction(engine::Node* node, Unit* unit);
    void toFallingAttack(engine::Node* node, Unit* unit);
    void toFallingComeBack(engine::Node* node, Unit* unit);
    void toWarpEndAction(engine::Node* node, Unit* unit);

    // --- skill actions -------------------------------------------------------------------------
    // Whether a class's skill k has its action yet; a row without one is passed over.
    bool hasSkillAction(int classId, int k) const;
    void drawFireBomb(const engine::Vec2& point);
    void toHiddenUnitShow(Unit* unit, bool show);
    void toSkillAction(engine::Node* node, Unit* caster);
    void toSearchHiddenAction(engine::Node* node, Unit* caster);
    void toSelfHealingAction(engine::Node* node, Unit* caster);
    void toFireWallAction(engine::Node* node, Unit* caster);
    void toShiningAction(engine::Node* node, Unit* caster);
    void toRushSkillAction(engine::Node* node, Unit* caster);
    void toFallingJump(engine::Node* node, Unit* caster);
    void toWarpAttack(engine::Node* node, Unit* caster);
    void toWarpMove(engine::Node* node, Unit* caster);

    // --- area spells (BattleBoardSpells*.cpp) ------------------------------------------
    void drawEnergyBall(engine::Node* node, Unit* caster);
    void drawEnergyThreeBall(engine::Node* node, Unit* caster);
    void drawEnergyBomb(const engine::Vec2& point);
    void drawCannonSlug(Unit* shooter, int kind);
    void drawCarpetBombing(engine::Node* node, Unit* caster);
    void drawEarthquake(engine::Node* node, Unit* caster);
    void toDrawRockUnit(Unit* caster, Unit* target, float power);
    void toAfterEarthDamage(Unit* caster, Unit* target, float power);
    void drawProminences(engine::Node* node, Unit* caster);
    void toAfterProminrncesEff(engine::Node* particle, Unit* caster, Unit* target, float power);
    void drawMeteor(engine::Node* node, Unit* caster);
    void drawMeteorEnd(engine::Node* meteor, Unit* caster);
    void breathStart(engine::Node* node, Unit* caster);
    void toBreathDamage(Unit* caster, Unit* target);
    void drawLightning(engine::Node* node, Unit* caster);
    void drawFrozen(engine::Node* node, Unit* caster);
    void attackIceImpact(Unit* target, Unit* caster);
    void drawIceBreath(engine::Node* node, Unit* caster);
    void drawFireWall(engine::Node* node, Unit* caster);
    void drawFireWallDamage(Unit* caster, const engine::Vec2& point);
    void drawShining(engine::Node* node, Unit* caster);
    void drawShiningParticle(Unit* caster, const engine::Vec2& point);
    // A spell's damage roll: a real in [0.7 b, 1.3 b], truncated, at least 1.
    static int spellRoll(float base);
    // The castle's share of a spell: the first wall segment takes it, whichever side cast.
    void castleChip(Unit* caster, int damage);
    // The fire wall's and shining's spots along the caster's line to its target, on the board.
    std::vector<engine::Vec2> linePoints(const Unit* caster, const Unit* target) const;
    // A decal fading in and out on a plain tile; null elsewhere.
    engine::Sprite* drawGroundDecal(const std::string& file, const engine::Vec2& spot, bool additive);
    // --- summons (BattleBoardSummons.cpp) ------------------------------------------------
    void setTurret(engine::Node* node, Unit* meister);
    void makeBattleMachine(engine::Node* node, Unit* meister);
    void makeCastleMachine(engine::Node* node, Unit* meister);
    void recallMop(engine::Node* node, Unit* caster);
    void makeUndeadImpact(Unit* necromancer, int skill);
    void decoyAttack(engine::Node* node, Unit* royalGuard);
    // The point beside a unit by its facing, where the meister builds and minions appear.
    static engine::Vec2 sidePointOf(const Unit* unit);

    // --- the summoner's cards (BattleBoardSummonsCard.cpp) -------------------------------
    // The card turns at the point; its effect follows 1.0 x f later.
    void showSummonCardEffect(Unit* summoner, int kind, const engine::Vec2& point);
    void endShowCardEffUnit(Unit* summoner, int kind);

    // --- hero abilities (BattleBoardHeroAbilities.cpp) -------------------------------
    // One hero card's battle ability; ids outside 1001..1027 do nothing.
    void heroBattleAbilityProcess(int abilityId);
    void instantDeathByHero(Unit* target);
    void cannonBarrageByHero();
    // Fills the hero caster's skill targets with an ability's set; false without a caster.
    bool heroAbilityTargets(const HeroBattleAbility& ability);
    // Heals each unit of the list by its whole maximum, each with its particle.
    void fullHealByHero(const engine::RefVector<Unit>& list);
    // The fight is over: what the hero caster still has under way strikes no more.
    void endHeroAbilities();

    // --- fields, in order ----------------------------------------------------------
    DataManager* dataManager = nullptr;
    UserData* userData = nullptr;
    engine::Vec2 lastBoardPos;
    engine::Vec2 touchBoardPos;
    engine::Vec2 focusPos;
    engine::Vec2 scrollVelocity;
    engine::Vec2 boardOffset;
    engine::Vec2 basePosition;
    bool focusMoving = false;
    bool inputLocked = false;
    bool earthquakeRunning = false;
    bool meteorRunning = false;
    bool waveShift[2] = {false, false};
    bool trashMode = false;
    int touchState = 0;
    int nextSerial = 0;
    int turretCount = 0;
    int stolenFunds = 0;
    int removedUnitCount = 0;
    int spentEther = 0;
    float pinchDistance = 0.0f;
    int boardMode = 0;
    int towerCount = 0;
    int mapIndex = 1;
    int soundCount = 0;
    int soundLimit = 3;
    engine::RefVector<Unit> units;
    engine::RefVector<Unit> pendingRemoval;
    engine::RefVector<DamageObject> damageObjects;
    engine::RefVector<MapTile> tiles;
    engine::RefVector<engine::Menu> buildMenus;
    CastleBoardOwner* managementScene = nullptr;  // the castle screen
    BattleScene* battleScene = nullptr;
    engine::Menu* selectedBuildMenu = nullptr;
    MapTile* selectedTile = nullptr;
    engine::Sprite* tileCursor = nullptr;
    engine::MenuItem* repairButton = nullptr;
    engine::Vec2 repairButtonPos;
    std::array<engine::SpriteBatchNode*, kEffectBatchCount> effectBatches{};
    std::array<engine::Vec2, kSlotCount> slotPositions{};
    Unit* castleUnit = nullptr;  // held
    Unit* blankUnits[2] = {nullptr, nullptr};  // held
    engine::RefVector<Unit> wallUnits;
    int tickSkip = 0;
    int battleClock = 0;
    int aliveCount[2] = {0, 0};
    int groundCount[2] = {0, 0};
    int buildKind = 0;
    int buildClassId = 0;
    int buildLevel = 0;
    Unit* heroUnit = nullptr;  // held

private:
    engine::Size visibleSize;
    engine::Vec2 visibleOrigin;
    engine::Vec2 secondFieldPos;
    engine::SpriteBatchNode* waterBatch = nullptr;  // held
    // The unit whose step is being planned: it does not block its own way.
    const Unit* plannedUnit = nullptr;
    // The units' places for the overlap searches, kept between moves.
    mutable UnitPlaceIndex unitPlaces;
    // The place index, brought up to the units' places; it passes over the
    // units that are over.
    void refreshPlaces() const {
        if (unitPlaces.isCurrent(units)) return;
        const std::vector<std::uint32_t>& live = liveUnits();
        unitPlaces.reread(units, live, liveReadings + Unit::overMoves());
    }

    // The indexes in units of those not over (Unit::isOver), in board order:
    // the per-frame passes walk these, not the dead of the whole battle. It
    // never lacks a unit that is not over, and may still hold some that went
    // over since its last reading. Read again when the list lost a unit or
    // changed otherwise, or when a body went over (unitsChanged); it grows
    // with the list.
    const std::vector<std::uint32_t>& liveUnits() const {
        const size_t n = units.size();
        if (n != liveCount || liveEpoch != searchEpoch || liveRemovals != unitRemovals ||
            (n > 0 && (units[0] != liveFirst || units[n - 1] != liveLast)))
            readLiveUnits();
        return liveIndex;
    }
    void readLiveUnits() const;
    // Per live entry: whether the unit's cooldowns may be running (clear:
    // all at 0). Set by every cooldown started (markCooling), cleared by the
    // frame that counts the last one down, read again with the live list.
    mutable std::vector<unsigned char> liveCooling;
    // A cooldown of the unit was started: its live entry learns it.
    void markCooling(const Unit* unit);
    // The units not over, each held, for a pass that may change the list.
    engine::RefVector<Unit> liveSnapshot() const;
    mutable std::vector<std::uint32_t> liveIndex;
    mutable size_t liveCount = 0;
    mutable const Unit* liveFirst = nullptr;
    mutable const Unit* liveLast = nullptr;
    mutable long liveEpoch = 0;
    mutable unsigned liveRemovals = 0;
    mutable unsigned long long liveReadings = 0;  // grows at each whole reading
    unsigned unitRemovals = 0;  // grows at each removeUnit
    // Grows at each removal and each reading or growth of the live list.
    mutable unsigned long long liveChanges = 0;

    // --- set-up steps ---
    void placeGroundPictures();
    void placeCastle();
    void placeWallsAndBlanks();
    void manBattleTowers();
    void buildSlots();
    Unit* makeBoardUnit(int classId, int team, int serial, const engine::Vec2& position, int level,
                        bool simpleLook);
    // Board-side picture of a unit: its shadow, which the board holds as a child.
    void placeShadow(Unit* unit, const engine::Vec2& at, int z);
    int levelOfClassForTeam(int classId, int team) const;
    static bool isPlayerClass(int classId) { return classId >= 1 && classId <= 25; }

    // --- slot pieces ---
    engine::Menu* makeSlotMenu(const engine::Vec2& pos, int tag, engine::MenuItem* item);
    engine::MenuItem* makeBlankSlotItem();
    void buildParticles(const engine::Vec2& at);
    // Castle mode: the tap callback of a slot menu, by its record.
    void bindSlotCallback(engine::Menu* menu);
    bool selectSlot(engine::Ref* sender, const char* sound);
    // A defender off his tile and the board, without refund.
    void takeOffDefender(MapTile* tile);

    // --- geometry pieces ---
    MapTile* tileOnGrid(int column, int row) const;
    // The unit standing on unit: with hint null the first in list order, else
    // any, the unit at the hinted place asked first.
    Unit* unitOnUnit(Unit* unit, int* hint) const;
    // The tile under a point, or with anyWillDo, some tile under it (null
    // exactly when the tile under it is null).
    MapTile* tileAtPos(const engine::Vec2& p, bool shifted, bool anyWillDo) const;
    // Whether every tile lies on the spot its column and row give, as the
    // board lays them out: then a point's tile follows from arithmetic. Read
    // again when the tile list changes; a tile's place and height never change.
    struct GridShape {
        size_t count = 0;
        const MapTile* first = nullptr;
        const MapTile* last = nullptr;
        bool regular = false;
        // Per cell, in the order of a walk over the cell and its neighbours:
        // the cell itself and its lifted neighbours, the only tiles a point
        // well inside it may lie on at walking height.
        struct Visit {
            int count = 0;
            short index[9] = {};
        };
        std::array<Visit, kTileCount> visits{};
        // Every tile's index, by the x of its centre (then by index).
        std::vector<int> byX;
    };
    const GridShape& gridShape() const {
        const size_t n = tiles.size();
        if (n == grid.count && (n == 0 || (grid.first == tiles[0] && grid.last == tiles[n - 1]))) return grid;
        return readGridShape();
    }
    const GridShape& readGridShape() const;
    mutable GridShape grid;
    mutable unsigned gridReadings = 0;  // grows at each reading of the grid
    // isOnAnyTile's last answers, by the point's bits; good for the grid
    // reading and the board offset they were made under.
    struct AnyTileAnswer {
        std::uint32_t x = 0, y = 0, offsetX = 0, offsetY = 0;
        unsigned reading = 0;  // 0: none
        bool onTile = false;
    };
    mutable std::array<AnyTileAnswer, 64> anyTileAnswers{};
    // movingInsideTileCheck's last answers on a regular grid, by the point's
    // bits: units held at a wall ask the same spots frame after frame. Good
    // while the grid reading and the board offset stand (walkAnswersKey).
    struct WalkAnswer {
        std::uint32_t x = 0, y = 0;
        std::uint32_t key = 0;  // 0: none
        short tile = -1;  // the tile's index; -1: no tile
    };
    mutable std::array<WalkAnswer, 1024> walkAnswers{};
    // getBestNearTilePos's, alike: a walker with no free step asks it again.
    mutable std::array<WalkAnswer, 128> nearAnswers{};
    mutable std::uint32_t walkAnswersKey = 0;
    mutable unsigned walkAnswersReading = 0;
    mutable std::uint32_t walkAnswersOffsetX = 0, walkAnswersOffsetY = 0;
    // The key of kept point answers under the grid reading and offset now.
    std::uint32_t pointAnswersKey() const;
    MapTile* walkTileOnGrid(const engine::Vec2& p, const GridShape& shape, int& index) const;
    bool isWalkable(const engine::Vec2& p) const { return movingInsideTileCheck(p) != nullptr; }
    void playWalkAnimation(Unit* unit);
    // The depth and shadow of a present unit; inline: the loop asks it per
    // walking unit per frame.
    void refreshDepth(Unit* unit) {
        const int c = unit->classId;
        if (c > 600 || c == ClassTurret) return;
        if (unit->getParent() == this) unit->setLocalZOrder(unitDepth(unit));
        if (unit->shadowSprite) {
            const float g = Unit::isGiantBoss(c) ? 80.0f : 0.0f;
            static_cast<engine::Node*>(unit->shadowSprite)->setPosition(unit->getPosition() - engine::Vec2(0.0f, g));
        }
    }
    void clearReferencesTo(Unit* referrer, Unit* gone);

    // --- target pieces ---
    static int attackKindNow(const Unit* u) { return u->currentSkill > 0 ? u->skillAttackKind : u->normalAttackKind; }
    static bool reachesHeights(int kind) {
        return kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 8 || kind == 9 || kind == 10;
    }
    static bool rangeGrowsWithHeight(int kind) {
        return kind == 3 || kind == 4 || kind == 5 || kind == 8 || kind == 9 || kind == 10;
    }
    bool isEligible(const Unit* s, const Unit* u, bool allies) const;
    // Nearest (or farthest) unit of a pool, in board order, that accepts.
    template <class Accept>
    Unit* nearestWhere(Unit* s, const std::vector<Unit*>& pool, Accept accept, bool farthest = false) const;
    // The units a search of s walks: its side, or every other, in board order.
    // Rebuilt whenever units join or leave, or a side changes (unitsChanged).
    const std::vector<Unit*>& searchPool(const Unit* s, bool allies) const {
        // Inline: every search row asks it; the lists are mostly standing.
        const size_t count = units.size();
        const int lastSerial = count ? units[count - 1]->serial : 0;
        if (listsEpoch != searchEpoch || count != listsCount || lastSerial != listsLastSerial) refreshSearchLists();
        if (s->team == TeamPlayer) return searchLists[allies ? 0 : 2];
        if (s->team == TeamEnemy) return searchLists[allies ? 1 : 3];
        return searchLists[4];
    }
    void refreshSearchLists() const;
    mutable std::array<std::vector<Unit*>, 5> searchLists;  // team 1, team 2, not 1, not 2, all
    mutable std::vector<int> listsTeams;  // the teams of the "all" list when it was built
    mutable long listsEpoch = -1;
    mutable size_t listsCount = 0;
    mutable int listsLastSerial = -1;
    long searchEpoch = 0;
    // The heavy-armoured units, in board order; kept while the list is unchanged.
    const std::vector<Unit*>& aggroCandidates() const {
        const size_t count = units.size();
        const int lastSerial = count ? units[count - 1]->serial : 0;
        if (count != aggroCount || lastSerial != aggroLastSerial) readAggroCandidates(count, lastSerial);
        return aggroCache;
    }
    void readAggroCandidates(size_t count, int lastSerial) const;
    // getAggroTarget, without the call when no unit draws aggro.
    Unit* aggroTargetOf(Unit* s) const { return aggroCandidates().empty() ? nullptr : getAggroTarget(s); }
    mutable std::vector<Unit*> aggroCache;
    mutable size_t aggroCount = static_cast<size_t>(-1);
    mutable int aggroLastSerial = -1;
    // The per-class skill target search.
    bool skillTargetsByClass(Unit* unit);

    // --- damage pieces ---
    void gainEther(int team, int amount, const engine::Vec2& at);
    void fadingBlast(Unit* at);
    void hitLooks(Unit* target);
    void thaw(Unit* unit);
    static int particleDepthAt(const Unit* unit);
    // A particle at a unit for t x f seconds.
    void showParticleAt(const std::string& file, Unit* unit, float seconds, const engine::Vec2& offset = {});
    void blessTargets(Unit* caster, int buffType, const char* sound);
    void cureDebuffs(Unit* unit);
    // kind 0 cure, 1 cure and heal, 2 cure and both blessings.
    void cureTargets(Unit* caster, int kind);
    // The effect callback of a common cast, after its delay (x f).
    void startSkillEffect(Unit* caster, const SkillActionTable::ActionRow& row, float delay, Unit* target);
    void rushStep(Unit* unit, int step);
    void playSkillSlot(Unit* unit, int slot);
    void stopUnit(Unit* unit);
    // 0: the normal attack animation; 1..4: the skill slots; by facing.
    static engine::Animation* skillSlotAnimation(Unit* unit, int slot);
    engine::Sprite* loopingSheetSprite(int batch, float frameSize, int columns, int frames, float delay);
    void flashRed(Unit* unit);
    void destroyTurret(Unit* turret);
    void reactToHit(Unit* victim, Unit* attacker);

    // --- spells-on-units pieces ---
    // att, or matt while the unit's current attack is magical.
    static int attackValue(const Unit* u);
    // The nightmare's spikes (when asked) and a roll of att on one target.
    void spikeStrike(Unit* caster, Unit* target, bool spikes);
    // Fire on every living skill target while the caster lives; volcano: burning ground too.
    void fireRain(Unit* caster, const char* particle, float seconds, bool burning);

    // --- loop pieces ---
    void burn(Unit* unit, int amount);
    bool skillRowFires(Unit* unit, int k, Unit* found);
    bool classAllowsSkill(Unit* unit, int k, Unit* found);
    void walkOrRescan(Unit* unit);
    void backToScan(Unit* unit, const Unit* target);
    // actionDoingProcess for a present, living unit in a running battle.
    void doPhase2(Unit* unit);
    // Phase 2 of a skill row: gates, payment, dispatch.
    void castPhase(Unit* unit);
    void dispatchSkill(Unit* unit, int k);

    // --- spell pieces ---
    // A cast about to start a spell: its flags and rising particle. True when
    // the spell must still run (and clear its flag) after the caster is gone.
    bool startSpellCast(Unit* caster, SkillActionTable::Effect effect);
    void playSmallBombSound();
    // A particle at a point that fades out, then is stopped.
    void fadingParticle(const std::string& file, const engine::Vec2& point, int z, float seconds);
    // One sprite of the 16 frames of the fire wall's sheet.
    engine::Sprite* fireWallSprite();
    // A ball that flies to the caster's target, rests, bursts and hits.
    void launchSpellBall(const std::string& file, Unit* caster, bool energy);
    // The common cast of the fire wall (false) and shining (true).
    void lineSpellAction(Unit* caster, float mainDelay, bool shining);
    // The fire wall's (false) or shining's (true) pictures and strikes along the line.
    void drawLineSpell(Unit* caster, bool shining);
    // Rocks (false) or fire (true) raining on every living skill target.
    void drawRain(Unit* caster, bool fire);
    // A roll of the base on every living enemy of the caster nearer than the radius.
    void strikeEnemiesNear(Unit* caster, const engine::Vec2& point, float radius, float base);
    // --- summon pieces ---
    // A summon of the caster's side with the one-row macro, not yet on the board.
    Unit* makeSummon(int classId, Unit* caster, const engine::Vec2& at, int level, int serial);
    // Onto the board and into units, facing by side; smokeZ below 0: no smoke.
    void placeSummon(Unit* summon, bool attackFacing, int smokeZ);

    // --- effect pieces ---
    // A missile's shooter, target and skill at the launch, held until it lands.
    struct Shot {
        engine::RefPtr<Unit> shooter;
        engine::RefPtr<Unit> target;
        int skill = 0;
        engine::Vec2 from, to;
    };
    bool aimAt(Unit* shooter, Shot& shot) const;
    engine::Sprite* placeMissile(engine::Sprite* missile, const engine::Vec2& from, const engine::Vec2& to, bool turned);
    void flyThenHit(engine::Node* missile, const Shot& shot, const engine::Vec2& to, float seconds);
    engine::Vec2 missileStart(const Unit* shooter) const;
    static bool isLaunchable(const Unit* unit);
    // Sets the start rotation and gives the flight, to run in a sequence.
    engine::ActionInterval* arcFlight(engine::Node* missile, const engine::Vec2& from, const engine::Vec2& to);
    engine::Sprite* makeKnife(const engine::Vec2& from, const engine::Vec2& to);
};

// Inline: the frame loop and every search ask these per unit.
inline int BattleBoard::targetHeight(const Unit* s, const Unit* u) const {
    if (!present(u)) return -1;
    if (u->classId == ClassWall || u->classId == ClassBlank) return 0;
    if (!s || !s->tile || !u->tile) return -1;
    if (s->tile->tileKind == u->tile->tileKind) return 0;
    if (!reachesHeights(attackKindNow(s))) return -1;
    return static_cast<int>(std::fabs(s->tile->height - u->tile->height));
}

inline float BattleBoard::getAttackRange(const Unit* u) const {
    if (!present(u) || u->classId >= ClassBlank) return 0.0f;
    const float reach = static_cast<float>(u->range) * kRangeUnit;
    if (!u->tile || !rangeGrowsWithHeight(attackKindNow(u))) return reach;
    return reach + u->tile->height * 36.0f;
}

inline int BattleBoard::unitDepth(const Unit* unit) const {
    const float g = Unit::isGiantBoss(unit->classId) ? 80.0f : 0.0f;
    const bool raised = unit->tile && (unit->tile->tileKind == TileTowerRow || unit->tile->tileKind == TileCastle);
    float s = raised ? 3011.0f : 0.0f;
    if (unit->actionState == ActionDying) s -= 100.0f;
    return static_cast<int>(3000.0f - unit->getPositionY() + g + s);
}
