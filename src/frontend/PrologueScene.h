#pragma once

#include <vector>

#include "engine/2d/Scene.h"
#include "engine/event/Touch.h"

class DataManager;

// Shown once after a new game: six story lines fade in, a tap shows the rest
// at once, and a tap after the fifth line leaves for the world map.
class PrologueScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    bool init() override;

    void showNextString();
    void nextTouch();

    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onKeyReleased(int code);

    static constexpr int kFirstLineText = 10364;
    static constexpr float kLineSeconds = 3.0f;

    int lineIndex = 0;
    int lineCount = 5;
    bool skipped = false;

    const char* typeName() const override { return "PrologueScene"; }

private:
    void showNextStringAfter(float dt);
    void nextTouchAfter(float dt);

    DataManager* _data = nullptr;
    float _width = 0;
    float _height = 0;
    bool _leaving = false;
};
