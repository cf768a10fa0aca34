#pragma once

#include <array>

namespace engine {
class Sprite;
}

// Rank grades 0..18 by rank points: thresholds, daily action points, usable
// formation boards and grade pictures. The world map's statics forward here.
class RankTable {
public:
    static constexpr int kGradeCount = 19;
    static constexpr int kTopGrade = kGradeCount - 1;
    static constexpr const char* kGradeSheet = "ui/rankGrade.plist";

    struct Row {
        int lowestPoints;  // least rank points that give the grade
        int activePoints;  // daily action-point maximum
        int boards;        // usable formation boards
        const char* picture;
    };
    static const std::array<Row, kGradeCount> kRows;

    // Highest grade whose lowest points the value reaches (0 below 100).
    static int getRankIndex(int rankPoints);
    // Lowest points of the grade; 100 for grade 1 or below, 496000 above 17.
    static int getCurrentRankPoint(int grade);
    // 600 outside 0..17.
    static int getMaxActivePoint(int grade);
    // 5 outside 0..18.
    static int getFormationCount(int grade);
    // Frame name in the grade sheet; the vagabond's outside 0..18.
    static const char* getGradeFrameName(int grade);
    // A new sprite of the grade's picture; loads the grade sheet first.
    static engine::Sprite* getGradeSprite(int grade);
};
