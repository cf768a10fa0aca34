/*
 * Assigns unit classes to numbered macro presets and fills a unit's parallel rows of conditions
 * and processes. A unit can be reset to a plain attack or given its class preset, which is
 * filtered by skills and owned conditions for the player's own classes 1 to 25.
 */
#include "battle/BattleMacroPresets.h"

#include "battle/Unit.h"
#include "core/UserData.h"

// Classes 1 to 25 map to 0 to 24, so class 25 gives 24. Listed special classes share 25 to 30, for
// example 74 gives 26. The rest get 31 for giant bosses or 32.
int BattleMacroPresets::presetIndexForClass(int classId) {
    if (classId >= 1 && classId <= 25) return classId - 1;
    switch (classId) {
    case 58: case 62: case 63: case 68: case 69: case 72: case 76: case 77: case 78: case 80: case 81:
        return 25;
    case 73: case 74:
        return 26;
    case 59: case 71: case 79:
        return 27;
    case 66: case 67:
        return 28;
    case 84:
        return 29;
    case 82: case 83: case 85: case 86:
        return 30;
    default:
        return Unit::isGiantBoss(classId) ? 31 : 32;
    }
}

void Unit::setResetMacro() {
    for (int i = 0; i < kMacroRows; ++i) macroConditions[i] = macroProcesses[i] = 0;
    macroConditions[0] = BattleMacroPresets::kConditionNearestEnemy;
    macroProcesses[0] = BattleMacroPresets::kProcessAttack;
}

void Unit::setBestMacro() {
    using Presets = BattleMacroPresets;
    const Presets::Preset& preset = Presets::presetForClass(classId);

    if (team != TeamPlayer || classId < 1 || classId > 25) {
        // Opponents, monsters, summons and machines take the preset whole, with
        // the group shorthands made concrete.
        for (int i = 0; i < kMacroRows; ++i) {
            macroConditions[i] = UserData::getEnemyBattleMacro(preset.conditions[i]);
            macroProcesses[i] = preset.processes[i];
        }
        return;
    }

    // The player's own unit keeps only the skills it has and the conditions
    // the player owns, packed from the top.
    const UserData* campaign = UserData::getInstance();
    // Starting from zeros leaves the rows after the last kept one empty.
    int conditions[kMacroRows] = {};
    int processes[kMacroRows] = {};
    int kept = 0;
    for (int i = 0; i < kMacroRows; ++i) {
        const int process = preset.processes[i];
        if (process >= Presets::kProcessFirstSkill && process <= Presets::kProcessLastSkill) {
            const size_t skill = static_cast<size_t>(process - Presets::kProcessFirstSkill);
            // A skill the unit lacks, or one without an unlock level, is dropped before the level
            // lookup can run out of range.
            if (static_cast<int>(skill) >= skillCount || skill >= skillUnlockLevels.size()) continue;
            if (level < skillUnlockLevels[skill]) continue;
            const int owned = campaign->isExcistBattleMacro(preset.conditions[i]);
            if (owned == 0) continue;
            // Stores the id the campaign returned, not the one in the preset.
            conditions[kept] = owned;
            processes[kept] = process;
            ++kept;
        } else if (process == Presets::kProcessAttack) {
            // Attack rows always target the nearest enemy here, whatever condition the preset
            // holds.
            conditions[kept] = Presets::kConditionNearestEnemy;
            processes[kept] = process;
            ++kept;
        }
    }
    for (int i = 0; i < kMacroRows; ++i) {
        macroConditions[i] = conditions[i];
        macroProcesses[i] = processes[i];
    }
}
