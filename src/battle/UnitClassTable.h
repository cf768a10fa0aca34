#pragma once

#include <span>

// Constants a new unit takes on from its class. The stats themselves come from
// the unit-parameter table, not from here.
struct UnitClassRow {
    // Which skill animations the class builds.
    struct Pictures {
        int slots = 0;           // bit k: slot k from skill picture k, 8 frames
        int chargePicture = -1;  // run and return phases of a charge from this picture, 4 frames
        bool jump = false;       // the four slots of a jump attack
        int fastSlot = -1;       // slot played at the faster frame delay
        bool castleMachine = false;
    };

    int classId = 0;
    const char* key = "";
    int nameId = 0;                  // localized display name
    const char* fixedName = nullptr; // a fixed text in place of nameId
    int skillCount = 0;
    int normalAttackKind = 0;
    int skillAttackKind = 0;
    int trait = 0;
    int magic = 0;  // kMagicNormal | kMagicSkill
    int skillCosts[4] = {};
    int skillUnlockLevels[4] = {};
    int skillNameIds[4] = {};
    int skillTextIds[4] = {};  // 0: an empty description
    Pictures pictures;
};

class UnitClassTable {
public:
    static constexpr int kMagicNormal = 1;
    static constexpr int kMagicSkill = 2;
    static constexpr int kChargeFrames = 4;
    static constexpr int kSkillFrames = 8;

    // Null for a class id outside the table.
    static const UnitClassRow* find(int classId);
    // Player classes, then monsters and the battle machine, then the special ids.
    static std::span<const UnitClassRow> rows();
};
