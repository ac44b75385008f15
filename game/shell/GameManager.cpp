#include "game/shell/GameManager.h"

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Prefab.h"
#include "game/data/UserData.h"
#include "game/shell/LoadingUI.h"
#include "game/shell/Transition.h"
#include "sdk/FirebaseManager.h"
#include "sdk/MediationManager.h"
#include "sdk/NB_Settings.h"
#include "sdk/SDKManager.h"

// The engine's frame cap (vsync off) is the rate the game targets.
static_assert(GameManager::TARGET_FRAME_RATE == static_cast<int>(engine::App::kTargetFps));

void GameManager::Bind(engine::PrefabBinder& binder) {
    if (!Parent()) {
        binder.Error("GameManager must sit beside its overlays");
        return;
    }
    binder.Bind(Parent(), "Transition", _transition);
    if (binder.Bind(Parent(), "LoadingUI", _loadingUI))
        WatchLoading(*_loadingUI);
}

void GameManager::WatchLoading(LoadingUI& loading) {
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
        engine::Platform* platform = engine::Platform::Current();
        user->SetCurrentVersion(platform ? platform->AppVersion()
                                         : NimbrelSDK::NB_Settings::Current().version);
    }
    NimbrelSDK::SDKManager::AddTrackingEvent("session_start");
    user->CheckCanReceiveDailyReward();
    if (_loadingUI)
        _loadingUI->LoadingScreen();
    user->CheckNewDay();
}

void GameManager::Start() {
    OnConsentUnavailable();
}

void GameManager::OnConsentUnavailable() {
    if (auto* firebase = NimbrelSDK::FirebaseManager::Instance())
        firebase->Init();
    if (UserData* user = UserData::Instance())
        user->Init();
}

void GameManager::ShowLoadingAdsInter(bool isResume, std::function<void()> callback) {
    auto* mediation = NimbrelSDK::MediationManager::Instance();
    const bool ready =
        mediation && (isResume ? mediation->IsInterstitialResumeReady() : mediation->IsInterstitialReady());
    if (ready) {
        // The advertisement-waiting cover takes over here once the interstitial layer exists.
        LOG_WARN("GameManager", "an interstitial is ready but no waiting cover exists; continuing at once");
    }
    if (callback)
        callback();
}

float GameManager::GetCanvasHeight() const {
    engine::App* app = engine::App::Current();
    return app ? app->CanvasSize().y : engine::App::kReferenceHeight;
}

float GameManager::GetCanvasWidth() const {
    engine::App* app = engine::App::Current();
    return app ? app->CanvasSize().x : engine::App::kReferenceWidth;
}

bool GameManager::IsTabletScreen(float width, float height) {
    return width > 0 && height / width <= TABLET_MAX_RATIO;
}

bool GameManager::IsDeviceTablet() const {
    engine::App* app = engine::App::Current();
    if (!app)
        return false;
    return IsTabletScreen(static_cast<float>(app->ScreenWidth()), static_cast<float>(app->ScreenHeight()));
}
