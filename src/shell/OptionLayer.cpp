/*
 * Runs an option window and a web page that are built above the visible area and slid in and out
 * by move actions. Touches forwarded by the host drag two volume knobs; the volume is applied
 * during the drag and saved when the window closes. The two buttons for leaving first put up a
 * question, and only its confirm callbacks reach leaveFor, which lets the host make the change
 * itself or sends a route to the screen table. The flags for shown, urlShown and paused hold the
 * state between calls.
 */
#include "shell/OptionLayer.h"

#include <algorithm>

#include "core/BuildSettings.h"
#include "core/DataManager.h"
#include "engine/2d/Director.h"
#include "engine/2d/Menu.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "shell/PanelChrome.h"
#include "shell/PanelHost.h"
#include "shell/PanelId.h"
#include "shell/PopupLayer.h"
#include "shell/SceneChange.h"
#include "shell/ScreenTable.h"

using namespace engine;
using SceneChange::Screen;

namespace {

// The knobs travel 578 - 128 = 450 units. A volume of 0.5 puts a knob at 225 + 128 = 353.
constexpr float kSliderSpan = OptionLayer::kSliderRight - OptionLayer::kSliderLeft;
// Knob heights in the window's own coordinates. A drag changes only x.
constexpr float kBgmKnobY = 316.0f;
constexpr float kSeKnobY = 267.0f;
const Color3B kGreyedText(50, 50, 50);

// The screen a host's SceneId names, for the route out of it.
Screen screenOf(int sceneId) {
    // An id without a case counts as the world map, so a route out always has a starting screen.
    switch (sceneId) {
        case SceneWorldMap: return Screen::WorldMap;
        case SceneFormation: return Screen::Formation;
        case SceneManagement: return Screen::Castle;
        case SceneHeroCards: return Screen::HeroCards;
        case SceneBattle: return Screen::Battle;
        case ScenePub: return Screen::Pub;
        default: return Screen::WorldMap;
    }
}

}  // namespace

