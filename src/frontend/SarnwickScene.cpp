/*
 * Shows a centred picture on an opaque white layer, starts the title music and after kShowSeconds
 * goes to the title. No input is listened for here, so the timer alone ends the screen.
 */
#include "frontend/SarnwickScene.h"

#include "core/DataManager.h"
#include "engine/audio/AudioEngine.h"
#include "frontend/FrontEndNodes.h"
#include "shell/SceneWithLayer.h"
#include "shell/ScreenTable.h"

engine::Scene* SarnwickScene::createScene() { return sceneWithLayer<SarnwickScene>(); }

bool SarnwickScene::init() {
    if (!LayerColor::initWithColor(engine::Color4B(255, 255, 255, 255))) return false;
    // The returned pointer is not needed; without the picture the timer still leads on.
    FrontEndNodes::addCentredPicture(this, "ui/sarnwick.png", 0);
    scheduleOnce(&SarnwickScene::nextSceneCallBack, kShowSeconds);
    engine::AudioEngine::playBackgroundMusic(SceneChange::kMusicTitle, true);
    return true;
}

void SarnwickScene::nextSceneCallBack(float) {
    using SceneChange::Screen;
    ScreenTable::go({Screen::SeriesLogo, Screen::Title, SceneTitle});
}
