#pragma once

#include <vector>

#include "army/FormationScene.h"
#include "army/UnitListLayer.h"
#include "battle/MapTile.h"
#include "battle/Unit.h"
#include "core/BuildLines.h"
#include "core/UserData.h"
#include "engine/base/Types.h"
#include "support/Input.h"

// Where a player's finger goes on the formation screen, and the class levels
// that let it place classes; shared by the screen's tests and the battle's.
namespace formation_taps {

inline constexpr float kCentreX = 480.0f;

// Gives a player class a level through the next free building slot of the
// player's nation (slotsUsed counts the slots taken so far); false when none.
inline bool setClassLevel(UserData* campaign, int classId, int level, int& slotsUsed) {
    int used = 0;
    for (CastleObj* c : campaign->castles) {
        if (c->nation != campaign->myNation) continue;
        for (int s = 0; s < CastleObj::kSlots; ++s, ++used) {
            if (used != slotsUsed) continue;
            c->buildLayers[s] = BuildLines::getbuildLayerIndex(0, classId);
            c->buildLevels[s] = level;
            ++slotsUsed;
            campaign->unitOpenFlags[classId - 1] = level > 0 ? 1 : 0;
            return true;
        }
    }
    return false;
}

// Where a unit on the tile stands on the screen (the middle of its diamond).
inline engine::Vec2 tileCentre(const FormationScene* screen, int x, int y) {
    MapTile* t = screen->getCurrentTileAtXY(x, y);
    return engine::Vec2(kCentreX + t->basePos.x, t->basePos.y + 150.0f);
}

// A finger position whose carried unit lands on the tile.
inline engine::Vec2 dropPointFor(const FormationScene* screen, int x, int y) {
    return tileCentre(screen, x, y) + engine::Vec2(10.0f, -10.0f);
}

// The strip card's screen centre for its touch box.
inline engine::Vec2 cardPoint(const FormationScene* screen, int classId) {
    Unit* card = screen->unitList->cards[static_cast<size_t>(classId - 1)];
    return card->getPosition() + screen->unitList->getPosition() + engine::Vec2(0.0f, 20.0f);
}

inline void dragPath(const engine::Vec2& from, const engine::Vec2& to, int steps = 6) {
    std::vector<engine::Vec2> path;
    for (int i = 0; i <= steps; ++i) path.push_back(from + (to - from) * (static_cast<float>(i) / steps));
    testing_support::drag(path);
}

// Across first, then down: a straight drag from the strip down to the board
// has components that cancel and counts as a tap.
inline void bentDrag(const engine::Vec2& from, const engine::Vec2& to) {
    const engine::Vec2 corner(to.x, from.y);
    std::vector<engine::Vec2> path;
    for (int i = 0; i <= 4; ++i) path.push_back(from + (corner - from) * (i / 4.0f));
    for (int i = 1; i <= 4; ++i) path.push_back(corner + (to - corner) * (i / 4.0f));
    testing_support::drag(path);
}

}  // namespace formation_taps
