/*
 * Creates an autoreleased board tile and works out its raised centre from its height.
 */
#include "battle/MapTile.h"

MapTile* MapTile::create(const engine::Vec2& base, int column, int row, float height) {
    auto* tile = new MapTile(base, column, row, height);
    if (!tile->init()) {
        delete tile;
        return nullptr;
    }
    tile->autorelease();
    return tile;
}

// A height of 2 puts centre 46 points above base; basePos keeps the unraised point.
MapTile::MapTile(const engine::Vec2& base, int column_, int row_, float height_)
    : column(column_),
      row(row_),
      height(height_),
      centre(base + engine::Vec2(0.0f, height_ * kHeightLift)),
      basePos(base) {}

MapTile::~MapTile() { removeAllChildren(); }
