#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RegisterScreens.h"
#include "army/FormationScene.h"
#include "battle/BattleEntryLayer.h"
#include "battle/BattleScene.h"
#include "campaign/ManagementScene.h"
#include "campaign/MapTaps.h"
#include "campaign/WorldMapLayer.h"
#include "campaign/WorldMapScene.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "driver/LaunchPlayer.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Texture.h"
#include "engine/event/EventDispatcher.h"
#include "shell/GameApplication.h"
#include "shell/PopupLayer.h"
#include "shell/ScreenTable.h"
#include "shell/TutorialLayer.h"
#include "support/Harness.h"
#include "support/Input.h"
#include "support/NodeFinder.h"

namespace journey_test {

// The game as the program runs it: the program's own screen table, the
// application started by the host's launch, a fixed clock and a pinned seed.
// Everything after the launch is taps, drags and keys through the dispatcher.
class JourneyTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        testing_support::BootOptions o;
        o.frameSize = {960, 640};
        o.clock = testing_support::FixedClock{1'500'000'000, {2017, 7, 14}};
        o.engineSeed = 2026;
        o.systemSeed = 2026;
        boot(o);
        registerSizes();
    }

    void TearDown() override {
        if (director()) director()->getEventDispatcher()->removeAllEventListeners();
        testing_support::EngineTest::TearDown();
        ScreenTable::clear();
    }

    // Picture sizes near the art's, so that the hit tests meet the buttons a
    // player sees instead of overlapping placeholders.
    static void registerSizes() {
        auto& sizes = engine::SizeManifest::shared();
        sizes.registerSize("castleMenuBG.png", {236, 330});
        sizes.registerSize("optionBG.png", {640, 420});
        for (const char* stem : {"btn_useOrbs", "btn_useFunds", "btn_ok", "btn_cancel"})
            for (const char* end : {"_n.png", "_s.png"}) sizes.registerSize(std::string(stem) + end, {180, 64});
        for (const char* end : {"_n.png", "_s.png"}) sizes.registerSize(std::string("btn_close") + end, {56, 56});
    }

    // The process starts: the program fills its screen table, the engine
    // calls the application, the host answers the launch.
    void launch() {
        ScreenTable::clear();
        registerScreens();
        ASSERT_TRUE(nativeAppStart()->run());
        recordingHost().launch({0, 40, 80, 100}, false);
    }

    // The launch leg's player until the world map is entered and running.
    void playLaunch(LaunchPlayer& player) {
        for (int frame = 0; frame < 60 * 90 && !player.reachedWorldMap() && player.stuck().empty(); ++frame) {
            player.act();
            testing_support::stepOneFrame();
        }
        ASSERT_EQ(player.stuck(), "");
        ASSERT_TRUE(player.reachedWorldMap()) << "stopped at " << LaunchPlayer::runningScreen();
        ASSERT_TRUE(finishTransition());
    }

    static std::vector<std::string> screensOf(const LaunchPlayer& player) {
        std::vector<std::string> out;
        for (const auto& e : player.entered()) out.push_back(e.screen);
        return out;
    }

    // The first argument of every call the host got to this method, in order.
    std::vector<std::string> hostHeard(const std::string& method) {
        std::vector<std::string> out;
        for (const auto& c : recordingHost().callsTo(method)) out.push_back(c.call.args.at(0).asString());
        return out;
    }

    template <class T>
    static T* screen() {
        auto all = testing_support::findAll<T>();
        return all.empty() ? nullptr : all.front();
    }
    static std::string running() { return LaunchPlayer::runningScreen(); }
    static DataManager* data() { return DataManager::getInstance(); }
    static std::string text(int id) { return DataManager::getInstance()->getLocalStringData(id); }

    // Steps until the screen T runs and no transition is left.
    template <class T>
    T* awaitScreen(int maxFrames = 60 * 12) {
        EXPECT_TRUE(stepUntil([] { return screen<T>() != nullptr; }, maxFrames)) << "now at " << running();
        finishTransition();
        return screen<T>();
    }

    // A tap a player can make: on the node, inside the screen.
    void tapNode(const engine::Node* node, float thenSeconds = 0.2f) {
        ASSERT_NE(node, nullptr);
        const engine::Rect box = node->getBoundingBox();
        const engine::Vec2 mid = box.origin + engine::Vec2(box.size.width / 2, box.size.height / 2);
        const engine::Vec2 at = node->getParent() ? node->getParent()->convertToWorldSpace(mid) : mid;
        ASSERT_TRUE(at.x >= 0 && at.x <= 960 && at.y >= 0 && at.y <= 640) << "off the screen at " << at.x << ", " << at.y;
        testing_support::tap(node);
        stepSeconds(thenSeconds);
    }

    // The button whose label reads `label`, inside `root`.
    static engine::Node* labelled(engine::Node* root, const std::string& label) {
        engine::Node* found = nullptr;
        if (!root) return nullptr;
        root->visit([&](engine::Node* n) {
            auto* l = dynamic_cast<engine::Label*>(n);
            if (!found && l && l->getString() == label && l->isVisible()) found = n;
        });
        return found;
    }

