#include "army/FormationSceneTexts.h"

#include <cstddef>

// Unlock-condition texts of classes 3..25, by class.
const std::array<int, FormationSceneTexts::kLockedClassCount> FormationSceneTexts::kUnlockConditionIds = {{
    10154,  // 3 scout
    10152,  // 4 thief
    10153,  // 5 healer
    10156,  // 6 warrior
    10155,  // 7 sniper
    10157,  // 8 sorcerer
    10158,  // 9 knight
    10159,  // 10 ninja
    10160,  // 11 alchemist
    10161,  // 12 temple knight
    10162,  // 13 cannoneer
    10163,  // 14 necromancer
    10164,  // 15 nightmare
    10165,  // 16 assassin
    10166,  // 17 cleric
    10167,  // 18 paladin
    10168,  // 19 meister
    10169,  // 20 summoner
    10170,  // 21 holy knight
    10171,  // 22 shadow knight
    10172,  // 23 priest
    10173,  // 24 royal guard
    10174,  // 25 wizard
}};

int FormationSceneTexts::unlockConditionId(int classId) {
    if (classId < kFirstLockedClass || classId >= kFirstLockedClass + kLockedClassCount) return 0;
    return kUnlockConditionIds[static_cast<std::size_t>(classId - kFirstLockedClass)];
}
