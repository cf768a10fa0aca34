#include "engine/2d/ParticleSystem.h"

#include <cmath>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/platform/FileAccess.h"
#include "engine/platform/PropertyList.h"

namespace engine {

namespace {
// Made once: a key built from a literal at every stop would allocate.
const std::string& durationKey() {
    static const std::string key = "ParticleSystem.duration";
    return key;
}
}

ParticleSystem::ParticleSystem() {
    static const std::string none;
    _file = &none;
    _anchorPoint = Vec2(0.5f, 0.5f);
}

ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    if (!Node::init()) return false;
    // Battles create the same few effects thousands of times: keep what each
    // readable file said until the archive or the roots change. A missing
    // file is kept by the file access, which still warns and records it at
    // every creation; damaged files log their fault every time. Entries are
    // never erased: systems keep their file's name here.
    struct Parsed {
        bool read = false;  // the last read found a usable dictionary
        unsigned long long generation = 0;
        double seconds = NAN;
        float life = 0.0f;
        // Else, when nothing had the file: the file access's stamp for its kept miss.
        unsigned long long keptStamp = FileAccess::kNoStamp;
    };
    using Cache = std::unordered_map<std::string, Parsed>;
    static Cache cache;
    // The entry asked for last: most systems of a battle are its hit spark.
    static Cache::value_type* last = nullptr;
    const unsigned long long generation = FileAccess::shared().lookupGeneration();
    Cache::value_type* hit = last && last->first == plistFile ? last : &*cache.try_emplace(plistFile).first;
    last = hit;
    _file = &hit->first;
    Parsed& parsed = hit->second;
    if (parsed.read ? parsed.generation != generation
                    : !FileAccess::shared().repeatKeptMiss(plistFile, parsed.keptStamp)) {
        parsed = Parsed{};
        PlistValue root = PropertyList::readFileKeepingMisses(plistFile, &parsed.keptStamp);
        if (root.isDict()) {
            parsed.read = true;
            parsed.generation = generation;
            const PlistValue* duration = root.find("duration");
            parsed.seconds = duration ? duration->asNumber(NAN) : NAN;
            const PlistValue* life = root.find("particleLifespan");
            double lifespan = life ? life->asNumber(0.0) : 0.0;
            parsed.life = std::isfinite(lifespan) ? static_cast<float>(lifespan) : 0.0f;
        }
    }
    if (!parsed.read) {
        logWarning("ParticleSystem: %s is missing or unreadable; endless placeholder", plistFile.c_str());
        _placeholder = true;
        _duration = DURATION_INFINITY;
    } else {
        double seconds = parsed.seconds;
        if (!std::isfinite(seconds)) {
            logWarning("ParticleSystem: %s has no usable \"duration\"; treated as endless", plistFile.c_str());
            seconds = DURATION_INFINITY;
        }
        // Every negative duration means endless, as -1 does.
        _duration = seconds < 0 ? DURATION_INFINITY : static_cast<float>(seconds);
        _life = parsed.life;
    }
    _active = true;
    armDuration();
    return true;
}

void ParticleSystem::armDuration() {
    if (_duration < 0) return;
    scheduleOnce([this](float) { _active = false; }, durationKey(), _duration);
}

void ParticleSystem::stopSystem() {
    _active = false;
    if (isScheduled(durationKey())) unschedule(durationKey());
}

void ParticleSystem::resetSystem() {
    if (isScheduled(durationKey())) unschedule(durationKey());
    _active = true;
    armDuration();
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (!system) return nullptr;
    if (!system->initWithFile(plistFile)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

}  // namespace engine
