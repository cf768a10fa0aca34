/*
 * Makes the units that a fighter's skill brings into battle: turrets, machines, minions, raised
 * undead and phantom decoys. makeSummon builds a unit and ties it to its caster, and placeSummon
 * then puts it on the board; between the two a caller can still change or drop it. The castle
 * machine skips the second step, because it becomes its maker's mount. placeSummon ends with
 * unitsChanged, which marks the target search lists as out of date.
 */
#include "battle/BattleBoard.h"
#include "battle/MapTile.h"
#include "battle/SixteenBitTextures.h"
#include "battle/SummonTable.h"
#include "battle/Unit.h"
#include "core/DataManager.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using engine::RefPtr;
using engine::Vec2;

namespace {
constexpr int kNearestEnemy = 10102;
constexpr int kAttack = 20101;
constexpr float kDecoyShort = 180.0f;
constexpr size_t kMaxDecoys = 10;
constexpr int kDecoyTicks = 4;
constexpr uint8_t kDecoyOpacity = 120;

// A lower y gives a higher depth: y 400 gives 2600 and y 300 gives 2700, so the unit further down
// is drawn in front.
int depthAt(const Vec2& p) { return static_cast<int>(3000.0f - p.y); }
}  // namespace

Vec2 BattleBoard::sidePointOf(const Unit* u) {
    // The offset is 60 to the left or right and 6 up or down. The mask keeps the index within the
    // four entries whatever direction holds; 5, for example, reads entry 1.
    static const Vec2 kSide[4] = {{-60, -6}, {-60, 6}, {60, 6}, {60, -6}};
    return u->getPosition() + kSide[static_cast<size_t>(u->direction) & 3u];
}

// --- common placement ---------------------------------------------------------------------

Unit* BattleBoard::makeSummon(int classId, Unit* caster, const Vec2& at, int level, int serial) {
    Unit* s = nullptr;
    {
        // Lives only in this block, so it is in force for makeBoardUnit and gone before the rest
        // of the setup.
        SixteenBitTextures sixteenBit;
        s = makeBoardUnit(classId, caster->team, serial, at, level, false);
    }
    if (!s) return nullptr;
    // Every row is cleared first, so the one rule written below is all the summon has.
    // getTargetByCondition reads its condition, 10102, as the nearest enemy.
    for (int i = 0; i < Unit::kMacroRows; ++i) s->macroConditions[i] = s->macroProcesses[i] = 0;
    s->macroConditions[0] = kNearestEnemy;
    s->macroProcesses[0] = kAttack;
    s->tile = getCurrentTileAtPos(at, false);
    s->ownerUnit = caster;
    s->attackSide = caster->attackSide;
    return s;
}

// Expects a unit fresh from makeSummon, with its position set and not yet on the board; a second
// call would add it to the list twice. A negative smokeZ leaves out the smoke.
void BattleBoard::placeSummon(Unit* s, bool attackFacing, int smokeZ) {
    const Vec2 p = s->getPosition();
    s->playStartAni(p + (attackFacing ? Vec2(100.0f, 100.0f) : Vec2(-100.0f, -100.0f)));
    addChild(s, depthAt(p));
    placeShadow(s, p, kSlotZ);
    if (smokeZ >= 0) drawEffect(EffectSmoke, p, static_cast<float>(smokeZ), 1, 1.0f, 1.0f, 1.0f);
    units.pushBack(s);
    s->onBoard = true;
    // Comes after the unit has joined the list, so lists rebuilt from here on contain it.
    unitsChanged();
}

// --- the meister ----------------------------------------------------------------------------

void BattleBoard::setTurret(engine::Node*, Unit* m) {
    if (!livingFighter(m)) return;
    playEffectSound("sound/se_mechanical.wav");
    // The serial is used up even when no unit comes back. Serials can have gaps, but they still
    // rise in board order.
    Unit* turret = makeSummon(ClassTurret, m, m->goalPos, m->level, nextSerial++);
    if (!turret) return;
    // The turret faces by team, not by side.
    placeSummon(turret, turret->team == TeamPlayer, depthAt(turret->getPosition()) + 1);
    // Reached only once the turret stands on the board, so failed attempts are not counted.
    ++turretCount;
    turret->aiPhase = 1;
}

void BattleBoard::makeBattleMachine(engine::Node*, Unit* m) {
    if (!livingFighter(m)) return;
    playEffectSound("sound/se_mechanical.wav");
    Unit* machine = makeSummon(ClassBattleMachine, m, m->goalPos, m->level, nextSerial++);
    if (!machine) return;
    placeSummon(machine, machine->attackSide, depthAt(machine->getPosition()) + 1);
    machine->aiPhase = 1;
}

