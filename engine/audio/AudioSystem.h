// Opens the audio device (SDL_mixer) or, headless, the silent backend that
// records what was played.
#pragma once

namespace engine {

class AudioSystem {
public:
    // silent: no device; playback is recorded only. False when the device failed (then silent too).
    static bool Init(bool silent);
    static void Shutdown();
    static bool IsSilent();
};

}  // namespace engine
