/*
 * Runs the progress clock of the loading cover and removes the cover when the clock reaches its
 * target. LoadingScreen starts the clock, Update feeds it through Tick, and DecreaseTimeLoading
 * moves the target rather than the elapsed time. The instance pointer and the service hook are set
 * together in the constructor and cleared together, by Finish or by the destructor.
 */
#include "game/shell/LoadingUI.h"

#include <cmath>

#include "engine/platform/Platform.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/Resources.h"
#include "game/shell/ArtImage.h"
#include "game/shell/AvatarRow.h"
#include "game/shell/Localization.h"
#include "sdk/FirebaseManager.h"
#include "sdk/MediationManager.h"

LoadingUI::LoadingUI() : engine::Node("LoadingUI") {
    _instance = this;
    // The service layer ends loading through this hook when no app-open ad will.
    NimbrelSDK::FirebaseManager::SetDecreaseTimeLoading([](float timeAdd, bool ignoreCheck) {
        if (LoadingUI* loading = LoadingUI::Instance())
            loading->DecreaseTimeLoading(timeAdd, ignoreCheck);
    });
}

LoadingUI::~LoadingUI() {
    // A newer cover may have taken over the pointer and the hook, so only the current holder
    // clears them.
    if (_instance == this) {
        _instance = nullptr;
        NimbrelSDK::FirebaseManager::SetDecreaseTimeLoading(nullptr);
    }
}

void LoadingUI::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Bar/Fill", _loadingProgress);
    binder.BindOptional(this, "TxtLoading", _txtLoading);
    engine::Node* row = nullptr;
    if (binder.Bind(this, "Avatars", row)) {
        for (size_t i = 0; i < row->ChildCount(); ++i) {
            if (auto* slot = dynamic_cast<ArtImage*>(row->Child(i)->Find("Picture")))
                _listAvatar.push_back(slot);
        }
    }
    _listSpriteAvatar = AvatarRow::Pool();
}

void LoadingUI::LoadingScreen() {
    if (_loadingProgress)
        _loadingProgress->SetFillAmount(0);
    _isStart = true;
    AvatarRow::Fill(_listAvatar, _listSpriteAvatar);
    engine::Platform* platform = engine::RunContext::Current().platform;
    if (platform && !platform->IsNetworkReachable())
        DecreaseTimeLoading(NO_NETWORK_SECONDS);
}

void LoadingUI::DecreaseTimeLoading(float timeAdd, bool ignoreCheck) {
    if (_finished)
        return;
    if (!ignoreCheck) {
        if (NimbrelSDK::MediationManager::IsLoadingComplete())
            return;
        NimbrelSDK::MediationManager::SetIsLoadingComplete(true);
    }
    // Counted from the elapsed time: 4 s in, timeAdd 3 sets the target to 7 and the bar jumps from
    // 40% to 57%, while timeAdd 10 sets it to 14 and the bar drops to 28%.
    _loadingTime = _loadingTimeTracking + timeAdd;
    // Also restarts a clock that was frozen through SetIsStart(false).
    _isStart = true;
}

void LoadingUI::Tick(float deltaTime) {
    if (!_isStart || _finished)
        return;
    _loadingTimeTracking += deltaTime;
    if (_loadingProgress)
        _loadingProgress->SetFillAmount(_loadingTime > 0 ? _loadingTimeTracking / _loadingTime : 1.0f);
    if (_txtLoading) {
        // The cap keeps the last frame's overshoot from reading above 100, and a target of zero
        // counts as full instead of dividing by it.
        const int percent = static_cast<int>(std::floor(
            std::min(1.0f, _loadingTime > 0 ? _loadingTimeTracking / _loadingTime : 1.0f) * 100.0f));
        _txtLoading->SetText(Localization::StrWith(LOADING_TEXT, std::to_string(percent)));
    }
    if (_loadingTime <= _loadingTimeTracking) {
        _isStart = false;
        Finish();
    }
}

void LoadingUI::Update(float deltaTime) {
    Tick(deltaTime);
}

void LoadingUI::Finish() {
    // Set before the listeners run, so a DecreaseTimeLoading or Tick call from one of them returns
    // at once.
    _finished = true;
    NimbrelSDK::MediationManager::SetIsLoadingComplete(true);
    NimbrelSDK::MediationManager::SetIsNewUserAOA(false);
    IsLoadingComplete = true;
    // A copy: a listener may subscribe or unsubscribe others.
    auto listeners = onFinished;
    for (const auto& listener : listeners) {
        if (listener)
            listener();
    }
    // Comes after the listeners, which can still reach the cover through Instance().
    if (_instance == this) {
        _instance = nullptr;
        NimbrelSDK::FirebaseManager::SetDecreaseTimeLoading(nullptr);
    }
    // The overlay never comes back: its backdrop and whatever else only it showed can go.
    if (engine::Resources* resources = engine::RunContext::Current().resources)
        resources->Textures().ReleaseUnclaimedSoon();
    Destroy();
}
