/*
 * Builds the main menu and answers its buttons, its key and the host's sign-in result. The four
 * service actions go through runSignedIn, which runs the action at once or marks it pending and
 * starts a sign-in; refreshSignBtn later runs whatever was pending. Questions share one popup
 * field, filled by showConfirm and emptied by removePop. init registers the layer with the data
 * manager, and forgetSelf withdraws it before a scene change and again on destruction.
 * transferRunning and _leaving keep questions from opening over a cloud transfer or a scene
 * change.
 */
#include "frontend/TitleScene.h"

#include "core/BuildSettings.h"
#include "core/DataManager.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "frontend/FrontEndNodes.h"
#include "frontend/ScreenKeys.h"
#include "shell/GoogleAnalyticsTracker.h"
#include "shell/NativeUtils.h"
#include "shell/PopupLayer.h"
#include "shell/ScreenTable.h"

using FrontEndNodes::button;
using FrontEndNodes::disableSender;

using FrontEndNodes::kCancelText;
using FrontEndNodes::kOkText;

namespace {

constexpr int kExitText = 10402;
constexpr int kCloudSaveText = 10405;
constexpr int kCloudLoadText = 10406;

}  // namespace

engine::Scene* TitleScene::createScene(int failureNotice) {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    // If the layer cannot be built, the caller still gets a scene, only an empty one; null means
    // the scene itself failed.
    if (TitleScene* layer = create(failureNotice)) scene->addChild(layer);
    return scene;
}

