#pragma once

// One stored unit of a formation board or a castle garrison.
struct UnitTempObj {
    int classId = 0;
    int hp = 0;  // kept for the file; units are rebuilt from their class
    int tileX = 0;
    int tileY = 0;
    int macroConditions[6] = {};
    int macroProcesses[6] = {};

    UnitTempObj() = default;
    // The arrays are copied when given, zero otherwise.
    UnitTempObj(int classId, int hp, int tileX, int tileY, const int* conditions = nullptr,
                const int* processes = nullptr);
};
