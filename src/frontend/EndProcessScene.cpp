/*
 * Shows a centred picture on white, fades it in and out, and then shuts the program down from the
 * last action of the sequence.
 */
#include "frontend/EndProcessScene.h"

#include "engine/2d/Director.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/platform/Platform.h"
#include "frontend/FrontEndNodes.h"
#include "shell/SceneWithLayer.h"

engine::Scene* EndProcessScene::createScene() { return sceneWithLayer<EndProcessScene>(); }

bool EndProcessScene::init() {
    if (!LayerColor::initWithColor(engine::Color4B(255, 255, 255, 255))) return false;
    engine::Sprite* logo = FrontEndNodes::addCentredPicture(this, "ui/velloran.png", 0);
    if (!logo) return true;
    // Starts invisible so that the first fade has something to raise. The whole sequence takes 0.4
    // + 1.0 + 0.4 = 1.8 seconds.
    logo->setOpacity(0);
    logo->runAction(engine::Sequence::create(engine::FadeTo::create(0.4f, 255), engine::DelayTime::create(1.0f),
                                             engine::FadeTo::create(0.4f, 0), engine::CallFunc::create([] {
                                                 // The director is ended first, because nothing after
                                                 // the process exit would run.
                                                 engine::Director::getInstance()->end();
                                                 engine::Platform::exitProcess(0);
                                             })));
    return true;
}
