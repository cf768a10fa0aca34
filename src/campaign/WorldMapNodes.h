#pragma once

#include <string>

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Types.h"

namespace engine {
class Animation;
class MenuItemSprite;
}  // namespace engine

// Node recipes the world map's pieces share.
namespace WorldMapNodes {

inline constexpr const char* kTextFont = "fonts/NotoSansCJKjp-Medium.otf";
inline constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
inline constexpr const char* kClick = "sound/se_click1.wav";

// A text label with the black (2, -2) shadow.
engine::Label* shadowLabel(const std::string& text, const char* font, float size,
                           const engine::Size& box = engine::Size::ZERO,
                           engine::TextHAlignment h = engine::TextHAlignment::LEFT,
                           engine::TextVAlignment v = engine::TextVAlignment::TOP);
// Up by dy and back, each half in `half` seconds, for ever.
void bob(engine::Node* node, float dy, float half);
// Frames printf(format, i) for i in first..last, `delay` each.
engine::Animation* frameAnimation(const char* format, int first, int last, float delay);
// Runs the animation on the sprite for ever.
void animateForever(engine::Sprite* sprite, engine::Animation* animation);
// A button of two frames; the pressed frame is the normal one when empty.
engine::MenuItemSprite* button(const std::string& normal, const std::string& selected,
                               const std::function<void(engine::Ref*)>& callback);
void playClick();

}  // namespace WorldMapNodes
