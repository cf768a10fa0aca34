#include "battle/BattleBoard.h"

// Filled by the skills; until then a missile still lands and goes, and no
// skill row fires.
void BattleBoard::drawFireBomb(const engine::Vec2&) {}
void BattleBoard::toFireWallAction(engine::Node*, Unit*) {}
void BattleBoard::toShiningAction(engine::Node*, Unit*) {}
