/*
 * Drives the tutorial window inside a host scene by taps and callbacks, then reads the layer's
 * fields for page, texts, finger and input lock. A test picks the host by scene id, opens the
 * window and steps frames between actions, because an arrow tapped during a page slide is ignored.
 * The scene id decides the page set, and with it the sheet, the texts and the finger's height.
 */
#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "engine/2d/Menu.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/TextUtils.h"

namespace panel_test {
namespace {

using testing_support::tap;

class TutorialLayerTest : public PanelTest {
protected:
    void open(FixtureHost* host) {
        tap(host->tutorial);  // the backdrop is parked: nothing happens
        host->tutorial->showPopCallback(nullptr);
        // 0.6 s is 36 frames, time for the window to settle before a test goes on to tap it.
        stepSeconds(0.6f);
    }
    void arrow(TutorialLayer* t, bool right) {
        tap(right ? t->rightArrow : t->leftArrow);
        // Twelve frames let the page slide finish; without them the next arrow tap could be lost,
        // as in the test with two quick taps.
        stepSeconds(0.2f);
    }
    static bool fingerShown(TutorialLayer* t) { return t->finger->isVisible(); }
};

TEST_F(TutorialLayerTest, ArrowsWrapAndTheFingerShowsOnlyOnTheLastPage) {
    FixtureHost* host = runHost(SceneWorldMap);
    TutorialLayer* t = host->tutorial;
    open(host);
    ASSERT_TRUE(t->shown);
    EXPECT_EQ(t->window->getPosition(), engine::Vec2(0, 250));

    arrow(t, false);
    EXPECT_EQ(t->page, 9) << "left from page 1 shows the last page";
    EXPECT_TRUE(fingerShown(t));
    EXPECT_EQ(t->pagePicture->getSpriteFrameName(), "tutorial_1_9.png");

    // Hidden and shown again on the last page: the finger comes back with it.
    t->closeCallback(nullptr);
    stepSeconds(0.6f);
    EXPECT_FALSE(fingerShown(t));
    open(host);
    EXPECT_TRUE(fingerShown(t));
    EXPECT_EQ(t->page, 9) << "the page is kept across hide and show";

    arrow(t, true);
    EXPECT_EQ(t->page, 1);
    EXPECT_FALSE(fingerShown(t));
    EXPECT_EQ(t->pagePicture->getSpriteFrameName(), "tutorial_1_1.png");
    EXPECT_EQ(t->window->getChildrenCount(), size_t(4)) << "the old pictures are gone";
}

TEST_F(TutorialLayerTest, TwoQuickTapsMoveOnePage) {
    FixtureHost* host = runHost(SceneFormation);
    TutorialLayer* t = host->tutorial;
    open(host);
    // Sounds asked for while opening are dropped, so the counts below belong to the two arrow taps
    // alone.
    engine::AudioEngine::clearRequests();
    tap(t->rightArrow);
    stepFrames(1);
    // One frame after the first tap the slide still runs, so this tap turns no page and adds no
    // sound: page 2 instead of 3, and one of each click.
    tap(t->rightArrow);
    stepSeconds(0.3f);
    EXPECT_EQ(t->page, 2);
    EXPECT_EQ(effectsPlayed("sound/se_click1.wav"), 1);
    EXPECT_EQ(effectsPlayed("se_click1.wav"), 1) << "the slide's own click, without the folder";
    arrow(t, true);
    EXPECT_EQ(t->page, 3) << "once the slide is over the arrow works again";
}

// What one host is expected to show. Body texts follow each other from firstBody, so page 3 of set
// 1 reads 10408 + 3 - 1 = 10410. fingerOffset counts from half the visible height: a height of 960
// with -380 gives 100.
struct SetRow {
    int sceneId;
    int pageSet;
    int pages;
    const char* sheet;
    int titleId;
    int firstBody;
    int fingerOffset;
};

TEST_F(TutorialLayerTest, EachHostGetsItsPageSetSheetAndTexts) {
    const SetRow rows[] = {
        {SceneWorldMap, 1, 9, "ui/tutorial_01.plist", 10407, 10408, -380},
        {SceneFormation, 2, 4, "ui/tutorial_02.plist", 10417, 10418, -290},
        {SceneManagement, 3, 10, "ui/tutorial_03.plist", 10422, 10423, -380},
        {SceneBattle, 4, 4, "ui/tutorial_04.plist", 10433, 10434, -330},
        {ScenePub, 4, 4, "ui/tutorial_04.plist", 10433, 10434, -330},
    };
    const float H = director()->getVisibleSize().height;
    for (const SetRow& row : rows) {
        SCOPED_TRACE(row.sceneId);
        FixtureHost* host = runHost(row.sceneId);
        TutorialLayer* t = host->tutorial;
        EXPECT_EQ(t->pageSet, row.pageSet);
        EXPECT_EQ(t->pageCount, row.pages);
        EXPECT_EQ(t->fingerY, int(H / 2 + float(row.fingerOffset)));
        const auto& sheets = engine::SpriteFrameCache::getInstance()->getRequestedSheets();
        EXPECT_NE(std::find(sheets.begin(), sheets.end(), row.sheet), sheets.end());
        open(host);
        for (int page = 1; page <= row.pages; ++page) {
            std::string title = engine::TextUtils::formatChecked(text(row.titleId), {engine::ArgKind::Int}, {page});
            EXPECT_EQ(t->titleLabel->getString(), title);
            EXPECT_NE(title, text(row.titleId)) << "the title carries the page number";
            EXPECT_EQ(t->bodyLabel->getString(), text(row.firstBody + page - 1));
            EXPECT_FALSE(t->bodyLabel->getString().empty());
            EXPECT_EQ(t->getCurrentImageName(),
                      "tutorial_" + std::to_string(row.pageSet) + "_" + std::to_string(page) + ".png");
            // There are as many steps as pages: a set of 4 goes 1, 2, 3, 4 and back to 1, so the
            // check after the loop also catches a wrong page count.
            arrow(t, true);
        }
        EXPECT_EQ(t->page, 1);
    }
}

TEST_F(TutorialLayerTest, TheWindowLocksTheHostOnlyWhileShownAndSwallowsTapsBehindIt) {
    FixtureHost* host = runHost(SceneWorldMap);
    TutorialLayer* t = host->tutorial;
    bool hostButtonHit = false;
    auto* item = engine::MenuItemSprite::create(engine::Sprite::create(), engine::Sprite::create(),
                                                [&](engine::Ref*) { hostButtonHit = true; });
    // The sprites are made without a picture, so the size is given by hand for the tap to have an
    // area to hit.
    item->setContentSize(engine::Size(100, 100));
    auto* menu = engine::Menu::create(item);
    menu->setPosition(engine::Vec2(300, 200));
    host->addChild(menu, 10);

    open(host);
    EXPECT_EQ(host->openPanelId, PanelTutorial);
    EXPECT_TRUE(host->inputBlocked());
    tap(item);
    EXPECT_FALSE(hostButtonHit) << "the backdrop takes the tap";

    host->backKey();
    stepSeconds(0.6f);
    EXPECT_FALSE(t->shown);
    EXPECT_EQ(host->openPanelId, PanelNone) << "hidden by the back key: no panel is open";
    EXPECT_FALSE(host->inputBlocked());
    tap(item);
    EXPECT_TRUE(hostButtonHit);

    // In a battle that is not running the window does not open, but closes.
    open(host);
    // Set after opening, since the window would refuse to open otherwise. shown changes within the
    // callbacks, so no frames are stepped before it is read.
    host->mayOpen = false;
    t->closeCallback(nullptr);
    EXPECT_FALSE(t->shown);
    t->showPopCallback(nullptr);
    EXPECT_FALSE(t->shown);
}

}  // namespace
}  // namespace panel_test
