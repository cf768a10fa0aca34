/*
 * Plays the scene after the world is united as a timeline of delayed actions, all started in init,
 * and then waits for a tap. The flag fades in from 2 s to 7 s, the congratulations from 4 s to 9 s
 * and the closing text from 10 s to 12 s; at kTapFromSeconds enableTap opens the input. Until then
 * onTouchesBegan drops touches, because tapEnabled is the gate between the two. init also reports
 * the achievements, so they do not depend on the player tapping through.
 */
#include "frontend/EpilogueScene.h"

#include <cstdio>
#include <set>

#include "core/DataManager.h"
#include "core/FileOperation.h"
#include "core/SlotData.h"
#include "core/UserData.h"
#include "engine/2d/Animation.h"
#include "engine/2d/Director.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouch.h"
#include "frontend/FrontEndNodes.h"
#include "shell/SceneWithLayer.h"
#include "frontend/ScreenKeys.h"
#include "shell/AchievementIds.h"
#include "shell/NativeUtils.h"
#include "shell/ScreenTable.h"

namespace {

struct FlagSheet {
    const char* sheet;
    const char* prefix;
};

// Indexed by nation - 1, so the order of the rows must follow the nation numbers 1..3.
constexpr FlagSheet kFlags[3] = {
    {"ui/nationFlag_m.plist", "nation_m"},
    {"ui/nationFlag_a.plist", "nation_a"},
    {"ui/nationFlag_y.plist", "nation_y"},
};
constexpr int kFlagFrames = 32;

// Frame numbers are padded to two digits and start at 1: prefix "nation_m" with n = 1 gives
// "nation_m_01.png". A name longer than 47 characters would be cut by snprintf and no longer match
// its frame.
std::string flagFrame(const char* prefix, int n) {
    char name[48];
    std::snprintf(name, sizeof name, "%s_%02d.png", prefix, n);
    return name;
}

}  // namespace

engine::Scene* EpilogueScene::createScene() { return sceneWithLayer<EpilogueScene>(); }


