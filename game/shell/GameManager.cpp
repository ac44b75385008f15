#include "game/shell/GameManager.h"

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Prefab.h"
#include "engine/storage/Prefs.h"
#include "game/ads/HouseAdTexts.h"
#include "game/ads/LoadingAdsInter.h"
#include "game/ads/UMPManager.h"
#include "game/data/GameClock.h"
#include "game/data/UserData.h"
#include "game/progression/PopupTaskController.h"
#include "game/shell/Home.h"
#include "game/shell/LoadingUI.h"
#include "game/shell/Localization.h"
#include "game/shell/Transition.h"
#include "game/shell/UIManager.h"
#include "sdk/AppOpenAdManager.h"
#include "sdk/FirebaseManager.h"
#include "sdk/MediationManager.h"
#include "sdk/NB_Settings.h"
#include "sdk/SDKManager.h"
#include "sdk/services/HouseAdsLayer.h"

// The engine's frame cap (vsync off) is the rate the game targets.
static_assert(GameManager::TARGET_FRAME_RATE == static_cast<int>(engine::App::kTargetFps));

void GameManager::Bind(engine::PrefabBinder& binder) {
    if (!Parent()) {
        binder.Error("GameManager must sit beside its overlays");
        return;
    }
    binder.Bind(Parent(), "Transition", _transition);
    binder.Bind(Parent(), "LoadingAdsInter", loadingAdsInter);
    ConnectAds();
    NimbrelSDK::HouseAdsLayer* houseAds = nullptr;
    binder.BindOptional(Parent(), "Ads", houseAds);
    engine::Node* popups = nullptr;
    binder.BindOptional(Parent(), "Popups", popups);
    if (houseAds) {
        HouseAdTexts::Connect(*houseAds);
        if (popups)
            KeepBannerOffPopups(*houseAds, *popups);
    }
    if (binder.Bind(Parent(), "LoadingUI", _loadingUI))
        WatchLoading(*_loadingUI);
}

void GameManager::KeepBannerOffPopups(NimbrelSDK::HouseAdsLayer& houseAds, engine::Node& popups) {
    // The expanded banner would hide a popup's lower buttons; every popup asks for a fresh banner
    // as it opens, and while one is open that banner stays a strip.
    std::weak_ptr<void> life = popups.LifeToken();
    engine::Node* parent = &popups;
    houseAds.SetDialogCheck([parent, life] {
        if (life.expired())
            return false;
        for (size_t i = 0; i < parent->ChildCount(); ++i) {
            if (parent->Child(i)->ActiveSelf())
                return true;
        }
        return false;
    });
}

void GameManager::WatchLoading(LoadingUI& loading) {
    // The cover keeps this callback, so the token guards against a notice arriving after the
    // manager is gone.
    std::weak_ptr<void> life = LifeToken();
    loading.onFinished.push_back([this, life] {
        if (life.expired())
            return;
        SetIsDoneLoading(true);
        UserData* user = UserData::Instance();
        if (user && !user->IsShowTut())
            SetFirstTouched();
    });
}

void GameManager::ConnectAds() {
    std::weak_ptr<void> life = LifeToken();
    auto& hooks = NimbrelSDK::MediationManager::hooks;
    hooks.showToast = [](const std::string& message) {
        // The service layer speaks English; the toasts it asks for are the game's to word.
        const bool known = message == NimbrelSDK::MediationManager::NO_ADS_TOAST;
        if (UIManager* ui = UIManager::Instance())
            ui->ShowToast(known ? Localization::Str(NO_ADS_TOAST) : message);
    };
    hooks.onRewardPaid = [] {
        UIManager* ui = UIManager::Instance();
        if (PopupTaskController* tasks = ui ? ui->_popupTaskController() : nullptr)
            tasks->AdvanceTask(PopupTaskController::TASK_WATCH_AD);
        if (Home* home = Home::Existing())
            home->ShowHideNotiTask();
    };
    hooks.firstInteract = [this, life] { return !life.expired() && firstInteract; };
    hooks.isDoneLoading = [this, life] { return !life.expired() && IsDoneLoading(); };
    auto& appOpen = NimbrelSDK::AppOpenAdManager::hooks;
    appOpen.isReadyResume = [] {
        UserData* user = UserData::Instance();
        return user && user->IsReadyResume();
    };
    appOpen.isDoneLoading = [this, life] { return !life.expired() && IsDoneLoading(); };
    // The ad's lifetime runs on the game's wall clock, which a headless run's virtual clock moves.
    NimbrelSDK::AppOpenAdManager::SetClock([] { return static_cast<double>(GameClock::NowUtc()); });
    hooks.onFocusRegained = [] {
        if (UserData* user = UserData::Instance())
            user->IsClickInputField = false;
    };
}

