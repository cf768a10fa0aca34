#pragma once

#include "engine/2d/Scene.h"
#include "engine/base/RefVector.h"

namespace engine {
class Label;
}

class MapTile;
class Unit;

// One formation board of the formation screen: its picture, number, units and
// their ether sum. Its position is its lower-left corner; the screen anchors it
// at the centre so the side boards shrink about the middle.
class FormationBoard : public engine::Layer {
public:
    static constexpr float kUnitLift = 150.0f;  // a unit stands this far above its tile's base

    static FormationBoard* create();
    ~FormationBoard() override;
    bool init() override;

    void addBoardNumber(int number);
    // A new unit of the class at the class's current level on the tile, with
    // the two six-row macro arrays copied. Null, and nothing added, without a tile.
    Unit* addNewUnit(int classId, int serial, const int* conditions, const int* processes, MapTile* tile);
    // Takes the unit off and drops the board's reference to it.
    void removeUnit(Unit* unit);
    void sumEtherValueProcess();
    void allUnitToIdle();
    void allUnitToStand();

    const char* typeName() const override { return "FormationBoard"; }

    engine::Label* etherLabel = nullptr;
    // In the order they were put on the board.
    engine::RefVector<Unit> units;
};
