#pragma once

#include <functional>
#include <vector>

#include "engine/2d/Node.h"

namespace engine {

using MenuCallback = std::function<void(Ref* sender)>;

// Binds a member function as a menu callback: menuCallback(this, &TitleLayer::onStart).
template <class T, class Base>
MenuCallback menuCallback(T* target, void (Base::*method)(Ref*)) {
    return [target, method](Ref* sender) { (target->*method)(sender); };
}

// A tappable entry of a Menu. Its hit area is its local content rectangle.
class MenuItem : public Node {
public:
    static MenuItem* create(const MenuCallback& callback = nullptr);
    bool init() override;
    virtual bool initWithCallback(const MenuCallback& callback);

    // Runs the callback with this item as sender; nothing when disabled.
    virtual void activate();
    // The pressed look. Menus call these; the game may force a look too.
    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    bool isSelected() const { return _selected; }
    void setCallback(const MenuCallback& callback) { _callback = callback; }
    bool hasCallback() const { return static_cast<bool>(_callback); }
    // (0,0)-(content size) in the item's own space.
    Rect localRect() const { return Rect(Vec2::ZERO, _contentSize); }

    const char* typeName() const override { return "MenuItem"; }
    MenuItem();

protected:
    MenuCallback _callback;
    bool _enabled = true;
    bool _selected = false;
};

// An item drawn by picture nodes: normal, and optionally selected and disabled.
// Exactly one picture shows; a missing selected or disabled one falls back to
// normal. The pictures become children at (0,0) with anchor (0,0), so they cover
// the item, whose content size is the normal picture's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled,
                                  const MenuCallback& callback = nullptr);
    virtual bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return _normalImage; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabledImage; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    const char* typeName() const override { return "MenuItemSprite"; }
    MenuItemSprite() = default;

private:
    void replaceImage(Node*& slot, Node* image, const char* role);
    void updateImagesVisibility();

    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

// Cycles through sub-items (normally sprite items); only the current one is a
// child and shown, and it gives the content size. Activation first advances the
// index, then calls the one callback, which reads the new index.
class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* createWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items);
    // createWithCallback(cb, itemA, itemB[, nullptr]): a null ends the list.
    template <class... Items>
    static MenuItemToggle* createWithCallback(const MenuCallback& callback, MenuItem* item, Items... rest) {
        return createWithCallback(callback, std::vector<MenuItem*>{item, rest...});
    }
    virtual bool initWithItems(const MenuCallback& callback, const std::vector<MenuItem*>& items);
    ~MenuItemToggle() override;

    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return _subItems; }
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return _selectedIndex; }
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    const char* typeName() const override { return "MenuItemToggle"; }
    MenuItemToggle() = default;

private:
    void showSubItem(MenuItem* item);

    std::vector<MenuItem*> _subItems;  // retained
    unsigned _selectedIndex = 0;
    MenuItem* _shown = nullptr;
};

}  // namespace engine
