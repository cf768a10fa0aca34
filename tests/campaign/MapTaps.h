#pragma once

#include "campaign/WorldMapLayer.h"
#include "engine/2d/MenuItem.h"
#include "support/NodeFinder.h"

// Where a player's finger finds things on the world map; shared by the map's
// tests, the castle journey and the whole-game journey.
namespace map_taps {

// The button of the castle with this index (0..40), or null.
inline engine::Node* castleButton(int index) {
    for (engine::Node* n : testing_support::findNodes([&](engine::Node* n) {
             return n->getTag() == index + WorldMapLayer::kCastleTagBase && dynamic_cast<engine::MenuItem*>(n) != nullptr;
         }))
        return n;
    return nullptr;
}

}  // namespace map_taps