TitleScene* TitleScene::create(int failureNotice) {
    // The nothrow form yields null instead of an exception. Only a layer whose init succeeded goes
    // to the autorelease pool; a failed one is deleted directly, and deleting null does nothing.
    auto* layer = new (std::nothrow) TitleScene(failureNotice);
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Covers a title destroyed without passing through one of the leaving callbacks. A second call is
// harmless because forgetSelf compares first.
TitleScene::~TitleScene() { forgetSelf(); }

void TitleScene::forgetSelf() {
    // The comparison matters when the title is replaced by another title: the new one may have
    // registered before the old one is destroyed, and the old one must not wipe that entry. _data
    // is still null if init stopped early.
    if (_data && _data->getTitleScene() == static_cast<LiveTitle*>(this)) _data->setTitleScene(nullptr);
}

bool TitleScene::init() {
    if (!Layer::init()) return false;
    GoogleAnalyticsTracker::sendScreen(GoogleAnalyticsTracker::kTitleScene);
    _data = DataManager::getInstance();
    transferRunning = false;
    gamesMenuOpen = false;
    confirmPopup = nullptr;
    waitPopup = nullptr;
    fileIndex = 0;
    auto* director = engine::Director::getInstance();
    const engine::Size size = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    _width = size.width;
    _height = size.height;
    const float W = _width;
    const float H = _height;

    ScreenKeys::listen(this, [this](int code) { onKeyReleased(code); });

    auto* frames = engine::SpriteFrameCache::getInstance();
    // Sprites below look up their frames by name in the shared cache, so a sheet has to be loaded
    // before the first sprite that uses it.
    frames->addSpriteFramesWithFile("ui/titleList.plist");
    engine::Sprite* background = engine::Sprite::createWithSpriteFrameName("titleBG.png");
    background->setPosition(engine::Vec2(W / 2, H / 2));
    addChild(background, 0);
    frames->addSpriteFramesWithFile("ui_extra/extra.plist");
    engine::Sprite* ad = engine::Sprite::createWithSpriteFrameName("ad_spr.png");
    ad->setPosition(engine::Vec2(W / 2 + 420, H / 2 + 155));
    addChild(ad, 1);
    engine::Sprite* copyright = engine::Sprite::createWithSpriteFrameName("copyright.png");
    copyright->setPosition(engine::Vec2(W / 2, 30));
    addChild(copyright, 1);

    engine::Sprite* versionBG = engine::Sprite::createWithSpriteFrameName("versionBG.png");
    // With the anchor at the top right corner, the badge keeps its 20 and 10 unit margins whatever
    // the size of its picture.
    versionBG->setAnchorPoint(engine::Vec2(1, 1));
    versionBG->setOpacity(80);
    versionBG->setPosition(engine::Vec2(W - 20, H - 10));
    addChild(versionBG, 2);
    engine::Label* version = engine::Label::createWithTTF(engine::TextUtils::format("ver %.3f", kVersion),
                                                          "fonts/Trebuchet MS Bold Italic.ttf", 20);
    version->setTextColor(engine::Color4B(255, 255, 255, 255));
    version->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    // The label is a child of the badge, so its position counts from the badge's own corner and
    // half the badge's size centres it.
    version->setPosition(engine::Vec2(versionBG->getContentSize().width / 2, versionBG->getContentSize().height / 2));
    versionBG->addChild(version);

    auto* start = button("btn_startGameHD_n.png", "btn_startGameHD_s.png",
                         engine::menuCallback(this, &TitleScene::menuStartCallback));
    // Item positions are relative to the menu, which is placed at (W / 2, 120) below; start
    // therefore appears at height 200.
    start->setPosition(engine::Vec2(0, 80));
    start->setName("start");
    auto* moreGames = button("btn_moreGamesHD_n.png", "btn_moreGamesHD_s.png",
                             engine::menuCallback(this, &TitleScene::menuMoreGamesCallback));
    moreGames->setPosition(engine::Vec2(-5, 0));
    engine::Menu* mainMenu = engine::Menu::create(start, moreGames);
    mainMenu->setPosition(engine::Vec2(W / 2, 120));
    addChild(mainMenu, 3);

    engine::ParticleSystemQuad* particles = engine::ParticleSystemQuad::create("particle/titleParticle.plist");
    // The particles are decoration: if the effect cannot be created, the title goes on without it.
    if (particles) {
        particles->setPosition(engine::Vec2(origin.x + W / 2, origin.y));
        addChild(particles, 2);
    }

    signedIn = false;
    pendingLeaderboard = pendingAchievements = pendingCloudLoad = pendingCloudSave = false;
    signToggle = engine::MenuItemToggle::createWithCallback(
        engine::menuCallback(this, &TitleScene::googleSignIn),
        button("btn_signIn_n.png", "btn_signIn_s.png", nullptr),
        button("btn_signOut_n.png", "btn_signOut_s.png", nullptr));
    signToggle->setAnchorPoint(engine::Vec2(0, 0));
    // The menu sits at W / 2, so this offset puts the toggle's left edge 20 from the screen's left
    // side: for W = 1000, 500 + (20 - 500) = 20. The games button mirrors this on the right.
    signToggle->setPosition(engine::Vec2(20 - W / 2, 0));
    signedIn = NativeUtils::isSignedIn();
    // The index follows the order of the two pictures passed above: 0 shows sign in, 1 shows sign
    // out.
    signToggle->setSelectedIndex(signedIn ? 1 : 0);
    auto* gamesButton = button("btn_googleplay_n.png", "btn_googleplay_s.png",
                               engine::menuCallback(this, &TitleScene::googlePlayMenu));
    gamesButton->setAnchorPoint(engine::Vec2(1, 0));
    gamesButton->setPosition(engine::Vec2(W / 2 - 20, 0));
    engine::Menu* serviceMenu = engine::Menu::create(signToggle, gamesButton);
    serviceMenu->setAnchorPoint(engine::Vec2(0.5f, 0));
    serviceMenu->setPosition(engine::Vec2(W / 2, 14));
    addChild(serviceMenu, 2);

    auto* achieve = button("btn_achieve_n.png", "btn_achieve_s.png",
                           engine::menuCallback(this, &TitleScene::googlePlayAchieve));
    achieve->setAnchorPoint(engine::Vec2(1, 0));
    auto* leader = button("btn_leader_n.png", "btn_leader_s.png",
                          engine::menuCallback(this, &TitleScene::googlePlayLeaderboard));
    leader->setAnchorPoint(engine::Vec2(1, 1));
    auto* cloudLoad = button("btn_cloudLoad_n.png", "btn_cloudLoad_s.png",
                             engine::menuCallback(this, &TitleScene::googlePlayCloudLoad));
    cloudLoad->setAnchorPoint(engine::Vec2(1, 0));
    cloudLoad->setPosition(engine::Vec2(0, 78));
    auto* cloudSave = button("btn_cloudSave_n.png", "btn_cloudSave_s.png",
                             engine::menuCallback(this, &TitleScene::googlePlayCloudSave));
    cloudSave->setAnchorPoint(engine::Vec2(1, 0));
    cloudSave->setPosition(engine::Vec2(0, 156));
    gamesMenu = engine::Menu::create(achieve, leader, cloudLoad, cloudSave);
    gamesMenu->setAnchorPoint(engine::Vec2(1, 0.5f));
    // Parked beyond the right edge, which matches gamesMenuOpen being false; googlePlayMenu slides
    // it in to W - 20.
    gamesMenu->setPosition(engine::Vec2(W + 300, 220));
    addChild(gamesMenu, 2);

    // Registration waits until the toggle and the games menu exist, because refreshSignBtn uses
    // both without checking them and the host can reach this title from here on.
    _data->setTitleScene(this);

    if (_failureNotice != 0) {
        if (PopupLayer* notice = PopupLayer::showPopLayer(_data->getLocalStringData(_failureNotice), 2.0f,
                                                          engine::Color3B(255, 255, 255))) {
            notice->setPosition(engine::Vec2(W / 2, H / 2));
            addChild(notice, 1000);
        }
    }
    return true;
}

// --- start, more games, keys ------------------------------------------------------

void TitleScene::menuStartCallback(engine::Ref* sender) {
    FrontEndNodes::playClick();
    if (_leaving) return;
    disableSender(sender);
    _leaving = true;
    _data->newDayPending = true;
    _data->worldMapCenterIndex = DataManager::kUnset;
    // Withdrawn before the scene change starts, so that a late answer from the host no longer
    // finds a title that is on its way out.
    forgetSelf();
    using SceneChange::Screen;
    ScreenTable::go({Screen::Title, Screen::SaveSlots, SceneSaveSlots, SceneChange::kMusicIntro});
}

void TitleScene::menuMoreGamesCallback(engine::Ref*) {
    FrontEndNodes::playClick();
    const char* url = BuildSettings::moreGamesUrl();
    if (engine::Application* app = engine::Application::getInstance())
        app->openURL(url);
    else
        engine::Platform::openURL(url);
}

void TitleScene::onKeyReleased(int code) {
    if (!ScreenKeys::logKey(code)) return;
    FrontEndNodes::playClick();
    // The transfer's time limit frees the title; the key never does.
    if (transferRunning || _leaving) return;
    // The key works as a switch: with no question open it asks about leaving the game, otherwise
    // it withdraws the open question, whichever that is. A popup that is not ready yet stays, and
    // the press has no further effect.
    if (!confirmPopup)
        showConfirm(kExitText, &TitleScene::pop_endGameCallback, false);
    else if (confirmPopup->ready)
        removePop();
}

void TitleScene::pop_endGameCallback(engine::Ref* sender) {
    disableSender(sender);
    if (_leaving) return;
    // Set before the popup is removed; from here on the start button, the key and showConfirm all
    // refuse to act.
    _leaving = true;
    removePop();
    forgetSelf();
    using SceneChange::Screen;
    SceneChange::Route route{Screen::Title, Screen::Exit};
    route.stopMusic = true;
    ScreenTable::go(route);
}

// --- the games service ---------------------------------------------------------------

void TitleScene::googlePlayMenu(engine::Ref*) {
    FrontEndNodes::playClick();
    // A tap during the slide drops the old move. The new one has an absolute target, so the menu
    // ends at the right place from wherever it was caught. gamesMenuOpen records where the menu is
    // heading, not where it is.
    gamesMenu->stopAllActions();
    engine::Vec2 to = gamesMenuOpen ? engine::Vec2(_width + 300, 220) : engine::Vec2(_width - 20, 220);
    gamesMenu->runAction(engine::MoveTo::create(0.1f, to));
    gamesMenuOpen = !gamesMenuOpen;
}

void TitleScene::putMenuAway() {
    // A slide still running would carry the menu back into view after it was parked while
    // gamesMenuOpen says closed.
    gamesMenu->stopAllActions();
    gamesMenu->setPosition(engine::Vec2(_width + 300, 220));
    gamesMenuOpen = false;
}

void TitleScene::googleSignIn(engine::Ref*) {
    FrontEndNodes::playClick();
    // The toggle has already turned to the other picture.
    if (signedIn)
        NativeUtils::signOut();
    else
        NativeUtils::signIn();
    // Flipped without waiting for the result, to stay in step with the picture. refreshSignBtn
    // later replaces it with the state the host reports.
    signedIn = !signedIn;
}

// pending refers to the caller's own flag, so each action waits separately. Signed in with nothing
// pending, the action runs at once; signed out, the first tap starts a sign-in and sets the flag.
// A second tap before the result finds the flag set and returns, so it does not start another
// sign-in.
void TitleScene::runSignedIn(bool& pending, void (TitleScene::*action)()) {
    signedIn = NativeUtils::isSignedIn();
    if (signedIn || pending) {
        // A pending action waits for the host's sign-in result.
        if (pending) return;
        (this->*action)();
        putMenuAway();
    } else {
        NativeUtils::signIn();
        pending = true;
    }
}

void TitleScene::googlePlayAchieve(engine::Ref*) {
    FrontEndNodes::playClick();
    engine::log("[googlePlayAchieve start]");
    runSignedIn(pendingAchievements, &TitleScene::showAchievements);
    // signedIn was just refreshed by runSignedIn, before any sign-in it started, so the log shows
    // the state at the time of the tap.
    engine::log(signedIn ? "[googlePlayAchieve isSignIn == true]" : "[googlePlayAchieve isSignIn == false]");
}

void TitleScene::googlePlayLeaderboard(engine::Ref*) {
    FrontEndNodes::playClick();
    runSignedIn(pendingLeaderboard, &TitleScene::showLeaderboard);
}

void TitleScene::googlePlayCloudSave(engine::Ref*) {
    FrontEndNodes::playClick();
    runSignedIn(pendingCloudSave, &TitleScene::showCloudSaveConfirm);
}

void TitleScene::googlePlayCloudLoad(engine::Ref*) {
    FrontEndNodes::playClick();
    runSignedIn(pendingCloudLoad, &TitleScene::showCloudLoadConfirm);
}

void TitleScene::showAchievements() { NativeUtils::showAchievements(); }

void TitleScene::showLeaderboard() { NativeUtils::showLeaderboard(BuildSettings::leaderboardId()); }

void TitleScene::refreshSignBtn() {
    signedIn = NativeUtils::isSignedIn();
    signToggle->setSelectedIndex(signedIn ? 1 : 0);
    // The flags are copied and cleared before anything else happens. If a failed sign-in left one
    // set, runSignedIn would return early on every later tap of that button.
    const bool achievements = pendingAchievements;
    const bool leaderboard = pendingLeaderboard;
    const bool cloudLoad = pendingCloudLoad;
    const bool cloudSave = pendingCloudSave;
    pendingAchievements = pendingLeaderboard = pendingCloudLoad = pendingCloudSave = false;
    // A failed sign-in runs nothing: the player taps again.
    if (!signedIn) return;
    if (achievements) {
        showAchievements();
        putMenuAway();
    }
    if (leaderboard) {
        showLeaderboard();
        putMenuAway();
    }
    if (cloudLoad) {
        // The question opens 0.4 s later, and showConfirm checks again at that moment whether a
        // transfer or a scene change has begun. If a load and a save were both pending, the
        // question that opens second replaces the first.
        scheduleOnce(&TitleScene::showCloudLoadConfirmLater, 0.4f);
        putMenuAway();
    }
    if (cloudSave) {
        scheduleOnce(&TitleScene::showCloudSaveConfirmLater, 0.4f);
        putMenuAway();
    }
}

// --- confirmations ---------------------------------------------------------------------

void TitleScene::showConfirm(int textId, void (TitleScene::*confirm)(engine::Ref*), bool red) {
    // A late sign-in result must not offer a second transfer over a running one.
    if (transferRunning || _leaving) return;
    removePop();
    confirmPopup = PopupLayer::showPopLayer(_data->getLocalStringData(textId), _data->getLocalStringData(kCancelText),
                                            _data->getLocalStringData(kOkText),
                                            engine::menuCallback(this, &TitleScene::pop_cancelCallback),
                                            engine::menuCallback(this, confirm), true, true);
    if (!confirmPopup) return;
    // Red is used for the cloud load, the choice that can overwrite the local saves. The label is
    // checked because a popup may come without one.
    if (red && confirmPopup->mainLabel) confirmPopup->mainLabel->setTextColor(engine::Color4B(255, 56, 56, 255));
    confirmPopup->setPosition(engine::Vec2(_width / 2, _height / 2));
    addChild(confirmPopup, 1000);
}

void TitleScene::showCloudSaveConfirm() { showConfirm(kCloudSaveText, &TitleScene::pop_cloudSaveCallback, false); }

void TitleScene::showCloudLoadConfirm() { showConfirm(kCloudLoadText, &TitleScene::pop_cloudLoadCallback, true); }

// The scheduler passes the elapsed time, which the question does not need; this wrapper and the
// next only adapt the signature.
void TitleScene::showCloudSaveConfirmLater(float) { showCloudSaveConfirm(); }

void TitleScene::showCloudLoadConfirmLater(float) { showCloudLoadConfirm(); }

void TitleScene::removePop() {
    if (!confirmPopup) return;
    confirmPopup->removePopLayer();
    // Cleared so that the next call stops at the check above instead of reaching a popup already
    // removed, and so that the key sees no open question.
    confirmPopup = nullptr;
}

void TitleScene::pop_cancelCallback(engine::Ref* sender) {
    disableSender(sender);
    FrontEndNodes::playClick();
    // Declining has nothing to undo for any of the questions, since a transfer or the exit begins
    // only in its confirm callback.
    removePop();
}
