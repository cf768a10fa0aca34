#pragma once

#include <string>

#include "engine/2d/Scene.h"

// The ending credits: one text step rises from below every 4 s; 8 s after
// the last one stops, the game returns to the maker's logo.
class EndingScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    bool init() override;

    void createStr(engine::Node* node);
    void moveStr(engine::Node* label);
    void returnToTitle(float dt);
    // The text of a step; empty for the steps that only keep their place.
    static std::string getStepMessage(int step);

    static constexpr float kStepSeconds = 4.0f;
    static constexpr float kRise = 200.0f;
    static constexpr float kReturnSeconds = 8.0f;

    int step = 0;
    int lastStep = 27;

    const char* typeName() const override { return "EndingScene"; }

private:
    void rise(engine::Node* label, bool thenNextStep);

    float _width = 0;
    float _height = 0;
};
