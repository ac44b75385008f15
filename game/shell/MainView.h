// Shows exactly one of the home screen and the play screen, switches the play
// screen's mode and the background music, and sends the start-level event.
#pragma once

#include "engine/tween/Sequence.h"
#include "game/data/Configs.h"
#include "game/data/Singleton.h"
#include "game/shell/FromToHome.h"

class Home;
class GamePlay;

class MainView : public Singleton<MainView> {
public:
    static constexpr float MUSIC_FADE_OUT_SECONDS = 0.5f;
    static constexpr float MUSIC_FADE_IN_SECONDS = 1.0f;
    static constexpr int MAX_START_LEVEL_EVENT = 100;

    const char* TypeName() const override { return "MainView"; }

    void ShowHome(FromToHome fromToHome);
    // Decodes the play view's pictures ahead, while the transition towards it runs.
    void PrefetchPlay();
    void ShowDressUp();
    void ShowBattle();
    void ShowCosplay();

    // Sends "start_level_<n>" for the level being started (n advances only after the last level was won).
    static void SendStartLevelEvent();

    Home* GetHome() const { return _home; }
    GamePlay* GetGamePlay() const { return _gamePlay; }
    Configs::MUSIC_TYPE MusicType() const { return _musicType; }
    void SetMusicType(Configs::MUSIC_TYPE type) { _musicType = type; }
    bool IsShowHome() const { return _isShowHome; }

    // Fades the music out, waits, then starts the MusicType loop and fades it in.
    void SwitchMusic();

    void Bind(engine::PrefabBinder& binder) override;
    void Start() override;

private:
    void ShowPlay(Configs::GAME_MODE mode);

    Home* _home = nullptr;
    GamePlay* _gamePlay = nullptr;
    Configs::MUSIC_TYPE _musicType = Configs::MUSIC_TYPE::HOMEGAMEPLAY;
    bool _isShowHome = false;
    engine::Sequence _musicSequence;
};
