// Opens the audio device (SDL_mixer) or, headless, the silent backend that
// plays nothing and records what was played. A device that fails to open
// falls back to the silent backend (logged).
//
// Both backends record each play (clip path, volume, loop, time), so tests
// and tools can see the sound a run made. The silent backend answers
// IsPlaying from the clip's length on the engine clock: a one-shot plays for
// its duration, a loop until stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_RWops;

namespace engine {

class AudioClip;

struct PlayRecord {
    std::string clip;  // clip path
    float volume = 1;  // 0..1, as the sound started
    bool loop = false;
    double time = 0;  // engine clock, seconds
    bool music = false;
    bool oneShot = false;
};

class AudioSystem {
public:
    // silent: no device; playback is recorded only. False when the device failed (then silent too).
    static bool Init(bool silent);
    static void Shutdown();
    static bool IsSilent();

    // Plays since Init or the last ClearPlayedLog, oldest first (the oldest drop past a few thousand).
    static const std::vector<PlayRecord>& PlayedLog();
    static void ClearPlayedLog();

    // The clock the silent backend measures with (seconds). nullptr restores
    // the default: the running App's realtimeSinceStartup (virtual when the
    // App runs a fixed step), else the wall clock.
    static void SetClock(std::function<double()> now);
    static double Now();

    // One started sound, as its source keeps it.
    struct Voice {
        uint64_t serial = 0;  // 0: nothing started
        int channel = -1;     // mixer channel of an effect
        bool music = false;
        bool loop = false;
        double end = 0;         // clock time it ends (silent backend; unknown lengths never end)
        float volumeScale = 1;  // one-shots: share of the source volume
    };

private:
    friend class AudioClip;
    friend class AudioSource;

    // Decodes the clip for the mixer when it is open. False when the mixer cannot read it (logged). Music
    // streams from `musicStream` when given (which the mixer then owns and closes), else from the clip's
    // bytes.
    static bool AttachHandle(AudioClip& clip, SDL_RWops* musicStream = nullptr);
    static void ReleaseHandle(AudioClip& clip);
    // An effect not decoded yet is decoded here, on its first play.
    static Voice Start(AudioClip& clip, float volume, bool loop, bool oneShot);
    static bool IsAlive(const Voice& voice);
    static void Halt(Voice& voice);
    static void SetVolume(const Voice& voice, float volume);
};

}  // namespace engine
