#pragma once

#include <vector>

#include "engine/2d/Menu.h"

// A menu for items on a layer the finger drags: the touch is not swallowed, so
// the layer's own listener still sees it, and an item fires only when the
// finger ended within 15 points of where it went down on each axis. Only the
// end points count: a drag that comes back to its start still fires.
class ScrollMenu : public engine::Menu {
public:
    // An empty menu; items added later behave the same.
    static ScrollMenu* create();
    // create(itemA, itemB[, nullptr]): items get z 0, 1, ...; a null ends the list.
    template <class... Items>
    static ScrollMenu* create(engine::MenuItem* item, Items... rest) {
        return createWithArray(std::vector<engine::MenuItem*>{item, rest...});
    }
    static ScrollMenu* createWithArray(const std::vector<engine::MenuItem*>& items);

    bool init() override;
    bool initWithArray(const std::vector<engine::MenuItem*>& items) override;
    virtual bool initWithItemArrayScrollMenu(const std::vector<engine::MenuItem*>& items);

    // Taken only when the base menu claims the touch, so a second finger
    // changes nothing.
    bool onTouchBegan(engine::Touch* touch) override;
    // Activates, or cancels when the finger moved more than 15 points.
    void onTouchEnded(engine::Touch* touch) override;

    const engine::Vec2& getTouchStart() const { return touchStart; }
    const engine::Vec2& getTouchEnd() const { return touchEnd; }

    static constexpr float kTapSlop = 15.0f;

    const char* typeName() const override { return "ScrollMenu"; }
    ScrollMenu() = default;

private:
    engine::Vec2 touchStart;
    engine::Vec2 touchEnd;
};
