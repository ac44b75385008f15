// Something that plays sounds: one main clip (Play / Stop / IsPlaying, with
// volume and loop) plus any number of overlapping one-shots. A music clip
// streams on the mixer's single music voice, so starting any music stops
// the music that was playing; effect clips take free mixer channels.
// Destroying a source stops its sounds.
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

class AudioSource {
public:
    AudioSource() = default;
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Takes effect on the next Play.
    void SetClip(AudioClipPtr clip) { _clip = std::move(clip); }
    const AudioClipPtr& Clip() const { return _clip; }
    float Volume() const { return _volume; }
    // Clamped to 0..1; applies at once to the sounds playing.
    void SetVolume(float volume);
    bool Loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }

    // Plays the clip from its start (restarting it if it plays).
    void Play();
    // Stops the main clip and every one-shot of this source.
    void Stop();
    // The main clip is playing (one-shots do not count).
    bool IsPlaying() const;
    // Plays a clip once over whatever plays, at this source's volume times volumeScale.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1);

private:
    struct Playing {
        AudioSystem::Voice voice;
        AudioClipPtr clip;  // kept alive while it sounds
    };
    AudioClipPtr _clip;
    float _volume = 1;
    bool _loop = false;
    Playing _main;
    std::vector<Playing> _oneShots;
};

}  // namespace engine
