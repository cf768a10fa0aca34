/*
 * Deletes the board's units and empties the list, leaving no dangling pointers.
 */
#include "core/UnitFormObj.h"

void UnitFormObj::clearUnits() {
    for (UnitTempObj* u : formUnits) delete u;
    formUnits.clear();
}
