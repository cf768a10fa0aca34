/*
 * Looks up a class's price ratio and tests unlock conditions against a side's levels.
 */
#include "core/UnitClassRules.h"

#include "core/DataManager.h"
#include "engine/base/Log.h"

int UnitClassRules::getUnitRatio(int classId) {
    const UnitParam* param = DataManager::getInstance()->getUnitParam(classId);
    if (!param) {
        engine::logError("no unit parameters for class %d: ratio 0", classId);
        return 0;
    }
    return param->ratio;
}

bool UnitClassRules::unlockRuleHolds(const UnlockRule& rule, const int* levels, bool rival) {
    for (const Condition& c : rule.conditions) {
        if (c.classId == 0) continue;
        int threshold = rival ? c.rivalThreshold : c.threshold;
        // The comparison is strict: level 5 does not meet threshold 5, level 6 does. A rule whose
        // conditions are all unused holds.
        if (levels[c.classId - 1] <= threshold) return false;
    }
    return true;
}