    // The button k of a popup's button menu.
    static engine::MenuItem* popupButton(PopupLayer* pop, size_t k) {
        if (!pop || !pop->box) return nullptr;
        for (engine::Node* child : pop->box->getChildren())
            if (auto* menu = dynamic_cast<engine::Menu*>(child))
                if (k < menu->getChildren().size()) return dynamic_cast<engine::MenuItem*>(menu->getChildren()[k]);
        return nullptr;
    }

    // --- the world map -----------------------------------------------------------

    static engine::Node* castleButton(int index) { return map_taps::castleButton(index); }

    // Clear of the screen's edges and its button rows.
    static bool castleOnScreen(int index) {
        engine::Node* b = castleButton(index);
        if (!b || !b->getParent()) return false;
        const engine::Vec2 at = b->getParent()->convertToWorldSpace(b->getPosition());
        return at.x > 60 && at.x < 900 && at.y > 120 && at.y < 560;
    }

    // Past the day's banner: the help window on a first map is closed by the
    // back key, the start notices by their OK buttons.
    WorldMapScene* settleMap() {
        WorldMapScene* m = awaitScreen<WorldMapScene>(60 * 15);
        if (!m) return nullptr;
        stepSeconds(3.0f);
        if (m->tutorialLayer && m->tutorialLayer->shown) {
            testing_support::pressBack();
            stepSeconds(0.6f);
            EXPECT_FALSE(m->tutorialLayer->shown);
        }
        for (int i = 0; i < 8 && m->currentPopup; ++i) {
            stepUntil([m] { return m->currentPopup && m->currentPopup->ready; }, 120);
            tapNode(labelled(m->currentPopup, text(10041)), 0.6f);
        }
        stepSeconds(0.5f);
        EXPECT_EQ(m->sceneLocked, 0);
        return m;
    }

    // The next-day button and its confirmation; the map comes back through the
    // loading scene.
    WorldMapScene* endDay(WorldMapScene* m) {
        const int day = UserData::getInstance()->gameDay;
        tapNode(testing_support::findMenuItemByFrame("btn_next_n.png"), 0.1f);
        EXPECT_TRUE(stepUntil([m] { return m->currentPopup && m->currentPopup->ready; }, 120));
        tapNode(labelled(m->currentPopup, text(10041)), 0.0f);
        EXPECT_TRUE(stepUntil([] { return screen<WorldMapScene>() == nullptr; }, 600));
        EXPECT_EQ(UserData::getInstance()->gameDay, day + 1);
        return settleMap();
    }

    // --- a battle --------------------------------------------------------------------

    // From the own castle: the castle menu, invasion, the target, the
    // confirmation; then the battle through the loading scene, its first help
    // closed, switched to double speed.
    void invade(WorldMapScene* m, int from, int to, BattleScene*& battle) {
        tapNode(castleButton(from), 0.3f);
        tapNode(m->invasionButton, 0.8f);
        tapNode(castleButton(to), 0.6f);
        ASSERT_EQ(m->mapActionMode, WorldMapScene::ModeInvasionPopup);
        tapNode(testing_support::findMenuItemsByFrame("btn_invasion_n.png").back(), 0.1f);
        battle = awaitScreen<BattleScene>(60 * 10);
        ASSERT_NE(battle, nullptr);
        BattleScene* b = battle;
        ASSERT_TRUE(stepUntil([b] { return b->battleState == BattleRunning; }, 600));
        closeFirstHelp(b->tutorialLayer, 0.7f);
        tapNode(b->speedToggle, 0.1f);
        EXPECT_FLOAT_EQ(data()->battleSpeedFactor, 0.5f);
    }

    // A wave of the first card each time it is ready, until the result board
    // waits for the tap.
    void fightToTheResult(BattleScene* b, int& waves) {
        BattleEntryLayer* strip = b->entryLayer;
        ASSERT_FALSE(strip->cardSprites.empty());
        for (int i = 0; i < 60 * 400 && b->battleState == BattleRunning; ++i) {
            if (strip->playerCards[0].ready) {
                engine::Sprite* card = strip->cardSprites[0];
                testing_support::tapAt({card->getPositionX() + strip->getPositionX(), 60.0f + strip->getPositionY()});
                ++waves;
            }
            stepSeconds(0.25f);
        }
        ASSERT_TRUE(stepUntil([b] { return b->battleState == BattleShown; }, 60 * 30));
    }

    // --- a help window on its first visit ------------------------------------------

    void closeFirstHelp(TutorialLayer* const& help, float after) {
        stepSeconds(after);
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(help->shown) << "the help of a first visit";
        testing_support::pressBack();
        stepSeconds(0.6f);
        ASSERT_FALSE(help->shown);
    }
};

}  // namespace journey_test