OptionLayer* OptionLayer::create() {
    auto* layer = new OptionLayer();
    if (!layer->init()) {
        // Deleted by hand, because autorelease has not been called yet at this point.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool OptionLayer::init() {
    if (!Layer::init()) return false;
    panelId = PanelOption;
    dataManager = DataManager::getInstance();
    Director* director = Director::getInstance();
    visibleSize = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(PanelChrome::kPurchaseSheet);

    window = Sprite::createWithSpriteFrameName("optionBG.png");
    // The parking place, 1000 units above half the view height. The web page starts there too, and
    // slide and putAway send both back to it, so a change of this offset has to be made in all of
    // them.
    window->setPosition(Vec2(0, H / 2 + 1000));
    addChild(window, 1);
    const Size ws = window->getContentSize();
    Sprite* contents = Sprite::createWithSpriteFrameName("optionContents.png");
    contents->setPosition(Vec2(ws.width / 2, ws.height / 2));
    window->addChild(contents, 4);

    // Makes one wide button and returns it with its text, so that the caller can grey the text.
    // Its x of 0 is the middle of the window, because the menu that holds the buttons is placed
    // there.
    auto longBar = [&](int textId, float y, void (OptionLayer::*action)(Ref*)) {
        MenuItemSprite* item = PanelChrome::button("btn_longBar", true, false, menuCallback(this, action));
        item->setPosition(Vec2(origin.x, origin.y + y));
        return std::make_pair(item, PanelChrome::addButtonText(item, dataManager->getLocalStringData(textId)));
    };
    auto [resume, resumeText] = longBar(10351, 50, &OptionLayer::hiddenOptionPop);
    auto [toTitle, toTitleText] = longBar(10352, 120, &OptionLayer::toTitleCallback);
    auto [toWorld, toWorldText] = longBar(10353, 180, &OptionLayer::toWorldMapCallback);
    (void)resumeText;
    (void)toTitleText;
    toWorldMapButton = toWorld;
    // Here the button would lead to the screen already open. Its text is a separate label, so it
    // is greyed separately.
    if (dataManager->sceneId == SceneWorldMap) {
        toWorld->setEnabled(false);
        toWorldText->setColor(kGreyedText);
    }
    MenuItemSprite* close = PanelChrome::button("btn_close", false, false, menuCallback(this, &OptionLayer::hiddenOptionPop));
    close->setPosition(Vec2(origin.x + 260, origin.y + 410));
    Menu* menu = Menu::create(resume, toTitle, toWorld, close);
    menu->setPosition(Vec2(ws.width / 2, 0));
    window->addChild(menu, 6);

    bgmKnob = Sprite::createWithSpriteFrameName("slide_circle.png");
    // The cast to int drops the fraction, so the knob starts on a whole unit: a volume of 0.333
    // gives 149.85, then 149, and the knob stands at 277.
    bgmKnob->setPosition(Vec2(float(int(dataManager->bgmVolume * kSliderSpan)) + kSliderLeft, kBgmKnobY));
    window->addChild(bgmKnob, 6);
    seKnob = Sprite::createWithSpriteFrameName("slide_circle.png");
    seKnob->setPosition(Vec2(float(int(dataManager->seVolume * kSliderSpan)) + kSliderLeft, kSeKnobY));
    window->addChild(seKnob, 6);

    webView = WebView::create();
    webView->setPosition(Vec2(0, H / 2 + 1000));
    webView->setContentSize(Size(0.8f * W, 0.9f * H));
    webView->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(webView, 10);
    const Size wv = webView->getContentSize();
    MenuItemSprite* closeWeb = PanelChrome::button("btn_close", false, false, menuCallback(this, &OptionLayer::closeUrlCallback));
    // The centre of the button lies 30 units beyond the page's right edge.
    closeWeb->setPosition(Vec2(wv.width + 30, wv.height - 30));
    Menu* webMenu = Menu::create(closeWeb);
    webMenu->setPosition(Vec2::ZERO);
    webView->addChild(webMenu, 6);

    pauseBackdrop = Sprite::createWithSpriteFrameName("stopBG.png");
    // The pause picture and its text stay in the tree all the time and are switched by opacity
    // alone. At depth 100 they cover the window (1) and the web page (10) but stay below the
    // question (1000).
    pauseBackdrop->setPosition(Vec2::ZERO);
    pauseBackdrop->setOpacity(0);
    addChild(pauseBackdrop, 100);
    pauseLabel = Label::createWithTTF(dataManager->getLocalStringData(10354), PanelChrome::kFont, 24);
    pauseLabel->setTextColor(Color4B(255, 255, 255, 255));
    pauseLabel->enableShadow(Color4B::BLACK, Size(2, -2));
    pauseLabel->enableOutline(Color4B::BLACK, 2);
    pauseLabel->setOpacity(0);
    pauseLabel->setPosition(Vec2(0, 4));
    addChild(pauseLabel, 100);
    return true;
}

void OptionLayer::globalClosePopup(int id) { PanelHost::closeOthers(this, panelId, id); }

// The same button opens and closes the window, depending on the shown flag.
void OptionLayer::showOptionPopCallback(Ref*) {
    PanelChrome::playClick();
    globalClosePopup(panelId);
    showOptionPop(!shown);
}

void OptionLayer::hiddenOptionPop(Ref*) {
    PanelChrome::playClick();
    globalClosePopup(PanelNone);
    showOptionPop(false);
}

// Opening dips to 50 units below the resting place in 0.4 seconds and settles in 0.1. Closing
// makes the dip in 0.1 seconds and then rises to the parking place in 0.4. Callers stop the page's
// running actions first, or two moves would pull at its position together.
void OptionLayer::slide(Node* page, bool show) {
    const float H = visibleSize.height;
    if (show) {
        page->runAction(Sequence::create(EaseOut::create(MoveTo::create(0.4f, Vec2(0, -50)), 0.8f),
                                         MoveTo::create(0.1f, Vec2::ZERO)));
    } else {
        // This moves the layer itself, not the page, to the middle of the view. The page's
        // coordinates count from there, and toWindow depends on it.
        setPosition(Vec2(visibleSize.width / 2, H / 2));
        page->runAction(Sequence::create(EaseOut::create(MoveTo::create(0.1f, Vec2(0, -50)), 0.8f),
                                         MoveTo::create(0.4f, Vec2(0, H / 2 + 1000))));
    }
}

void OptionLayer::showOptionPop(bool show) {
    // The battle opens it only while the fight runs; closing always works.
    PanelHost* host = PanelHost::hostOf(this);
    // A refused opening returns before any flag or position has changed.
    if (show && host && !host->panelsMayOpen()) return;
    window->stopAllActions();
    shown = show;
    slide(window, show);
    // At once, not after the slide: a scene change during it keeps them too.
    if (!show) dataManager->saveSoundVolume();
    PanelHost::reportShown(this, panelId, show);
}

// Uses no slide, so both pages are out of view when this returns. The save has to come before the
// shown flag is cleared, since a window that was already closed has saved its volumes.
void OptionLayer::putAway() {
    const float H = visibleSize.height;
    window->stopAllActions();
    webView->stopAllActions();
    window->setPosition(Vec2(0, H / 2 + 1000));
    webView->setPosition(Vec2(0, H / 2 + 1000));
    if (shown) dataManager->saveSoundVolume();
    shown = 0;
    urlShown = 0;
    // Its question must not outlive it: its buttons would still leave the screen.
    removePop();
}

void OptionLayer::showCommunityPopCallback(Ref*) {
    PanelChrome::playClick();
    globalClosePopup(panelId);
    showUrlPop(!urlShown);
}

void OptionLayer::closeUrlCallback(Ref*) {
    PanelChrome::playClick();
    globalClosePopup(PanelNone);
    showUrlPop(false);
}

// The address is loaded on the first call only. Later openings slide in the same page without
// loading it again.
void OptionLayer::showUrlPop(bool show) {
    urlShown = show;
    if (!urlLoaded) {
        webView->loadURL(BuildSettings::communityUrl());
        urlLoaded = 1;
    }
    webView->stopAllActions();
    slide(webView, show);
    // Hidden with the window closed: no panel is open any more.
    PanelHost* host = PanelHost::hostOf(this);
    // While the window is still open the id has to stay, or the host would stop forwarding touches
    // to the sliders.
    if (!show && !shown && host && host->openPanelId == panelId) host->openPanelId = PanelNone;
}

// Works as a toggle. The opacities are set directly and not faded, because actions do not run
// while the director is paused.
void OptionLayer::pauseCallback(Ref*) {
    PanelChrome::playClick();
    if (paused) {
        resumeDirector();
    } else {
        paused = 1;
        Director::getInstance()->pause();
        pauseBackdrop->setOpacity(255);
        pauseLabel->setOpacity(255);
    }
}

// Undoes every step of pauseCallback in one place, since leaveFor needs this as well as the pause
// button.
void OptionLayer::resumeDirector() {
    paused = 0;
    Director::getInstance()->resume();
    pauseBackdrop->setOpacity(0);
    pauseLabel->setOpacity(0);
}

// Turns a screen position into the window's coordinates, counted from its lower left corner. With
// a view of 1280 x 720 and a window of 700 x 500 the offset is (290, 110), so a touch at (640,
// 360) becomes (350, 250), the window's middle. This holds only while the layer is centred and the
// window is at rest.
Vec2 OptionLayer::toWindow(const Vec2& pos) const {
    // Without the visible origin: the show-all policy puts it at (0, 0).
    const Size ws = window->getContentSize();
    return pos - (Vec2(visibleSize.width / 2, visibleSize.height / 2) - Vec2(ws.width / 2, ws.height / 2));
}

// At most one knob is taken per touch; if both boxes contained the point, the music knob would
// win.
void OptionLayer::touchBeganCheck(const Vec2& pos) {
    const Vec2 local = toWindow(pos);
    if (bgmKnob->getBoundingBox().containsPoint(local)) {
        bgmKnobHeld = 1;
        bgmKnob->runAction(ScaleTo::create(0.01f, 0.9f));
    } else if (seKnob->getBoundingBox().containsPoint(local)) {
        seKnobHeld = 1;
        seKnob->runAction(ScaleTo::create(0.01f, 0.9f));
    }
}

void OptionLayer::touchMoveCheck(const Vec2& pos) {
    if (!bgmKnobHeld && !seKnobHeld) return;
    // A finger beyond an end leaves the knob at that end: a local x of 600 becomes 578 and gives
    // volume 1, while 353 gives 225 / 450 = 0.5. The height is not checked, so a drag goes on when
    // the finger strays off the bar.
    const float x = std::clamp(toWindow(pos).x, kSliderLeft, kSliderRight);
    const float volume = (x - kSliderLeft) / kSliderSpan;
    Sprite* knob = bgmKnobHeld ? bgmKnob : seKnob;
    knob->setPosition(Vec2(x, knob->getPosition().y));
    if (bgmKnobHeld)
        dataManager->setBgmVolume(volume);
    else
        dataManager->setSeVolume(volume);
}

// Does nothing when no knob was taken, so the host may forward each touch end.
void OptionLayer::touchEndCheck(const Vec2&) {
    if (bgmKnobHeld) bgmKnob->runAction(ScaleTo::create(0.01f, 1.0f));
    if (seKnobHeld) seKnob->runAction(ScaleTo::create(0.01f, 1.0f));
    bgmKnobHeld = 0;
    seKnobHeld = 0;
}

// An earlier question is removed first, so that confirmPopup refers to the only one on screen. The
// battle has its own wording, which is why two text ids are passed.
void OptionLayer::askToLeave(int textIdInBattle, int textIdElsewhere, const MenuCallback& confirm) {
    PanelChrome::playClick();
    removePop();
    const int textId = dataManager->sceneId == SceneBattle ? textIdInBattle : textIdElsewhere;
    confirmPopup = PopupLayer::showPopLayer(dataManager->getLocalStringData(textId),
                                            dataManager->getLocalStringData(10040),
                                            dataManager->getLocalStringData(10041),
                                            menuCallback(this, &OptionLayer::pop_cancelCallback), confirm, true, true);
    // If no popup could be made, nothing is asked and the player stays on this screen.
    if (!confirmPopup) return;
    confirmPopup->setPosition(Vec2::ZERO);
    addChild(confirmPopup, 1000);
}

void OptionLayer::toWorldMapCallback(Ref*) {
    askToLeave(10039, 10355, menuCallback(this, &OptionLayer::pop_goToWorldCallback));
}

void OptionLayer::toTitleCallback(Ref*) {
    askToLeave(10356, 10357, menuCallback(this, &OptionLayer::pop_goToTitleCallback));
}

void OptionLayer::pop_cancelCallback(Ref* sender) {
    // The pressed button is switched off so that a second tap cannot call this again while the
    // popup goes away. A sender that is not a menu item is simply passed over.
    if (auto* item = dynamic_cast<MenuItem*>(sender)) item->setEnabled(false);
    PanelChrome::playClick();
    removePop();
}

void OptionLayer::pop_goToWorldCallback(Ref* sender) { leaveFor(SceneWorldMap, sender); }
void OptionLayer::pop_goToTitleCallback(Ref* sender) { leaveFor(SceneTitle, sender); }

// Ends the question and then leaves for the given scene, unless the host refuses. The refusal is
// checked before the director is resumed and the window closed, so a refused leave removes only
// the question.
void OptionLayer::leaveFor(int sceneId, Ref* sender) {
    if (auto* item = dynamic_cast<MenuItem*>(sender)) item->setEnabled(false);
    PanelChrome::playClick();
    removePop();
    PanelHost* host = PanelHost::hostOf(this);
    // A battle that has ended leads on by its own result board.
    if (host && !host->panelsMayOpen()) return;
    // Nothing would run after the scene change while the director stands.
    if (paused) resumeDirector();
    // Closing also saves the volumes, which has to happen before this screen is torn down.
    showOptionPop(false);
    // When the host reports that it made the change itself, the preparation and the route below
    // are skipped.
    if (host && host->leaveInPlace(sceneId)) return;
    if (host) host->prepareToLeave();
    // Read before the route is sent, because the route carries a new scene id.
    const Screen from = screenOf(dataManager->sceneId);
    // The title is entered directly. The world map goes through the loading screen, which finds
    // its destination from the scene id in the route.
    if (sceneId == SceneTitle)
        ScreenTable::go({from, Screen::Title, SceneTitle, SceneChange::kMusicTitle});
    else
        ScreenTable::go({from, Screen::Loading, SceneWorldMap, SceneChange::kMusicWorldMap});
}

void OptionLayer::removePop() {
    // Callers need not know whether a question is up. The pointer is cleared after the removal, so
    // a later call cannot touch a popup that is gone.
    if (!confirmPopup) return;
    confirmPopup->removePopLayer();
    confirmPopup = nullptr;
}
