#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class AudioCall {
    PlayMusic,
    StopMusic,
    PauseMusic,
    ResumeMusic,
    SetMusicVolume,
    SetEffectsVolume,
    PlayEffect,
    StopAllEffects,
};

struct AudioRequest {
    AudioCall call = AudioCall::PlayMusic;
    long frame = -1;  // from the frame counter hook; -1 without one
    std::string file;  // PlayMusic, PlayEffect
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
    float volume = 0.0f;      // volume calls: the value after clamping
    bool found = true;        // PlayMusic, PlayEffect
    unsigned effectId = 0;    // PlayEffect
};

struct MusicState {
    std::string track;  // last track started (kept after stop)
    bool loop = false;
    bool found = true;
    bool playing = false;  // sounding now
    bool paused = false;   // held by pause, resumable
};

// Process-wide sound interface. No sound is produced; requests and state are
// kept so tests (and the desktop, when asked) can read them. Main-loop only.
class AudioEngine {
public:
    using ExistsCheck = std::function<bool(const std::string&)>;
    using FrameCounter = std::function<long()>;

    // Stops the current track and starts this one from its beginning.
    static void playBackgroundMusic(const std::string& file, bool loop = false);
    static void stopBackgroundMusic();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    static bool isBackgroundMusicPlaying();

    // Clamped to 0..1.
    static void setBackgroundMusicVolume(float volume);
    static float getBackgroundMusicVolume();
    static void setEffectsVolume(float volume);
    static float getEffectsVolume();

    // Returns an effect id, 0 when the file is missing.
    static unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                               float pan = 0.0f, float gain = 1.0f);
    static void stopAllEffects();

    // Wiring. Without an existence check every file counts as found.
    static void setExistsCheck(ExistsCheck check);
    static void setFrameCounter(FrameCounter counter);

    // The request record is off by default so a long session does not grow it.
    static void setRecording(bool on);
    static bool isRecording();
    static const std::vector<AudioRequest>& requests();
    static void clearRequests();
    // Each missing file once, in the order first asked for.
    static const std::vector<std::string>& missingFiles();
    static MusicState musicState();

    // Tests: music stopped, volumes 1, ids from 1, recording off and records
    // empty. The wiring hooks stay.
    static void reset();
};

}  // namespace engine
