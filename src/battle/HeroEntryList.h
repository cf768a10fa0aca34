#pragma once

#include "engine/2d/Scene.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"

class BattleStripHost;
class DataManager;
class HeroCard;
class UserData;

// The heroes panel of the battle screen: one card per hero staying in the
// player's castle; a tap pays the ability's ether and fires it, once a battle.
class HeroEntryList : public engine::Layer {
public:
    static constexpr float kCardSpacing = 310.0f;
    static constexpr float kScrollPerCard = 350.0f;

    static HeroEntryList* create();

    HeroEntryList();
    ~HeroEntryList() override;
    bool init() override;

    const char* typeName() const override { return "HeroEntryList"; }

    // Set by the battle screen right after creation.
    void setHost(BattleStripHost* host) { battleScene = host; }

    void showCardList(bool show);
    bool touchBeganCheck(const engine::Vec2& point);
    bool touchMoveCheck(const engine::Vec2& delta, const engine::Vec2& point);
    void touchEndCheck(const engine::Vec2& point);
    void moveScreenUpdate(float dt);
    void removeSpr(engine::Node* node);

    // --- fields, in order ---
    DataManager* dataManager = nullptr;
    UserData* userData = nullptr;
    BattleStripHost* battleScene = nullptr;
    bool listHidden = false;
    bool touchMoved = false;
    int cardCount = 0;
    int touchState = 0;
    engine::Vec2 lastListPos;
    float scrollVelocity = 0.0f;
    engine::Vec2 touchStart;
    engine::Size visibleSize;
    float dragSoundDistance = 0.0f;
    engine::RefVector<HeroCard> cards;

private:
    float scrollWidth() const { return static_cast<float>(cardCount) * kScrollPerCard + 100.0f; }
};
