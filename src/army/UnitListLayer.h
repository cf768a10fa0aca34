#pragma once

#include "engine/2d/Scene.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"

namespace engine {
class Sprite;
}

class FormationScene;
class Unit;
class UserData;

// The strip of the 25 player classes at the top of the formation screen. It
// scrolls sideways with inertia; an open class card can be picked up and
// dragged onto the board, a locked one shows its unlock condition.
class UnitListLayer : public engine::Layer {
public:
    static constexpr int kCardCount = 25;
    static constexpr float kCardSpacing = 130.0f;
    static constexpr float kStripLength = 3600.0f;

    static UnitListLayer* create();
    ~UnitListLayer() override;
    bool init() override;

    // p in screen points. True when it picks an open class card.
    bool touchBeganCheck(const engine::Vec2& p);
    // Scrolls by the drag step; false while scrollLocked.
    bool touchMoveCheck(const engine::Vec2& delta);
    // Lets go of the card and starts the glide. Always true.
    bool touchEndCheck(const engine::Vec2& p);
    void allUnitToStand();
    // The card's pose, marker and notice go back as at a touch-up; the strip
    // lock is left to whoever holds it.
    void releaseCard();

    void moveScreenUpdate(float dt);

    const char* typeName() const override { return "UnitListLayer"; }

    FormationScene* owner = nullptr;
    UserData* userData = nullptr;
    engine::Vec2 lastPos;
    engine::Vec2 velocity;
    engine::Size visibleSize;
    bool scrollLocked = false;
    int touchState = 0;  // 0 idle, 2 gliding
    float dragDistance = 0.0f;
    engine::RefVector<Unit> cards;
    Unit* heldUnit = nullptr;
    engine::Sprite* selectEffect = nullptr;

private:
    void buildCard(int index);
};
