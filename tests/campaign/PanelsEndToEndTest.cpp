/*
 * Plays purchases and a volume change through the orb store, the war funds store and the option
 * window, then checks the live values and those of a reloaded campaign. Purchase answers come from
 * the recording host, at once in one test and held back by hand in the other. Each test finishes
 * by calling reloadedCampaign, which tears down the map and restarts the game process, so scene
 * pointers taken earlier are dead from then on. The count of ring sounds tells whether a window
 * announced its credit.
 */
#include <string>

#include <gtest/gtest.h>

#include "WorldMapFixture.h"
#include "army/HeroCardScene.h"
#include "engine/event/EventDispatcher.h"
#include "host/FaithfulHost.h"
#include "host/NativeCallbacks.h"
#include "shell/OptionLayer.h"
#include "shell/PurchaseLayer.h"

namespace worldmap_test {
namespace {

using testing_support::tap;

// The store, help and option windows as a player meets them on the map and
// in the hero card gallery.
class PanelsEndToEndTest : public WorldMapTest {
protected:
    // The map's button whose normal picture is the frame.
    static engine::MenuItemSprite* buttonOf(const std::string& frame) {
        // Items whose normal picture is not a plain sprite give null from the cast and are
        // skipped. The first match wins, and a frame nobody shows gives null.
        for (auto* item : testing_support::findAll<engine::MenuItemSprite>()) {
            auto* normal = dynamic_cast<engine::Sprite*>(item->getNormalImage());
            if (normal && normal->getSpriteFrameName() == frame) return item;
        }
        return nullptr;
    }
    static size_t rings() { return effectsPlayed("sound/se_ring.wav"); }
    // Returns the newly loaded user data. Callers compare it with numbers copied beforehand, not
    // with the pointer they held before the restart.
    UserData* reloadedCampaign() {
        // The map goes first: its destructor still reaches the data manager.
        director()->getEventDispatcher()->removeAllEventListeners();
        // The empty scene replaces the map, and two frames let the director carry that out before
        // the process state goes.
        director()->replaceScene(engine::Scene::create());
        stepFrames(2);
        restartGameProcess();
        // Slot 1 has to be chosen before the nation and the user data are read, because both
        // belong to a slot.
        DataManager::getInstance()->currentSlot = 1;
        DataManager::getInstance()->changeMyNation();
        return UserData::getInstance();
    }
};

TEST_F(PanelsEndToEndTest, BuyingThe10OrbsPackOnTheMapIsCreditedOnceAnnouncedAndSaved) {
    WorldMapScene* m = openMap();
    ASSERT_NE(m, nullptr);
    const int funds = user->warFunds;
    const int orbs = user->orbs;
    engine::MenuItemSprite* open = buttonOf("btn_buyOrbs_n.png");
    ASSERT_NE(open, nullptr);
    tap(open);
    stepSeconds(0.6f);
    ASSERT_TRUE(m->orbsStore->shown);
    // Two taps on the arrow move from the opening offer to the one bought; the price label
    // confirms it before the purchase.
    for (int i = 0; i < 2; ++i) {
        tap(m->orbsStore->rightArrow);
        stepSeconds(0.2f);
    }
    EXPECT_EQ(m->orbsStore->priceLabel->getString(), "USD $9.99");
    tap(m->orbsStore->buyButton);
    stepFrames(3);
    EXPECT_EQ(user->orbs, orbs + 12500);
    EXPECT_EQ(user->warFunds, funds + 50000);
    stepSeconds(0.5f);
    // The notice takes its numbers in the order Orbs, then war funds: 12500 and 50000.
    const std::string notice = engine::TextUtils::formatChecked(
        text(10387), {engine::ArgKind::Int, engine::ArgKind::Int}, {12500, 50000});
    EXPECT_NE(testing_support::findLabelWithText(notice), nullptr);
    EXPECT_EQ(rings(), 1u);
    stepSeconds(1.0f);
    EXPECT_EQ(m->shownOrbs, user->orbs) << "the counter rolls to the credit";

    UserData* again = reloadedCampaign();
    EXPECT_EQ(again->orbs, orbs + 12500);
    EXPECT_EQ(again->warFunds, funds + 50000);
}

TEST_F(PanelsEndToEndTest, AnAnswerHeldBackPastTheGalleryIsCreditedOnceWithoutANotice) {
    for (size_t i = 0; i < 3; ++i) user->heroInfos[i]->nation = 1;
    ScreenTable::add(SceneChange::Screen::HeroCards, &HeroCardScene::createScene);
    ScreenTable::add(SceneChange::Screen::WorldMap, &WorldMapScene::createScene);
    // In manual mode the request is counted but stays unanswered, so the test decides when the
    // answer arrives.
    recordingHost().setAnswerMode("requestIAB", host::AnswerMode::Manual);
    WorldMapScene* m = openMap();
    ASSERT_NE(m, nullptr);
    m->cardCallback(nullptr);
    finishTransition();
    auto galleries = testing_support::findAll<HeroCardScene>();
    ASSERT_EQ(galleries.size(), 1u);
    HeroCardScene* g = galleries.front();

    g->fundsStore->showPopCallback(nullptr);
    stepSeconds(0.6f);
    tap(g->fundsStore->buyButton);
    ASSERT_EQ(recordingHost().countOf("requestIAB"), 1u);
    g->fundsStore->closeCallback(nullptr);
    stepSeconds(0.6f);
    testing_support::pressBack();
    finishTransition();
    stepSeconds(1.1f);
    m = map();
    ASSERT_NE(m, nullptr) << "back on a new world map";

    // Read just before the delivery, so the difference measured below is the purchase alone.
    const int funds = user->warFunds;
    const std::string record = host::purchaseRecord("com.qvx.ambervault2_ad.raising_funds1", "e2e-1");
    // The same record with the same id is delivered twice. The funds must grow by 100000, not
    // 200000.
    host::deliverResponseIAB(record);
    host::deliverResponseIAB(record);
    host::deliverProcessEndIAB();
    stepFrames(2);
    EXPECT_EQ(user->warFunds, funds + 100000);
    stepSeconds(1.0f);
    EXPECT_EQ(rings(), 0u) << "the window that asked is gone";
    EXPECT_TRUE(stepUntil([&] { return m->shownWarFunds == user->warFunds; }, 120));
    EXPECT_EQ(reloadedCampaign()->warFunds, funds + 100000);
}

TEST_F(PanelsEndToEndTest, TheMusicVolumeDraggedOnTheMapSurvivesARestart) {
    WorldMapScene* m = openMap();
    ASSERT_NE(m, nullptr);
    engine::MenuItemSprite* open = buttonOf("btn_setting_n.png");
    ASSERT_NE(open, nullptr);
    tap(open);
    stepSeconds(0.6f);
    OptionLayer* o = m->optionLayer;
    ASSERT_TRUE(o->shown);
    // Half the content size is the knob's centre in its own space; the drag needs that point in
    // world coordinates.
    const engine::Vec2 knob = o->bgmKnob->convertToWorldSpace(
        engine::Vec2(o->bgmKnob->getContentSize().width / 2, o->bgmKnob->getContentSize().height / 2));
    // The last point lies 900 units to the right, well past the end of the bar, so the volume must
    // stop at 1.0.
    testing_support::drag({knob, knob + engine::Vec2(60, 0), knob + engine::Vec2(900, 0)});
    EXPECT_FLOAT_EQ(DataManager::getInstance()->bgmVolume, 1.0f);
    engine::Node* resume = testing_support::findLabelWithText(text(10351));
    ASSERT_NE(resume, nullptr);
    tap(resume);
    stepSeconds(0.6f);
    EXPECT_FALSE(o->shown);
    EXPECT_EQ(m->openPanelId, PanelNone);
    // The returned data is not needed here; the call is made for the restart, after which
    // getInstance gives a new manager.
    reloadedCampaign();
    EXPECT_FLOAT_EQ(DataManager::getInstance()->bgmVolume, 1.0f);
}

}  // namespace
}  // namespace worldmap_test
