/*
 * Converts between a unit class, its castle slot id and its building line by scanning kLines. Slot
 * id and class convert both ways, while ids above 2000 pass straight through the two index
 * functions and a miss gives 0.
 */
#include "core/BuildLines.h"

#include <cstddef>

namespace {
constexpr int kBuildingKindLimit = 2000;  // ids above are buildings, stored as themselves
}

int BuildLines::getbuildLayerIndex(int kind, int classId) {
    if (kind > kBuildingKindLimit) return kind;
    for (const Line& line : kLines)
        for (int ordinal = 0; ordinal < kMaxLineClasses; ++ordinal)
            if (line.classes[ordinal] != 0 && line.classes[ordinal] == classId)
                return line.kind + ordinal + 1;
    return 0;
}

int BuildLines::getbuildIndexByLayer(int slotId) {
    if (slotId > kBuildingKindLimit) return slotId;
    // 1203 holds class 7 and rounds down to 1200; 1206 is an unused ordinal and gives 0.
    return getClassIDByLayer(slotId) != 0 ? slotId / 100 * 100 : 0;
}

int BuildLines::getClassIDByLayer(int slotId) {
    for (const Line& line : kLines) {
        // In 64 bits: ids read from a file can be anywhere in the int range.
        long long ordinal = static_cast<long long>(slotId) - line.kind;
        if (ordinal >= 1 && ordinal <= kMaxLineClasses) return line.classes[static_cast<std::size_t>(ordinal - 1)];
    }
    return 0;
}

int BuildLines::getLineOfClass(int classId) {
    if (classId < 1 || classId > kClassCount) return 0;
    for (const Line& line : kLines)
        for (int c : line.classes)
            if (c == classId) return line.kind;
    return 0;
}

int BuildLines::getLineFirstSpecialty(int kind) {
    for (const Line& line : kLines)
        if (line.kind == kind) return line.firstSpecialty;
    return 0;
}
