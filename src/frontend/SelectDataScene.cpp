/*
 * Builds the save slot screen and routes its input. init lays out the frame of title, bars and
 * buttons, then the slot list in DataListLayer, then the nation cards, which wait out of sight.
 * Touches are passed on to dataList, which gets drags and releases separately, while the back key
 * closes an open popup or else acts like the exit button. Start and delete stay disabled until
 * enableSlotButtons(true) is called.
 */
#include "frontend/SelectDataScene.h"

#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouch.h"
#include "frontend/DataListLayer.h"
#include "frontend/FrontEndNodes.h"
#include "shell/SceneWithLayer.h"
#include "frontend/NationCardArt.h"
#include "frontend/ScreenKeys.h"
#include "shell/GoogleAnalyticsTracker.h"

using FrontEndNodes::button;
using FrontEndNodes::frame;

namespace {

// The description box on the cards is 240 x 190 for every language, so this size decides how much
// text fits; languages not named here get 13.
float descriptionSize(int language) {
    if (language == LanguageKorean) return 15;
    if (language == LanguageJapanese) return 14;
    return 13;
}

}  // namespace

engine::Scene* SelectDataScene::createScene() { return sceneWithLayer<SelectDataScene>(); }


bool SelectDataScene::init() {
    if (!Layer::init()) return false;
    GoogleAnalyticsTracker::sendScreen(GoogleAnalyticsTracker::kSelectDataScene);
    popup = nullptr;
    nationMode = false;
    _data = DataManager::getInstance();
    UserData::releaseInstance();

    auto* director = engine::Director::getInstance();
    auto* touch = engine::EventListenerTouchAllAtOnce::create();
    touch->onTouchesMoved = [this](const std::vector<engine::Touch*>& t) { onTouchesMoved(t); };
    touch->onTouchesEnded = [this](const std::vector<engine::Touch*>& t) { onTouchesEnded(t); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(touch, 1, this);
    ScreenKeys::listen(this, [this](int code) { onKeyReleased(code); });
    const engine::Size size = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    _width = size.width;
    _height = size.height;
    const float W = _width;
    const float H = _height;

    // The z orders make the layers: background 0, slot list 1, nation backdrop 10, bars and nation
    // cards 11, title and buttons 12. The list can so scroll beneath the bars, and the backdrop
    // covers the list but not the buttons.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/selectData.plist");
    engine::Sprite* title = frame("selectDataTitle.png");
    title->setAnchorPoint(engine::Vec2(0, 1));
    title->setPosition(engine::Vec2(0, origin.y + H));
    addChild(title, 12);
    engine::Sprite* background = frame("selectDataBG.png");
    background->setAnchorPoint(engine::Vec2(0.5f, 0));
    background->setPosition(engine::Vec2(origin.x + W / 2, origin.y));
    background->setOpacity(150);
    addChild(background, 0);
    engine::Sprite* top = frame("titleBG_top.png");
    top->setAnchorPoint(engine::Vec2(0.5f, 1));
    top->setPosition(engine::Vec2(origin.x + W / 2, origin.y + H));
    top->setScaleX(50);
    addChild(top, 11);
    engine::Sprite* bottom = frame("titleBG_bottom.png");
    bottom->setAnchorPoint(engine::Vec2(0.5f, 0));
    bottom->setPosition(engine::Vec2(origin.x + W / 2, origin.y));
    bottom->setScaleX(50);
    addChild(bottom, 11);

    // The button pictures come from a sheet of the current language, which must be loaded before
    // the first button is made. The file name is appended directly, so localizationPath has to
    // bring its own separator.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(_data->localizationPath + "btn_local.plist");
    exitButton = button("btn_exit_n.png", "btn_exit_s.png", engine::menuCallback(this, &SelectDataScene::backCallback));
    exitButton->setAnchorPoint(engine::Vec2(0, 0));
    // Button positions count from the menu, which is placed at x = W / 2 below. The exit button's
    // left edge thus lands at origin.x - W / 2 + 20 + W / 2 = origin.x + 20.
    exitButton->setPosition(engine::Vec2(origin.x - W / 2 + 20, origin.y + 10));
    startButton = button("btn_start_n.png", "btn_start_s.png", engine::menuCallback(this, &SelectDataScene::startCallback));
    startButton->setAnchorPoint(engine::Vec2(1, 0));
    startButton->setPosition(engine::Vec2(origin.x + W / 2 - 20, origin.y + 10));
    deleteButton =
        button("btn_delete_n.png", "btn_delete_s.png", engine::menuCallback(this, &SelectDataScene::deleteCallback));
    deleteButton->setAnchorPoint(engine::Vec2(1, 0));
    // Shares the right anchor of startButton and is moved left by its own width, so the two sit
    // side by side when they are equally wide.
    deleteButton->setPosition(
        engine::Vec2(origin.x + W / 2 - deleteButton->getContentSize().width - 20, origin.y + 10));
    engine::Menu* buttons = engine::Menu::create(exitButton, startButton, deleteButton);
    buttons->setPosition(engine::Vec2(W / 2, 0));
    addChild(buttons, 12);
    // Works on startButton and deleteButton without a null check, so it can run only after both
    // exist.
    enableSlotButtons(false);

    // The list receives this screen while nationBackdrop and nationPanel are still null, so
    // nothing that runs during its creation may use them.
    dataList = DataListLayer::create(this);
    if (!dataList) return false;
    dataList->setPosition(engine::Vec2(0, 0));
    addChild(dataList, 1);

    addNationPanel();
    return true;
}

// Creates the nation choice once, hidden: the backdrop has opacity 0 and the menu of cards is
// centred at 2 * H, a full screen height above the top edge. Showing it later means changing these
// two and not building them again.
void SelectDataScene::addNationPanel() {
    const float W = _width;
    const float H = _height;
    nationBackdrop = frame("selectNationBG.png");
    nationBackdrop->setOpacity(0);
    nationBackdrop->setScale(10, 8);
    nationBackdrop->setPosition(engine::Vec2(W / 2, H / 2));
    addChild(nationBackdrop, 10);

    std::vector<engine::MenuItem*> cards;
    for (int nation = 1; nation <= 3; ++nation) {
        // Used below without a null check, which holds because the loop stays in the range 1..3
        // that nationCardArt covers. Another nation needs a row in that table first.
        const NationCardArt* art = nationCardArt(nation);
        engine::MenuItemSprite* card =
            engine::MenuItemSprite::create(frame("nationCard_new.png"), frame("nationCard_new.png"),
                                           engine::menuCallback(this, &SelectDataScene::newMakeDataCallback));
        // All the cards share one callback, so the tag marks which nation a card stands for.
        card->setTag(nation);
        // Gives x = -300, 0 and 300 around the menu's centre for nations 1, 2 and 3.
        card->setPosition(engine::Vec2(-300.0f + 300.0f * static_cast<float>(nation - 1), 0));
        const engine::Size cs = card->getContentSize();
        addNationArt(card, *art);
        engine::Label* description = engine::Label::createWithTTF(
            _data->getLocalStringData(art->descriptionText), "fonts/NotoSansCJKjp-Medium.otf",
            descriptionSize(_data->language), engine::Size(240, 190), engine::TextHAlignment::LEFT,
            engine::TextVAlignment::TOP);
        description->setAnchorPoint(engine::Vec2(0, 1));
        // The anchor is the top left corner, so the 240 x 190 box covers x 35..275 and y 110..300.
        // The name below it starts at y = 90, which leaves a gap of 20.
        description->setPosition(engine::Vec2(35, 300));
        card->addChild(description, 2);
        engine::Label* name = engine::Label::createWithTTF(_data->getLocalStringData(art->nameText),
                                                           "fonts/NotoSansCJKjp-Medium.otf", 18);
        name->setAnchorPoint(engine::Vec2(0.5f, 1));
        name->setPosition(engine::Vec2(cs.width / 2, 90));
        name->setTextColor(engine::Color4B(art->nameColour.r, art->nameColour.g, art->nameColour.b, 255));
        card->addChild(name, 2);
        cards.push_back(card);
    }
    nationPanel = engine::Menu::createWithArray(cards);
    nationPanel->setPosition(engine::Vec2(W / 2, 2 * H));
    addChild(nationPanel, 11);
}

// Switches both buttons together and darkens them when disabled, so look and state agree.
// exitButton is left out and stays usable without a chosen slot.
void SelectDataScene::enableSlotButtons(bool enabled) {
    const engine::Color3B tint = enabled ? engine::Color3B::WHITE : engine::Color3B(80, 80, 80);
    for (engine::MenuItemSprite* b : {startButton, deleteButton}) {
        b->setEnabled(enabled);
        b->setColor(tint);
    }
}

// --- input ------------------------------------------------------------------------------

void SelectDataScene::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    // Only a single moving finger drags the list; an event with several moved touches is ignored.
    if (touches.size() != 1) return;
    const engine::Touch* t = touches.front();
    // Passes the movement since the last event, not the position: from (100, 200) to (100, 230)
    // the list gets (0, 30).
    dataList->touchMoveCheck(t->getLocation() - t->getPreviousLocation());
}

// Runs for every ended touch event, including those whose moves were ignored above, so dataList
// must cope with an end that had no drag before it.
void SelectDataScene::onTouchesEnded(const std::vector<engine::Touch*>&) { dataList->touchEndCheck(); }

void SelectDataScene::onKeyReleased(int code) {
    // logKey returns true for the back key alone, so all other keys stop here.
    if (!ScreenKeys::logKey(code)) return;
    // The popup takes the back key first, so leaving the screen from an open popup needs a second
    // press.
    if (popup) {
        FrontEndNodes::playClick();
        removePop();
    } else {
        // No menu item was pressed here, so backCallback has to accept a null sender.
        backCallback(nullptr);
    }
}
