#pragma once

#include <cstdint>

#include "engine/2d/Label.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/ui/WebView.h"

class DataManager;
class PopupLayer;

// The option window of the world map, castle and battle screens: the two
// volume sliders, pause, leaving for the title or the world map, and the
// community page. A panel of its host (PanelHost); the host forwards its
// touches here while the window is open (openPanelId PanelOption).
class OptionLayer : public engine::Layer {
public:
    static OptionLayer* create();
    bool init() override;
    const char* typeName() const override { return "OptionLayer"; }

    void showOptionPopCallback(engine::Ref* sender);
    void hiddenOptionPop(engine::Ref* sender);
    void showOptionPop(bool show);
    void globalClosePopup(int id);
    // The host's allClosePopupMenu: both pages parked at once; the volumes
    // are kept as when the window closes.
    void putAway();
    void showCommunityPopCallback(engine::Ref* sender);
    void closeUrlCallback(engine::Ref* sender);
    void showUrlPop(bool show);
    void pauseCallback(engine::Ref* sender);
    void touchBeganCheck(const engine::Vec2& pos);
    void touchMoveCheck(const engine::Vec2& pos);
    void touchEndCheck(const engine::Vec2& pos);
    void toWorldMapCallback(engine::Ref* sender);
    void toTitleCallback(engine::Ref* sender);
    void pop_cancelCallback(engine::Ref* sender);
    void pop_goToWorldCallback(engine::Ref* sender);
    void pop_goToTitleCallback(engine::Ref* sender);
    void removePop();

    // Knob x at the left and right ends of the sliders.
    static constexpr float kSliderLeft = 128.0f;
    static constexpr float kSliderRight = 578.0f;

    int panelId = 0;
    uint8_t shown = 0;
    uint8_t paused = 0;
    uint8_t urlShown = 0;
    uint8_t urlLoaded = 0;
    uint8_t bgmKnobHeld = 0;
    uint8_t seKnobHeld = 0;
    DataManager* dataManager = nullptr;
    engine::Size visibleSize;
    engine::Sprite* window = nullptr;
    engine::Sprite* bgmKnob = nullptr;
    engine::Sprite* seKnob = nullptr;
    engine::WebView* webView = nullptr;
    engine::Sprite* pauseBackdrop = nullptr;
    engine::Label* pauseLabel = nullptr;
    engine::MenuItemSprite* toWorldMapButton = nullptr;
    PopupLayer* confirmPopup = nullptr;

private:
    void slide(engine::Node* page, bool show);
    void askToLeave(int textIdInBattle, int textIdElsewhere, const engine::MenuCallback& confirm);
    void leaveFor(int sceneId, engine::Ref* sender);
    void resumeDirector();
    engine::Vec2 toWindow(const engine::Vec2& pos) const;
};
