/*
 * Builds a stored unit, copying its macro arrays into its own storage.
 */
#include "core/UnitTempObj.h"

#include <algorithm>

UnitTempObj::UnitTempObj(int classId_, int hp_, int tileX_, int tileY_, const int* conditions,
                         const int* processes)
    : classId(classId_), hp(hp_), tileX(tileX_), tileY(tileY_) {
    // A given array must hold at least six ints.
    if (conditions) std::copy(conditions, conditions + 6, macroConditions);
    if (processes) std::copy(processes, processes + 6, macroProcesses);
}
