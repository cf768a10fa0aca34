/*
 * Shows one centred picture on white with a sound and needs no outside call to end. Its init arms
 * a one-shot timer of 2.0 s, whose callback asks ScreenTable for the next screen.
 */
#include "frontend/VelloranScene.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "frontend/FrontEndNodes.h"
#include "shell/SceneWithLayer.h"
#include "shell/ScreenTable.h"

engine::Scene* VelloranScene::createScene() { return sceneWithLayer<VelloranScene>(); }

bool VelloranScene::init() {
    engine::log("[VelloranScene::init]");
    if (!LayerColor::initWithColor(engine::Color4B(255, 255, 255, 255))) return false;
    FrontEndNodes::addCentredPicture(this, "ui/velloran.png", 0);
    scheduleOnce(&VelloranScene::nextSceneCallBack, kShowSeconds);
    engine::AudioEngine::playEffect("sound/se_velloran.wav", false, 1.0f, 0.0f, 1.0f);
    return true;
}

void VelloranScene::nextSceneCallBack(float) {
    using SceneChange::Screen;
    // The pair names the screen being left first, then the one to show.
    ScreenTable::go({Screen::MakerLogo, Screen::SeriesLogo});
}
