/*
 * Tells the story line by line over a background that fades in first. showNextString adds one line
 * and then arranges the next: by a timer at normal pace, or by calling itself once skipped is set.
 * lineIndex is the line to show next and also decides what a tap does in onTouchesBegan, either
 * skipping or leaving for the world map. The last line leads to nextTouch, which shows the
 * blinking sign.
 */
#include "frontend/PrologueScene.h"

#include "core/DataManager.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouch.h"
#include "frontend/FrontEndNodes.h"
#include "shell/SceneWithLayer.h"
#include "frontend/ScreenKeys.h"
#include "shell/GoogleAnalyticsTracker.h"
#include "shell/ScreenTable.h"

engine::Scene* PrologueScene::createScene() { return sceneWithLayer<PrologueScene>(); }


bool PrologueScene::init() {
    if (!Layer::init()) return false;
    GoogleAnalyticsTracker::sendScreen(GoogleAnalyticsTracker::kPrologueScene);
    auto* director = engine::Director::getInstance();
    engine::Size size = director->getVisibleSize();
    _width = size.width;
    _height = size.height;
    lineIndex = 0;
    lineCount = 5;
    skipped = false;
    _data = DataManager::getInstance();

    auto* touch = engine::EventListenerTouchAllAtOnce::create();
    touch->onTouchesBegan = [this](const std::vector<engine::Touch*>& t) { onTouchesBegan(t); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(touch, 1, this);
    ScreenKeys::listen(this, [this](int code) { onKeyReleased(code); });

    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/ending.plist");
    engine::Sprite* background = engine::Sprite::createWithSpriteFrameName("endingBG.png");
    background->setPosition(engine::Vec2(_width / 2, _height / 2));
    background->setOpacity(0);
    addChild(background, 1);
    // The first line waits for the background's fade, so a tap in these 3 s makes all the lines
    // appear together when the fade ends.
    background->runAction(engine::Sequence::create(engine::FadeTo::create(kLineSeconds, 255),
                                                   engine::CallFunc::create([this] { showNextString(); })));
    return true;
}

void PrologueScene::showNextString() {
    // lineCount is the index of the last line and not the number of lines: with 5, the indices
    // 0..5 give six lines, with texts 10364 to 10369. At 6 the story is over and the call does
    // nothing.
    if (lineIndex < 0 || lineIndex > lineCount) return;
    const float fade = skipped ? 0.0f : kLineSeconds;
    std::string text = _data->getLocalStringData(kFirstLineText + lineIndex);
    const bool last = lineIndex == lineCount;
    // At normal pace the sign comes 4 s after the last line starts, 1 s after its fade of 3 s is
    // done.
    if (last && !skipped) scheduleOnce(&PrologueScene::nextTouchAfter, 4.0f);

    float fontSize = _data->language == LanguageJapanese ? 20.0f : 22.0f;
    engine::Label* line = engine::Label::createWithTTF(text, "fonts/NotoSansCJKjp-Medium.otf", fontSize,
                                                       engine::Size(1000, 400), engine::TextHAlignment::CENTER,
                                                       engine::TextVAlignment::TOP);
    line->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    line->setPosition(engine::Vec2(_width / 2, _height - (80.0f * static_cast<float>(lineIndex) + 36.0f)));
    line->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    line->setOpacity(0);
    line->runAction(engine::FadeTo::create(fade, 255));
    addChild(line, 22);

    // Must come before the recursive call below, which would otherwise show the same line without
    // end. last was worked out before this step and still refers to the line just added.
    lineIndex += 1;
    // Once skipped, the rest comes at once.
    if (last) {
        if (skipped) nextTouch();
    } else if (skipped) {
        showNextString();
    } else {
        // fade is kLineSeconds here, so the next line starts as this one reaches full opacity.
        scheduleOnce(&PrologueScene::showNextStringAfter, fade);
    }
}

void PrologueScene::showNextStringAfter(float) { showNextString(); }

void PrologueScene::nextTouchAfter(float) { nextTouch(); }

void PrologueScene::nextTouch() {
    engine::Sprite* sign = engine::Sprite::createWithSpriteFrameName("enterWorld.png");
    sign->setPosition(engine::Vec2(_width / 2, 60));
    sign->setOpacity(0);
    addChild(sign, 2);
    sign->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(1.0f, 255), engine::FadeTo::create(1.0f, 0))));
}

// After a skip, taps do nothing until the waiting line has come, because skipped is set while
// lineIndex is still below lineCount. From lineIndex 5 on, with five lines shown, a tap leaves
// even if the sign is not there yet.
void PrologueScene::onTouchesBegan(const std::vector<engine::Touch*>&) {
    if (!skipped && lineIndex < lineCount) {
        // The line now waiting comes when its wait ends; the rest follow at once.
        skipped = true;
    } else if (lineIndex >= lineCount && !_leaving) {
        // Lets one tap start the change of scene; later ones find the flag set.
        _leaving = true;
        using SceneChange::Screen;
        ScreenTable::go({Screen::Prologue, Screen::Loading, SceneWorldMap, SceneChange::kMusicWorldMap});
    }
}

// The result of logKey is dropped, so the back key is logged but does not leave the story.
void PrologueScene::onKeyReleased(int code) { ScreenKeys::logKey(code); }
