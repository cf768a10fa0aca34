#pragma once

#include "engine/2d/Scene.h"
#include "engine/base/Types.h"

namespace engine {
class Label;
}

enum BattleState { BattleSetUp = 0, BattleRunning = 1, BattleCounting = 2, BattleShown = 3 };

// The battle screen. For now only what the board reads and writes: both sides'
// ether, the state, cost-free time and the ether boost, and the labels of the
// clock and the two timers (the screen builds and places them).
class BattleScene : public engine::Layer {
public:
    static BattleScene* create();
    bool init() override;

    // The only way ether is gained: team 1's gain is multiplied by the boost
    // rate, any other team's is not. The point is where the ball came from.
    void drawEtherBall(int amount, const engine::Vec2& point, int team);

    const char* typeName() const override { return "BattleScene"; }

    int battleState = BattleSetUp;
    int playerEther = 0;
    int enemyEther = 0;
    bool costFree = false;
    int costFreeSeconds = 0;
    int etherBoostSeconds = 0;
    int etherGainRate = 1;
    engine::Label* timeLabel = nullptr;
    engine::Node* costFreeLabel = nullptr;
    engine::Node* etherBoostLabel = nullptr;
};
