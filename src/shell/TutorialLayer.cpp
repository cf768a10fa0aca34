/*
 * Shows the help pages of a screen in a window that drops in from above, with arrows that page
 * round in a circle. reloadLayer chooses the page set by scene id and builds the nodes, and it has
 * to run before the window can open or turn a page. The shared state is page: the picture's frame
 * name, the body text id and the pointing finger all follow from it. The layer itself stays put
 * while the window and the backdrop move inside it, each with its own actions.
 */
#include "shell/TutorialLayer.h"

#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Menu.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "shell/PanelChrome.h"
#include "shell/PanelHost.h"
#include "shell/PanelId.h"

using namespace engine;

namespace {

// Measured in the title bar's coordinates, since the picture is its child, so a negative value
// hangs it below the bar.
constexpr float kPictureY = -124.0f;
constexpr float kSlideOffset = 200.0f;

}  // namespace

TutorialLayer* TutorialLayer::create() {
    auto* layer = new TutorialLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool TutorialLayer::init() {
    if (!Layer::init()) return false;
    panelId = PanelTutorial;
    dataManager = DataManager::getInstance();
    userData = UserData::hasInstance() ? UserData::getInstance() : nullptr;
    return true;
}

// Scenes without a case of their own share the fourth set. The result is a reference because
// reloadLayer keeps its address in set.
const TutorialPageSet& TutorialLayer::pageSetFor(int sceneId) {
    switch (sceneId) {
        case SceneWorldMap: return kTutorialPageSets[0];
        case SceneFormation: return kTutorialPageSets[1];
        case SceneManagement: return kTutorialPageSets[2];
        default: return kTutorialPageSets[3];
    }
}

void TutorialLayer::reloadLayer(int key) {
    page = 1;
    tutorialKey = key;
    panelId = PanelTutorial;
    Director* director = Director::getInstance();
    visibleSize = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    // set, pageSet and page must be in place before getCurrentImageName is called further down.
    set = &pageSetFor(key);
    pageSet = set->pageSet;
    pageCount = set->pageCount;
    // The fraction is cut off: H = 641 with an offset of -100 gives 220.5, stored as 220.
    fingerY = int(H / 2 + float(set->fingerOffsetY));
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // The sheets are loaded before the first sprite is created from one of their frames.
    frames->addSpriteFramesWithFile(set->sheet);
    frames->addSpriteFramesWithFile(PanelChrome::kPurchaseSheet);
    frames->addSpriteFramesWithFile(PanelChrome::kPopupSheet);

    window = Sprite::createWithSpriteFrameName("tutorial_titleBar.png");
    // 1000 is the hidden position; showTutorialPop brings the window down from here and sends it
    // back.
    window->setPosition(Vec2(0, 1000));
    addChild(window, 2);
    const Size ws = window->getContentSize();
    // The horizontal middle of the window in its own coordinates, where a page picture rests.
    halfWidth = int(ws.width / 2);

    MenuItemSprite* close = PanelChrome::button("btn_close", false, false, menuCallback(this, &TutorialLayer::closeCallback));
    close->setPosition(Vec2(origin.x + 345, origin.y + 450));
    leftArrow = PanelChrome::button("btn_nextSelect", false, true, menuCallback(this, &TutorialLayer::prevPageCallback));
    leftArrow->setPosition(Vec2(origin.x - 345, origin.y + 220));
    rightArrow = PanelChrome::button("btn_nextSelect", false, false, menuCallback(this, &TutorialLayer::nextPageCallback));
    rightArrow->setPosition(Vec2(origin.x + 345, origin.y + 220));
    Menu* menu = Menu::create(close, leftArrow, rightArrow);
    // Lowers the buttons below the title bar: with origin.y at 0 the close button lands at 450 -
    // 400 = 50 and the arrows at 220 - 400 = -180.
    menu->setPosition(Vec2(ws.width / 2, -400));
    window->addChild(menu, 6);

    // Swallows the taps behind the window while it is shown.
    backdrop = MenuItemSprite::create(Sprite::createWithSpriteFrameName("popupLayerBG.png"),
                                      Sprite::createWithSpriteFrameName("popupLayerBG.png"), [](Ref*) {});
    backdrop->setPosition(Vec2(0, 1000));
    backdrop->setScaleX(10);
    backdrop->setScaleY(8);
    backdrop->setOpacity(0);
    Menu* backdropMenu = Menu::create(backdrop);
    backdropMenu->setPosition(Vec2::ZERO);
    addChild(backdropMenu, 1);

    titleLabel = Label::createWithTTF("", PanelChrome::kFont, 32);
    titleLabel->setTextColor(Color4B(127, 241, 246, 255));
    titleLabel->enableOutline(Color4B::BLACK, 2);
    titleLabel->enableShadow(Color4B::BLACK, Size(2, -2));
    titleLabel->setPosition(Vec2(ws.width / 2, ws.height / 2));
    window->addChild(titleLabel, 6);

    messageBox = Sprite::createWithSpriteFrameName("tutorial_msgBox.png");
    messageBox->setPosition(Vec2(ws.width / 2, -380));
    window->addChild(messageBox, 2);
    const Size bs = messageBox->getContentSize();
    bodyLabel = Label::createWithTTF("", PanelChrome::kFont, 16, Size(580, 220), TextHAlignment::LEFT,
                                     TextVAlignment::TOP);
    bodyLabel->setTextColor(Color4B(196, 240, 235, 255));
    // Anchored at its top centre, the text box hangs 4 points under the upper edge of the message
    // box and fills downwards.
    bodyLabel->setAnchorPoint(Vec2(0.5f, 1.0f));
    bodyLabel->setPosition(Vec2(bs.width / 2 + 4, bs.height - 4));
    messageBox->addChild(bodyLabel, 6);

    pagePicture = Sprite::createWithSpriteFrameName(getCurrentImageName());
    pagePicture->setPosition(Vec2(float(halfWidth), kPictureY));
    window->addChild(pagePicture, 2);

    finger = Sprite::createWithSpriteFrameName("fingerSpr.png");
    finger->setPosition(Vec2(-W / 2 + 100, float(fingerY)));
    finger->setRotation(-30);
    finger->setVisible(false);
    addChild(finger, 2);

    // Comes last because it writes to both labels and to the finger.
    setMainString();
}

void TutorialLayer::globalClosePopup(int id) { PanelHost::closeOthers(this, panelId, id); }

void TutorialLayer::showPopCallback(Ref*) {
    PanelChrome::playClick();
    globalClosePopup(panelId);
    showTutorialPop(!shown);
}

void TutorialLayer::closeCallback(Ref*) {
    PanelChrome::playClick();
    globalClosePopup(PanelNone);
    showTutorialPop(false);
}

void TutorialLayer::showTutorialPop(bool show) {
    if (!window) return;
    // A window left open when the battle ends can still be closed.
    PanelHost* host = PanelHost::hostOf(this);
    // Only opening needs the host's consent, and a layer without a host opens unasked.
    if (show && host && !host->panelsMayOpen()) return;
    window->stopAllActions();
    // An unfinished close would otherwise still reach its callback and move the backdrop away from
    // behind the reopened window.
    backdrop->stopAllActions();
    shown = show;
    if (show) {
        // Drops to 200 in 0.4 s, then rises to its resting place at 250 in 0.1 s.
        window->runAction(Sequence::create(EaseOut::create(MoveTo::create(0.4f, Vec2(0, 200)), 0.8f),
                                           MoveTo::create(0.1f, Vec2(0, 250))));
        // Moved into place before the fade starts, so taps behind the window are caught from the
        // beginning.
        backdrop->setPosition(Vec2::ZERO);
        backdrop->setOpacity(0);
        backdrop->runAction(FadeTo::create(0.4f, 180));
        // Also when the window opens again on the last page.
        finger->setVisible(page == pageCount);
    } else {
        window->runAction(Sequence::create(EaseOut::create(MoveTo::create(0.1f, Vec2(0, 200)), 0.8f),
                                           MoveTo::create(0.4f, Vec2(0, 1000))));
        MenuItemSprite* b = backdrop;
        // Fading does not take a menu item out of touch handling, so the backdrop is also moved
        // away once it is invisible. The callback needs only the item it runs on, which is why it
        // captures that and not the layer.
        backdrop->runAction(Sequence::create(FadeTo::create(0.4f, 0),
                                             CallFunc::create([b] { b->setPosition(Vec2(0, 1000)); })));
        finger->setVisible(false);
    }
    PanelHost::reportShown(this, panelId, show);
}

void TutorialLayer::prevPageCallback(Ref*) { turnPage(false); }
void TutorialLayer::nextPageCallback(Ref*) { turnPage(true); }

// Checks slideBusy before changing page, although changeCurrentImage checks it too: otherwise a
// tap during a slide would advance the number and the text while the picture stayed behind. With
// four pages, forward from 4 gives 1 and back from 1 gives 4.
void TutorialLayer::turnPage(bool forward) {
    if (slideBusy || !window) return;
    PanelChrome::playClick();
    if (forward)
        page = page >= pageCount ? 1 : page + 1;
    else
        page = page <= 1 ? pageCount : page - 1;
    // Runs after page has changed, since the new picture's name is made from it.
    changeCurrentImage(forward);
    setMainString();
}

// Going forward, the old picture leaves to the left while the new one comes in from the right,
// each over 200 points in 0.1 s; going back mirrors this.
void TutorialLayer::changeCurrentImage(bool forward) {
    if (slideBusy || !window) return;
    slideBusy = 1;
    AudioEngine::playEffect(PanelChrome::kSlideSound);
    const float hw = float(halfWidth);
    if (pagePicture) {
        pagePicture->stopAllActions();
        pagePicture->runAction(Sequence::create(
            Spawn::create(FadeTo::create(0.1f, 0),
                          MoveTo::create(0.1f, Vec2(forward ? hw - kSlideOffset : hw + kSlideOffset, kPictureY))),
            RemoveSelf::create()));
        // The old sprite deletes itself through RemoveSelf, so the pointer must not be kept.
        pagePicture = nullptr;
    }
    // Asks for the sheet again, so that the frame can be found even if the cache was emptied since
    // reloadLayer.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(set->sheet);
    incomingPicture = Sprite::createWithSpriteFrameName(getCurrentImageName());
    incomingPicture->setPosition(Vec2(forward ? hw + kSlideOffset : hw - kSlideOffset, kPictureY));
    incomingPicture->setOpacity(0);
    window->addChild(incomingPicture, 2);
    // Paging stays locked until this callback makes the new picture the current one. Stopping the
    // incoming sprite's actions before then would keep slideBusy at 1.
    incomingPicture->runAction(Sequence::create(
        Spawn::create(FadeTo::create(0.1f, 255), MoveTo::create(0.1f, Vec2(hw, kPictureY))),
        CallFunc::create([this] {
            pagePicture = incomingPicture;
            incomingPicture = nullptr;
            slideBusy = 0;
        })));
}

void TutorialLayer::setMainString() {
    // Without a set there are no text ids to look up.
    if (!set) return;
    titleLabel->setString(PanelChrome::formatText(set->titleTextId, page));
    // Body texts need consecutive ids in page order: if the first were 500, page 3 would read 502.
    bodyLabel->setString(dataManager->getLocalStringData(set->firstBodyTextId + page - 1));
    // The finger shows on the last page only, so a set with a single page has it from the start.
    finger->setVisible(page == pageCount);
}

// Set 2, page 3 gives tutorial_2_3.png, so the sheet needs a frame of that form for each page up
// to pageCount.
std::string TutorialLayer::getCurrentImageName() const {
    return "tutorial_" + std::to_string(pageSet) + "_" + std::to_string(page) + ".png";
}
