/*
 * Turns a source's clip, volume and loop settings into voices started, changed and halted by
 * AudioSystem. The main voice and the one-shots are kept with their clips, so a clip outlives its
 * sound.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

float Clamp01(float v) {
    // std::clamp would pass a NaN through, so it becomes silence here.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

AudioSource::~AudioSource() {
    Stop();
}

void AudioSource::SetVolume(float volume) {
    _volume = Clamp01(volume);
    AudioSystem::SetVolume(_main.voice, _volume);
    for (const Playing& p : _oneShots)
        AudioSystem::SetVolume(p.voice, _volume * p.voice.volumeScale);
}

void AudioSource::Play() {
    if (!_clip) {
        LOG_WARN("Audio", "Play on a source without a clip");
        return;
    }
    // Halting comes before the clip is replaced, which may drop the last reference to the sound
    // still playing.
    AudioSystem::Halt(_main.voice);
    _main.clip = _clip;
    _main.voice = AudioSystem::Start(*_clip, _volume, _loop, false);
}

void AudioSource::Stop() {
    AudioSystem::Halt(_main.voice);
    _main.clip.reset();
    for (Playing& p : _oneShots)
        AudioSystem::Halt(p.voice);
    _oneShots.clear();
}

bool AudioSource::IsPlaying() const {
    return AudioSystem::IsAlive(_main.voice);
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!clip)
        return;
    // Finished one-shots are dropped before each new one, so the list does not grow without end.
    std::erase_if(_oneShots, [](const Playing& p) { return !AudioSystem::IsAlive(p.voice); });
    float scale = Clamp01(volumeScale);
    AudioSystem::Voice voice = AudioSystem::Start(*clip, _volume * scale, false, true);
    voice.volumeScale = scale;
    if (voice.serial != 0)
        _oneShots.push_back(Playing{voice, clip});
}

}  // namespace engine
