#pragma once

#include <string>
#include <vector>

#include "engine/2d/Scene.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"

namespace engine {
class Sprite;
}

class ManagementScene;
class Unit;

// The castle screen's chooser strip: the building kinds, the classes of one
// unit line, or the defenders a tower can take.
class BuildListLayer : public engine::Layer {
public:
    static constexpr int kKindsStep = 250;
    static constexpr int kDefendersStep = 130;
    static constexpr float kItemY = 150.0f;
    static constexpr float kDefenderY = 70.0f;
    static constexpr float kTapDelay = 0.5f;
    static constexpr float kBuildingTapSquare = 256.0f;
    static constexpr float kDefenderTapSquare = 128.0f;
    // The defenders offered, in list order.
    static constexpr int kDefenderClasses[7] = {2, 3, 5, 7, 8, 13, 25};

    static BuildListLayer* create(ManagementScene* scene);

    BuildListLayer();
    ~BuildListLayer() override;
    bool init() override;
    bool init(ManagementScene* scene);

    const char* typeName() const override { return "BuildListLayer"; }

    void reloadLayer(int listId);
    void touchBeganCheck(const engine::Vec2& point);
    void touchMoveCheck(const engine::Vec2& delta);
    void touchEndCheck(const engine::Vec2& point, bool dragged);
    void startEvent(float dt);
    void moveScreenUpdate(float dt);
    // The strip's bar: level and name as on a building, and both new prices.
    static void addLabelBarImage(engine::Sprite* picture, int level, const std::string& name, int orbs, int funds);

    // The class (or, in the kind list, the kind) of item i.
    int entryOf(int index) const;

    ManagementScene* managementScene = nullptr;
    int listId = 0;
    int itemCount = 0;
    int itemStep = kKindsStep;
    int contentWidth = 0;
    engine::RefVector<engine::Sprite> items;
    engine::RefVector<Unit> unitItems;
    bool tapReady = false;
    int glideState = 0;
    engine::Vec2 scrollVelocity;
    float dragSoundDistance = 0.0f;

private:
    void addBuildingItem(int index, int kind, int classId, const std::string& name);
    void addDefenderItem(int index, int classId);
    float itemX(int index) const;

    std::vector<int> _entries;
    engine::Size _visible;
    engine::Vec2 _origin;
};