bool EpilogueScene::init() {
    if (!Layer::init()) return false;
    FileOperation::keepBackLightOn(true);
    engine::AudioEngine::playBackgroundMusic(SceneChange::kMusicTitle, true);
    _data = DataManager::getInstance();
    auto* director = engine::Director::getInstance();
    engine::Size size = director->getVisibleSize();
    _width = size.width;
    _height = size.height;
    // The touch listener is registered a few lines below, long before the tap sign shows, so the
    // gate has to be closed first.
    tapEnabled = false;

    auto* touch = engine::EventListenerTouchAllAtOnce::create();
    touch->onTouchesBegan = [this](const std::vector<engine::Touch*>& t) { onTouchesBegan(t); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(touch, 1, this);
    // Keys do nothing here.
    ScreenKeys::listen(this, [](int) {});

    const engine::Vec2 centre(_width / 2, _height / 2);
    // The sprites below are looked up by frame name, so the sheet must be in the cache before the
    // first of them is created.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/ending.plist");
    engine::Sprite* background = engine::Sprite::createWithSpriteFrameName("endingBG.png");
    background->setPosition(centre);
    addChild(background, 1);

    addFlag();

    // Starts invisible at double size; the Spawn runs fade and shrink together, so it reaches full
    // opacity and normal size at the same moment, 4 + 5 = 9 s in.
    _congratulations = engine::Sprite::createWithSpriteFrameName("congratulations.png");
    _congratulations->setPosition(centre);
    _congratulations->setOpacity(0);
    _congratulations->setScale(2.0f);
    addChild(_congratulations, 3);
    _congratulations->runAction(engine::Sequence::create(
        engine::DelayTime::create(4.0f),
        engine::Spawn::create(engine::FadeTo::create(5.0f, 255), engine::ScaleTo::create(5.0f, 1.0f))));

    _closingText = engine::Label::createWithTTF(_data->getLocalStringData(kClosingText),
                                                "fonts/NotoSansCJKjp-Medium.otf", 24, engine::Size(800, 400),
                                                engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    _closingText->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    _closingText->setOpacity(0);
    _closingText->setPosition(engine::Vec2(_width / 2, _height / 2 - 96));
    addChild(_closingText, 4);
    _closingText->runAction(
        engine::Sequence::create(engine::DelayTime::create(10.0f), engine::FadeTo::create(2.0f, 255)));

    _tapSign = engine::Sprite::createWithSpriteFrameName("notice_tapToNext.png");
    _tapSign->setPosition(engine::Vec2(_width / 2, 100));
    _tapSign->setOpacity(0);
    addChild(_tapSign, 4);
    // The delay runs on the sign itself, which stays at opacity 0 until enableTap starts its
    // blinking. The callback uses this, which holds because the sign is a child of this layer.
    _tapSign->runAction(engine::Sequence::create(engine::DelayTime::create(kTapFromSeconds),
                                                 engine::CallFunc::create([this] { enableTap(); })));

    NativeUtils::unlockAchievement(AchievementIds::kUnification);
    // The step sent is a total recounted from the slots and not an increment, so seeing the
    // epilogue again with the same nation does not raise it.
    int nations = unitedNationCount(UserData::getInstance()->myNation, _data->slotDataList);
    NativeUtils::stepAchievement(AchievementIds::kAllNations, nations, AchievementIds::kAllNationsTotal);
    return true;
}

// Adds the waving flag between the background (z 1) and the congratulations (z 3). It ends at
// opacity 80 of 255, so it stays a faint backdrop behind the texts.
void EpilogueScene::addFlag() {
    int nation = _data->myNation;
    engine::Sprite* flag = nullptr;
    if (nation >= 1 && nation <= 3) {
        const FlagSheet& f = kFlags[nation - 1];
        auto* frames = engine::SpriteFrameCache::getInstance();
        frames->addSpriteFramesWithFile(f.sheet);
        flag = engine::Sprite::createWithSpriteFrameName(flagFrame(f.prefix, 1));
        std::vector<engine::SpriteFrame*> list;
        for (int n = 1; n <= kFlagFrames; ++n) list.push_back(frames->getSpriteFrameByName(flagFrame(f.prefix, n)));
        // 32 frames at 0.1 s each make a wave of 3.2 s. The loop runs beside the fade and scale
        // started below, since it changes just the picture and they change opacity and size.
        if (engine::Animation* wave = engine::Animation::createWithSpriteFrames(list, 0.1f))
            flag->runAction(engine::RepeatForever::create(engine::Animate::create(wave)));
    } else {
        // An unknown nation still gets an empty sprite, so the shared code below has a node to
        // place and animate and the scene goes on without a flag.
        engine::logWarning("EpilogueScene: no flag for nation %d", nation);
        flag = engine::Sprite::create();
    }
    flag->setPosition(engine::Vec2(_width / 2, _height / 2));
    flag->setScale(8.0f);
    flag->setOpacity(0);
    addChild(flag, 2);
    flag->runAction(engine::Sequence::create(
        engine::DelayTime::create(2.0f),
        engine::Spawn::create(engine::FadeTo::create(5.0f, 80), engine::ScaleTo::create(5.0f, 5.0f))));
}

// The sign comes from opacity 0, so the first second only lifts it to 40; after that it pulses
// between 40 and 255 in a cycle of 2 s.
void EpilogueScene::enableTap() {
    tapEnabled = true;
    _tapSign->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(1.0f, 40), engine::FadeTo::create(1.0f, 255))));
}

// Collects nations in a set, so several slots won with the same nation count once, and the result
// is 0 to 3. With campaign nation 2, a cleared slot of nation 2 and a cleared slot of nation 3,
// the set is {2, 3} and the result 2. Null and unused slots are skipped, and mark drops numbers
// outside 1..3.
int EpilogueScene::unitedNationCount(int campaignNation, const std::vector<SlotData*>& slots) {
    std::set<int> nations;
    auto mark = [&nations](int n) {
        if (n >= 1 && n <= 3) nations.insert(n);
    };
    mark(campaignNation);
    // A won campaign that was not restarted yet has no clear counted.
    for (const SlotData* s : slots)
        if (s && s->used && (s->clearCount > 0 || s->ruledWorldCount == UserData::kCastleCount)) mark(s->nation);
    return static_cast<int>(nations.size());
}

void EpilogueScene::onTouchesBegan(const std::vector<engine::Touch*>&) {
    if (!tapEnabled) return;
    // Closed again before the change of scene, so that further touches on this layer cannot
    // request it a second time.
    tapEnabled = false;
    using SceneChange::Screen;
    ScreenTable::go({Screen::Epilogue, Screen::Credits});
}
