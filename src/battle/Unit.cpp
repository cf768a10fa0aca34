/*
 * Sets up a battle unit and keeps its numbers, facing and place. init stores the arguments, clears
 * the rest, then lets the class choose between picture set-up, bare numbers or nothing; both
 * picture set-ups finish in setUnitLevelUpgrade. That method reloads the table row before adding
 * growth, so calling it again never stacks growth, but it does refill hp. Animations, the shadow
 * and the mount are held by reference count and given up through releaseHeld, on a new set-up as
 * well as on destruction.
 */
#include "battle/Unit.h"

#include <climits>
#include <cmath>

#include "battle/BuffObj.h"
#include "battle/MapTile.h"
#include "battle/SixteenBitTextures.h"
#include "core/DataManager.h"
#include "core/SaturatingMath.h"
#include "core/UnitClassRules.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"

namespace {
constexpr int kHpCapLastClass = 88;
constexpr int kHpCap = 9999;
constexpr float kHpGrowth = 8.775f;
constexpr float kAttackGrowth = 0.475f;
constexpr float kDefenceGrowth = 0.245f;
constexpr float kCostGrowth = 5.25f;
}  // namespace

Unit* Unit::create(int classId, int team, int serial, const engine::Vec2& position, int level, bool simpleLook) {
    return engine::createAndInit<Unit>(classId, team, serial, position, level, simpleLook);
}

Unit::Unit() = default;

void Unit::setPosition(const engine::Vec2& p) {
    // Counts start at 1, so a lastMove of 0 means the unit was never placed.
    _lastMove = ++sPositionMoves;
    if (isOver()) ++sOverMoves;
    engine::Node::setPosition(p);
}

Unit::~Unit() { releaseHeld(); }

bool Unit::init() { return Node::init(); }

bool Unit::init(int classId_, int team_, int serial_, const engine::Vec2& position, int level_, bool simpleLook_) {
    if (!init()) return false;
    // setCreationDefaults does not touch the macro rows, so they are cleared here.
    for (int i = 0; i < kMacroRows; ++i) macroConditions[i] = macroProcesses[i] = 0;
    setPosition(position);

    team = team_;
    serial = serial_;
    classId = classId_;
    level = level_;
    simpleLook = simpleLook_;
    setCreationDefaults();

    {
        // Spans the whole class set-up; the guards inside the calls below find the format already
        // switched and leave it alone.
        SixteenBitTextures sixteenBit;
        setClassAttribute();
        switch (classId) {
        case ClassTurret:
            setInitTurretAnimation();
            break;
        case ClassCastle:
        case ClassWall:
        case ClassBlank:
            // Set up by the board.
            break;
        case ClassHeroCaster:
            setUnitLevelUpgrade();
            break;
        default:
            if (isKnownClass(classId))
                setInitAnimation();
            else
                setUnitLevelUpgrade();  // no art to look for; zero stats
            break;
        }
    }

    // Has to follow the switch, which creates the sprites. The health bars keep their size, and
    // the ice overlay gets its own scale in buildBodySprites.
    if (isGiantBoss(classId)) {
        if (bodySprite) bodySprite->setScale(1.5f);
        if (shadowSprite) shadowSprite->setScale(1.5f);
    }
    return true;
}

