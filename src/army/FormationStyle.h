#pragma once

#include <string>

#include "engine/base/Types.h"

namespace engine {
class Label;
class Sprite;
}

// Fonts, label style and small placement rules shared by the formation
// screen's layers.
class FormationStyle {
public:
    static constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
    static constexpr const char* kTextFont = "fonts/NotoSansCJKjp-Medium.otf";
    static constexpr const char* kSheet = "ui/formation.plist";
    static constexpr const char* kClickSound = "sound/se_click1.wav";
    static constexpr const char* kTickSound = "sound/se_click2.wav";
    static constexpr const char* kEquipSound = "sound/se_equip.wav";
    static constexpr const char* kSmokeSound = "sound/se_smoke.wav";

    // Where nodes nobody should see are parked.
    static const engine::Vec2 kParked;

    // A label in the font, with the black (2, -2) drop shadow every label here has.
    static engine::Label* makeLabel(const std::string& text, const char* font, float size,
                                    const engine::Size& box = engine::Size::ZERO);
    // The campaign's level of a player class; 1 for any other class.
    static int classLevel(int classId);
    // Depth of a unit standing at y: lower on the board is nearer.
    static int depthOf(float y) { return static_cast<int>(1000.0f - y); }
    static void playSound(const char* file);
    // Adds a drag step to the distance since the strip's last tick sound and
    // plays the tick once it passes 100 points.
    static void tickEvery100(float& distance, float step);
    // Where a glide that came to rest past an end of [lo, hi] settles.
    static float restInside(float pos, float lo, float hi);
    // "selectEffect.png", additive, blinking between opacity 80 and 120 for
    // ever, parked.
    static engine::Sprite* makeBlinkingMarker();
};
