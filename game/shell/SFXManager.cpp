/*
 * Plays one-shot effects on one audio source and looping music on another, so changing the track
 * leaves a sounding effect alone. PlaySound, PlayMusic and Vibrate read the player's switches from
 * UserData at each call and, without a profile, act as if switched off.
 */
#include "game/shell/SFXManager.h"

#include "engine/platform/Platform.h"
#include "game/data/UserData.h"

SFXManager::SFXManager() {
    // Loaded once: a missing clip is logged here and stays silent for the run.
    for (size_t i = 0; i < SOUND_CLIPS.size(); ++i)
        _listSound[i] = engine::AudioClip::Load(std::string(SOUND_FOLDER) + SOUND_CLIPS[i]);
    for (size_t i = 0; i < MUSIC_CLIPS.size(); ++i)
        _listBGMusic[i] = engine::AudioClip::LoadMusic(std::string(SOUND_FOLDER) + MUSIC_CLIPS[i]);
}

void SFXManager::PlaySound(Configs::SOUND_INDEX soundIndex, float volume) {
    UserData* user = UserData::Instance();
    if (!user || !user->IsSound())
        return;
    // A negative index wraps to a huge one in this cast, so the single upper bound check covers
    // both ends.
    const size_t i = static_cast<size_t>(soundIndex);
    if (i < _listSound.size() && _listSound[i])
        _soundFX.PlayOneShot(_listSound[i], volume);
}

void SFXManager::PlayMusic(Configs::MUSIC_TYPE type) {
    UserData* user = UserData::Instance();
    if (!user || !user->IsMusic()) {
        StopMusic();
        return;
    }
    const size_t i = static_cast<size_t>(type);
    // A track that did not load also stops the previous one, so the wrong music does not play on.
    if (i >= _listBGMusic.size() || !_listBGMusic[i]) {
        StopMusic();
        return;
    }
    _bgMusic.SetClip(_listBGMusic[i]);
    _bgMusic.SetLoop(true);
    _bgMusic.Play();
}

void SFXManager::StopMusic() {
    _bgMusic.Stop();
}

void SFXManager::Vibrate() {
    UserData* user = UserData::Instance();
    if (!user || !user->IsVibrate())
        return;
    if (engine::Platform* platform = engine::RunContext::Current().platform)
        platform->Vibrate(VIBRATE_MILLISECONDS);
}
