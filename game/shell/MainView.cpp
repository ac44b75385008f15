/*
 * Switches between the home and play views, restarts the music for home and reports level starts.
 * Dress-up, battle and cosplay each record that home is hidden and then go through ShowPlay with
 * their own mode. Both view pointers come from Bind, which has to run before Start.
 */
#include "game/shell/MainView.h"

#include <functional>

#include "engine/resources/Prefab.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/cosplay/CosplaySceneController.h"
#include "game/data/UserData.h"
#include "game/data/WaifuHelper.h"
#include "game/doll/GamePlay.h"
#include "game/shell/ButtonAnimation.h"
#include "game/shell/GameManager.h"
#include "game/shell/Home.h"
#include "game/shell/SFXManager.h"
#include "game/shell/Transition.h"
#include "sdk/AdMobBanner.h"
#include "sdk/SDKManager.h"

void MainView::Bind(engine::PrefabBinder& binder) {
    // Both views are looked up from the parent, so without one there is nothing to search.
    if (!Parent()) {
        binder.Error("MainView must sit beside the views");
        return;
    }
    binder.Bind(Parent(), "Home", _home);
    binder.Bind(Parent(), "GamePlay", _gamePlay);
}

void MainView::Start() {
    ShowHome(FromToHome::Loading);
    // Hidden views included: every button of both views gets the press feedback.
    ButtonAnimation::AddToAll(_home);
    ButtonAnimation::AddToAll(_gamePlay);
}

void MainView::ShowHome(FromToHome fromToHome) {
    _isShowHome = true;
    if (_home)
        _home->Show(true);
    if (_gamePlay)
        _gamePlay->Show(false);
    if (_home)
        _home->ShowHome(fromToHome);
    _musicType = Configs::MUSIC_TYPE::HOMEGAMEPLAY;
    UserData* user = UserData::Instance();
    // With music off only the type is recorded, ready for a later SwitchMusic.
    if (user && user->IsMusic())
        SwitchMusic();
}

void MainView::SwitchMusic() {
    SFXManager* sfx = SFXManager::Instance();
    if (!sfx)
        return;
    // Drops a switch still in progress, so quick repeated calls do not start the track several
    // times.
    _musicSequence.Kill();
    _musicSequence = engine::Sequence::Create();
    _musicSequence.AppendCallback([sfx] {
        if (Miku* miku = Miku::Instance())
            miku->FadeOutAudio(sfx->BgMusic(), MUSIC_FADE_OUT_SECONDS);
    });
    _musicSequence.AppendInterval(MUSIC_FADE_OUT_SECONDS);
    // The type is read when this callback fires, so a SetMusicType during the half-second fade-out
    // still decides the track.
    _musicSequence.AppendCallback([this, sfx] {
        sfx->PlayMusic(_musicType);
        if (Miku* miku = Miku::Instance())
            miku->FadeInAudio(sfx->BgMusic(), MUSIC_FADE_IN_SECONDS);
    });
    _musicSequence.SetTarget(this);
}

void MainView::PrefetchPlay() {
    if (_gamePlay)
        engine::PrefetchPictures(*_gamePlay);
}

void MainView::ShowDressUp() {
    _isShowHome = false;
    SendStartLevelEvent();
    ShowPlay(Configs::GAME_MODE::DRESS_UP);
}

void MainView::ShowBattle() {
    _isShowHome = false;
    ShowPlay(Configs::GAME_MODE::BATTLE);
    SendStartLevelEvent();
    if (auto* banner = NimbrelSDK::AdMobBanner::Instance())
        banner->LoadAd(NimbrelSDK::BANNER_TYPE::COLLAPSIBLE, false);
}

void MainView::ShowCosplay() {
    _isShowHome = false;
    if (CosplaySceneController::Exists())
        CosplaySceneController::Instance()->Show(false);
    ShowPlay(Configs::GAME_MODE::COSPLAY);
}

void MainView::ShowPlay(Configs::GAME_MODE mode) {
    if (_home)
        _home->Show(false);
    if (_gamePlay) {
        _gamePlay->Show(true);
        _gamePlay->SetGameMode(mode);
    }
}

void MainView::SendStartLevelEvent() {
    UserData* user = UserData::Instance();
    if (!user)
        return;
    int count = user->StartLevelCount();
    // The count advances only when the wins have caught up: with 3 started and 2 won, a retry
    // sends start_level_3 again; with 3 won, 4 is stored and sent. Zero always advances, so the
    // first level reports as 1.
    if (count == 0 || count == user->NumWin()) {
        ++count;
        user->SetStartLevelCount(count);
    }
    // Past 100 the count is still kept up to date, but nothing is sent.
    if (count >= 1 && count <= MAX_START_LEVEL_EVENT)
        NimbrelSDK::SDKManager::AddTrackingEvent("start_level_" + std::to_string(count));
}
