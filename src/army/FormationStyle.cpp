/*
 * Holds no state of its own: it builds labels and a marker, looks up a class level and plays
 * sounds, while callers keep running values such as the distance that tickEvery100 changes by
 * reference.
 */
#include "army/FormationStyle.h"

#include <algorithm>
#include <cmath>

#include "core/UserData.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"

const engine::Vec2 FormationStyle::kParked(-999.0f, -999.0f);

engine::Label* FormationStyle::makeLabel(const std::string& text, const char* font, float size,
                                         const engine::Size& box) {
    engine::Label* label = engine::Label::createWithTTF(text, font, size, box);
    if (label) label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
    return label;
}

int FormationStyle::classLevel(int classId) {
    // Class ids count from 1 and the level array from 0, so class 1 reads unitLevels[0]; ids
    // outside the range never reach the array.
    if (classId < 1 || classId > UserData::kClassCount) return 1;
    return UserData::getInstance()->unitLevels[classId - 1];
}

void FormationStyle::playSound(const char* file) { engine::AudioEngine::playEffect(file); }

engine::Sprite* FormationStyle::makeBlinkingMarker() {
    engine::Sprite* marker = engine::Sprite::createWithSpriteFrameName("selectEffect.png");
    marker->setBlendFunc(engine::BlendFunc::ADDITIVE);
    marker->setPosition(kParked);
    marker->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(0.4f, 80), engine::FadeTo::create(0.4f, 120))));
    return marker;
}

void FormationStyle::tickEvery100(float& distance, float step) {
    distance += std::fabs(step);
    if (distance <= 100.0f) return;
    // The excess is dropped, not carried over: steps of 60 and 50 make 110, one tick plays and the
    // count restarts at 0.
    distance = 0.0f;
    playSound(kTickSound);
}

float FormationStyle::restInside(float pos, float lo, float hi) { return std::clamp(pos, lo, hi); }
