#pragma once

#include <array>

// Text ids of the formation screen.
class FormationSceneTexts {
public:
    static constexpr int kLockedLead = 10151;  // "%s is still locked.\n"
    static constexpr int kCopy = 10737;
    static constexpr int kPaste = 10738;
    static constexpr int kFirstLockedClass = 3;  // soldiers and archers are never locked
    static constexpr int kLockedClassCount = 23;

    static const std::array<int, kLockedClassCount> kUnlockConditionIds;
    // The class's unlock condition text; 0 outside classes 3..25.
    static int unlockConditionId(int classId);
};
