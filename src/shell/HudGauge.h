#pragma once

#include "engine/base/Types.h"

namespace engine {
class Label;
class LabelAtlas;
class Node;
class Sprite;
}  // namespace engine

// The "value /maximum" figures with their small bar (action points,
// durability), and the day panel the castle and the pub show at the top right.
namespace HudGauge {

constexpr float kBarWidth = 172.0f;

// The label shows "%d /%d"; the bar is int(value / maximum x 172) wide, 4 high.
void show(engine::Label* label, engine::Sprite* bar, int value, int maximum);

struct DayPanel {
    engine::LabelAtlas* day = nullptr;
    engine::Label* points = nullptr;
    engine::Sprite* bar = nullptr;
};
// "days.png" at (W - 10, H - 56), z 12, with the day and the action points.
DayPanel addDayPanel(engine::Node* screen, int gameDay, const engine::Size& visible);

}  // namespace HudGauge
