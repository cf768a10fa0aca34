/*
 * Decides how a fight ends, what it pays and what it leaves in the campaign. Most functions
 * compute from their arguments alone; writeBack changes the campaign and calls the platform
 * services, and garrisonFromBoard allocates the units it returns. A result as endCheck gives it is
 * an input of rewards, of the message functions and, inside an Ending, of writeBack. The garrison
 * list can go along to writeBack, which stores it in the castle after a won defence and deletes it
 * otherwise.
 */
#include "battle/BattleOutcome.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "battle/BattleBoard.h"
#include "battle/BuffObj.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "core/BuildSettings.h"
#include "core/UnitTempObj.h"
#include "core/UserData.h"
#include "engine/base/Log.h"
#include "shell/AchievementIds.h"
#include "shell/NativeUtils.h"

namespace {

constexpr int kCleanAttackSeconds = 540;  // an attack won faster than this pays nothing
constexpr int kTruceDays = 3;

// Takes the first step smaller than the gap, so steps must be listed from large to small. With
// steps 64 and 4, a gap of 100 moves 64, then 4 at a time until 4 are left, then 1. It adds 1 even
// at a gap of 0, so the caller has to stop at the target.
int towardBySteps(int shown, int target, std::initializer_list<int> steps) {
    const int gap = target - shown;
    for (int step : steps)
        if (gap > step) return shown + step;
    return shown + 1;
}

}  // namespace

BattleOutcome::Rewards BattleOutcome::rewards(const Fight& f) {
    Rewards r;
    r.rankPoints = 20;
    if (f.result == ResultVictory) {
        r.warFunds = std::max(0, BattleBoard::kBattleSeconds - f.battleClock) * 8 +
                     static_cast<int>(static_cast<float>(f.maxDurability) * 0.85f) + std::min(f.stolenFunds, 1000) +
                     f.spentEther / 80 + f.removedUnitCount / 8;
    }
    const int k = f.gameDay / 8 + 1;
    // Each quotient is cut to a whole number before k multiplies it. On day 16 k is 3, so 10
    // removed units and 5000 ether give 20 + 3 * 2 + 3 * 3 = 35.
    r.rankPoints = 20 + k * (f.removedUnitCount / 4) + k * (f.spentEther / 1622);
    // The clock holds the seconds left, so a value above the limit means an early end. A defence
    // is exempt from the clock rule but not from the retreat rule.
    if (f.retreat || (f.battleSide == SidePlayerAttacks && f.battleClock > kCleanAttackSeconds)) r = Rewards{};
    return r;
}

// The castle is tested before the clock, so a castle that falls as time runs out still counts for
// the attacker. An out flag alone decides nothing while that team has units alive.
int BattleOutcome::endCheck(const Standing& s) {
    if (s.battleSide == SidePlayerAttacks) {
        if (s.castleHp < 1) return ResultVictory;
        if (s.battleClock <= 0 || (s.playerOut && s.playerAlive == 0)) return ResultDefeat;
        return ResultUndecided;
    }
    if (s.castleHp <= 0) return ResultDefeat;
    if (s.battleClock <= 0 || (s.enemyOut && s.enemyAlive == 0)) return ResultVictory;
    return ResultUndecided;
}

int BattleOutcome::rollStep(int shown, int real) {
    static constexpr int kSteps[] = {100000, 10000, 1000, 100, 14, 1};
    const int gap = std::abs(real - shown);
    int step = 0;
    // The largest step strictly below the gap is used, so the display can't pass the real value.
    // From 0 to 250 it reads 100, 200, 214, 228, 242, then climbs by 1; a gap of 1 or less snaps.
    for (int s : kSteps)
        if (gap > s) {
            step = s;
            break;
        }
    if (step == 0) return std::max(real, 0);
    return real > shown ? shown + step : std::max(shown - step, 0);
}

int BattleOutcome::rankCountStep(int shown, int target) {
    return towardBySteps(shown, target, {10864, 864, 64, 4});
}

int BattleOutcome::fundsCountStep(int shown, int target) {
    return towardBySteps(shown, target, {112864, 2864, 864, 64, 4});
}

