#pragma once

#include <vector>

#include "engine/2d/SpriteFrame.h"
#include "engine/base/Ref.h"

namespace engine {

// An ordered list of frames shown one after another, a delay per frame and a
// loop count. Units keep theirs retained and set the delay before each play.
class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0.0f,
                                             unsigned loops = 1);
    bool init();
    bool initWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops);
    ~Animation() override;

    void addSpriteFrame(SpriteFrame* frame);
    const std::vector<SpriteFrame*>& getFrames() const { return _frames; }
    size_t getFrameCount() const { return _frames.size(); }

    void setDelayPerUnit(float delay);
    float getDelayPerUnit() const { return _delay; }
    void setLoops(unsigned loops) { _loops = loops; }
    unsigned getLoops() const { return _loops; }
    // Frames x delay x loops.
    float getDuration() const;

    Animation() = default;

private:
    std::vector<SpriteFrame*> _frames;  // retained
    float _delay = 0.0f;
    unsigned _loops = 1;
};

}  // namespace engine
