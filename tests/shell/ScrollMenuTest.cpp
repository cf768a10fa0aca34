/*
 * Checks a menu meant for scrolling lists: an item fires only if the touch ends within 15 points
 * of its start on each axis, so a drag that begins on an item does not open it. Tests put items in
 * a ScrollMenu on the fixture's layer, send touches in window coordinates and read the names that
 * the item callbacks added to fired. The menu follows one touch at a time and returns to Waiting
 * when it ends.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/2d/Director.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouch.h"
#include "shell/ScrollMenu.h"
#include "support/Harness.h"
#include "support/Input.h"

namespace {

using engine::TouchPhase;
using engine::Vec2;
using testing_support::touch;
using Names = std::vector<std::string>;

class ScrollMenuTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        testing_support::EngineTest::SetUp();
        scene = engine::Scene::create();
        layer = engine::Layer::create();
        scene->addChild(layer);
        director()->runWithScene(scene);
        stepFrames(1);
    }
    void TearDown() override {
        director()->getEventDispatcher()->removeAllEventListeners();
        testing_support::EngineTest::TearDown();
    }

    // A 100 x 100 item centred on the menu origin (the window centre, 480 x 320).
    engine::MenuItemSprite* item(const std::string& name) {
        auto picture = [] {
            engine::Sprite* s = engine::Sprite::create();
            s->setContentSize(engine::Size(100, 100));
            return s;
        };
        auto* i = engine::MenuItemSprite::create(picture(), picture(),
                                                 [this, name](engine::Ref*) { fired.push_back(name); });
        return i;
    }

    engine::Scene* scene = nullptr;
    engine::Layer* layer = nullptr;
    Names fired;
};

TEST_F(ScrollMenuTest, OnlyTheEndPointsDecideAndFifteenPointsOnEachAxisStillActivate) {
    struct Case {
        Vec2 move;
        bool fires;
    };
    // The limit holds for each axis by itself and includes 15: a move of (15, -15) is about 21
    // points long and still fires, while 15.5 on one axis alone does not.
    const Case cases[] = {
        {{15, -15}, true},   {{-15, 15}, true},  {{0, 0}, true},     {{15.5f, 0}, false},
        {{0, -15.5f}, false}, {{-16, 0}, false}, {{0, 16}, false},
    };
    ScrollMenu* menu = ScrollMenu::create(item("card"), nullptr);
    layer->addChild(menu);
    // From here even the longest moves end inside the item, for example at x 454 or y 346. A case
    // that does not fire is therefore stopped by the limit, not by leaving the item.
    const Vec2 start(470, 330);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "moved " << c.move.x << ", " << c.move.y);
        fired.clear();
        touch(TouchPhase::Began, 0, start);
        touch(TouchPhase::Moved, 0, start + c.move);
        touch(TouchPhase::Ended, 0, start + c.move);
        EXPECT_EQ(fired, c.fires ? Names{"card"} : Names{});
        EXPECT_EQ(menu->getState(), engine::Menu::State::Waiting);
        EXPECT_EQ(menu->getSelectedItem(), nullptr);
    }
    // A drag far away and back: only the two ends count.
    fired.clear();
    touch(TouchPhase::Began, 0, start);
    // This point is 40 away, well past the limit, but the touch ends only 5 from its start and so
    // still counts as a tap.
    touch(TouchPhase::Moved, 0, start + Vec2(40, 0));
    touch(TouchPhase::Moved, 0, start + Vec2(5, 0));
    touch(TouchPhase::Ended, 0, start + Vec2(5, 0));
    EXPECT_EQ(fired, Names{"card"});
}

// A list that drags itself with an all-at-once listener, as the slot list does.
TEST_F(ScrollMenuTest, ADragStartingOnAnItemScrollsTheListAndFiresNothing) {
    ScrollMenu* menu = ScrollMenu::create(item("card"), nullptr);
    layer->addChild(menu);
    auto* listener = engine::EventListenerTouchAllAtOnce::create();
    listener->onTouchesMoved = [this](const std::vector<engine::Touch*>& ts) {
        layer->setPositionX(layer->getPositionX() + ts[0]->getDelta().x);
    };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // The steps of -20, -30 and -30 add up to -80. As the layer follows the finger, the touch ends
    // on the same spot of the card where it began, so a distance measured in the layer's own space
    // would be 0 and the card would fire. The window distance of 80 is what stops it.
    testing_support::drag({{480, 320}, {460, 320}, {430, 320}, {400, 320}});
    EXPECT_FLOAT_EQ(layer->getPositionX(), -80.0f);
    EXPECT_TRUE(fired.empty());

    // A tap on the moved card still opens it.
    testing_support::tapAt({400, 320});
    EXPECT_EQ(fired, Names{"card"});
}

TEST_F(ScrollMenuTest, ASecondFingerChangesNothing) {
    engine::MenuItemSprite* a = item("a");
    engine::MenuItemSprite* b = item("b");
    // The offsets are from the menu's origin at x 480, which puts the centres at 280 and 680, far
    // enough apart that each finger touches just one item.
    a->setPosition(-200, 0);
    b->setPosition(200, 0);
    ScrollMenu* menu = ScrollMenu::create(a, b, nullptr);
    layer->addChild(menu);

    touch(TouchPhase::Began, 0, {280, 320});
    touch(TouchPhase::Began, 1, {680, 320});
    EXPECT_EQ(menu->getSelectedItem(), a);
    EXPECT_EQ(menu->getTouchStart(), Vec2(280, 320));
    // Lifting the second finger must neither fire b nor end the tracking of the first, which later
    // ends 5 points from its start and fires a.
    touch(TouchPhase::Ended, 1, {680, 320});
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(menu->getState(), engine::Menu::State::TrackingTouch);
    touch(TouchPhase::Ended, 0, {285, 320});
    EXPECT_EQ(fired, Names{"a"});
}

TEST_F(ScrollMenuTest, AMenuCreatedEmptyAndFilledLaterBehavesTheSame) {
    ScrollMenu* menu = ScrollMenu::create();
    ASSERT_NE(menu, nullptr);
    // Even without items the menu takes the window's centre as its origin and the whole window as
    // its size, so an item added later lands at 480, 320 without being placed.
    EXPECT_EQ(menu->getPosition(), Vec2(480, 320));
    EXPECT_EQ(menu->getContentSize(), engine::Size(960, 640));
    layer->addChild(menu);
    testing_support::tapAt({480, 320});  // nothing to hit yet
    EXPECT_TRUE(fired.empty());

    engine::MenuItemSprite* late = item("late");
    menu->addChild(late);
    testing_support::tapAt({480, 320});
    EXPECT_EQ(fired, Names{"late"});
    fired.clear();
    touch(TouchPhase::Began, 0, {480, 320});
    // The end is 20 points above the start, beyond the limit but still on the item, so an item
    // added late follows the same distance rule.
    touch(TouchPhase::Ended, 0, {480, 340});
    EXPECT_TRUE(fired.empty());
}

TEST_F(ScrollMenuTest, ItemsGetTheirArrayPositionAsZ) {
    engine::MenuItemSprite* a = item("a");
    engine::MenuItemSprite* b = item("b");
    engine::MenuItemSprite* c = item("c");
    // All three items lie on the same spot, so only their z order can decide which one a tap
    // reaches.
    ScrollMenu* menu = ScrollMenu::createWithArray({a, b, c});
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(a->getLocalZOrder(), 0);
    EXPECT_EQ(b->getLocalZOrder(), 1);
    EXPECT_EQ(c->getLocalZOrder(), 2);
    layer->addChild(menu);
    // Topmost (last) wins where they overlap.
    testing_support::tapAt({480, 320});
    EXPECT_EQ(fired, Names{"c"});
}

}  // namespace
