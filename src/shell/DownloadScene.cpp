/*
 * Waits for the host's download, then hands over to the next screen. On the usual path init
 * registers the scene with the data manager, refreshProgress redraws the bar, and
 * scheduleEndDownload arms a one-shot timer that leads through onDownloadFile to endDownload. When
 * the download is already flagged as finished, init arms that same timer itself. Two flags keep
 * the end single: _endScheduled refuses a second timer, _ended a second run.
 */
#include "shell/DownloadScene.h"

#include <algorithm>

#include "core/DataManager.h"
#include "engine/2d/Director.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "engine/platform/FileAccess.h"
#include "shell/JNIBridge.h"
#include "shell/SceneWithLayer.h"
#include "shell/ScreenTable.h"

namespace {
constexpr int kStartText = 10042;
constexpr int kProgressText = 10043;
constexpr const char* kFont = "fonts/NotoSansCJKjp-Medium.otf";
}  // namespace

engine::Scene* DownloadScene::createScene() {
    engine::log("[DownloadScene::createScene]");
    return sceneWithLayer<DownloadScene>();
}

bool DownloadScene::init() {
    engine::log("[DownloadScene::init] start");
    if (!engine::LayerColor::initWithColor(engine::Color4B(255, 255, 255, 255))) return false;
    DataManager* data = DataManager::getInstance();

    // This branch neither registers the scene nor builds the pictures and the label, so those
    // pointers stay null. With _endScheduled already set, a later scheduleEndDownload is ignored.
    if (data->isDownloadFile()) {
        // The host's end came before this scene existed: only the white screen.
        _endScheduled = true;
        scheduleOnce(&DownloadScene::onDownloadFile, kEndDelay);
        return true;
    }

    visibleSize = engine::Director::getInstance()->getVisibleSize();
    const float w = visibleSize.width;
    data->setDownloadScene(this);

    // A picture that cannot be created leaves its pointer null and the scene goes on without it,
    // which is why refreshProgress tests the gauge and the label before use.
    if ((background = engine::Sprite::create("obb_loadingBG.png"))) {
        background->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        background->setPosition(w / 2, 0);
        background->setOpacity(0);
        addChild(background, 1);
        background->runAction(engine::FadeIn::create(1.0f));
    }
    if ((gauge = engine::Sprite::create("gauge_loadingBar.png"))) {
        gauge->setAnchorPoint(engine::Vec2::ZERO);
        // 300 is half of kBarWidth, which centres the full bar: at a width of 1136 it runs from x
        // 268 to 868.
        gauge->setPosition(w / 2 - 300, 24);
        addChild(gauge, 2);
    }
    if ((progressLabel = engine::Label::createWithTTF(data->getLocalStringData(kStartText), kFont, 24))) {
        progressLabel->setAnchorPoint(engine::Vec2::ZERO);
        progressLabel->setPosition(w / 2 - 300, 38);
        progressLabel->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
        addChild(progressLabel, 2);
    }
    // Cuts the bar to zero width before the first frame; until then the gauge shows its whole
    // picture.
    refreshProgress(0);
    scheduleUpdate();
    engine::log("[DownloadScene::init] end");
    return true;
}

void DownloadScene::refreshProgress(int percent) {
    engine::log("[DownloadScene::refreshProgress] percentage : %d", percent);
    // Below 0 would be a negative bar.
    percent = std::clamp(percent, 0, kMaxShown);
    // Crops the picture from its left edge instead of scaling it. 45 percent gives 45 x 0.01 x 600
    // = 270 wide, and the cap of 99 gives 594.
    if (gauge) gauge->setTextureRect(engine::Rect(0, 0, percent * 0.01f * kBarWidth, kBarHeight));
    if (progressLabel)
        progressLabel->setString(engine::TextUtils::formatChecked(
            DataManager::getInstance()->getLocalStringData(kProgressText), {engine::ArgKind::Int}, {percent}));
}

void DownloadScene::scheduleEndDownload() {
    if (_endScheduled || _ended) {
        engine::logWarning("[DownloadScene::scheduleEndDownload] the end is already under way; ignored");
        return;
    }
    _endScheduled = true;
    scheduleOnce(&DownloadScene::onDownloadFile, kEndDelay);
}

void DownloadScene::onDownloadFile(float) { endDownload(); }

void DownloadScene::endDownload() {
    if (_ended) {
        engine::logWarning("[DownloadScene::endDownload] already ended; ignored");
        return;
    }
    _ended = true;
    // endDownload is public and can run while the timer is still waiting; this drops the timer.
    unschedule(&DownloadScene::onDownloadFile);
    engine::log("[DownloadScene::endDownload]");
    // The host is called before openArchive, so what it sets up is in place when the archive is
    // opened.
    JNIBridge::setXAPKPath();
    // A missing or damaged archive is logged there; reads stay on the package.
    engine::FileAccess::shared().openArchive();
    DataManager* data = DataManager::getInstance();
    // Clears the registration only if it is this scene's own, so another scene registered since
    // then is kept.
    if (data->getDownloadScene() == this) data->setDownloadScene(nullptr);
    ScreenTable::go({SceneChange::Screen::Download, SceneChange::Screen::MakerLogo});
}

void DownloadScene::update(float) {}

DownloadScene::~DownloadScene() {
    // The data manager outlives every screen.
    DataManager* data = DataManager::getInstance();
    if (data->getDownloadScene() == this) data->setDownloadScene(nullptr);
}
