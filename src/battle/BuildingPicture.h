#pragma once

#include <string>

namespace engine {
class Sprite;
}

// The picture of a building kind as the castle board, the build list and the
// build popup show it: the kind's picture, for a unit building with its class
// overlay, and the level bar the slots and popups put on it.
class BuildingPicture {
public:
    struct ClassRow {
        int classId;
        const char* overlay;  // "upgrade_<overlay>.png"
        int nameTextId;
    };

    // "building_attack.png", ...; null for an unknown kind.
    static const char* pictureOfKind(int kind);
    // Null for a class outside 1..25.
    static const ClassRow* classRow(int classId);
    // The name text under the picture: the class for a unit building, else the
    // kind's; 0 when there is none.
    static int nameTextId(int kind, int classId);
    static std::string name(int kind, int classId);

    // From "ui/management.plist"; the overlay is a child at (0, 0), anchor (0, 0).
    static engine::Sprite* create(int kind, int classId);
    // The level bar: level plus bonus, the bonus on its own when above 0, the name.
    static void addLevelBar(engine::Sprite* picture, int level, int bonus, const std::string& name);

    static bool isUnitBuilding(int kind) { return kind == 1100 || kind == 1200 || kind == 1300 || kind == 1400; }
};
