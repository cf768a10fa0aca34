/*
 * Looks up the constants of a unit class by id and puts them on a unit. The lookup scans the rows
 * from UnitClassTable::rows(); setClassAttribute copies the row's numbers, turns its text ids into
 * strings through DataManager, then builds the skill animations the row asks for. The two name
 * getters read the same rows without needing a unit.
 */
#include "battle/UnitClassTable.h"

#include "battle/Unit.h"
#include "core/DataManager.h"
#include "engine/base/Log.h"

namespace {
constexpr int kOtherUnitNameId = 10673;
}

// Ids have gaps, so this scans instead of indexing; with a repeated id the earlier row would win.
const UnitClassRow* UnitClassTable::find(int classId) {
    for (const UnitClassRow& row : rows())
        if (row.classId == classId) return &row;
    return nullptr;
}

bool Unit::isKnownClass(int classId) { return UnitClassTable::find(classId) != nullptr; }

void Unit::setClassAttribute() {
    const UnitClassRow* row = UnitClassTable::find(classId);
    if (!row) {
        // Ids come from save files and formations; keep the creation values.
        engine::logWarning("unknown unit class %d: no class constants, zero stats", classId);
        return;
    }
    const DataManager* data = DataManager::getInstance();
    // A fixed text wins over nameId: class 301 has nameId 0 and shows "Castle".
    displayName = row->fixedName ? std::string(row->fixedName) : data->getLocalStringData(row->nameId);
    classKey = row->key;

    normalAttackKind = row->normalAttackKind;
    skillAttackKind = row->skillAttackKind;
    skillCount = row->skillCount;
    trait = row->trait;
    // The two bits are tested apart: magic 2 gives 0 here and 1 for the skill, magic 3 gives 1 for
    // both.
    magicNormalAttack = (row->magic & UnitClassTable::kMagicNormal) ? 1 : 0;
    magicSkillAttack = (row->magic & UnitClassTable::kMagicSkill) ? 1 : 0;

    skillCosts.assign(row->skillCosts, row->skillCosts + skillCount);
    skillUnlockLevels.assign(row->skillUnlockLevels, row->skillUnlockLevels + skillCount);
    // The loop below appends, so a second call would double the lists without this.
    skillNames.clear();
    skillDescriptions.clear();
    for (int i = 0; i < skillCount; ++i) {
        skillNames.push_back(data->getLocalStringData(row->skillNameIds[i]));
        skillDescriptions.push_back(row->skillTextIds[i] ? data->getLocalStringData(row->skillTextIds[i])
                                                         : std::string());
    }

    const UnitClassRow::Pictures& pictures = row->pictures;
    if (pictures.fastSlot >= 0 && pictures.fastSlot < kSkillSlotCount)
        skillFrameDelays[pictures.fastSlot] = kFastFrameDelay;
    for (int slot = 0; slot < kSkillSlotCount; ++slot)
        if (pictures.slots & (1 << slot)) setInitSkillAnimation(slot, UnitClassTable::kSkillFrames);
    if (pictures.chargePicture >= 0) {
        setInitSkillExRunnig(pictures.chargePicture, UnitClassTable::kChargeFrames);
        setInitSkillExReturn(pictures.chargePicture, UnitClassTable::kChargeFrames);
    }
    if (pictures.jump) setInitSkillExJump();
    if (pictures.castleMachine) preLoadCastleMachine();
}

std::string Unit::getUnitClassName(int classId) {
    // The special units take their keys only through the class constants.
    if ((classId >= 1 && classId <= 25) || isMonster(classId)) {
        if (const UnitClassRow* row = UnitClassTable::find(classId)) return row->key;
    }
    return {};
}

std::string Unit::getUnitInfoName(int classId) {
    const DataManager* data = DataManager::getInstance();
    if (classId >= 1 && classId <= 25) {
        if (const UnitClassRow* row = UnitClassTable::find(classId)) return data->getLocalStringData(row->nameId);
    }
    // Ids outside 1 to 25 share this text, monsters included, though their rows have a nameId.
    return data->getLocalStringData(kOtherUnitNameId);
}
