// Sound effects by SOUND_INDEX and background music by MUSIC_TYPE, honouring
// the player's sound, music and vibration switches.
//
// Clips (Sounds/<name>.ogg from the audio recipes; a missing clip is logged
// once and plays nothing):
//   effects  SOUND_INDEX: BUTTON "button", BATTLESCORE "battleScore", WIN "win",
//            LOSE "lose", DIAMOND "diamond", BATTLESTART "battleStart",
//            RANKING "ranking", GIFTOPEN "giftOpen"
//   music    MUSIC_TYPE: HOMEGAMEPLAY "musicHomeGameplay", BATTLE "musicBattle"
#pragma once

#include <array>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/data/Configs.h"
#include "game/data/Singleton.h"

class SFXManager : public Singleton<SFXManager> {
public:
    static constexpr const char* SOUND_FOLDER = "Sounds/";
    static constexpr std::array<const char*, 8> SOUND_CLIPS = {
        "button", "battleScore", "win", "lose", "diamond", "battleStart", "ranking", "giftOpen"};
    static constexpr std::array<const char*, 2> MUSIC_CLIPS = {"musicHomeGameplay", "musicBattle"};
    static constexpr int VIBRATE_MILLISECONDS = 100;

    SFXManager();
    const char* TypeName() const override { return "SFXManager"; }

    // Once over whatever plays, when sound is on.
    void PlaySound(Configs::SOUND_INDEX soundIndex, float volume = 1.0f);
    // Starts the type's loop from the beginning when music is on; stops the music when it is off.
    void PlayMusic(Configs::MUSIC_TYPE type);
    void StopMusic();
    // 100 ms when vibration is on.
    void Vibrate();

    engine::AudioSource* BgMusic() { return &_bgMusic; }
    engine::AudioSource* SoundFX() { return &_soundFX; }

private:
    std::array<engine::AudioClipPtr, 8> _listSound;
    std::array<engine::AudioClipPtr, 2> _listBGMusic;
    engine::AudioSource _soundFX;
    engine::AudioSource _bgMusic;
};
