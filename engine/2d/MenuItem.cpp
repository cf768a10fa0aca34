/*
 * Provides the entries a menu presses: a plain one with a callback, one that shows a picture per
 * state, and one that steps through sub-items. The pressed and enabled flags live in the base
 * class; the derived classes call the base first and then bring their pictures or sub-items into
 * line. Pictures are held only as children, whereas sub-items carry a reference of their own
 * because just one at a time is a child.
 */
#include "engine/2d/MenuItem.h"

#include <algorithm>
#include <new>

#include "engine/base/Log.h"

namespace engine {

// --- MenuItem -------------------------------------------------------------------

MenuItem::MenuItem() {
    _anchorPoint = Vec2(0.5f, 0.5f);
    // Colour and opacity reach the children through the cascade: a picture at opacity 255 under an
    // item at 128 displays at 255 * 128 / 255 = 128.
    _cascadeColor = true;
    _cascadeOpacity = true;
}

MenuItem* MenuItem::create(const MenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItem();
    if (item && item->initWithCallback(callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItem::init() { return initWithCallback(nullptr); }

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    if (!Node::init()) return false;
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

void MenuItem::activate() {
    // An item without a callback is valid; activating it does nothing.
    if (!_enabled || !_callback) return;
    // The callback may remove this item (or its whole screen) and may replace
    // itself, so both stay alive until it returns.
    RefPtr<MenuItem> keep(this);
    MenuCallback callback = _callback;
    callback(this);
}

void MenuItem::selected() { _selected = true; }

void MenuItem::unselected() { _selected = false; }

void MenuItem::setEnabled(bool enabled) { _enabled = enabled; }

// --- MenuItemSprite -------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback) {
    return create(normal, selected, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItemSprite();
    if (item && item->initWithNormalSprite(normal, selected, disabled, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                          const MenuCallback& callback) {
    if (!normal) {
        logError("MenuItemSprite: no normal picture; item not created");
        return false;
    }
    if (!MenuItem::initWithCallback(callback)) return false;
    setNormalImage(normal);
    // replaceImage refuses a node that already has a parent and leaves the slot null, which fails
    // the creation here. A refused selected or disabled picture is only logged, and the item is
    // still created.
    if (_normalImage != normal) return false;
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// Puts a picture into one of the three slots, or empties the slot when given null. A slot holds no
// reference of its own: the picture lives as long as it is a child.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, const char* role) {
    // Must come before the duplicate test, which would otherwise match the slot's own picture and
    // clear it.
    if (image == slot) return;
    // With the same node given as normal and selected, the selected slot ends up empty and the
    // pressed item goes on showing the normal picture.
    if (image && (image == _normalImage || image == _selectedImage || image == _disabledImage)) {
        logWarning("MenuItemSprite: the same node cannot be two pictures; no %s picture set", role);
        image = nullptr;
    }
    if (image) {
        // Checked before the slot changes, so a refused node leaves the old picture in place.
        // addChild would merely ignore such a node, and the slot would then point at something
        // that is not a child.
        if (image->getParent()) {
            logError("MenuItemSprite: the %s picture already has a parent; ignored", role);
            return;
        }
        image->setAnchorPoint(Vec2::ZERO);
        addChild(image, 0);
    }
    Node* old = slot;
    // Repointed before the removal, which may destroy the old picture.
    slot = image;
    if (old) removeChild(old, true);
}

void MenuItemSprite::setNormalImage(Node* image) {
    if (!image) {
        logError("MenuItemSprite: a null normal picture; ignored");
        return;
    }
    replaceImage(_normalImage, image, "normal");
    // Only the normal picture sets the size, and with it the hit area; the other two never change
    // it.
    if (_normalImage) setContentSize(_normalImage->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(_selectedImage, image, "selected");
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(_disabledImage, image, "disabled");
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// Chooses the picture from both flags, disabled winning over pressed. An item disabled while
// pressed shows the disabled picture, or the normal one if there is none, and shows the pressed
// one again if enabled while still selected.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = _normalImage;
    if (!_enabled) {
        if (_disabledImage) shown = _disabledImage;
    } else if (_selected && _selectedImage) {
        shown = _selectedImage;
    }
    for (Node* image : {_normalImage, _selectedImage, _disabledImage})
        if (image) image->setVisible(image == shown);
}

// --- MenuItemToggle -------------------------------------------------------------

MenuItemToggle* MenuItemToggle::createWithCallback(const MenuCallback& callback,
                                                   const std::vector<MenuItem*>& items) {
    auto* toggle = new (std::nothrow) MenuItemToggle();
    if (toggle && toggle->initWithItems(callback, items)) {
        toggle->autorelease();
        return toggle;
    }
    delete toggle;
    return nullptr;
}

// An empty list is accepted: the toggle then has no current sub-item, and activating it just runs
// the callback.
bool MenuItemToggle::initWithItems(const MenuCallback& callback, const std::vector<MenuItem*>& items) {
    if (!MenuItem::initWithCallback(callback)) return false;
    for (MenuItem* item : items) {
        if (!item) break;
        addSubItem(item);
    }
    return true;
}

MenuItemToggle::~MenuItemToggle() {
    // Drops the references taken in addSubItem. The shown sub-item has a second one as a child,
    // which the Node destructor releases afterwards.
    for (MenuItem* item : _subItems) item->release();
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) {
        logError("MenuItemToggle: null sub-item; ignored");
        return;
    }
    if (item == this || std::find(_subItems.begin(), _subItems.end(), item) != _subItems.end()) {
        logError("MenuItemToggle: sub-item added twice; ignored");
        return;
    }
    item->retain();
    _subItems.push_back(item);
    item->setEnabled(_enabled);
    // The first sub-item is shown at once, which also gives the toggle its size.
    if (_subItems.size() == 1) setSelectedIndex(0);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return _selectedIndex < _subItems.size() ? _subItems[_selectedIndex] : nullptr;
}

// Switches without running the callback. An index out of range leaves the current choice as it
// was.
void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= _subItems.size()) {
        logError("MenuItemToggle: index %u out of range (%zu sub-items); ignored", index, _subItems.size());
        return;
    }
    _selectedIndex = index;
    showSubItem(_subItems[index]);
}

void MenuItemToggle::showSubItem(MenuItem* item) {
    if (item == _shown) return;
    if (_shown) {
        // Not a cleanup: a sub-item keeps its actions for when it comes back.
        removeChild(_shown, false);
        _shown = nullptr;
    }
    if (item->getParent()) {
        logError("MenuItemToggle: sub-item already has a parent; not shown");
        return;
    }
    addChild(item, 0);
    _shown = item;
    const Size size = item->getContentSize();
    setContentSize(size);
    // Items are anchored at their centre by default, so this makes the sub-item cover the toggle:
    // one of 80 x 40 goes to (40, 20).
    item->setPosition(size.width * 0.5f, size.height * 0.5f);
    // Hidden sub-items are not told about presses, so the look is brought up to date when one
    // appears.
    if (_selected) {
        item->selected();
    } else {
        item->unselected();
    }
}

void MenuItemToggle::activate() {
    // Tested here as well as in the base, or a disabled toggle would still advance.
    if (!_enabled) return;
    RefPtr<MenuItem> keep(this);
    // Wraps round: with 3 sub-items, index 2 goes to (2 + 1) % 3 = 0. This happens even when no
    // callback is set.
    if (!_subItems.empty()) setSelectedIndex((_selectedIndex + 1) % static_cast<unsigned>(_subItems.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden sub-items are included, since showSubItem does not pass the enabled flag on.
    for (MenuItem* item : _subItems) item->setEnabled(enabled);
}

}  // namespace engine