int BattleOutcome::messageTextId(int side, int result) {
    if (side == SidePlayerAttacks) return result == ResultVictory ? 10034 : 10035;
    return result == ResultVictory ? 10036 : 10037;
}

// In all four cases this is the nation of the side that won.
int BattleOutcome::badgeNation(int side, int result, int myNation, int defenderOwner, int enemyNation) {
    if (side == SidePlayerAttacks) return result == ResultVictory ? myNation : defenderOwner;
    return result == ResultVictory ? defenderOwner : enemyNation;
}

bool BattleOutcome::writeBack(UserData& campaign, const Ending& e, std::vector<UnitTempObj*> garrison) {
    auto dropGarrison = [&garrison] {
        for (UnitTempObj* u : garrison) delete u;
        garrison.clear();
    };
    const int count = static_cast<int>(campaign.castles.size());
    if (e.attackerCastleIndex < 0 || e.attackerCastleIndex >= count || e.defenderCastleIndex < 0 ||
        e.defenderCastleIndex >= count) {
        engine::logError("battle write-back: castle index %d or %d out of range", e.attackerCastleIndex,
                           e.defenderCastleIndex);
        dropGarrison();
        return false;
    }
    CastleObj& attacker = *campaign.castles[static_cast<size_t>(e.attackerCastleIndex)];
    CastleObj& defender = *campaign.castles[static_cast<size_t>(e.defenderCastleIndex)];

    campaign.warFunds += e.rewards.warFunds;
    campaign.rankPoints += e.rewards.rankPoints;
    NativeUtils::submitScore(BuildSettings::leaderboardId(), campaign.rankPoints);

    const bool defending = e.battleSide == SidePlayerDefends;
    const bool won = e.result == ResultVictory;
    if (!defending && won) {
        defender.nation = campaign.myNation;
        defender.resetBuildObject();
        defender.truceDays = kTruceDays;
        NativeUtils::unlockAchievement(AchievementIds::kBattleVictory);
    } else if (defending && won) {
        defender.clearGarrison();
        defender.garrison = std::move(garrison);
        // The castle holds these pointers now. The list must be empty before dropGarrison runs
        // below, or it could delete units the castle keeps.
        garrison.clear();
        NativeUtils::unlockAchievement(AchievementIds::kBattleVictory);
        NativeUtils::unlockAchievement(AchievementIds::kDefenceVictory);
    } else if (defending) {
        defender.nation = attacker.nation;
        defender.resetBuildObject();
        defender.truceDays = kTruceDays;
        for (int heroId : campaign.getHeroListInCastle(e.defenderCastleIndex + 1)) campaign.escapeHeroes(heroId);
        defender.clearGarrison();
    }
    dropGarrison();

    defender.ether = std::max(0, defending ? e.playerEther : e.enemyEther);
    attacker.ether = std::max(0, defending ? e.enemyEther : e.playerEther);
    // A damaged castle keeps at least a tenth of its maximum: with 5000, an end value of 120 is
    // stored as 500 and 2000 stays 2000.
    const int floor = defender.getMaxDurability() / 10;
    defender.durability = floor >= e.castleHp ? floor : e.castleHp;
    return true;
}

// Relies on the two team numbers adding up to 3, so that 3 - team is the other one. A charm
// already marked removed is ignored.
int BattleOutcome::originalTeam(const Unit* unit) {
    for (const BuffObj* b : unit->buffs)
        if (b->buffType == BuffCharm && !b->removed) return 3 - unit->team;
    return unit->team;
}

std::vector<UnitTempObj*> BattleOutcome::garrisonFromBoard(const engine::RefVector<Unit>& units) {
    std::vector<UnitTempObj*> out;
    for (const Unit* u : units) {
        if (!u || !u->isExistUnit() || !u->alive || u->ownerUnit || u->classId < 1 ||
            u->classId > UserData::kClassCount || originalTeam(u) != TeamPlayer || !u->tile)
            continue;
        if (u->tile->tileKind != TileTowerRow && u->tile->tileKind != TileCastle) continue;
        out.push_back(new UnitTempObj(u->classId, u->hp, u->tile->column, u->tile->row, u->macroConditions,
                                      u->macroProcesses));
    }
    return out;
}