void BattleBoard::makeCastleMachine(engine::Node*, Unit* m) {
    if (!livingFighter(m)) return;
    playEffectSound("sound/se_mechanical.wav");
    // The rider's serial; never on the board itself.
    Unit* machine = makeSummon(ClassCastleMachine, m, m->getPosition(), m->level, m->serial);
    if (!machine) return;
    // Flag and machine are set before the calls below, so that idle, attack end and HP bar are
    // worked out with the mount in place.
    m->mounted = true;
    m->setMountUnit(machine);  // the previous one goes
    drawEffect(EffectSmoke, m->getPosition(), static_cast<float>(m->getLocalZOrder() + 1), 1, 1.0f, 1.0f, 1.0f);
    toIdleAction(m, m);
    attackEnd(m, m);
    updateUnitHpBar(m);
}

// --- minions and undead -----------------------------------------------------------------------

void BattleBoard::recallMop(engine::Node*, Unit* c) {
    if (!livingFighter(c)) return;
    const int minion = SummonTable::minionOf(c->classId);
    if (minion == 0) {
        engine::logWarning("BattleBoard: class %d has no minion; nothing summoned", c->classId);
        return;
    }
    const Vec2 p = sidePointOf(c);
    // The caster's goalPos takes the same point at which the minion will stand.
    c->goalPos = p;
    showParticle("particle/makeUndead.plist", p, static_cast<int>(10000.0f - p.y), 0.2f * dataManager->battleSpeedFactor);
    Unit* s = makeSummon(minion, c, p, c->level, nextSerial++);
    if (!s) return;
    placeSummon(s, s->attackSide, c->getLocalZOrder() + 1);
}

void BattleBoard::makeUndeadImpact(Unit* n, int skill) {
    if (!livingFighter(n)) return;
    const int undead = SummonTable::undeadOf(skill);
    if (undead == 0) {
        engine::logWarning("BattleBoard: necromancer skill %d raises nothing", skill);
        return;
    }
    // A body the tick has hidden, or one already raised, is over.
    Unit* corpse = n->target;
    if (!present(corpse) || corpse->alive || corpse->bodyGone || corpse->remainTicks <= 0) return;
    // Keeps the corpse in memory to the end of the function, where it is still written to and
    // queued.
    RefPtr<Unit> held(corpse);
    const Vec2 p = corpse->getPosition();
    showParticle("particle/makeUndead.plist", p, static_cast<int>(10000.0f - p.y), 0.2f * dataManager->battleSpeedFactor);
    // Team and side come from the necromancer, the level from the corpse, so a fallen enemy rises
    // on the raiser's side.
    Unit* s = makeSummon(undead, n, p, corpse->level, nextSerial++);
    if (!s) return;
    placeSummon(s, s->attackSide, -1);
    // Consumed at once: no second raise or rebirth; the next frame takes it off.
    corpse->remainTicks = 0;
    // The test keeps a corpse that is already queued from being entered twice.
    if (!pendingRemoval.contains(corpse)) pendingRemoval.pushBack(corpse);
}

// --- phantom decoys ------------------------------------------------------------------------------

void BattleBoard::decoyAttack(engine::Node*, Unit* g) {
    if (!livingFighter(g)) return;
    // At most 1: a guard of level 40 makes phantoms of level 1.
    const int level = std::min(g->level, 1);
    engine::RefVector<Unit> made;  // holds the candidates until they are placed or dropped
    const engine::RefVector<Unit> snapshot = units;
    for (Unit* u : snapshot) {
        if (!present(u) || !u->alive || u->classId > 600 || u->team == g->team) continue;
        if (!u->tile || u->tile->tileKind != TilePlain) continue;
        // Short of the enemy on the line from the guard; behind the guard when close.
        const Vec2 from = g->getPosition();
        const Vec2 to = u->getPosition();
        const float d = trueDistance(g->getOriginPosition(), u->getOriginPosition());
        // With d = 450 the factor is 270 / 450 = 0.6, so the phantom stands 0.6 of the way to the
        // enemy. With d = 90 it is -90 / 90 = -1, as far behind the guard as the enemy is in
        // front.
        const Vec2 spot = insideBoard(from + (to - from) * ((d - kDecoyShort) / d));
        Unit* phantom = makeSummon(ClassDecoy, g, spot, level, nextSerial++);
        if (!phantom) continue;
        phantom->remainTicks = kDecoyTicks;
        made.pushBack(phantom);
    }
    // Plain pointers for sorting and cutting; made still owns the phantoms, so it must outlive
    // this vector.
    std::vector<Unit*> kept(made.begin(), made.end());
    // Of 14 candidates the ten with the smallest getDecoyDist stay, and the other four are never
    // placed. The stable sort keeps equal distances in board order.
    if (kept.size() > kMaxDecoys) {
        std::stable_sort(kept.begin(), kept.end(), sortShortDistUnitsByDecoy);
        kept.resize(kMaxDecoys);
    }
    for (Unit* phantom : kept) {
        if (phantom->bodySprite) phantom->bodySprite->setOpacity(kDecoyOpacity);
        placeSummon(phantom, phantom->attackSide, depthAt(phantom->getPosition()) + 1);
    }
}
