/*
 * A menu that tells a tap from a drag at the moment the finger lifts. The creators and
 * initialisers all end in initWithItemArrayScrollMenu, which adds the touch listener; onTouchBegan
 * then stores the start point, and onTouchEnded compares it with the end point and passes the
 * touch to the base menu as a tap or as a cancel.
 */
#include "shell/ScrollMenu.h"

#include <new>

#include "engine/2d/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouch.h"

ScrollMenu* ScrollMenu::create() { return createWithArray({}); }

ScrollMenu* ScrollMenu::createWithArray(const std::vector<engine::MenuItem*>& items) {
    auto* menu = new (std::nothrow) ScrollMenu();
    if (menu && menu->initWithItemArrayScrollMenu(items)) {
        menu->autorelease();
        return menu;
    }
    // Covers a failed allocation as well as a failed init, since deleting null does nothing.
    delete menu;
    return nullptr;
}

bool ScrollMenu::init() { return initWithItemArrayScrollMenu({}); }

bool ScrollMenu::initWithArray(const std::vector<engine::MenuItem*>& items) {
    return initWithItemArrayScrollMenu(items);
}

bool ScrollMenu::initWithItemArrayScrollMenu(const std::vector<engine::MenuItem*>& items) {
    if (!initWithItems(items, false)) return false;
    // Not swallowing: the dragged layer's own listener gets the same touch.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* t) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](engine::Touch* t) { onTouchMoved(t); };
    listener->onTouchEnded = [this](engine::Touch* t) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](engine::Touch* t) { onTouchCancelled(t); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

bool ScrollMenu::onTouchBegan(engine::Touch* touch) {
    // A refused touch returns before touchStart is written, so the touch being followed keeps its
    // start point.
    if (!engine::Menu::onTouchBegan(touch)) return false;
    touchStart = touch->getLocation();
    return true;
}

void ScrollMenu::onTouchEnded(engine::Touch* touch) {
    if (!touch) return;
    touchEnd = touch->getLocation();
    const engine::Vec2 d = touchEnd - touchStart;
    // The axes are tested separately and exactly 15 still passes: a move of (15, -15) activates
    // the item, (16, 0) cancels it.
    if (d.x > kTapSlop || d.y > kTapSlop || d.x < -kTapSlop || d.y < -kTapSlop)
        engine::Menu::onTouchCancelled(touch);
    else
        engine::Menu::onTouchEnded(touch);
}
