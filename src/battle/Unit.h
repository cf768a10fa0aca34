#pragma once

#include <string>
#include <vector>

#include "battle/MapTile.h"
#include "engine/2d/Node.h"
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"

namespace engine {
class Animation;
class Sprite;
}  // namespace engine

class BuffObj;

enum Team { TeamPlayer = 1, TeamEnemy = 2 };

// Class ids with a role of their own; the fighters are 1..25 and 51..93.
enum UnitClassId {
    ClassSoldier = 1,
    ClassScout = 3,
    ClassKnight = 9,
    ClassMeister = 19,
    ClassHolyKnight = 21,
    ClassShadowKnight = 22,
    ClassRoyalGuard = 24,
    ClassWizard = 25,
    ClassFirstMonster = 51,
    ClassLastMonster = 93,
    ClassBattleMachineRed = 60,
    ClassKentauros = 76,
    ClassSpider = 87,
    ClassTurtle = 88,
    ClassFirstGiantBoss = 89,
    ClassLastGiantBoss = 93,
    ClassBattleMachine = 101,
    ClassCastleMachine = 102,
    ClassDecoy = 103,
    ClassTurret = 201,
    ClassCastle = 301,
    ClassWall = 302,
    ClassHeroCaster = 501,
    ClassBlank = 601,
};

enum UnitTrait {
    TraitNone = 0,
    TraitMagicImmune = 2,
    TraitRegenerates = 3,
    TraitFlying = 4,
    TraitHealedByFire = 6,
    TraitIgnoreDefence = 7,
    TraitEtherMaker = 8,
    TraitHeavyArmour = 10,
};

enum SpecialState {
    SpecialNone = 0,
    SpecialFrozen = 1,
    SpecialFrozenHit = 2,
    SpecialShocked = 3,
    SpecialHidden = 4,
};

enum UnitActionState {
    ActionIdle = 0,
    ActionMoving = 1,
    ActionAttacking = 2,
    ActionHit = 3,
    ActionDying = 4,
    ActionCasting = 6,
};

// Every figure of the battle board, and the unit pictures of the formation
// screen and the castle board.
class Unit : public engine::Node {
public:
    static constexpr int kBodyAnimCount = 6;   // idl, mov, att, dmg, die, tir
    static constexpr int kSkillSlotCount = 4;
    static constexpr int kTurretAnimCount = 10;
    static constexpr int kMacroRows = 6;
    static constexpr int kMaxLevel = 999;
    static constexpr int kCorpseTicks = 25;
    static constexpr float kFrameDelay = 0.065f;
    static constexpr float kFastFrameDelay = 0.0325f;
    static constexpr float kNoOwnerDistance = 10000.0f;

    enum BodyAnim { AnimIdle = 0, AnimWalk = 1, AnimAttack = 2, AnimHit = 3, AnimDie = 4, AnimTired = 5 };

    // new, constructor, init, autorelease; null when the node cannot be set up.
    static Unit* create(int classId, int team, int serial, const engine::Vec2& position, int level,
                        bool simpleLook);

    Unit();
    ~Unit() override;

    // Only the node's own set-up.
    bool init() override;
    bool init(int classId, int team, int serial, const engine::Vec2& position, int level, bool simpleLook);

    // --- class constants, stats, growth -------------------------------------
    void setClassAttribute();
    void resetParam();
    void setUnitLevelUpgrade();

    // --- hit points, facing, place --------------------------------------------
    // Every move of any unit is counted, so that a search may keep what it read
    // of the units' places for as long as none of them moved.
    void setPosition(const engine::Vec2& p) override;
    using engine::Node::setPosition;
    static unsigned long long positionMoves() { return sPositionMoves; }
    // The count of moves as it stood at this unit's last move: a search that
    // read the places at count c need read again only the units moved after c.
    unsigned long long lastMove() const { return _lastMove; }
    // The count of moves made by units that were over (see isOver): a reading
    // that passes over such units need not look at them while it stands.
    static unsigned long long overMoves() { return sOverMoves; }
    // A body hidden for good: it never acts, moves, counts or is found again
    // (nothing brings a hidden body back to life).
    bool isOver() const { return bodyGone && !alive; }
    // A negative amount heals, never above maxHp.
    void setDamage(int amount);
    void setDirection(const engine::Vec2& targetPos);
    // Where the unit stands on the ground: its place less its tile's lift.
    engine::Vec2 getOriginPosition() const {
        if (!tile) return getPosition();
        return getPosition() - engine::Vec2(0.0f, tile->height * MapTile::kHeightLift);
    }
    int getGenHeight() const;
    bool isSideTowerOnTile() const;
    float getDecoyDist() const;
    void setCurrentAttMeUnit(Unit* unit) { currentAttMeUnit = unit; }
    bool isExistUnit() const { return classId <= 1000 && onBoard; }
    // Keeps one reference to the machine, dropping the one to the previous.
    void setMountUnit(Unit* machine);

    // --- battle macro -----------------------------------------------------------
    void setResetMacro();
    void setBestMacro();

    // --- pictures and animations ---------------------------------------------
    void setInitAnimation();
    void setInitTurretAnimation();
    void setInitSkillAnimation(int slot, int frames);
    void setInitSkillExRunnig(int picture, int frames);
    void setInitSkillExReturn(int picture, int frames);
    void setInitSkillExJump();
    void preLoadCastleMachine();
    void playIdleAni();
    void playStandAni();
    void playStartAni(const engine::Vec2& target);

