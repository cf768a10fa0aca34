#pragma once

#include <string>

#include "engine/2d/Node.h"

namespace engine {

// A particle emitter known by its timing only: nothing is simulated or drawn.
// It is active from creation until stopSystem(), or until a finite emission
// duration has run (counted while it is running in a scene). It is never
// removed automatically.
class ParticleSystem : public Node {
public:
    static constexpr float DURATION_INFINITY = -1.0f;

    ~ParticleSystem() override;

    bool isActive() const { return _active; }
    void stopSystem();
    // Active again, with the duration counted from the next frame.
    void resetSystem();

    // Emission duration in seconds; DURATION_INFINITY for an endless system.
    float getDuration() const { return _duration; }
    float getLife() const { return _life; }
    const std::string& getFile() const { return *_file; }
    // True when the file was missing or unreadable (an endless stand-in).
    bool isPlaceholder() const { return _placeholder; }

    const char* typeName() const override { return "ParticleSystem"; }
    ParticleSystem* asParticleSystem() override { return this; }

protected:
    ParticleSystem();
    bool initWithFile(const std::string& plistFile);
    void armDuration();

    const std::string* _file;  // the name as its parse is kept, for the whole run
    float _duration = DURATION_INFINITY;
    float _life = 0.0f;
    bool _active = false;
    bool _placeholder = false;
};

class ParticleSystemQuad : public ParticleSystem {
public:
    // A missing or unreadable file gives an endless placeholder, with a warning.
    static ParticleSystemQuad* create(const std::string& plistFile);
    const char* typeName() const override { return "ParticleSystemQuad"; }

    ParticleSystemQuad() = default;
};

}  // namespace engine
