/*
 * Declares the slot card strip, whose taps, drags and per-frame glide share the selection and
 * motion fields below.
 */
#pragma once

#include "engine/2d/MenuItem.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"

class DataManager;
class SelectDataScene;

// The strip of the twelve slot cards, dragged sideways with a glide.
class DataListLayer : public engine::Layer {
public:
    static DataListLayer* create(SelectDataScene* scene);
    bool init() override;

    void startCallback(engine::Ref* sender);
    void newGameCallback(engine::Ref* sender);

    void touchBeganCheck();
    void touchMoveCheck(const engine::Vec2& delta);
    void touchEndCheck();
    void moveScreenUpdate(float dt);

    static constexpr float kStripLength = 4000.0f;
    static constexpr float kCardSpacing = 310.0f;
    static constexpr int kMaxStars = 11;

    engine::MenuItem* selectedCard = nullptr;
    engine::Sprite* selectMarker = nullptr;
    // While true, card taps and drags are ignored.
    bool nationPanelShown = false;
    int glideState = 0;  // 2 gliding, 0 resting
    // Distance per frame, positive when the strip moves left.
    float glideVelocity = 0;
    // Distance dragged since the last click sound; cleared when the touch ends.
    float dragAccum = 0;

    const char* typeName() const override { return "DataListLayer"; }
    explicit DataListLayer(SelectDataScene* scene) : _scene(scene) {}

private:
    engine::MenuItem* makeCard(int slotNumber);
    void bounce(engine::Node* card, float dx);

    DataManager* _data = nullptr;
    // Not owned; the callbacks use it without a null test, so it must outlive the taps.
    SelectDataScene* _scene;
};
