#pragma once

#include "engine/2d/Node.h"
#include "engine/base/Types.h"

namespace engine {
class MenuItem;
class Sprite;
}  // namespace engine

class Unit;

enum TileKind { TilePlain = 0, TileWater = 1, TileTowerRow = 3, TileCastle = 4 };

// One isometric tile of the battle, castle or formation board.
class MapTile : public engine::Node {
public:
    static constexpr float kHeightLift = 23.0f;  // points per height step

    // new, constructor, node set-up, autorelease.
    static MapTile* create(const engine::Vec2& base, int column, int row, float height);

    MapTile(const engine::Vec2& base, int column, int row, float height);
    ~MapTile() override;

    const char* typeName() const override { return "MapTile"; }

    int column = 0;
    int row = 0;
    int tileKind = TilePlain;
    float height = 0.0f;
    bool towerSlot = false;
    engine::Vec2 centre;  // where units stand and taps are tested
    engine::Vec2 basePos;
    // Castle mode; children of the tile or the board, not held here.
    engine::Sprite* towerSprite = nullptr;
    engine::Sprite* addUnitButton = nullptr;
    engine::MenuItem* trashButton = nullptr;
    Unit* placedUnit = nullptr;
};
