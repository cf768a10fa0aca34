#pragma once

class BattleBoard;

namespace engine {
class Node;
}

// What the deployment strip and the heroes panel reach on the battle screen:
// the fight's ether and state, the board, and the screen's reactions to a
// deployment or a hero card. The battle screen implements it.
class BattleStripHost {
public:
    virtual ~BattleStripHost() = default;

    virtual int battleStateNow() const = 0;
    virtual int& playerEtherRef() = 0;
    virtual int& enemyEtherRef() = 0;
    virtual bool isCostFree() const = 0;
    // The current single-finger touch moved more than the drag threshold.
    virtual bool isTouchMoved() const = 0;
    virtual BattleBoard* hostBoard() const = 0;
    virtual engine::Node* hostSideMenu() const = 0;
    virtual engine::Node* hostUnitLimitNotice() const = 0;

    virtual void heroBtnCoolTimeCheck() = 0;
    virtual void centerMovingAtUnitAttack(int formationIndex, int team) = 0;
    virtual void centerMovingAtUnitDefense(int formationIndex, int team) = 0;
    virtual void showNotEnoughEtherPop() = 0;
    virtual void showHeroCardActiveAbility(int heroId) = 0;
    virtual void closeHeroesCallback() = 0;
};
