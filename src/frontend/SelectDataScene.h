#pragma once

#include <vector>

#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/event/Touch.h"

class DataManager;
class DataListLayer;
class PopupLayer;

// The twelve save slots between the title and the campaign: continue, start
// a new game with a nation, restart an ended campaign, or delete a slot.
// Opening it releases the campaign in memory.
class SelectDataScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    bool init() override;

    void backCallback(engine::Ref* sender);
    void startCallback(engine::Ref* sender);
    void deleteCallback(engine::Ref* sender);
    void newMakeDataCallback(engine::Ref* sender);
    void pop_cancelCallback(engine::Ref* sender);
    void pop_newStartCallback(engine::Ref* sender);
    void pop_deleteOKCallback(engine::Ref* sender);
    void pop_restartClearCallback(engine::Ref* sender);
    void pop_restartGameoverCallback(engine::Ref* sender);

    void showNewGameForNationBG(bool show);
    // 0 when the slot's campaign is entered, 1 when the screen stays (a
    // restart is offered, or the slot cannot be entered).
    int enterToWorldMapCheck();
    void enterToWorldMap();
    void removePop();
    // A used card was chosen: start and delete become usable.
    void enableSlotButtons(bool enabled);

    void onTouchesMoved(const std::vector<engine::Touch*>& touches);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches);
    void onKeyReleased(int code);

    static constexpr int kNationNameText = 10360;
    static constexpr int kNationCardNameText = 10391;
    static constexpr int kNationCardText = 10388;

    DataListLayer* dataList = nullptr;
    bool nationMode = false;
    engine::Sprite* nationBackdrop = nullptr;
    engine::Menu* nationPanel = nullptr;
    engine::MenuItemSprite* startButton = nullptr;
    engine::MenuItemSprite* deleteButton = nullptr;
    engine::MenuItemSprite* exitButton = nullptr;
    PopupLayer* popup = nullptr;

    const char* typeName() const override { return "SelectDataScene"; }

private:
    void addNationPanel();
    void showPopup(const std::string& text, const std::string& rightText,
                   void (SelectDataScene::*confirm)(engine::Ref*));
    void restart(engine::Ref* sender, bool cleared);
    bool leave();

    DataManager* _data = nullptr;
    float _width = 0;
    float _height = 0;
    bool _leaving = false;
};