// Leaves the values init has just stored (team, serial, class, level, look) alone. What the unit
// holds is released first, because clearing the pointers alone would leak the references.
void Unit::setCreationDefaults() {
    releaseHeld();
    removeBodySprites();

    hp = maxHp = 100;
    att = range = def = matt = mdef = critical = ratio = cost = 0;
    range = 1;
    speed = baseSpeed = 8;
    // -1 means no facing yet; setDirection may leave it so when the target lies on the unit's own
    // x or y.
    direction = animDirection = -1;
    frameCounter = 30;
    remainTicks = currentSkill = skillCount = lastDamage = 0;
    normalAttackKind = skillAttackKind = trait = 0;
    actionState = knockbackPending = 0;
    magicNormalAttack = magicSkillAttack = 0;
    specialState = specialStateTicks = 0;
    damageStep = 5;
    ruleIndex = 0;
    aiPhase = 1;
    multiShot = shotsLeft = 0;
    for (int& c : skillCooldowns) c = 0;
    placed = false;
    alive = true;
    hidden = mounted = onBoard = bodyGone = false;
    canAct = true;
    skillsEnabled = true;
    attackSide = true;
    sortKey = 0.0f;
    walkFrameDelay = 0.1f;
    // The skill animation builders read these delays when they run, so a different delay must be
    // set before they are called.
    for (float& d : skillFrameDelays) d = kFrameDelay;
    classKey.clear();
    displayName.clear();
    auraSprite = nullptr;
    formationTile = tile = nullptr;
    target = currentAttMeUnit = ownerUnit = nullptr;
    skillTargets.clear();
    buffs.clear();
    goalPos = engine::Vec2::ZERO;
    skillCosts.clear();
    skillUnlockLevels.clear();
    skillNames.clear();
    skillDescriptions.clear();
}

// Each slot is null afterwards, so a second call releases nothing twice.
void Unit::releaseHeld() {
    for (engine::Animation*& a : frontAnims) replaceAnimation(a, nullptr);
    for (engine::Animation*& a : backAnims) replaceAnimation(a, nullptr);
    for (engine::Animation*& a : skillFrontAnims) replaceAnimation(a, nullptr);
    for (engine::Animation*& a : skillBackAnims) replaceAnimation(a, nullptr);
    for (engine::Animation*& a : turretAnims) replaceAnimation(a, nullptr);
    replaceAnimation(standAnim, nullptr);
    if (shadowSprite) {
        shadowSprite->release();
        shadowSprite = nullptr;
    }
    setMountUnit(nullptr);
}

void Unit::setMountUnit(Unit* machine) {
    if (machine == mountUnit) return;
    // The new machine is retained before the old one is released, so the swap cannot destroy a
    // machine still needed. Null just lets go of the current one.
    if (machine) machine->retain();
    if (mountUnit) mountUnit->release();
    mountUnit = machine;
}

// --- stats and growth -----------------------------------------------------------

void Unit::resetParam() {
    // The decoy phantom fights with the royal guard's numbers.
    const int rowClass = classId == ClassDecoy ? ClassRoyalGuard : classId;
    const UnitParam* row = DataManager::getInstance()->getUnitParam(rowClass);
    // Must live as long as row, which may point at it until the end of the method.
    const UnitParam none;
    if (!row) {
        // An unknown class was reported once by setClassAttribute already.
        if (isKnownClass(classId)) engine::logWarning("no unit parameters for class %d: zero stats", rowClass);
        row = &none;
    }
    hp = maxHp = row->hp;
    att = row->att;
    matt = row->matt;
    range = row->range;
    def = row->def;
    mdef = row->mdef;
    critical = row->critical;
    ratio = row->ratio;
    cost = row->cost;
    speed = baseSpeed = row->speed;
}

void Unit::setUnitLevelUpgrade() {
    // Growth works on levels 0..999; the clamped value is written back to the unit.
    if (level > kMaxLevel) level = kMaxLevel;
    if (level < 0) {
        engine::logWarning("unit class %d: level %d taken as 0", classId, level);
        level = 0;
    }
    resetParam();
    if (!isKnownClass(classId)) return;  // stays at zero stats

    // Single precision, truncated, in this order: the tables were tuned on it.
    // Sums saturate, so a table value that slipped past its range cannot wrap.
    using SaturatingMath::add;
    using SaturatingMath::truncToInt;
    const float L = static_cast<float>(level);
    // At level 10 this adds 87 hit points (87.75 cut), 4 to each attack and 2 to each defence. An
    // attack or defence that is zero in the table stays zero at every level.
    maxHp = add(maxHp, truncToInt(L * kHpGrowth));
    if (att > 0) att = add(att, truncToInt(L * kAttackGrowth));
    if (matt > 0) matt = add(matt, truncToInt(L * kAttackGrowth));
    if (def > 0) def = add(def, truncToInt(L * kDefenceGrowth));
    if (mdef > 0) mdef = add(mdef, truncToInt(L * kDefenceGrowth));
    // The ratio is multiplied in before the cut: level 10 with ratio 2 gives 105, where cutting
    // 52.5 first would give 104.
    cost = add(cost, truncToInt(L * kCostGrowth * static_cast<float>(ratio)));
    // Classes above 88, the giant bosses among them, may exceed 9999. The cap comes before hp is
    // copied, so both agree.
    if (classId <= kHpCapLastClass && maxHp > kHpCap) maxHp = kHpCap;
    hp = maxHp;
}

