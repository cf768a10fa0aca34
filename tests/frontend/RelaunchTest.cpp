/*
 * Plays a new game into slot 1, throws the process state away and launches again on the same save
 * folder, so what the second half sees must have come from disk. The fixture's launch helper runs
 * twice, once on each side of the relaunch, and goes through the host's launch call rather than
 * starting a scene directly. Pointers to scenes taken before the relaunch belong to the first
 * process and are not used after it.
 */
#include "FrontEndFixture.h"
#include "frontend/DataListLayer.h"
#include "engine/platform/KeyValueStore.h"
#include "shell/DownloadScene.h"
#include "shell/GameApplication.h"
#include "shell/PopupLayer.h"
#include "shell/ScrollMenu.h"

namespace frontend_test {
namespace {

using testing_support::tap;

// Starts the game as the host does at a launch and plays to the title.
class RelaunchTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ScreenTable::add(Screen::Download, &DownloadScene::createScene);
    }

    // The ASSERTs return from this helper alone, so a failed launch does not stop the calling
    // test. The wait is capped at 60 * 20 = 1200 frames.
    void launchToTitle() {
        ASSERT_TRUE(nativeAppStart()->run());
        recordingHost().launch({0, 50, 100}, false);
        ASSERT_TRUE(stepUntil([this] { return runningScreen() == "TitleScene"; }, 60 * 20));
        ASSERT_TRUE(finishTransition());
    }

    // Cards are tagged from 0, so slot 1 is the item with tag 0. Gives nullptr when no scroll menu
    // holds that tag.
    engine::MenuItem* slotCard(int slot) {
        for (auto* menu : testing_support::findAll<ScrollMenu>())
            for (engine::Node* item : menu->getChildren())
                if (item->getTag() == slot - 1) return static_cast<engine::MenuItem*>(item);
        return nullptr;
    }
};

TEST_F(RelaunchTest, ANewProcessOnTheSameFolderFindsTheNewGameAndAnswersItsOwnLaunch) {
    launchToTitle();
    TitleScene* title = screen<TitleScene>();
    // Start, an empty card, nation 2, OK.
    for (auto* menu : testing_support::findAll<engine::Menu>())
        if (menu->getParent() == title && menu->getChildren().size() == 2 && menu != title->signToggle->getParent())
            tap(menu->getChildren()[0]);
    ASSERT_TRUE(finishTransition());
    ASSERT_EQ(runningScreen(), "SelectDataScene");
    tap(slotCard(1));
    stepSeconds(0.6f);
    auto* slots = screen<SelectDataScene>();
    tap(slots->nationPanel->getChildren()[1]);
    ASSERT_TRUE(stepUntil([slots] { return slots->popup && slots->popup->ready; }, 60));
    engine::Menu* buttons = nullptr;
    for (engine::Node* child : slots->popup->box->getChildren())
        if (auto* m = dynamic_cast<engine::Menu*>(child)) buttons = m;
    ASSERT_NE(buttons, nullptr);
    tap(buttons->getChildren()[1]);
    ASSERT_TRUE(finishTransition());
    ASSERT_EQ(runningScreen(), "PrologueScene");
    // Written just before the relaunch, so the later read proves the value reached its file.
    engine::KeyValueStore::shared().setBool("tutorial_worldMap", true);

    relaunchProcess();
    EXPECT_EQ(engine::Director::peekInstance(), nullptr);
    EXPECT_FALSE(UserData::hasInstance());
    launchToTitle();
    EXPECT_EQ(recordingHost().countOf("setXAPKPath"), 1u) << "the new host answered the new launch";
    EXPECT_TRUE(engine::KeyValueStore::shared().getBool("tutorial_worldMap", false)) << "read back from its file";
    const SlotData* s = DataManager::getInstance()->getSlotData(1);
    EXPECT_TRUE(s->used);
    EXPECT_EQ(s->nation, 2);
    EXPECT_EQ(s->gameDay, 1);
}

}  // namespace
}  // namespace frontend_test
