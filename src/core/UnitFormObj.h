/*
 * Holds a board's units as raw owning pointers; copying is disabled because two boards would
 * delete the same units.
 */
#pragma once

#include <vector>

#include "core/UnitTempObj.h"

// One formation board; owns its units.
struct UnitFormObj {
    std::vector<UnitTempObj*> formUnits;

    UnitFormObj() = default;
    UnitFormObj(const UnitFormObj&) = delete;
    UnitFormObj& operator=(const UnitFormObj&) = delete;
    ~UnitFormObj() { clearUnits(); }
    void clearUnits();
};
