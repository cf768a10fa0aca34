/*
 * Shared helpers for tests of the title screen: they start it signed in or out, find its buttons
 * by their place in the node tree and answer its popups. A test calls startTitle first, because
 * the other fixture methods read the title pointer it sets. The popup button lookup is a free
 * function, so tests built on another fixture can use it too.
 */
#pragma once

#include "FrontEndFixture.h"
#include "shell/PopupLayer.h"

namespace frontend_test {

// Items of a popup's button menu, left to right.
inline std::vector<engine::MenuItemSprite*> buttonsOf(PopupLayer* popup) {
    std::vector<engine::MenuItemSprite*> out;
    // No popup, or one without a box, gives an empty list, so callers check the size before
    // indexing.
    if (!popup || !popup->box) return out;
    for (engine::Node* child : popup->box->getChildren())
        if (auto* menu = dynamic_cast<engine::Menu*>(child))
            for (engine::Node* n : menu->getChildren())
                if (auto* item = dynamic_cast<engine::MenuItemSprite*>(n)) out.push_back(item);
    return out;
}

// The title running, its games-service menu slid in.
class TitleTest : public FrontEndTest {
public:
    // The values are indexes into the games menu's children, so they must keep the menu's order.
    enum Item { Achievements = 0, Leaderboard = 1, CloudLoad = 2, CloudSave = 3 };

protected:
    void startTitle(bool signedIn) {
        // Set before the scene is created, so the title already finds this state while it is
        // built.
        recordingHost().setSignedIn(signedIn);
        start(TitleScene::createScene());
        title = screen<TitleScene>();
        ASSERT_NE(title, nullptr);
    }

    void openGamesMenu() {
        testing_support::tap(gamesButton());
        stepFrames(8);
        ASSERT_TRUE(title->gamesMenuOpen);
    }

    engine::MenuItem* gamesItem(Item item) {
        return static_cast<engine::MenuItem*>(title->gamesMenu->getChildren()[static_cast<size_t>(item)]);
    }
    engine::MenuItem* gamesButton() {
        engine::Node* menu = title->signToggle->getParent();
        return static_cast<engine::MenuItem*>(menu->getChildren()[1]);
    }
    engine::MenuItem* startButton() {
        // Two menus under the title can have two children; the one that holds the sign toggle is
        // ruled out.
        for (auto* label : testing_support::findAll<engine::Menu>())
            if (label->getParent() == title && label->getChildren().size() == 2 &&
                label != title->signToggle->getParent())
                return static_cast<engine::MenuItem*>(label->getChildren()[0]);
        return nullptr;
    }

    // Taps the confirmation's right (true) or left button once it has slid in.
    void answerConfirm(bool ok) {
        ASSERT_NE(title->confirmPopup, nullptr);
        // The pointer is tested again each frame, since the popup may close while frames are
        // stepped.
        ASSERT_TRUE(stepUntil([this] { return title->confirmPopup && title->confirmPopup->ready; }, 60));
        auto buttons = buttonsOf(title->confirmPopup);
        ASSERT_EQ(buttons.size(), 2u);
        testing_support::tap(buttons[ok ? 1 : 0]);
    }

    TitleScene* title = nullptr;
};

}  // namespace frontend_test
