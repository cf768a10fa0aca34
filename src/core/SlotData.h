#pragma once

// Summary of one save slot, as kept in the slot index.
struct SlotData {
    int slotNumber = 0;
    int clearCount = 0;
    int saveYear = 0;
    int saveMonth = 0;
    int saveDay = 0;
    int nation = 0;
    int ruledWorldCount = 0;  // 0 = game over, 41 = cleared
    int warFunds = 0;
    int orbs = 0;
    int gameDay = 0;
    bool used = false;
};
