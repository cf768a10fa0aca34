#pragma once

#include <vector>

#include "engine/2d/Scene.h"
#include "engine/base/Types.h"

namespace engine {
class Ref;
}

class FormationScene;

// The vertical choice list the macro editor opens for one macro cell: the
// owned conditions (type 1) or the processes the shown unit can run (type 2).
class BattleMacroLayer : public engine::Layer {
public:
    static constexpr int kConditionList = 1;
    static constexpr int kProcessList = 2;
    static constexpr float kItemSpacing = 48.0f;
    static constexpr int kHeightPerItem = 38;

    static BattleMacroLayer* create();
    ~BattleMacroLayer() override;
    bool init() override;

    // Fills the codes for listType and builds the items.
    void reloadList();
    bool touchBeganCheck(const engine::Vec2& p);
    bool touchMoveCheck(const engine::Vec2& delta);
    bool touchEndCheck(const engine::Vec2& p);
    void selectMacroCallBack(engine::Ref* sender);
    void moveScreenUpdate(float dt);

    // The highest the list may rest at: its last item just on the screen.
    float maxScroll() const;

    const char* typeName() const override { return "BattleMacroLayer"; }

    std::vector<int> codes;
    engine::Size visibleSize;
    engine::Vec2 lastPos;
    engine::Vec2 velocity;
    int touchState = 0;  // 0 idle, 2 gliding
    int listHeight = 0;
    int listType = kConditionList;
    int codeCount = 0;
    float dragDistance = 0.0f;
    FormationScene* owner = nullptr;

private:
    void fillCodes();
    float stripLength() const;
};
