#pragma once

#include <array>

// Unit-building lines and the ids kept in castle building slots. A slot holds
// a building kind above 2000 as itself, or a unit building as line + ordinal
// (1101 = the attack line's first class). The castle screen's statics forward
// here.
class BuildLines {
public:
    static constexpr int kClassCount = 25;
    static constexpr int kLineCount = 4;
    static constexpr int kMaxLineClasses = 9;

    struct Line {
        int kind;  // 1100, 1200, 1300, 1400
        int firstSpecialty;  // castle ability of the line's +1 bonus
        std::array<int, kMaxLineClasses> classes;  // by ordinal 1.., 0 = unused
    };
    static const std::array<Line, kLineCount> kLines;

    // `kind` when above 2000; else the class's slot id whatever `kind` says;
    // 0 for a class outside 1..25.
    static int getbuildLayerIndex(int kind, int classId);
    // The id itself above 2000; the line of a unit slot id; 0 otherwise.
    static int getbuildIndexByLayer(int slotId);
    // The class of a unit slot id; 0 for anything else.
    static int getClassIDByLayer(int slotId);
    // Line kind of a player class (1100..1400); 0 outside 1..25.
    static int getLineOfClass(int classId);
    // First castle ability of a line kind (2010, 2013, 2016, 2019); 0 otherwise.
    static int getLineFirstSpecialty(int kind);
};