// --- hit points, facing, place ---------------------------------------------------

void Unit::setDamage(int amount) {
    // Worked out in 64 bits, as subtracting a large negative amount would overflow an int.
    const long long left = static_cast<long long>(hp) - amount;
    hp = static_cast<int>(left < INT_MIN ? INT_MIN : (left > INT_MAX ? INT_MAX : left));
    if (hp > 0) {
        // Healing 30 at 90 of 100 gives 120, cut back to 100.
        if (hp > maxHp) {
            hp = maxHp;
            if (hpBarBack) hpBarBack->setVisible(true);
        }
        return;
    }
    // Reaching exactly 0 is death as well. bodyGone is not set here, so the unit is not yet over
    // in the sense of isOver, and no later healing through this method sets alive again.
    alive = false;
    hp = 0;
    remainTicks = kCorpseTicks;
    if (classId != ClassCastle && hpBarBack) hpBarBack->setVisible(false);
}

// Turrets use eight facings, 0..7, and other units four, one for each quadrant. When no case fits,
// the previous facing stays.
void Unit::setDirection(const engine::Vec2& targetPos) {
    const float x = getPositionX();
    const float y = getPositionY();
    const float tx = targetPos.x;
    const float ty = targetPos.y;
    if (classId == ClassTurret) {
        // From (100, 100), a target at (80, 20) is only 20 away sideways and gives 0; one at (40,
        // 20) is 60 away and gives 1.
        if (std::fabs(x - tx) < 40.0f && y > ty) {
            direction = 0;
        } else if (x > tx) {
            if (y > ty)
                direction = 1;
            else if (std::fabs(y - ty) < 20.0f)
                direction = 2;
            else if (y < ty)
                direction = 3;
        } else if (std::fabs(x - tx) < 40.0f && y < ty) {
            direction = 4;
        } else if (x < tx) {
            if (y < ty)
                direction = 5;
            else if (std::fabs(y - ty) < 20.0f)
                direction = 6;
            else if (y > ty)
                direction = 7;
        }
        return;
    }
    // Strict comparisons: from (100, 100) a target at (50, 150) gives 1, while one at (50, 100)
    // changes nothing.
    if (x > tx && y > ty)
        direction = 0;
    else if (x > tx && y < ty)
        direction = 1;
    else if (x < tx && y < ty)
        direction = 2;
    else if (x < tx && y > ty)
        direction = 3;
}

int Unit::getGenHeight() const { return tile ? static_cast<int>(tile->height) : 0; }

bool Unit::isSideTowerOnTile() const {
    if (!tile) return false;
    // A tower row counts only in row 0, a castle tile in any row.
    if (tile->tileKind == TileTowerRow) return tile->row == 0;
    return tile->tileKind == TileCastle;
}

float Unit::getDecoyDist() const {
    // Without an owner the distance is a large fixed number, so the decoy reads as far away.
    // Otherwise ground positions are compared, which keeps tile height out of the result.
    if (!ownerUnit) return kNoOwnerDistance;
    return getOriginPosition().distance(ownerUnit->getOriginPosition());
}

int Unit::getUnitRatio(int classId) { return UnitClassRules::getUnitRatio(classId); }