void GameManager::OnEnable() {
    if (!_booted)
        Boot();
}

void GameManager::Boot() {
    _booted = true;
    // The engine caps frames at TARGET_FRAME_RATE with vsync off and follows only the first finger.
    UserData* user = UserData::Instance();
    if (!user)
        return;
    if (user->IsNewUser()) {
        user->SetIsNewUser(false);
        NimbrelSDK::SDKManager::AddTrackingEvent("first_open");
        engine::Platform* platform = engine::RunContext::Current().platform;
        user->SetCurrentVersion(
            platform ? platform->AppVersion()
                     : NimbrelSDK::NB_Settings::Load(engine::RunContext::Current().resources).version);
    }
    NimbrelSDK::SDKManager::AddTrackingEvent("session_start");
    user->CheckCanReceiveDailyReward();
    if (_loadingUI)
        _loadingUI->LoadingScreen();
    user->CheckNewDay();
    // The task popup read the table when the popup manager made it, which may have been before this
    // day change: it deals today's tasks now, before any action can advance one.
    if (UIManager* ui = UIManager::Existing(); ui && ui->_popupTaskController())
        ui->_popupTaskController()->Init();
}

void GameManager::Start() {
    // Once a run: the stored profile plays on, but what this run changes is
    // only written if the data folder takes writes again before the game ends.
    if (engine::Prefs* prefs = engine::RunContext::Current().prefs; prefs && !prefs->CanSave()) {
        if (UIManager* ui = UIManager::Instance())
            ui->ShowToast(Localization::Str(CANNOT_SAVE_TOAST));
    }
    if (UMPManager* consent = UMPManager::Instance())
        consent->RunConsentStep();
}

void GameManager::ShowLoadingAdsInter(bool isResume, std::function<void()> callback) {
    auto* mediation = NimbrelSDK::MediationManager::Instance();
    // isResume picks which kind of readiness is asked. Missing mediation counts as not ready, and
    // a missing cover has the same effect below: the callback runs at once and the player is not
    // held up.
    const bool ready =
        mediation && (isResume ? mediation->IsInterstitialResumeReady() : mediation->IsInterstitialReady());
    if (ready && loadingAdsInter) {
        loadingAdsInter->ShowLoadingAdsInter(std::move(callback));
        return;
    }
    if (callback)
        callback();
}

float GameManager::GetCanvasHeight() const {
    engine::App* app = engine::RunContext::Current().app;
    return app ? app->CanvasSize().y : engine::App::kReferenceHeight;
}

float GameManager::GetCanvasWidth() const {
    engine::App* app = engine::RunContext::Current().app;
    return app ? app->CanvasSize().x : engine::App::kReferenceWidth;
}

bool GameManager::IsTabletScreen(float width, float height) {
    // A screen 768 wide and 1024 tall gives 1.33 and is a tablet; 1080 by 1920 gives 1.78 and is
    // not. Zero width answers false before the division.
    return width > 0 && height / width <= TABLET_MAX_RATIO;
}

bool GameManager::IsDeviceTablet() const {
    engine::App* app = engine::RunContext::Current().app;
    if (!app)
        return false;
    return IsTabletScreen(static_cast<float>(app->ScreenWidth()), static_cast<float>(app->ScreenHeight()));
}
