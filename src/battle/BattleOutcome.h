#pragma once

#include <vector>

#include "engine/base/RefVector.h"

class Unit;
class UserData;
struct UnitTempObj;

enum BattleResult { ResultUndecided = 0, ResultVictory = 1, ResultDefeat = 2 };

// How a fight ends and what it leaves in the campaign: the verdict, the
// rewards, the counters of the result board and the write-back. The battle
// screen drives them; each is checked here on its own.
class BattleOutcome {
public:
    struct Rewards {
        int rankPoints = 0;
        int warFunds = 0;
    };

    // What the rewards are paid from.
    struct Fight {
        int result = ResultDefeat;
        int battleSide = 0;
        bool retreat = false;
        int battleClock = 0;
        int stolenFunds = 0;
        int spentEther = 0;
        int removedUnitCount = 0;
        int gameDay = 1;
        int maxDurability = 0;  // of the defender castle
    };
    static Rewards rewards(const Fight& fight);

    // What the end check looks at, every frame of a running fight.
    struct Standing {
        int battleSide = 0;
        int castleHp = 1;
        int battleClock = 1;
        bool playerOut = false;
        bool enemyOut = false;
        int playerAlive = 0;
        int enemyAlive = 0;
    };
    static int endCheck(const Standing& standing);

    // One frame of a shown ether value rolling toward the real one; a
    // negative real value shows as 0.
    static int rollStep(int shown, int real);
    // One frame of the result board's counters.
    static int rankCountStep(int shown, int target);
    static int fundsCountStep(int shown, int target);

    // Text id and badge nation of the result message.
    static int messageTextId(int battleSide, int result);
    static int badgeNation(int battleSide, int result, int myNation, int defenderOwner, int enemyNation);

    // What the write-back needs of the fight's end.
    struct Ending {
        int battleSide = 0;
        int result = ResultDefeat;
        int attackerCastleIndex = 0;
        int defenderCastleIndex = 0;
        int playerEther = 0;
        int enemyEther = 0;
        int castleHp = 0;
        Rewards rewards;
    };
    // Funds, rank points, the leaderboard, the achievements and the castles.
    // The garrison is taken over (deleted when not used). False, logged, when a
    // castle index is out of range: nothing is written then.
    static bool writeBack(UserData& campaign, const Ending& ending, std::vector<UnitTempObj*> garrison);

    // The player's units that man a won defence: present, alive, of the
    // player's team before any charm, one of the 25 player classes with no
    // owner unit, on a tower row or castle column tile; in board order.
    static std::vector<UnitTempObj*> garrisonFromBoard(const engine::RefVector<Unit>& units);
    // A unit's team before any charm turned it.
    static int originalTeam(const Unit* unit);
};
