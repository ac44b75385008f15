/*
 * Runs the mediation banner as a small state machine driven by Update. Init registers the
 * service's notices and arms the wait for the loading screen; Update then does the first load and
 * places the banner. Load notices only change the retry state, and Update issues the repeated
 * request when the delay runs out. Before Init, Update and ShowBanner do nothing.
 */
#include "sdk/Banner.h"

#include "sdk/AdMobBanner.h"
#include "sdk/Interstitials.h"
#include "sdk/MediationManager.h"
#include "sdk/NB_Data.h"
#include "sdk/NB_Utils.h"
#include "sdk/services/Services.h"

namespace NimbrelSDK {

void Banner::Init(AdsService& ads, BannerPosition position) {
    _position = position;
    AdsNotices& n = ads.notices;
    // The load callbacks capture a bare this, so the object must stay alive for as long as the
    // service can call them.
    n.onBannerLoaded = [this] {
        NB_Utils::Log("Banner loaded");
        _retryAttempt = 0;
    };
    n.onBannerLoadFailed = [this](const std::string& error) {
        NB_Utils::Log("Banner load failed: " + error);
        ++_retryAttempt;
        _retryIn = RetryDelaySeconds(_retryAttempt);
    };
    n.onBannerClicked = [] { MediationManager::IsSkipResumeAds = true; };
    n.onBannerLeftApplication = [] { MediationManager::IsSkipResumeAds = true; };
    n.onBannerScreenPresented = [] { NB_Utils::Log("Banner screen presented"); };
    n.onBannerScreenDismissed = [] { NB_Utils::Log("Banner screen dismissed"); };
    NB_Utils::Log("Banner initialised");
    _isInit = true;
    _waitingForLoading = true;
}

void Banner::Update(float unscaledDeltaTime) {
    if (!_isInit)
        return;
    if (_waitingForLoading) {
        // An unset hook counts as loading being done; a set one is asked on each update until it
        // returns true.
        const auto& done = MediationManager::hooks.isDoneLoading;
        if (done && !done())
            return;
        _waitingForLoading = false;
        LoadAndPlace();
    }
    if (_retryIn >= 0) {
        _retryIn -= unscaledDeltaTime;
        if (_retryIn <= 0) {
            // Cleared before Load, so a failure reported during the call can set a new delay
            // without it being overwritten. Load alone is used here because a retry must not
            // change which banner is visible.
            _retryIn = -1;
            Load();
        }
    }
}

void Banner::Load() {
    Services::Ads().LoadBanner(_position);
}

void Banner::LoadAndPlace() {
    Load();
    if (NB_Data::GetBoolData("show_collap_ad")) {
        Services::Ads().HideBanner();
        if (AdMobBanner* collapsible = AdMobBanner::Instance())
            collapsible->LoadAd(BANNER_TYPE::NORMAL, false);
    } else {
        Services::Ads().DisplayBanner();
    }
}

void Banner::ShowBanner(bool isEnable) {
    if (!_isInit)
        return;
    if (isEnable)
        Services::Ads().DisplayBanner();
    else
        Services::Ads().HideBanner();
}

}  // namespace NimbrelSDK
