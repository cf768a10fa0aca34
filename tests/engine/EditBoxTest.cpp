/*
 * Exercises two UI nodes, the edit box and the web view, without real text input or page loads. A
 * recording delegate writes down each report the edit box sends, so the tests can compare both the
 * text kept and the order of the reports. The asset fixture supplies the director, clean caches
 * and the check that no object outlives a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/WebView.h"
#include "tests/engine/AssetFixture.h"

using engine::EditBox;
using engine::RefPtr;
using engine::Size;
using engine::WebView;

namespace {

// Keeps the reports in arrival order. It is handed over by raw pointer, so it is declared before
// the box uses it and lives to the end of the test.
struct RecordingDelegate : engine::EditBoxDelegate {
    std::vector<std::string> events;
    bool removeOnReturn = false;
    void editBoxEditingDidBegin(EditBox*) override { events.push_back("began"); }
    void editBoxEditingDidEnd(EditBox*) override { events.push_back("ended"); }
    void editBoxTextChanged(EditBox* box, const std::string& text) override {
        events.push_back("changed:" + text);
        // The box must already hold the cut text when it reports, so a delegate that asks the box
        // sees the same string it was passed.
        EXPECT_EQ(box->getText(), text);
    }
    void editBoxReturn(EditBox* box) override {
        events.push_back("return");
        // Removing the box from inside its own callback may drop its last reference while
        // pressReturn is still running.
        if (removeOnReturn) box->removeFromParent();
    }
};

class UiNodeTest : public engine_test::AssetTest {};

TEST_F(UiNodeTest, EditBoxCutsToItsMaximumLengthInCharactersAndReportsEachChange) {
    RecordingDelegate delegate;
    RefPtr<EditBox> box(EditBox::create(Size(340, 40), "edit_bg.png"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getContentSize(), Size(340, 40));
    ASSERT_NE(box->getBackground(), nullptr);
    EXPECT_EQ(box->getBackground()->getContentSize(), Size(340, 40));
    EXPECT_EQ(box->getBackground()->getSpriteFrameName(), "edit_bg.png");
    EXPECT_EQ(box->getFontColor(), engine::Color4B::WHITE);
    box->setDelegate(&delegate);
    box->setMaxLength(4);

    // The limit of 4 counts characters, not UTF-8 bytes. Five three-byte characters are cut to
    // four, 12 bytes in all, and a four-byte character counts once, so "ab", that character and
    // "c" fill the limit with 7 bytes.
    struct Case {
        std::string given;
        std::string kept;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"abcdef", "abcd"},
        {"\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4\xEB\x9D\xBC\xEB\xA7\x88", "\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4\xEB\x9D\xBC"},
        {"ab\xF0\x9F\x8F\xB0" "cd", "ab\xF0\x9F\x8F\xB0" "c"},
        {"abc", "abc"},  // the same text again is still a change report
    };
    for (const Case& c : cases) {
        box->setText(c.given);
        EXPECT_EQ(box->getText(), c.kept);
    }
    std::vector<std::string> expected;
    // One report per setText call is expected, carrying the kept text and not the given one.
    for (const Case& c : cases) expected.push_back("changed:" + c.kept);
    EXPECT_EQ(delegate.events, expected);
}

TEST_F(UiNodeTest, EditBoxDelegateMayRemoveTheBoxWhileItReports) {
    auto* scene = engine::Scene::create();
    director()->runWithScene(scene);
    RecordingDelegate delegate;
    delegate.removeOnReturn = true;
    EditBox* box = EditBox::create(Size(340, 40), "edit_bg.png");
    // The raw pointer is valid only until pressReturn, after which the box may be gone; the checks
    // below use the delegate and the scene instead.
    box->setDelegate(&delegate);
    scene->addChild(box);
    engine::AutoreleasePool::drain();  // only the scene holds the box now

    box->beginEditing();
    box->setText("name");
    box->pressReturn();  // removes the box; the ended report still arrives safely
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"began", "changed:name", "return", "ended"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(UiNodeTest, WebViewRecordsEachLoadAndCarriesChildren) {
    RefPtr<WebView> view(WebView::create());
    view->setContentSize(Size(768, 576));
    view->loadURL("https://example.invalid/notice");
    view->loadURL("https://example.invalid/notice");
    EXPECT_EQ(view->getLoadCount(), 2);
    EXPECT_EQ(view->getURL(), "https://example.invalid/notice");
    // The static record is shared by the views and emptied by the fixture, so it holds just these
    // two loads; the repeated address is counted again.
    EXPECT_EQ(WebView::getLoadRecord().size(), 2u);
    view->addChild(engine::Node::create());
    EXPECT_EQ(view->getChildrenCount(), 1u);
}

}  // namespace
