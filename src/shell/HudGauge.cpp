/*
 * Shows figures as text with a bar cropped to match. addDayPanel leaves the points text empty and
 * the bar uncut; passing both to show fills them in.
 */
#include "shell/HudGauge.h"

#include <algorithm>

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/base/TextUtils.h"

namespace HudGauge {

void show(engine::Label* label, engine::Sprite* bar, int value, int maximum) {
    if (label) label->setString(engine::TextUtils::format("%d /%d", value, maximum));
    if (!bar) return;
    // 45 of 120 gives 0.375 x 172 = 64.5, cut to 64. A maximum of 0 or less skips the division and
    // gives an empty bar, as does a negative value through the max below.
    int width = maximum > 0 ? static_cast<int>(static_cast<float>(value) / static_cast<float>(maximum) * kBarWidth) : 0;
    bar->setTextureRect(engine::Rect(0, 0, static_cast<float>(std::max(0, width)), 4));
}

DayPanel addDayPanel(engine::Node* screen, int gameDay, const engine::Size& visible) {
    DayPanel out;
    auto* days = engine::Sprite::createWithSpriteFrameName("days.png");
    days->setAnchorPoint({1, 1});
    days->setPosition(visible.width - 10, visible.height - 56);
    screen->addChild(days, 12);
    out.day = engine::LabelAtlas::create(engine::TextUtils::format("%d", gameDay), "ui/numSpr2.png", 30, 46, '.');
    out.day->setScale(0.8f);
    // Anchored at the right, so longer numbers grow to the left. Positions of the panel's children
    // are relative to the panel, not the screen.
    out.day->setAnchorPoint({1, 0});
    out.day->setPosition(182, 32);
    days->addChild(out.day);
    out.points = engine::Label::createWithTTF("", "fonts/Trebuchet MS Bold Italic.ttf", 16);
    out.points->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    out.points->setAnchorPoint({1, 0});
    out.points->setPosition(178, 10);
    days->addChild(out.points, 13);
    out.bar = engine::Sprite::create("ui/gauge_smallBar.png");
    out.bar->setAnchorPoint({0, 0});
    out.bar->setPosition(5, 6);
    days->addChild(out.bar);
    return out;
}

}  // namespace HudGauge