    // "soldier_blue", "goblin", ...: the base of the sheet and frame names.
    std::string getSheetBase() const;
    // The sprite sheet the unit's pictures come from.
    std::string getSheetFile() const;

    // --- class names ----------------------------------------------------------
    static std::string getUnitClassName(int classId);
    static std::string getUnitInfoName(int classId);
    static int getUnitRatio(int classId);
    // The class has a row in the class table.
    static bool isKnownClass(int classId);
    static bool isGiantBoss(int classId) { return classId >= ClassFirstGiantBoss && classId <= ClassLastGiantBoss; }
    static bool isMonster(int classId) { return classId >= ClassFirstMonster && classId <= ClassLastMonster; }

    const char* typeName() const override { return "Unit"; }

    // --- fields --------------------------------------------------------------------
    // What the frame loop, the place index and the searches read of every unit
    // every frame comes first: with the node's end, one cache line (the board
    // passes over hundreds of units, bodies included, several times a frame).
    int team = 0;
    int classId = 0;
    int actionState = 0;
    int aiPhase = 0;
    bool alive = false;
    bool canAct = false;
    bool onBoard = false;
    // Hidden for good after death: no tick, search or rebirth finds the body.
    bool bodyGone = false;
    bool hidden = false;
    MapTile* tile = nullptr;
    int frameCounter = 0;
    int specialState = 0;

private:
    unsigned long long _lastMove = 0;

public:
    // What a living unit's frame reads next, its macro step included: one
    // line more.
    // Held by the unit as well, so the pointer stays good whether or not the
    // board has placed it yet.
    engine::Sprite* shadowSprite = nullptr;
    Unit* target = nullptr;
    int ruleIndex = 0;
    int speed = 0;
    int range = 0;
    int currentSkill = 0;
    int normalAttackKind = 0;
    int skillAttackKind = 0;
    int macroProcesses[kMacroRows] = {};
    // The rest.
    // The board starts a cooldown only through its cast (which tells its
    // live list).
    int skillCooldowns[kSkillSlotCount] = {};
    int hp = 0;
    int maxHp = 0;
    int level = 0;
    int trait = 0;
    int serial = 0;
    int att = 0;
    int def = 0;
    int matt = 0;
    int mdef = 0;
    int critical = 0;
    int ratio = 0;
    int cost = 0;
    int direction = -1;
    int animDirection = -1;
    int remainTicks = 0;
    int baseSpeed = 0;
    int skillCount = 0;
    int lastDamage = 0;
    int knockbackPending = 0;
    int magicNormalAttack = 0;
    int magicSkillAttack = 0;
    int specialStateTicks = 0;
    int damageStep = 0;
    int multiShot = 0;
    int shotsLeft = 0;
    int macroConditions[kMacroRows] = {};
    bool simpleLook = false;
    bool placed = false;
    bool mounted = false;
    bool skillsEnabled = false;
    bool attackSide = false;
    // Where the overlap search last found a unit standing on this one: asked
    // first next time, as the crowd at a wall stays put for many frames.
    int overlapHint = -1;
    float sortKey = 0.0f;
    float walkFrameDelay = 0.0f;
    float skillFrameDelays[kSkillSlotCount] = {};
    std::string classKey;
    std::string displayName;
    engine::Animation* frontAnims[kBodyAnimCount] = {};
    engine::Animation* backAnims[kBodyAnimCount] = {};
    engine::Animation* skillFrontAnims[kSkillSlotCount] = {};
    engine::Animation* skillBackAnims[kSkillSlotCount] = {};
    engine::Animation* standAnim = nullptr;
    engine::Animation* turretAnims[kTurretAnimCount] = {};
    engine::Sprite* bodySprite = nullptr;
    engine::Node* auraSprite = nullptr;
    engine::Sprite* hpBar = nullptr;
    engine::Sprite* hpBarBack = nullptr;
    engine::Sprite* iceOverlay = nullptr;
    MapTile* formationTile = nullptr;
    Unit* currentAttMeUnit = nullptr;
    Unit* mountUnit = nullptr;  // retained, see setMountUnit
    Unit* ownerUnit = nullptr;
    engine::RefVector<Unit> skillTargets;
    engine::RefVector<BuffObj> buffs;
    engine::Vec2 goalPos;
    std::vector<int> skillCosts;
    std::vector<int> skillUnlockLevels;
    std::vector<std::string> skillNames;
    std::vector<std::string> skillDescriptions;

private:
    static inline unsigned long long sPositionMoves = 0;
    static inline unsigned long long sOverMoves = 0;
    void setCreationDefaults();
    // Drops the animations, the shadow and the mount this unit holds.
    void releaseHeld();
    // Consecutive frames "unit_<base>_<kind>_NN.png"; autoreleased.
    static engine::Animation* makeAnimation(const std::string& base, const std::string& kind, int firstFrame,
                                            int lastFrame, float delay);
    // The slot keeps one reference to the new animation and drops the old one.
    static void replaceAnimation(engine::Animation*& slot, engine::Animation* animation);
    void buildBodySprites(const std::string& bodyFrame, bool withIce);
    void removeBodySprites();
    static void loadUnitSheet(const std::string& sheetFile);
};

// A unit that exists and stands on the board: what every delayed effect checks again.
inline bool present(const Unit* u) { return u && u->isExistUnit(); }
// A present unit that fights (no wall, castle or hero caster).
inline bool fighter(const Unit* u) { return present(u) && u->classId <= 600; }
inline bool livingFighter(const Unit* u) { return fighter(u) && u->alive; }
