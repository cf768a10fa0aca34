#pragma once

#include <string>
#include <vector>

#include "engine/2d/Scene.h"
#include "engine/base/Types.h"

class HeroCard;
class PubScene;

// The pub's horizontal strip of the free heroes staying in the castle.
class HeroCardListLayer : public engine::Layer {
public:
    static constexpr float kFirstCardX = 320.0f;
    static constexpr float kCardStep = 310.0f;
    static constexpr float kStripStepPerCard = 350.0f;  // drag length per card
    static constexpr float kStripExtra = 100.0f;
    static constexpr int kBubbleFontSize = 18;

    static HeroCardListLayer* create(PubScene* pub);

    HeroCardListLayer();
    ~HeroCardListLayer() override;
    bool init() override;
    bool init(PubScene* pub);

    const char* typeName() const override { return "HeroCardListLayer"; }

    void heroCardsScaling();
    void moveScreenUpdate(float dt);
    void touchBeganCheck(const engine::Vec2& point);
    void touchMoveCheck(const engine::Vec2& step, const engine::Vec2& point);
    void touchEndCheck(const engine::Vec2& point);
    void showCardList(bool show);
    void showHeroMsgPop(const std::string& text, HeroCard* card, int fontSize);
    void removeAndSortHeroList(int heroId);

    // The strip card of a hero; null when he is not on it.
    HeroCard* cardOf(int heroId) const;

    PubScene* pubScene = nullptr;
    std::vector<int> heroIds;
    std::vector<HeroCard*> cards;  // children of the strip
    int heroCount = 0;
    bool locked = false;
    bool dragged = false;
    engine::Vec2 touchStart;
    int glideState = 0;
    engine::Vec2 scrollVelocity;
    float dragSoundDistance = 0.0f;

private:
    float stripLength() const { return heroCount * kStripStepPerCard + kStripExtra; }

    engine::Size _visible;
    engine::Vec2 _origin;
};
