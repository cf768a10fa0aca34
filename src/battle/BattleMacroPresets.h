#pragma once

#include <array>

// The default battle macros: one preset per player class and per group of
// monsters. Unit::setResetMacro and Unit::setBestMacro fill a unit from here.
class BattleMacroPresets {
public:
    static constexpr int kRuleCount = 6;
    static constexpr int kPresetCount = 33;

    static constexpr int kConditionNearestEnemy = 10102;
    static constexpr int kProcessAttack = 20101;
    static constexpr int kProcessFirstSkill = 20201;
    static constexpr int kProcessLastSkill = 20204;

    // Six condition codes, then six process codes; empty rows are 0 -> 0.
    struct Preset {
        int conditions[kRuleCount];
        int processes[kRuleCount];
    };
    static const std::array<Preset, kPresetCount> kPresets;

    // Row of the table for a class: player classes 1..25 have their own, the
    // monsters share group rows, every other class takes the last one.
    static int presetIndexForClass(int classId);
    static const Preset& presetForClass(int classId) { return kPresets[presetIndexForClass(classId)]; }
};
