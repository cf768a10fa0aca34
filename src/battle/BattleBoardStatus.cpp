#include "battle/BattleBoard.h"
#include "battle/BuffObj.h"
#include "battle/DamageObject.h"
#include "battle/Unit.h"
#include "engine/2d/Sprite.h"

// The plain forms of the status operations; the status effects of each type
// come with the skills.

namespace {
bool present(const Unit* u) { return u && u->isExistUnit(); }
}  // namespace

void BattleBoard::removeBuffUnit(Unit* unit, int buffType) {
    if (!present(unit) || unit->classId > 600) return;
    for (size_t i = 0; i < unit->buffs.size(); ++i) {
        BuffObj* b = unit->buffs.at(i);
        if (b->buffType != buffType) continue;
        b->removed = true;
        if (b->iconSprite && b->iconSprite->getParent()) b->iconSprite->removeFromParent();
        unit->buffs.erase(i);
        return;
    }
}

void BattleBoard::healingProcessUnit(Unit* unit, int amount) {
    if (!present(unit) || !unit->alive) return;
    unit->setDamage(amount);
    showDamageNum(amount, unit->getPosition(), unit->team);
    updateUnitHpBar(unit);
}

void BattleBoard::removeUnitSpecailState(Unit* unit) {
    if (!present(unit) || unit->classId > 600) return;
    unit->specialState = SpecialNone;
    unit->canAct = true;
}

void BattleBoard::removeDamageObj(DamageObject* object) {
    if (!object) return;
    engine::RefPtr<DamageObject> keep(object);
    object->removed = true;
    for (engine::Node* picture : {static_cast<engine::Node*>(object->groundSprite), static_cast<engine::Node*>(object->fireSprite)})
        if (picture && picture->getParent() == this) removeChild(picture);
    if (object->getParent() == this) removeChild(object);
    damageObjects.eraseObject(object);
}
