/*
 * Shows a waiting screen whose backdrop depends on the scene id already stored in the data
 * manager, then schedules a single call of nextScene. When the wait is over, nextScene reads the
 * same id again, turns it into a route and hands that to ScreenTable::go. The id must therefore be
 * written before this scene is created and stay unchanged until the wait ends. The banner is tied
 * to the life of the object: init asks for it and the destructor takes it down.
 */
#include "shell/LoadingScene.h"

#include <array>

#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "shell/NativeUtils.h"
#include "shell/SceneWithLayer.h"
#include "shell/ScreenTable.h"

namespace {

using SceneChange::Screen;

// Text ids of the tips. The run has gaps at 10321 and 10324, so a draw has to index this table and
// cannot simply be added to 10310.
constexpr std::array<int, 16> kTipTexts = {10310, 10311, 10312, 10313, 10314, 10315, 10316, 10317,
                                           10318, 10319, 10320, 10322, 10323, 10325, 10326, 10327};

// Added before the world map is built, in this order.
constexpr std::array<const char*, 5> kWorldMapSheets = {"ui/worldMap.plist", "ui/purchase.plist",
                                                        "ui/formation.plist", "ui/management.plist",
                                                        "unit/unit_simpleAni-hd.plist"};

}  // namespace

engine::Scene* LoadingScene::createScene() {
    return sceneWithLayer<LoadingScene>();
}

std::string LoadingScene::getLoadingMessage() {
    // The upper bound can be drawn too, hence the size minus one: draws run from 0 to 15.
    const int draw = engine::Random::shared().randInt(0, static_cast<int>(kTipTexts.size()) - 1);
    return DataManager::getInstance()->getLocalStringData(kTipTexts[static_cast<size_t>(draw)]);
}

bool LoadingScene::init() {
    if (!engine::LayerColor::initWithColor(engine::Color4B(255, 255, 255, 255))) return false;
    _data = DataManager::getInstance();

    auto* director = engine::Director::getInstance();
    const engine::Size vs = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/loading.plist");

    // The battle picture stands on the bottom edge of the view. Any other id, even one nextScene
    // does not know, gets the centred picture.
    if (_data->sceneId == SceneBattle) {
        auto* bg = engine::Sprite::createWithSpriteFrameName("loadingBG2.png");
        bg->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        bg->setPosition(origin.x + vs.width / 2, origin.y);
        addChild(bg, 0);
    } else {
        auto* bg = engine::Sprite::createWithSpriteFrameName("loadingBG.png");
        bg->setPosition(origin.x + vs.width / 2, origin.y + vs.height / 2);
        addChild(bg, 0);
    }

    auto* message = engine::Sprite::createWithSpriteFrameName("loading_msg.png");
    message->setPosition(origin.x + vs.width / 2, origin.y + vs.height / 2);
    addChild(message, 1);

    auto* tip = engine::Sprite::createWithSpriteFrameName("tipSpr.png");
    tip->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    tip->setPosition(origin.x + vs.width / 2, origin.y + 20);
    addChild(tip, 1);
    auto* tipLabel = engine::Label::createWithTTF(getLoadingMessage(), "fonts/NotoSansCJKjp-Medium.otf", 18,
                                                  engine::Size(800, 200), engine::TextHAlignment::CENTER,
                                                  engine::TextVAlignment::CENTER);
    // Without a label the tip picture stays empty and loading goes on. The label is a child of the
    // picture, so its position counts from the picture's own corner and not from the screen's.
    if (tipLabel) {
        const engine::Size ts = tip->getContentSize();
        tipLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        tipLabel->setPosition(ts.width / 2, ts.height / 2 - 2);
        tipLabel->setTextColor(engine::Color4B::BLACK);
        tip->addChild(tipLabel, 1);
    }

    // The chosen slot's campaign, loaded (or made fresh and saved) when none is
    // in memory; a new game's state is used as it is.
    UserData::getInstance();

    // The wait is 0.8 seconds, or 5 seconds when a banner was asked for, so that it stays up long
    // enough to be seen.
    float wait = kWait;
    if (_data->showLoadingAd) {
        NativeUtils::showAd();
        _bannerShown = true;
        wait = kWaitWithBanner;
    }
    scheduleOnce(&LoadingScene::nextScene, wait);
    return true;
}

void LoadingScene::nextScene(float) {
    // A second call must not start another scene change, so the flag is set before any work is
    // done.
    if (_left) return;
    _left = true;
    _data->reflashTextureMemory();

    // The route starts out aimed at the title. The title case and the default case rely on this
    // and leave the target alone.
    SceneChange::Route route{Screen::Loading, Screen::Title};
    switch (_data->sceneId) {
        case SceneBattle:
            route.to = Screen::Battle;
            route.music = SceneChange::kMusicBattle;
            break;
        case SceneWorldMap: {
            auto* frames = engine::SpriteFrameCache::getInstance();
            for (const char* sheet : kWorldMapSheets) frames->addSpriteFramesWithFile(sheet);
            route.to = Screen::WorldMap;
            break;
        }
        case SceneTitle:
            route.music = SceneChange::kMusicTitle;
            break;
        default:
            // Left alone this would keep the loading screen up for ever.
            engine::logError("LoadingScene::nextScene: scene id %d has no screen here; going to the title",
                             _data->sceneId);
            // Only this case puts a scene id in the route; in the others the stored id already
            // names the destination.
            route.sceneId = SceneTitle;
            route.music = SceneChange::kMusicTitle;
            break;
    }
    ScreenTable::go(route);
}

LoadingScene::~LoadingScene() {
    // Answers the showAd of init. A scene that never asked for the banner sends no hideAd.
    if (_bannerShown) NativeUtils::hideAd();
}
