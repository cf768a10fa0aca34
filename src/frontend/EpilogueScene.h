#pragma once

#include <vector>

#include "engine/2d/Label.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/event/Touch.h"

class DataManager;

// After the battle that unites all 41 castles: the flag, the congratulations
// and the closing text; from 14 s a tap opens the credits.
class EpilogueScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    bool init() override;

    void onTouchesBegan(const std::vector<engine::Touch*>& touches);

    // Distinct nations 1..3 the player has united the world with: this
    // campaign's and every slot's with a clear or all castles ruled.
    static int unitedNationCount(int campaignNation, const std::vector<struct SlotData*>& slots);

    static constexpr float kTapFromSeconds = 14.0f;
    static constexpr int kClosingText = 10044;

    bool tapEnabled = false;

    const char* typeName() const override { return "EpilogueScene"; }

private:
    void addFlag();
    void enableTap();

    DataManager* _data = nullptr;
    float _width = 0;
    float _height = 0;
    engine::Sprite* _congratulations = nullptr;
    engine::Label* _closingText = nullptr;
    engine::Sprite* _tapSign = nullptr;
};
