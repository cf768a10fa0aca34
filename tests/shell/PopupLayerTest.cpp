/*
 * Checks the popups made by PopupLayer's factory functions: when they slide, when they count as
 * ready, what their buttons call and whether they hold back touches. The fixture runs a scene with
 * one empty layer, place adds a popup to it as a screen would, and time then moves by counted
 * frames, 30 of them making 0.5 s. Positions of the box are relative to the popup, which stands at
 * the visible centre. Sounds are read from the audio engine's recorded requests, callbacks from
 * heard.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "core/RankTable.h"
#include "engine/2d/Director.h"
#include "engine/2d/Scene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/TextUtils.h"
#include "engine/event/EventDispatcher.h"
#include "shell/PopupLayer.h"
#include "support/Harness.h"
#include "support/Input.h"
#include "support/NodeFinder.h"

namespace {

using engine::Vec2;
using Names = std::vector<std::string>;

// Counts from the last clearRequests, and depends on the recording that SetUp turns on.
int clicks() {
    int n = 0;
    for (const engine::AudioRequest& r : engine::AudioEngine::requests())
        if (r.call == engine::AudioCall::PlayEffect && r.file == "sound/se_click1.wav") ++n;
    return n;
}

// Items of the popup's box menu, left to right.
std::vector<engine::MenuItemSprite*> buttonsOf(PopupLayer* popup) {
    // Left to right is simply the order in which the items were added to the menu; positions are
    // not compared.
    std::vector<engine::MenuItemSprite*> out;
    for (engine::Node* child : popup->box->getChildren())
        if (auto* menu = dynamic_cast<engine::Menu*>(child))
            for (engine::Node* n : menu->getChildren())
                if (auto* item = dynamic_cast<engine::MenuItemSprite*>(n)) out.push_back(item);
    return out;
}

class PopupLayerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        testing_support::EngineTest::SetUp();
        engine::AudioEngine::setRecording(true);
        scene = engine::Scene::create();
        screen = engine::Layer::create();
        scene->addChild(screen);
        director()->runWithScene(scene);
        stepFrames(1);
    }
    void TearDown() override {
        // Listeners go before the base class takes the engine down, so that none outlives the
        // test's nodes.
        director()->getEventDispatcher()->removeAllEventListeners();
        testing_support::EngineTest::TearDown();
    }

    // As the screens do: at the visible centre, z 1000.
    PopupLayer* place(PopupLayer* popup) {
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // and null is returned by hand.
        EXPECT_NE(popup, nullptr);
        if (!popup) return nullptr;
        const engine::Size vs = director()->getVisibleSize();
        popup->setPosition(vs.width / 2, vs.height / 2);
        screen->addChild(popup, 1000);
        return popup;
    }
    bool onScreen(PopupLayer* popup) const { return popup->getParent() == screen; }
    std::string text(int id) { return DataManager::getInstance()->getLocalStringData(id); }

    engine::Scene* scene = nullptr;
    engine::Layer* screen = nullptr;
    Names heard;
};

TEST_F(PopupLayerTest, ReadyIsSetOnlyBetweenTheSlideInAndTheSlideOut) {
    PopupLayer* popup = place(PopupLayer::showPopLayer("hello", "OK", [this](engine::Ref*) { heard.push_back("ok"); },
                                                        true));
    // The popup leaves its parent at the end of the slide-out, which may drop the last reference;
    // hold keeps it alive for the checks after that.
    engine::RefPtr<PopupLayer> hold(popup);
    EXPECT_EQ(popup->box->getPosition(), Vec2(0, 1000));
    // 29 frames are still short of 0.5 s; the 30th, stepped after the loop, completes the slide
    // and sets ready.
    for (int frame = 1; frame < 30; ++frame) {
        stepFrames(1);
        ASSERT_EQ(popup->ready, 0) << "frame " << frame;
    }
    stepFrames(1);  // 0.5 s
    EXPECT_EQ(popup->ready, 1);
    EXPECT_EQ(popup->box->getPosition(), Vec2(0, 0));
    EXPECT_EQ(popup->blocker->getOpacity(), 120);

    popup->removePopLayer();
    EXPECT_EQ(popup->ready, 0);
    stepFrames(1);
    EXPECT_EQ(popup->ready, 0);
    // The box leaves downwards, though it came from above and is put back at y 1000 once it is
    // gone.
    EXPECT_LT(popup->box->getPositionY(), 0.0f);
    // A second close (a timer and the owner) changes nothing.
    popup->removePopLayer();
    // 1 + 28 frames have passed since the first close, and one more makes 30. Had the second close
    // started the slide anew, the popup would still be there then.
    stepFrames(28);
    EXPECT_TRUE(onScreen(popup));
    stepFrames(1);  // 0.5 s after the close
    EXPECT_FALSE(onScreen(popup));
    EXPECT_EQ(popup->box->getPosition(), Vec2(0, 1000));
    EXPECT_EQ(popup->blocker->getOpacity(), 0);
    // Closing from code does not run the button's callback.
    EXPECT_TRUE(heard.empty());
}

TEST_F(PopupLayerTest, ATwoSecondNoticeIsGoneAtThreeSecondsWithOneClickAsItLeaves) {
    PopupLayer* popup = place(PopupLayer::showPopLayer("saved", 2.0f, engine::Color3B::WHITE));
    engine::RefPtr<PopupLayer> hold(popup);
    EXPECT_EQ(popup->blocker, nullptr);
    // 0.5 s of sliding in and 2 s of waiting make 150 frames, so at 149 the notice still stands.
    // The slide-out takes 30 more and ends at frame 180, 3.0 s.
    stepFrames(149);
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(popup->ready, 1);
    stepFrames(1);  // 2.5 s: it starts to leave
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(popup->ready, 0);
    stepFrames(29);
    EXPECT_TRUE(onScreen(popup));
    stepFrames(1);  // 3.0 s
    EXPECT_FALSE(onScreen(popup));
    // The owner closing it late does nothing more.
    popup->removePopLayer();
    EXPECT_EQ(clicks(), 1);
}

TEST_F(PopupLayerTest, ToastsSlideInFromTheRightAndLeaveToTheRightInBothPositions) {
    const engine::Size vs = director()->getVisibleSize();
    for (bool low : {false, true}) {
        SCOPED_TRACE(low ? "low" : "high");
        // Without this the click of the first toast would be counted for the second as well.
        engine::AudioEngine::clearRequests();
        PopupLayer* toast = place(PopupLayer::showNotiPopLayer("new day", 1.0f, engine::Color3B(255, 0, 0), low));
        engine::RefPtr<PopupLayer> hold(toast);
        // Measured from the centre: 100 above the lower edge, or 100 below the upper one.
        const float y = low ? -vs.height / 2 + 100 : vs.height / 2 - 100;
        EXPECT_EQ(toast->blocker, nullptr);
        EXPECT_EQ(toast->box->getPosition(), Vec2(vs.width / 2 + 400, y));
        EXPECT_EQ(toast->mainLabel->getTextColor(), engine::Color4B(255, 0, 0, 255));
        stepFrames(30);
        EXPECT_EQ(toast->box->getPosition(), Vec2(vs.width / 2 - 200, y));
        stepFrames(60);  // the second's wait is over
        EXPECT_EQ(clicks(), 1);
        // The toast first swings 10 to the left, from -200 to -210, and then runs off to the
        // right. These 6 frames and the two steps of 12 below add up to the usual 30 for leaving.
        stepFrames(6);  // 0.1 s back left
        EXPECT_EQ(toast->box->getPosition(), Vec2(vs.width / 2 - 210, y));
        const float lastX = toast->box->getPositionX();
        stepFrames(12);
        EXPECT_GT(toast->box->getPositionX(), lastX);
        EXPECT_EQ(toast->box->getPositionY(), y);
        stepFrames(12);
        EXPECT_FALSE(onScreen(toast));
        EXPECT_EQ(toast->box->getPosition(), Vec2(vs.width / 2 + 400, y));
    }
}

// From rank 6 to 7 the formation count grows from 5 to 6, so the second text is appended and the
// size drops from 16 to 14. From 1 to 2 only the points text appears, at 16.
TEST_F(PopupLayerTest, RankUpAppendsTheBoardTextInASmallerSizeOnlyWhenTheBoardsGrow) {
    struct Case {
        int from, to;
        bool boardsText;
        float size;
    };
    const Case cases[] = {{6, 7, true, 14}, {1, 2, false, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        PopupLayer* popup = PopupLayer::showPopLayerWithRankUp(c.from, c.to, "OK", nullptr);
        ASSERT_NE(popup, nullptr);
        std::string expected = engine::TextUtils::formatChecked(
            text(10358), {engine::ArgKind::Int, engine::ArgKind::Int},
            {RankTable::getMaxActivePoint(c.from), RankTable::getMaxActivePoint(c.to)});
        if (c.boardsText)
            expected += engine::TextUtils::formatChecked(
                text(10359), {engine::ArgKind::Int, engine::ArgKind::Int},
                {RankTable::getFormationCount(c.from), RankTable::getFormationCount(c.to)});
        EXPECT_EQ(popup->mainLabel->getString(), expected);
        EXPECT_EQ(popup->mainLabel->getFontSize(), c.size);
        EXPECT_EQ(popup->mainLabel->getTextColor(), engine::Color4B(255, 216, 0, 255));
        // The numbers themselves, so a wrong table shows.
        EXPECT_EQ(expected.find('%'), std::string::npos);
    }
    // Fixed numbers are needed here because the expected text above is built from the same table
    // and would follow a wrong entry.
    EXPECT_EQ(RankTable::getFormationCount(6), 5);
    EXPECT_EQ(RankTable::getFormationCount(7), 6);
}

// The last argument, false, makes a popup that waits hidden: after 40 frames it is still parked at
// y 1000 with its blocker off. showPopAction then shows and hides it, and the same node serves
// both messages.
TEST_F(PopupLayerTest, AReusableTwoButtonPopupIsHiddenAndShownAgainAndNeverRemoved) {
    PopupLayer* popup = place(PopupLayer::showPopLayer(
        "first", "No", "Yes", [this](engine::Ref*) { heard.push_back("left"); },
        [this](engine::Ref*) { heard.push_back("right"); }, true, false));
    engine::RefPtr<PopupLayer> hold(popup);
    stepFrames(40);
    EXPECT_EQ(popup->box->getPosition(), Vec2(0, 1000));
    EXPECT_FALSE(popup->blocker->isEnabled());
    EXPECT_EQ(popup->shown, 0);

    for (const char* message : {"second", "third"}) {
        SCOPED_TRACE(message);
        popup->showPopAction(message, true);
        EXPECT_EQ(popup->shown, 1);
        EXPECT_EQ(popup->mainLabel->getString(), message);
        EXPECT_TRUE(popup->blocker->isEnabled());
        stepFrames(30);
        EXPECT_EQ(popup->ready, 1);
        EXPECT_EQ(popup->blocker->getOpacity(), 180);
        std::vector<engine::MenuItemSprite*> buttons = buttonsOf(popup);
        ASSERT_EQ(buttons.size(), 2u);
        testing_support::tap(buttons[1]);
        popup->showPopAction("", false);
        EXPECT_EQ(popup->ready, 0);
        // The blocker is switched off at once, not when its fade ends, so the screen behind takes
        // touches again during the slide-out.
        EXPECT_FALSE(popup->blocker->isEnabled());
        stepFrames(60);
        EXPECT_EQ(popup->box->getPosition(), Vec2(0, 1000));
        EXPECT_EQ(popup->blocker->getOpacity(), 0);
        EXPECT_TRUE(onScreen(popup));
    }
    EXPECT_EQ(heard, (Names{"right", "right"}));
}

TEST_F(PopupLayerTest, TheButtonIsTheSenderSoAConfirmingButtonCanDisableItself) {
    engine::Ref* sender = nullptr;
    PopupLayer* popup = place(PopupLayer::showPopLayer("sure?", "OK", [&](engine::Ref* s) {
        sender = s;
        // The callback gets the pressed item itself, so disabling it here makes the second tap
        // below do nothing, and heard holds a single entry.
        static_cast<engine::MenuItem*>(s)->setEnabled(false);
        heard.push_back("ok");
    }, false));
    stepFrames(30);
    std::vector<engine::MenuItemSprite*> buttons = buttonsOf(popup);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->getParent()->getPosition(), Vec2(194, 44));
    testing_support::tap(buttons[0]);
    testing_support::tap(buttons[0]);
    EXPECT_EQ(sender, buttons[0]);
    EXPECT_EQ(heard, Names{"ok"});
}

TEST_F(PopupLayerTest, TypedCouponTextReachesTheRightCallbackCutTo64Characters) {
    // Declared before it is filled because the right callback captures it by reference and reads
    // couponText when pressed, long after the assignment.
    PopupLayer* popup = nullptr;
    std::string received;
    popup = place(PopupLayer::showCouponPop([&](engine::Ref*) { heard.push_back("cancel"); },
                                            [&](engine::Ref*) { received = popup->couponText; }));
    ASSERT_NE(popup->getEditBox(), nullptr);
    EXPECT_EQ(popup->couponText, "");
    stepFrames(30);
    std::vector<engine::MenuItemSprite*> buttons = buttonsOf(popup);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_NE(testing_support::findLabelWithText(text(10040)), nullptr);
    EXPECT_NE(testing_support::findLabelWithText(text(10041)), nullptr);

    popup->getEditBox()->setText("AMBER-2017");
    testing_support::tap(buttons[1]);
    EXPECT_EQ(received, "AMBER-2017");
    EXPECT_TRUE(heard.empty());

    // 100 characters go in and the first 64 come out. The popup is still usable after the first
    // confirm, so the same button is tapped again.
    popup->getEditBox()->setText(std::string(100, 'x'));
    testing_support::tap(buttons[1]);
    EXPECT_EQ(received, std::string(64, 'x'));
}

TEST_F(PopupLayerTest, TheBlockerSwallowsATapOnAMenuBehindItAndAToastDoesNot) {
    auto* behindItem = engine::MenuItemSprite::create(engine::Sprite::create(), engine::Sprite::create(),
                                                      [this](engine::Ref*) { heard.push_back("behind"); });
    // The sprites are made without an image and so bring no size of their own; a tap needs an area
    // to hit.
    behindItem->setContentSize(engine::Size(100, 100));
    behindItem->getNormalImage()->setContentSize(engine::Size(100, 100));
    behindItem->setPosition(-300, -200);  // clear of the box
    screen->addChild(engine::Menu::create(behindItem, nullptr));
    const Vec2 at = behindItem->getWorldCenter();

    // 5 seconds keep the toast on screen during the tap, which comes after 30 frames.
    PopupLayer* toast = place(PopupLayer::showNotiPopLayer("hi", 5.0f, engine::Color3B::WHITE, false));
    stepFrames(30);
    testing_support::tapAt(at);
    EXPECT_EQ(heard, Names{"behind"});
    // Taken away by hand, so that the next popup alone decides whether the tap gets through.
    toast->removeFromParent();

    heard.clear();
    PopupLayer* blocking = place(PopupLayer::showPopLayer("wait", "OK", nullptr, false));
    stepFrames(30);
    testing_support::tapAt(at);
    EXPECT_TRUE(heard.empty());
    blocking->removeFromParent();

    PopupLayer* blank = place(PopupLayer::showBlankPop());
    EXPECT_NE(testing_support::findLabelWithText(text(10751)), nullptr);
    // This popup has shorter times than the others: 24 frames for the blocker to reach 180, and 12
    // after removeBlankPopLayer until it is gone.
    stepFrames(24);
    EXPECT_EQ(blank->blocker->getOpacity(), 180);
    testing_support::tapAt(at);
    EXPECT_TRUE(heard.empty());
    engine::RefPtr<PopupLayer> hold(blank);
    blank->removeBlankPopLayer();
    stepFrames(12);
    EXPECT_FALSE(onScreen(blank));
}

TEST_F(PopupLayerTest, ADestroyedNationShowsItsNameAndANationOutsideOneToThreeGivesNoPopup) {
    PopupLayer* popup = PopupLayer::showDestroyNation(2, "OK", nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->mainLabel->getString(),
              engine::TextUtils::formatChecked(text(10363), {engine::ArgKind::String}, {text(10361)}));
    EXPECT_NE(popup->mainLabel->getString().find(text(10361)), std::string::npos);
    for (int nation : {0, 4, -1}) {
        // Cleared for each value, so a message logged for the one before cannot satisfy the check.
        engine::Log::clear();
        EXPECT_EQ(PopupLayer::showDestroyNation(nation, "OK", nullptr), nullptr);
        EXPECT_TRUE(engine::Log::contains("not 1..3"));
    }
}

TEST_F(PopupLayerTest, AWaitNoticeStaysUntilItsOwnerRemovesItAndItsTextCanChange) {
    PopupLayer* popup = place(PopupLayer::showNotiWaitPopLayer("saving", engine::Color3B::WHITE));
    engine::RefPtr<PopupLayer> hold(popup);
    // Far longer than the timed notices above last, to show that no timer removes this one.
    stepSeconds(10.0f);
    EXPECT_TRUE(onScreen(popup));
    EXPECT_EQ(popup->box->getPosition(), Vec2(0, 0));
    EXPECT_EQ(popup->ready, 0);  // a wait notice never becomes ready
    popup->setMainString("still saving");
    EXPECT_EQ(popup->mainLabel->getString(), "still saving");
    // Works although ready is still 0, so closing does not depend on ready; the slide-out takes
    // the same 30 frames.
    popup->removePopLayer();
    stepFrames(30);
    EXPECT_FALSE(onScreen(popup));
}

}  // namespace
