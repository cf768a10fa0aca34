/*
 * Scrolls the ending text upwards as a chain of labels, then moves on to the credits. createStr
 * adds a label and rise lifts it one stretch; after that stretch moveStr decides whether it goes
 * on, leaves or stops, and the next label is created. The label tagged lastStep stops in view and
 * starts the timer for returnToTitle.
 */
#include "frontend/EndingScene.h"

#include "core/FileOperation.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "frontend/FrontEndNodes.h"
#include "shell/SceneWithLayer.h"
#include "shell/GoogleAnalyticsTracker.h"
#include "shell/ScreenTable.h"

engine::Scene* EndingScene::createScene() { return sceneWithLayer<EndingScene>(); }

bool EndingScene::init() {
    if (!Layer::init()) return false;
    GoogleAnalyticsTracker::sendScreen(GoogleAnalyticsTracker::kEndingScene);
    step = 0;
    lastStep = 27;
    engine::Size size = engine::Director::getInstance()->getVisibleSize();
    _width = size.width;
    _height = size.height;
    engine::AudioEngine::playBackgroundMusic("sound/BGM_ending.mp3", false);
    // Must come last, since it reads the step counters and the screen size set above.
    createStr(this);
    return true;
}

void EndingScene::createStr(engine::Node*) {
    if (step > lastStep + 1) return;
    engine::Label* label = engine::Label::createWithTTF(getStepMessage(step), "fonts/NotoSansCJKjp-Medium.otf", 20,
                                                        engine::Size(800, 400), engine::TextHAlignment::CENTER,
                                                        engine::TextVAlignment::TOP);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // The box is 400 high and centred on this point, so its top edge starts at 4, just above the
    // bottom of the screen.
    label->setPosition(engine::Vec2(_width / 2, -196));
    label->setTag(step);
    step += 1;
    addChild(label, 1);
    rise(label, true);
}

// thenNextStep is true only for a label's first stretch, so each label brings in one successor and
// not one per stretch.
void EndingScene::rise(engine::Node* label, bool thenNextStep) {
    auto* move = engine::MoveBy::create(kStepSeconds, engine::Vec2(0, kRise));
    auto* then = engine::CallFuncN::create([this](engine::Node* n) { moveStr(n); });
    if (thenNextStep)
        label->runAction(
            engine::Sequence::create(move, then, engine::CallFunc::create([this] { createStr(this); })));
    else
        label->runAction(engine::Sequence::create(move, then));
}

void EndingScene::moveStr(engine::Node* label) {
    float y = label->getPositionY();
    // At this height the lower edge of the 400-high box has passed the top of the screen.
    if (y > _height + 200) {
        label->removeFromParent();
    } else if (label->getTag() == lastStep && y > 200) {
        label->stopAllActions();
        scheduleOnce(&EndingScene::returnToTitle, kReturnSeconds);
    } else {
        rise(label, false);
    }
}

void EndingScene::returnToTitle(float) {
    engine::AudioEngine::stopBackgroundMusic();
    FileOperation::keepBackLightOn(false);
    using SceneChange::Screen;
    ScreenTable::go({Screen::Credits, Screen::MakerLogo});
}
