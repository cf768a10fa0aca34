#include "battle/BattleBoard.h"

// Filled by the fight and the skills; until then a missile still lands and goes.
void BattleBoard::attackImpact(Unit*, Unit*, int) {}
void BattleBoard::headShot(Unit*) {}
void BattleBoard::toDieAction(Unit*) {}
void BattleBoard::removeAllBuffUnit(Unit*) {}
void BattleBoard::removeUnitSpecailState(Unit*) {}
void BattleBoard::icingBottleImpact(Unit*, Unit*) {}
void BattleBoard::miracleBottleImpact(Unit*, Unit*) {}
void BattleBoard::protectBottleImpact(Unit*, Unit*) {}
void BattleBoard::rebirthBottleImpact(Unit*, Unit*) {}
void BattleBoard::healBottleImpact(Unit*, Unit*) {}
void BattleBoard::makeFireObject(const engine::Vec2&, int, int, bool) {}
void BattleBoard::drawFireBomb(const engine::Vec2&) {}
