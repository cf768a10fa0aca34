#pragma once

#include <vector>

#include "engine/2d/MenuItem.h"
#include "engine/2d/Node.h"

namespace engine {

class Touch;

// A full-window node holding menu items. It ignores the anchor and sits at the
// window centre, so its local origin is its position: an item at (x, y) shows at
// the menu position + (x, y).
//
// A plain menu registers its own swallowing one-by-one touch listener with
// scene-graph priority. A subclass that wants other touch behaviour initialises
// with initWithItems(items, false), registers its own listener and calls the
// four handlers below.
class Menu : public Node {
public:
    enum class State { Waiting, TrackingTouch };

    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    // create(itemA, itemB[, nullptr]): items get z 0, 1, ...; a null ends the list.
    template <class... Items>
    static Menu* create(MenuItem* item, Items... rest) {
        return createWithArray(std::vector<MenuItem*>{item, rest...});
    }
    bool init() override;
    virtual bool initWithArray(const std::vector<MenuItem*>& items);
    ~Menu() override;

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    State getState() const { return _state; }
    MenuItem* getSelectedItem() const { return _selectedItem; }
    // The topmost visible, enabled item whose content rectangle holds the point
    // (world space); null when none.
    MenuItem* getItemAt(const Vec2& worldPoint) const;

    // Base touch handling. began claims the touch when an item is hit; a began
    // while another touch is tracked is rejected.
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    // Unselects, then activates the item.
    virtual void onTouchEnded(Touch* touch);
    // Unselects without activating.
    virtual void onTouchCancelled(Touch* touch);

    void onExit() override;
    const char* typeName() const override { return "Menu"; }
    Menu();

protected:
    // Everything a plain menu's initialiser does; with registerListener false no
    // listener is registered.
    bool initWithItems(const std::vector<MenuItem*>& items, bool registerListener);

private:
    void setSelectedItem(MenuItem* item);
    void stopTracking();

    bool _enabled = true;
    State _state = State::Waiting;
    MenuItem* _selectedItem = nullptr;  // retained while tracking
};

}  // namespace engine
