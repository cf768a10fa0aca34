#pragma once

#include <array>
#include <string>

// Texts of the building kinds that only the castle screen shows: the line of
// the kind list and the build popup's description. (The name under a picture
// belongs to the picture.)
class BuildingTexts {
public:
    struct Row {
        int kind;
        int listText;
        int descriptionText;  // unit buildings: formatted with the class's name
    };
    static constexpr int kKindCount = 8;
    static const std::array<Row, kKindCount> kRows;

    // Null for a kind that is no building.
    static const Row* find(int kind);
    static std::string listNameOf(int kind);
};
