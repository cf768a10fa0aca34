/*
 * Tests menus by sending touches through the event dispatcher, as a finger would. A menu hit-tests
 * its items, follows one finger and fires the item under it at the end, whose callback writes a
 * name into one list, while the layer's own listener writes the touches that were not swallowed
 * into another. Comparing both lists shows who got a touch. The scene has to be running before
 * touches are sent, and the tests on removal drain the autorelease pool so that only the scene or
 * the menu keeps objects alive. The remaining tests call items directly to check their pictures,
 * colours and toggling.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/2d/Director.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/event/EventDispatcher.h"
#include "support/Harness.h"

using engine::Color3B;
using engine::EventListenerTouchAllAtOnce;
using engine::EventListenerTouchOneByOne;
using engine::Layer;
using engine::Menu;
using engine::MenuItem;
using engine::MenuItemSprite;
using engine::MenuItemToggle;
using engine::Node;
using engine::Ref;
using engine::RefPtr;
using engine::Scene;
using engine::Size;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

namespace {

// A bare node with a size is enough to stand for an image, since the tests look at visibility,
// size and colour and not at pixels.
Node* picture(Size size) {
    Node* n = Node::create();
    n->setContentSize(size);
    return n;
}

// A menu that lets touches through to the screen, built on the base handling
// the way the game's scroll-safe menu is.
class PassThroughMenu : public Menu {
public:
    // Nothing else holds the menu when its set-up fails, so it is deleted here. On success it is
    // autoreleased, and the caller has to add it to a parent or retain it before the pool is
    // drained.
    static PassThroughMenu* create(const std::vector<MenuItem*>& items) {
        auto* menu = new PassThroughMenu();
        if (menu->initPassThrough(items)) {
            menu->autorelease();
            return menu;
        }
        delete menu;
        return nullptr;
    }

private:
    bool initPassThrough(const std::vector<MenuItem*>& items) {
        // The base must not add its ordinary swallowing listener here, or the screen would not see
        // the touch. The listener made below takes its place.
        if (!initWithItems(items, false)) return false;
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(false);
        // The result decides whether the menu goes on to get this finger's moves and end. The
        // lambdas hold a bare pointer to the menu, so the listener must not outlive the node it is
        // registered with.
        l->onTouchBegan = [this](Touch* t) { return Menu::onTouchBegan(t); };
        l->onTouchMoved = [this](Touch* t) { Menu::onTouchMoved(t); };
        l->onTouchEnded = [this](Touch* t) { Menu::onTouchEnded(t); };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
        return true;
    }
};

class MenuTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        buildScreen();
        director()->runWithScene(scene);
        // One frame lets the scene start running. A menu that is not running takes no touch, so
        // taps sent earlier would be lost.
        stepFrames(1);
    }

    // A screen as the game builds one: a scene, a layer, and the layer's
    // all-at-once listener at fixed priority 1.
    void buildScreen() {
        // Overwrites the fixture's scene and layer, which are plain pointers and own nothing. One
        // test calls this again from inside a button's callback, and from then on both mean the
        // new screen.
        scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        auto* l = EventListenerTouchAllAtOnce::create();
        // Makes a handler that records the phase and the touch id, such as "began0" for the first
        // finger. The phase is kept as a pointer, which is fine for the string literals passed
        // here.
        auto log = [this](const char* phase) {
            return [this, phase](const std::vector<Touch*>& touches) {
                for (Touch* t : touches) screen.push_back(std::string(phase) + std::to_string(t->getId()));
            };
        };
        l->onTouchesBegan = log("began");
        l->onTouchesMoved = log("moved");
        l->onTouchesEnded = log("ended");
        // Menus get a touch ahead of this listener, so what it records is what no menu swallowed.
        dispatcher()->addEventListenerWithFixedPriority(l, 1);
    }

    engine::EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }
    void touch(TouchPhase phase, Vec2 at, int id = 0) { dispatcher()->dispatchTouch(phase, id, at); }
    // Both phases are sent at one point with no frame or move between them.
    void tap(Vec2 at, int id = 0) {
        touch(TouchPhase::Began, at, id);
        touch(TouchPhase::Ended, at, id);
    }

    // The item gets a picture for all three states. Its callback records the name and the sender,
    // and the sender is only compared later, not used.
    MenuItemSprite* item(const std::string& name, Size size = {100, 40}) {
        auto* i = MenuItemSprite::create(picture(size), picture(size), picture(size), [this, name](Ref* sender) {
            fired.push_back(name);
            lastSender = sender;
        });
        i->setName(name);
        return i;
    }

    Menu* addMenu(const std::vector<MenuItem*>& items) {
        Menu* menu = Menu::createWithArray(items);
        layer->addChild(menu);
        return menu;
    }

    // The selected picture being visible is the proof of selection, so this needs an item that has
    // one, as those made by item() do.
    static bool looksSelected(MenuItemSprite* i) { return i->getSelectedImage()->isVisible(); }

    Scene* scene = nullptr;
    Layer* layer = nullptr;
    std::vector<std::string> fired;
    std::vector<std::string> screen;
    Ref* lastSender = nullptr;
};

using Names = std::vector<std::string>;

// --- placement and hit testing ------------------------------------------------------

TEST_F(MenuTest, ItemsSitRelativeToTheMenuOriginAndATapFiresTheItemUnderTheFinger) {
    MenuItemSprite* a = item("a");
    MenuItemSprite* b = item("b");
    a->setPosition(-200, 100);
    b->setPosition(150, -80);
    Menu* menu = addMenu({a, b});

    // The menu is as large as the 960 x 640 screen and sits at its middle. Because its anchor is
    // ignored for the position, its own origin lies at (480, 320), and an item at (-200, 100) is
    // centred on (280, 420).
    EXPECT_EQ(menu->getPosition(), Vec2(480, 320));
    EXPECT_EQ(menu->getContentSize(), Size(960, 640));
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(menu->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(menu->isCascadeColorEnabled() && menu->isCascadeOpacityEnabled());
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(menu->getState(), Menu::State::Waiting);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    EXPECT_EQ(a->getLocalZOrder(), 0);
    // The place in the list becomes the z-order, so a later item lies above an earlier one.
    EXPECT_EQ(b->getLocalZOrder(), 1);
    EXPECT_EQ(a->getWorldCenter(), Vec2(280, 420));

    tap({630, 240});
    EXPECT_EQ(fired, (Names{"b"}));
    EXPECT_EQ(lastSender, b);
    tap({280, 420});
    EXPECT_EQ(fired, (Names{"b", "a"}));
    EXPECT_TRUE(screen.empty());
}

// The setup step changes one thing about the menu or its item before the tap, and hit tells
// whether the item should fire.
struct HitCase {
    const char* name;
    std::function<void(Menu*, MenuItem*)> setup;
    Vec2 at;
    bool hit;
};

// Edges count as inside. Scaled by 10 x 8 the item is 1000 x 320 and covers x from -20 to 980 and
// y from 160 to 480, so (975, 470) hits. Turned by 90 degrees it covers x from 460 to 500 and y
// from 270 to 370: (480, 365) now hits, and (525, 320), which used to, misses. Opacity zero still
// takes touches, while being invisible or disabled does not, whether that is set on the item or
// the menu.
TEST_F(MenuTest, HitTestUsesTheItemsContentRectangleInItsOwnSpace) {
    // The item is 100 x 40 at the menu origin: world (430,300)-(530,340).
    const HitCase cases[] = {
        {"centre", [](Menu*, MenuItem*) {}, {480, 320}, true},
        {"lower-left corner counts", [](Menu*, MenuItem*) {}, {430, 300}, true},
        {"upper-right corner counts", [](Menu*, MenuItem*) {}, {530, 340}, true},
        {"just left of it", [](Menu*, MenuItem*) {}, {429.5f, 320}, false},
        {"just above it", [](Menu*, MenuItem*) {}, {480, 340.5f}, false},
        {"transparent item still blocks", [](Menu*, MenuItem* i) { i->setOpacity(0); }, {480, 320}, true},
        {"scaled 10 x 8 blocker", [](Menu*, MenuItem* i) { i->setScale(10, 8); }, {975, 470}, true},
        {"rotated item", [](Menu*, MenuItem* i) { i->setRotation(90); }, {480, 365}, true},
        {"rotated item, old extent", [](Menu*, MenuItem* i) { i->setRotation(90); }, {525, 320}, false},
        {"invisible item", [](Menu*, MenuItem* i) { i->setVisible(false); }, {480, 320}, false},
        {"disabled item", [](Menu*, MenuItem* i) { i->setEnabled(false); }, {480, 320}, false},
        {"disabled menu", [](Menu* m, MenuItem*) { m->setEnabled(false); }, {480, 320}, false},
        {"invisible menu", [](Menu* m, MenuItem*) { m->setVisible(false); }, {480, 320}, false},
        {"invisible ancestor", [](Menu* m, MenuItem*) { m->getParent()->setVisible(false); }, {480, 320}, false},
        {"moved menu", [](Menu* m, MenuItem*) { m->setPosition(0, 0); }, {0, 0}, true},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        layer->removeAllChildren();
        // The case with the invisible ancestor hides this shared layer, and the next case would
        // then miss for the wrong reason.
        layer->setVisible(true);
        fired.clear();
        screen.clear();
        MenuItemSprite* i = item("i");
        Menu* menu = addMenu({i});
        // Runs after the menu is in the layer, because one case reaches for the menu's parent.
        c.setup(menu, i);
        tap(c.at);
        EXPECT_EQ(fired, c.hit ? Names{"i"} : Names{});
        // An ordinary menu swallows exactly the touches it takes.
        EXPECT_EQ(screen, c.hit ? Names{} : (Names{"began0", "ended0"}));
    }
}

TEST_F(MenuTest, TheTopmostItemWinsWhereItemsOverlap) {
    MenuItemSprite* low = item("low");
    MenuItemSprite* high = item("high");
    Menu* menu = addMenu({low, high});
    tap({480, 320});
    // The second item has order 1, so 5 puts the first one above it. The change has to count at
    // once, with no frame before the next tap.
    low->setLocalZOrder(5);
    tap({480, 320});
    high->setVisible(false);
    low->setEnabled(false);
    tap({480, 320});  // neither takes it: the screen gets it
    EXPECT_EQ(fired, (Names{"high", "low"}));
    EXPECT_EQ(screen, (Names{"began0", "ended0"}));
    EXPECT_EQ(menu->getState(), Menu::State::Waiting);
}

TEST_F(MenuTest, AMenuThatIsNotRunningTakesNoTouch) {
    // No parent holds this menu, so the test keeps the reference itself.
    RefPtr<Menu> menu(Menu::createWithArray({item("i")}));
    auto* l = EventListenerTouchOneByOne::create();
    // Starts as true, so a false at the end proves that the handler ran and the menu refused.
    bool claimed = true;
    // Hands the touch straight to the menu. Without this the test would only show that no touch
    // reached it, not that the menu itself turns one down.
    l->onTouchBegan = [&](Touch* t) { return claimed = menu->onTouchBegan(t); };
    dispatcher()->addEventListenerWithFixedPriority(l, -1);
    tap({480, 320});
    EXPECT_FALSE(claimed);
    EXPECT_TRUE(fired.empty());
}

// --- swallowing ---------------------------------------------------------------

TEST_F(MenuTest, AnOrdinaryMenuSwallowsWhileAPassThroughMenuSharesTheTouch) {
    struct Case {
        const char* name;
        bool passThrough;
        Names screenSees;
    };
    // Both menus claim the finger and fire; what differs is whether the screen hears of it too.
    const Case cases[] = {
        {"ordinary menu", false, {}},
        {"pass-through menu", true, {"began0", "moved0", "ended0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer->removeAllChildren();
        fired.clear();
        screen.clear();
        MenuItemSprite* i = item("i");
        if (c.passThrough) {
            layer->addChild(PassThroughMenu::create({i}));
        } else {
            addMenu({i});
        }
        touch(TouchPhase::Began, {480, 320});
        EXPECT_TRUE(looksSelected(i));
        // The finger moves a little but stays inside the 100 x 40 item, so the selection holds and
        // the end still fires.
        touch(TouchPhase::Moved, {490, 325});
        touch(TouchPhase::Ended, {490, 325});
        EXPECT_EQ(fired, Names{"i"});
        EXPECT_FALSE(looksSelected(i));
        EXPECT_EQ(screen, c.screenSees);
    }
}

// --- tracking -------------------------------------------------------------------

TEST_F(MenuTest, ASecondFingerWhileTrackingIsRejectedAndReachesTheScreen) {
    MenuItemSprite* a = item("a");
    MenuItemSprite* b = item("b");
    a->setPosition(-200, 0);
    b->setPosition(200, 0);
    Menu* menu = addMenu({a, b});

    touch(TouchPhase::Began, {280, 320}, 0);
    // The menu is already following finger 0, so finger 1 is turned down and goes on to the
    // screen, although it is right over an item.
    touch(TouchPhase::Began, {680, 320}, 1);
    EXPECT_EQ(menu->getSelectedItem(), a);
    EXPECT_FALSE(looksSelected(b));
    // The end of the other finger neither fires the item below it nor stops the tracking of the
    // first.
    touch(TouchPhase::Ended, {680, 320}, 1);
    EXPECT_TRUE(fired.empty());
    touch(TouchPhase::Ended, {280, 320}, 0);
    EXPECT_EQ(fired, Names{"a"});
    EXPECT_EQ(screen, (Names{"began1", "ended1"}));
}

TEST_F(MenuTest, TheSelectionFollowsTheFingerAndOnlyTheItemUnderItAtTheEndFires) {
    MenuItemSprite* a = item("a");
    MenuItemSprite* b = item("b");
    a->setPosition(-200, 0);
    b->setPosition(200, 0);
    Menu* menu = addMenu({a, b});
    const Vec2 onA{280, 320}, onB{680, 320}, off{480, 600};

    touch(TouchPhase::Began, onA);
    touch(TouchPhase::Moved, onB);
    EXPECT_FALSE(looksSelected(a));
    EXPECT_TRUE(looksSelected(b));
    // Off all items nothing is selected, but the menu keeps following the finger: the second round
    // below leaves the first item and still picks up the other one.
    touch(TouchPhase::Moved, off);
    EXPECT_FALSE(looksSelected(b));
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    touch(TouchPhase::Ended, off);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(menu->getState(), Menu::State::Waiting);

    touch(TouchPhase::Began, onA);
    touch(TouchPhase::Moved, off);
    touch(TouchPhase::Moved, onB);
    touch(TouchPhase::Ended, onB);
    EXPECT_EQ(fired, Names{"b"});
    EXPECT_TRUE(screen.empty());  // the claimed finger never reaches the screen
}

TEST_F(MenuTest, ACancelledTouchUnselectsWithoutFiring) {
    MenuItemSprite* a = item("a");
    Menu* menu = addMenu({a});
    touch(TouchPhase::Began, {480, 320});
    // The finger is still over the item, so the phase alone is what keeps it from firing.
    touch(TouchPhase::Cancelled, {480, 320});
    EXPECT_FALSE(looksSelected(a));
    EXPECT_EQ(menu->getState(), Menu::State::Waiting);
    EXPECT_TRUE(fired.empty());
    // A fresh tap shows that the cancel left no tracking behind that would reject the next finger.
    tap({480, 320});
    EXPECT_EQ(fired, Names{"a"});
}

TEST_F(MenuTest, AMenuTakenOffTheScreenMidTapIsNotLeftTracking) {
    MenuItemSprite* a = item("a");
    // The reference keeps the menu alive while it has no parent.
    RefPtr<Menu> menu(addMenu({a}));
    touch(TouchPhase::Began, {480, 320});
    // Removed without cleanup, because the same menu is put back and tapped again below.
    menu->removeFromParentAndCleanup(false);
    touch(TouchPhase::Ended, {480, 320});  // not on screen: nothing fires
    EXPECT_EQ(menu->getState(), Menu::State::Waiting);
    EXPECT_FALSE(looksSelected(a));
    layer->addChild(menu.get());
    tap({480, 320});
    EXPECT_EQ(fired, Names{"a"});
}

TEST_F(MenuTest, AnItemRemovedWhileTheFingerIsDownDoesNotFire) {
    MenuItemSprite* a = item("a");
    Menu* menu = addMenu({a});
    touch(TouchPhase::Began, {480, 320});
    a->removeFromParent();
    engine::AutoreleasePool::drain();  // only the menu's selection keeps the item alive
    // The finger ends where the item used to be, but an item that has left the menu must not fire.
    // The menu may let go of its last reference here, so the item must not be used after this
    // line.
    touch(TouchPhase::Ended, {480, 320});
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(menu->getState(), Menu::State::Waiting);
}

// --- callbacks that tear the screen down -----------------------------------------------

TEST_F(MenuTest, ACallbackMayRemoveTheMenuItsParentOrTheWholeScreen) {
    struct Case {
        const char* name;
        std::function<void(Menu*)> teardown;
    };
    const Case cases[] = {
        {"the menu", [](Menu* m) { m->removeFromParent(); }},
        {"its parent", [](Menu* m) { m->getParent()->removeFromParent(); }},
        // Last: it also takes the fixture's layer away.
        {"the whole screen", [](Menu* m) { m->getParent()->getParent()->removeAllChildren(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a layer of its own, so that removing the menu's parent does not take the
        // fixture's layer with it.
        Layer* holder = Layer::create();
        scene->addChild(holder);
        MenuItemSprite* i = item("i");
        Menu* menu = Menu::createWithArray({i});
        holder->addChild(menu);
        std::string seen;
        // The menu pointer is copied and the rest is captured by reference. That holds because the
        // callback runs during the tap below, within the same pass of the loop.
        i->setCallback([&, menu](Ref* sender) {
            c.teardown(menu);
            // Both are still alive here, whatever the callback removed.
            seen = static_cast<MenuItem*>(sender)->getName() + " in " + menu->typeName();
        });
        engine::AutoreleasePool::drain();  // nothing but the scene holds them now
        tap({480, 320});
        EXPECT_EQ(seen, "i in Menu");
        // A frame has to run without trouble over the scene that has just lost these nodes.
        stepFrames(1);
    }
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // The last case removed the fixture's layer from the scene, so the pointer is cleared to keep
    // it from being used.
    layer = nullptr;
}

TEST_F(MenuTest, RemoveAllFromAButtonThenTheNextScreensListenersWork) {
    MenuItemSprite* leave = item("leave");
    addMenu({leave});
    MenuItemSprite* next = nullptr;
    // This runs in the middle of dispatching the touch's end. Removing all listeners must not
    // upset that dispatch, and the ones registered right after it have to survive.
    leave->setCallback([&](Ref*) {
        fired.push_back("leave");
        dispatcher()->removeAllEventListeners();
        // The destination is built, and registers its listeners, right away.
        buildScreen();
        next = item("next");
        addMenu({next});
        // The new screen must be complete before this call, since the fade is created around the
        // scene that was just built.
        director()->replaceScene(engine::TransitionFade::create(0.5f, scene));
    });
    tap({480, 320});
    EXPECT_EQ(fired, Names{"leave"});
    EXPECT_EQ(dispatcher()->getListenerCount(), 2u);  // the new screen's and the new menu's
    ASSERT_TRUE(next);

    stepFrames(1);
    tap({480, 320});  // during the fade: dropped
    // The frames have to cover the whole 0.5 s fade; the assertion after it makes sure that the
    // new scene is the running one before more taps are sent.
    stepFrames(30);
    ASSERT_EQ(director()->getRunningScene(), scene);
    tap({480, 320});
    // This point is far from the button, so the new menu leaves it to the new screen's listener.
    // It is the only touch that listener records: neither the tap that left the old screen nor the
    // one during the fade shows up.
    tap({10, 10});
    EXPECT_EQ(fired, (Names{"leave", "next"}));
    EXPECT_EQ(screen, (Names{"began0", "ended0"}));
}

TEST_F(MenuTest, ATransitionCancelsTheTrackedTouch) {
    MenuItemSprite* a = item("a");
    Menu* menu = addMenu({a});
    touch(TouchPhase::Began, {480, 320});
    ASSERT_TRUE(looksSelected(a));
    director()->replaceScene(engine::TransitionFade::create(0.5f, Scene::create()));
    // A single frame starts the fade without finishing it, so the old scene and its menu still
    // exist to be looked at.
    stepFrames(1);
    EXPECT_FALSE(looksSelected(a));
    EXPECT_EQ(menu->getState(), Menu::State::Waiting);
    // The finger lifts late, after its tracking was cancelled, and has nothing left to fire.
    touch(TouchPhase::Ended, {480, 320});
    EXPECT_TRUE(fired.empty());
}

// --- sprite items --------------------------------------------------------------------

TEST_F(MenuTest, ASpriteItemShowsOnePictureWithFallbackToNormal) {
    struct Case {
        bool hasSelected, hasDisabled;
        const char* state;
        const char* shown;
    };
    // A state without a picture of its own falls back to the normal one: a disabled item does not
    // borrow the selected picture, nor the other way round. When an item is both, disabled wins.
    const Case cases[] = {
        {true, true, "normal", "normal"},       {true, true, "selected", "selected"},
        {true, true, "disabled", "disabled"},   {false, false, "selected", "normal"},
        {false, false, "disabled", "normal"},   {true, false, "disabled", "normal"},
        {false, true, "selected", "normal"},    {true, true, "disabled+selected", "disabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + (c.hasSelected ? " with selected" : "") +
                     (c.hasDisabled ? " with disabled" : ""));
        Node* normal = picture({60, 30});
        Node* selected = c.hasSelected ? picture({70, 35}) : nullptr;
        Node* disabled = c.hasDisabled ? picture({80, 40}) : nullptr;
        MenuItemSprite* i = MenuItemSprite::create(normal, selected, disabled);
        ASSERT_TRUE(i);
        const std::string state = c.state;
        // Searching the text lets "disabled+selected" set both, with the selection made before the
        // item is disabled.
        if (state.find("selected") != std::string::npos) i->selected();
        if (state.find("disabled") != std::string::npos) i->setEnabled(false);
        std::string shown;
        int visible = 0;
        const std::vector<std::pair<Node*, const char*>> pictures = {
            {normal, "normal"}, {selected, "selected"}, {disabled, "disabled"}};
        for (const auto& [node, name] : pictures) {
            // Pictures that the case leaves out are null and are skipped. The count next to the
            // name catches two pictures shown at once.
            if (node && node->isVisible()) {
                shown = name;
                ++visible;
            }
        }
        EXPECT_EQ(visible, 1);
        EXPECT_EQ(shown, c.shown);
        // The size comes from the normal picture whatever is shown, so the touch area does not
        // change with the state.
        EXPECT_EQ(i->getContentSize(), Size(60, 30));
    }
}

TEST_F(MenuTest, ColourAndOpacityCascadeFromMenuAndItemToThePictures) {
    MenuItemSprite* i = item("i");
    Menu* menu = addMenu({i});
    i->setColor(Color3B(100, 150, 200));
    menu->setOpacity(128);
    Node* normal = i->getNormalImage();
    EXPECT_EQ(normal->getDisplayedColor(), Color3B(100, 150, 200));
    EXPECT_EQ(normal->getDisplayedOpacity(), 128);
    menu->setColor(Color3B(0, 255, 255));
    // The colours are multiplied per channel out of 255: red 100 * 0 / 255 is 0, while green and
    // blue times 255 / 255 stay 150 and 200.
    EXPECT_EQ(normal->getDisplayedColor(), Color3B(0, 150, 200));
}

class Receiver {
public:
    void onTap(Ref* sender) { senders.push_back(sender); }
    std::vector<Ref*> senders;
};

TEST_F(MenuTest, ADisabledItemDoesNotFireAndMemberCallbacksGetTheSender) {
    Receiver receiver;
    MenuItemSprite* i =
        MenuItemSprite::create(picture({10, 10}), picture({10, 10}), engine::menuCallback(&receiver, &Receiver::onTap));
    i->setEnabled(false);
    // Called directly, with no touch, so the item itself must check whether it is enabled and
    // cannot rely on the menu's hit test.
    i->activate();
    EXPECT_TRUE(receiver.senders.empty());
    i->setEnabled(true);
    i->activate();
    EXPECT_EQ(receiver.senders, std::vector<Ref*>{i});
}

TEST_F(MenuTest, ASpriteItemWithoutANormalPictureIsNotCreated) {
    expectErrorLog("no normal picture");
    // The normal picture is the fallback for the other states and gives the item its size, so a
    // selected picture alone is not enough.
    EXPECT_EQ(MenuItemSprite::create(nullptr, picture({1, 1})), nullptr);
}

// --- toggles -------------------------------------------------------------------------

TEST_F(MenuTest, AToggleAdvancesBeforeItsCallbackAndShowsOnlyTheCurrentSubItem) {
    // The message comes from the attempt below to select index 3 of three sub-items.
    expectErrorLog("out of range");
    std::vector<unsigned> indices;
    MenuItemSprite* on = MenuItemSprite::create(picture({40, 20}), picture({40, 20}));
    MenuItemSprite* off = MenuItemSprite::create(picture({50, 24}), picture({50, 24}));
    MenuItemSprite* auto_ = MenuItemSprite::create(picture({60, 28}), picture({60, 28}));
    // The sub-items are a variable argument list that ends at the null pointer. The callback reads
    // the index while it runs, which shows whether the toggle moved on before calling it.
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) { indices.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); }, on, off,
        auto_, nullptr);
    ASSERT_TRUE(toggle);
    addMenu({toggle});

    // The current sub-item must be the only child, and the toggle must take over its size, so that
    // the touch area matches what is shown.
    auto shows = [&](MenuItem* sub) {
        return toggle->getChildrenCount() == 1 && sub->getParent() == toggle &&
               toggle->getContentSize() == sub->getContentSize();
    };
    EXPECT_TRUE(shows(on));
    tap({480, 320});
    EXPECT_TRUE(shows(off));
    toggle->activate();
    // With three sub-items the index goes from 0 to 1 with the tap, then to 2, and back to 0.
    toggle->activate();  // wraps around
    EXPECT_EQ(indices, (std::vector<unsigned>{1, 2, 0}));
    EXPECT_TRUE(shows(on));

    toggle->setSelectedIndex(2);  // no callback
    EXPECT_TRUE(shows(auto_));
    // The sub-item is centred in the toggle, which has the same 60 x 28 size: half of that is (30,
    // 14).
    EXPECT_EQ(auto_->getPosition(), Vec2(30, 14));
    // Valid indices are 0 to 2. A bad one is logged and leaves the selection as it was.
    toggle->setSelectedIndex(3);
    EXPECT_EQ(toggle->getSelectedIndex(), 2u);

    // Selecting the toggle is passed on to the sub-item it shows, whose selected picture appears.
    toggle->selected();
    EXPECT_TRUE(auto_->getSelectedImage()->isVisible());
    toggle->unselected();

    toggle->setEnabled(false);
    // Disabling reaches all three sub-items and not just the one shown, so a later switch cannot
    // bring up an enabled one.
    EXPECT_FALSE(on->isEnabled() || off->isEnabled() || auto_->isEnabled());
    toggle->activate();
    tap({480, 320});
    EXPECT_EQ(toggle->getSelectedIndex(), 2u);
    // Still the three calls from before: setting the index directly and activating a disabled
    // toggle added none.
    EXPECT_EQ(indices.size(), 3u);
}

}  // namespace
