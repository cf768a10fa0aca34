/*
 * Turns touches on a window-sized node into presses of its child items. The state moves between
 * Waiting and TrackingTouch: a touch that begins on an item starts tracking, moves shift the
 * pressed look between items, and the end or a cancel returns to Waiting. The pressed item is held
 * by a reference, so it outlives its removal from the menu. Item hooks may tear down the menu
 * itself, so the handlers keep it alive and update their own state before calling out.
 */
#include "engine/2d/Menu.h"

#include <new>

#include "engine/2d/Director.h"
#include "engine/event/EventDispatcher.h"

namespace engine {

Menu::Menu() {
    // With the anchor ignored, the transform adds the anchor offset back: at scale 1 the local
    // origin lands on the position, while scaling and rotation still pivot about the content
    // centre.
    _ignoreAnchor = true;
    _anchorPoint = Vec2(0.5f, 0.5f);
    _cascadeColor = true;
    _cascadeOpacity = true;
}

Menu::~Menu() { setSelectedItem(nullptr); }

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new (std::nothrow) Menu();
    if (menu && menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) { return initWithItems(items, true); }

bool Menu::initWithItems(const std::vector<MenuItem*>& items, bool registerListener) {
    if (!Node::init()) return false;
    Director* director = Director::getInstance();
    const Size win = director->getWinSize();
    setContentSize(win);
    setPosition(win.width * 0.5f, win.height * 0.5f);
    _enabled = true;
    _state = State::Waiting;
    setSelectedItem(nullptr);
    int z = 0;
    for (MenuItem* item : items) {
        // A null ends the list: {A, null, B} adds A alone.
        if (!item) break;
        addChild(item, z++);
    }
    if (registerListener) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        // The lambdas hold a bare pointer without a retain. They call virtual handlers, so a
        // subclass override is reached.
        listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
        listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
        listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
        listener->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    }
    return true;
}

void Menu::setSelectedItem(MenuItem* item) {
    if (item == _selectedItem) return;
    // The new item is retained and stored before the old one is released, because that release may
    // destroy the old item.
    if (item) item->retain();
    MenuItem* old = _selectedItem;
    _selectedItem = item;
    if (old) old->release();
}

MenuItem* Menu::getItemAt(const Vec2& worldPoint) const {
    const std::vector<Node*>& children = getChildren();
    // Children are ordered by rising z, so the walk from the back finds the topmost item first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Opacity does not matter: transparent items block taps on purpose.
        if (item->localRect().containsPoint(item->convertToNodeSpace(worldPoint))) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    if (!touch || _state != State::Waiting || !_running || !_enabled || !isVisibleInHierarchy()) return false;
    RefPtr<Menu> keep(this);
    MenuItem* item = getItemAt(touch->getLocation());
    if (!item) return false;
    RefPtr<MenuItem> keepItem(item);
    setSelectedItem(item);
    // Set before the hook runs: should selected() take the menu off the screen, onExit sees the
    // tracking state and undoes it.
    _state = State::TrackingTouch;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!touch || _state != State::TrackingTouch) return;
    RefPtr<Menu> keep(this);
    MenuItem* current = getItemAt(touch->getLocation());
    // Also true when the finger stays outside every item, both being null. Sliding off an item
    // leaves null selected but keeps tracking, so sliding onto another item presses that one.
    if (current == _selectedItem) return;
    RefPtr<MenuItem> old(_selectedItem);
    RefPtr<MenuItem> now(current);
    setSelectedItem(current);
    if (old) old->unselected();
    if (now) now->selected();
}

void Menu::onTouchEnded(Touch*) {
    if (_state != State::TrackingTouch) return;
    RefPtr<Menu> keep(this);
    RefPtr<MenuItem> item(_selectedItem);
    // Back to waiting before the callback, which may tear the screen down.
    setSelectedItem(nullptr);
    _state = State::Waiting;
    // The finger was lifted outside the items; tracking has ended all the same.
    if (!item) return;
    item->unselected();
    // An item taken out of the menu while the finger was down does not fire.
    if (item->getParent() == this) item->activate();
}

void Menu::onTouchCancelled(Touch*) {
    if (_state != State::TrackingTouch) return;
    RefPtr<Menu> keep(this);
    stopTracking();
}

void Menu::stopTracking() {
    // Taken first, since clearing the selection drops the menu's own reference.
    RefPtr<MenuItem> item(_selectedItem);
    setSelectedItem(nullptr);
    _state = State::Waiting;
    if (item) item->unselected();
}

void Menu::onExit() {
    // A menu that leaves the screen mid-tap must not come back stuck in tracking.
    if (_state == State::TrackingTouch) stopTracking();
    Node::onExit();
}

}  // namespace engine
