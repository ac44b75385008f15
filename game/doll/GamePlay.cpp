#include "game/doll/GamePlay.h"

#include "engine/resources/Prefab.h"
#include "game/shell/GameManager.h"
#include "game/shell/MainView.h"
#include "game/shell/SFXManager.h"

void GamePlay::Bind(engine::PrefabBinder& binder) {
    if (binder.Bind(this, "BtnBack", _btnBack))
        _btnBack->AddListener([this] { OnBack(); });
    binder.BindOptional(this, "TxtMode", _txtMode);
}

void GamePlay::SetGameMode(Configs::GAME_MODE mode) {
    _mode = mode;
    if (!_txtMode)
        return;
    switch (mode) {
        case Configs::GAME_MODE::BATTLE:
            _txtMode->SetText("Battle");
            break;
        case Configs::GAME_MODE::DRESS_UP:
            _txtMode->SetText("Dress Up");
            break;
        case Configs::GAME_MODE::COSPLAY:
            _txtMode->SetText("Cosplay");
            break;
    }
}

void GamePlay::OnBack() {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    auto goHome = [] {
        if (MainView* view = MainView::Instance())
            view->ShowHome(FromToHome::DressUp);
    };
    // Leaving a screen, not returning to the app: the regular interstitial applies.
    if (GameManager* manager = GameManager::Instance())
        manager->ShowLoadingAdsInter(false, goHome);
    else
        goHome();
}
