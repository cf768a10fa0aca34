#pragma once

#include "engine/2d/Node.h"
#include "engine/base/Types.h"

// The pictures and texts of a nation on the slot cards and the nation panel.
struct NationCardArt {
    const char* band;
    const char* flag;
    int descriptionText;
    int nameText;
    engine::Color3B nameColour;
};

// Nation 1..3; null for any other.
const NationCardArt* nationCardArt(int nation);

// The nation's band at the card's centre and its flag near the top.
void addNationArt(engine::Node* card, const NationCardArt& art);
