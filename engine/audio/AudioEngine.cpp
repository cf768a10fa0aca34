/*
 * Tracks which music would be sounding and at what volumes, and logs the calls made while
 * recording is on. A call first updates the shared state, then builds a request stamped with the
 * current frame and passes it to record. The existence check and the frame counter live apart from
 * that state, so reset can replace the state whole without unwiring them.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {

struct State {
    MusicState music;
    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;
    unsigned nextEffectId = 1;
    bool recording = false;
    std::vector<AudioRequest> requests;
    std::vector<std::string> missing;
};

struct Hooks {
    AudioEngine::ExistsCheck exists;
    AudioEngine::FrameCounter frame;
};

// Built on first use, so a call made during another file's static initialisation finds it ready.
State& state() {
    static State s;
    return s;
}

Hooks& hooks() {
    static Hooks h;
    return h;
}

AudioRequest makeRequest(AudioCall call) {
    AudioRequest r;
    r.call = call;
    r.frame = hooks().frame ? hooks().frame() : -1;
    return r;
}

// With recording off the request is dropped here; the callers have changed the state by then, so
// it stays right either way.
void record(AudioRequest request) {
    if (state().recording) state().requests.push_back(std::move(request));
}

// An empty name is missing without the hook being asked. Each failed try warns, but the name is
// listed once: two plays of one missing file give two warnings and one entry.
bool checkFile(const std::string& file) {
    const bool found = !file.empty() && (!hooks().exists || hooks().exists(file));
    if (!found) {
        logWarning("AudioEngine: sound file not found: \"%s\"", file.c_str());
        auto& missing = state().missing;
        if (std::find(missing.begin(), missing.end(), file) == missing.end()) missing.push_back(file);
    }
    return found;
}

// Returns false (and logs) for NaN, which no clamp can place.
bool clampVolume(const char* what, float& volume) {
    if (std::isnan(volume)) {
        logError("AudioEngine: %s volume is NaN, ignored", what);
        return false;
    }
    volume = std::clamp(volume, 0.0f, 1.0f);
    return true;
}

}  // namespace

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    const bool found = checkFile(file);
    MusicState& m = state().music;
    // A missing file replaces the track too: the music before it ends, and playing stays false.
    m.track = file;
    m.loop = loop;
    m.found = found;
    m.playing = found;
    m.paused = false;
    AudioRequest r = makeRequest(AudioCall::PlayMusic);
    r.file = file;
    r.loop = loop;
    r.found = found;
    record(std::move(r));
}

void AudioEngine::stopBackgroundMusic() {
    MusicState& m = state().music;
    m.playing = false;
    // Clearing paused as well keeps a later resume from starting a stopped track.
    m.paused = false;
    AudioRequest r = makeRequest(AudioCall::StopMusic);
    r.file = m.track;
    record(std::move(r));
}

void AudioEngine::pauseBackgroundMusic() {
    MusicState& m = state().music;
    // Only sounding music becomes paused, so a pause after a stop leaves nothing to resume. The
    // request is recorded in either case.
    if (m.playing) {
        m.playing = false;
        m.paused = true;
    }
    AudioRequest r = makeRequest(AudioCall::PauseMusic);
    r.file = m.track;
    record(std::move(r));
}

void AudioEngine::resumeBackgroundMusic() {
    MusicState& m = state().music;
    if (m.paused) {
        m.paused = false;
        m.playing = true;
    }
    AudioRequest r = makeRequest(AudioCall::ResumeMusic);
    r.file = m.track;
    record(std::move(r));
}

bool AudioEngine::isBackgroundMusicPlaying() { return state().music.playing; }

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // NaN leaves the old volume in place and records nothing; 1.5 is stored and recorded as 1.
    if (!clampVolume("music", volume)) return;
    state().musicVolume = volume;
    AudioRequest r = makeRequest(AudioCall::SetMusicVolume);
    r.volume = volume;
    record(std::move(r));
}

float AudioEngine::getBackgroundMusicVolume() { return state().musicVolume; }

void AudioEngine::setEffectsVolume(float volume) {
    if (!clampVolume("effects", volume)) return;
    state().effectsVolume = volume;
    AudioRequest r = makeRequest(AudioCall::SetEffectsVolume);
    r.volume = volume;
    record(std::move(r));
}

float AudioEngine::getEffectsVolume() { return state().effectsVolume; }

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    const bool found = checkFile(file);
    unsigned id = 0;
    if (found) {
        // Only found files use up an id. Unsigned overflow wraps the counter to 0, which is
        // skipped: with 32-bit ids, 4294967295 is followed by 1.
        id = state().nextEffectId++;
        if (state().nextEffectId == 0) state().nextEffectId = 1;  // 0 means missing
    }
    AudioRequest r = makeRequest(AudioCall::PlayEffect);
    r.file = file;
    r.loop = loop;
    r.pitch = pitch;
    r.pan = pan;
    r.gain = gain;
    r.found = found;
    r.effectId = id;
    record(std::move(r));
    return id;
}

void AudioEngine::stopAllEffects() { record(makeRequest(AudioCall::StopAllEffects)); }

void AudioEngine::setExistsCheck(ExistsCheck check) { hooks().exists = std::move(check); }

void AudioEngine::setFrameCounter(FrameCounter counter) { hooks().frame = std::move(counter); }

// Turning recording off keeps the requests already made.
void AudioEngine::setRecording(bool on) { state().recording = on; }

bool AudioEngine::isRecording() { return state().recording; }

// Refers to the live list, which later calls grow and clearRequests or reset empties; copy it to
// keep a snapshot.
const std::vector<AudioRequest>& AudioEngine::requests() { return state().requests; }

void AudioEngine::clearRequests() { state().requests.clear(); }

const std::vector<std::string>& AudioEngine::missingFiles() { return state().missing; }

MusicState AudioEngine::musicState() { return state().music; }

void AudioEngine::reset() { state() = State{}; }

}  // namespace engine
