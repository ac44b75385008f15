/*
 * Carries out the player's answer to the quit prompt. Yes hides the popup and hands
 * OnShowHomeAndRating to the manager's interstitial gate, or calls it directly when there is no
 * manager. That function goes home through the transition if one exists, then asks for the rating
 * popup and a banner. Each singleton is checked for null, so a missing one costs only its own
 * step.
 */
#include "game/progression/PopupAskQuit.h"

#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "game/doll/GamePlay.h"
#include "game/shell/GameManager.h"
#include "game/shell/MainView.h"
#include "game/shell/SFXManager.h"
#include "game/shell/Transition.h"
#include "game/shell/UIManager.h"
#include "sdk/AdMobBanner.h"
#include "sdk/MediationManager.h"
#include "sdk/SDKManager.h"

void PopupAskQuit::Bind(engine::PrefabBinder& binder) {
    Popup::Bind(binder);
    engine::Button* button = nullptr;
    if (binder.Bind(this, "Panel/BtnYes", button))
        button->AddListener([this] { OnClickYes(); });
    if (binder.Bind(this, "Panel/BtnNo", button))
        button->AddListener([this] { OnClickClose(); });
}

void PopupAskQuit::OnClickYes() {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    // What follows needs nothing from this popup: the gate receives a static function, which
    // carries no pointer to it.
    OnHide(nullptr);
    GamePlay* gamePlay = GamePlay::Instance();
    if (gamePlay && gamePlay->GameMode() == Configs::GAME_MODE::COSPLAY)
        NimbrelSDK::SDKManager::AddTrackingEvent("ev_cosplay_btn_home");
    NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
    if (GameManager* manager = GameManager::Instance())
        manager->ShowLoadingAdsInter(ads && ads->IsInterstitialReady(), &PopupAskQuit::OnShowHomeAndRating);
    else
        OnShowHomeAndRating();
}

void PopupAskQuit::OnShowHomeAndRating() {
    auto goHome = [] {
        if (MainView* view = MainView::Instance())
            view->ShowHome(FromToHome::DressUp);
    };
    GameManager* manager = GameManager::Instance();
    Transition* transition = manager ? manager->TransitionEffect() : nullptr;
    if (transition)
        transition->MoveIn(goHome, Transition::DEFAULT_LOADING_TIME);
    else
        goHome();
    // Requested as soon as MoveIn returns, not from inside goHome, so the rating prompt does not
    // depend on that callback having run.
    if (UIManager* ui = UIManager::Instance())
        ui->ShowPopupRating();
    if (NimbrelSDK::AdMobBanner* banner = NimbrelSDK::AdMobBanner::Instance())
        banner->LoadAd(NimbrelSDK::BANNER_TYPE::COLLAPSIBLE, false);
}
