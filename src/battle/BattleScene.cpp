#include "battle/BattleScene.h"

#include <climits>

BattleScene* BattleScene::create() { return engine::createAndInit<BattleScene>(); }

bool BattleScene::init() { return Layer::init(); }

namespace {
int addClamped(int pool, long long gain) {
    const long long sum = static_cast<long long>(pool) + gain;
    return static_cast<int>(sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : sum));
}
}  // namespace

void BattleScene::drawEtherBall(int amount, const engine::Vec2&, int team) {
    if (team == 1)
        playerEther = addClamped(playerEther, static_cast<long long>(amount) * etherGainRate);
    else
        enemyEther = addClamped(enemyEther, amount);
}
