/*
 * Turns the ads service's notices into interstitial state. Init installs the handlers and requests
 * the first load; a failed load starts a countdown that Update runs down before asking again. A
 * show stores the caller's callback, raises the shared showing flag and hands over to the service,
 * whose close or failure notice later delivers the result and lowers the flag. Without a regular
 * Update neither the interval clock nor the retry moves.
 */
#include "sdk/Interstitials.h"

#include <algorithm>
#include <cmath>

#include "sdk/MediationManager.h"
#include "sdk/NB_Config.h"
#include "sdk/NB_Data.h"
#include "sdk/NB_Utils.h"
#include "sdk/SDKManager.h"
#include "sdk/services/AdsService.h"
#include "sdk/services/Services.h"

namespace NimbrelSDK {

float RetryDelaySeconds(int attempt) {
    return std::pow(2.0f, static_cast<float>(std::clamp(attempt, 0, 6)));
}

void Interstitials::Init(AdsService& ads) {
    AdsNotices& n = ads.notices;
    n.onInterstitialReady = [this] { OnReady(); };
    n.onInterstitialLoadFailed = [this](const std::string& error) {
        NB_Utils::Log("Interstitial load failed: " + error);
        OnLoadFailed();
    };
    n.onInterstitialOpened = [this] { OnOpened(); };
    n.onInterstitialClicked = [] { NB_Utils::Log("Interstitial clicked"); };
    n.onInterstitialShowSucceeded = [] { NB_Utils::Log("Interstitial show succeeded"); };
    n.onInterstitialShowFailed = [this](const std::string& error) {
        NB_Utils::Log("Interstitial show failed: " + error);
        OnShowFailed();
    };
    n.onInterstitialClosed = [this] { OnClosed(); };
    // Set before RequestLoad, which does nothing while this is false.
    _isInit = true;
    RequestLoad();
}

void Interstitials::Update(float deltaTime, float unscaledDeltaTime) {
    if (!_isInit)
        return;
    _timeInter += deltaTime;
    if (_retryIn >= 0) {
        _retryIn -= unscaledDeltaTime;
        if (_retryIn <= 0) {
            // Cleared before the request, so that a failure reported during the call can set a new
            // wait without it being overwritten.
            _retryIn = -1;
            RequestLoad();
        }
    }
}

void Interstitials::RequestLoad() {
    if (_isInit)
        Services::Ads().LoadInterstitial();
}

bool Interstitials::IsLoaded() const {
    return _isInit && Services::Ads().IsInterstitialReady();
}

bool Interstitials::IsInterstitialReady() const {
    return _timeInter >= static_cast<float>(NB_Data::GetIntData(NB_Config::FIREBASE_ADS_INTER_TIME)) &&
           IsLoaded();
}

void Interstitials::ShowInterstitial(bool isResume, std::function<void(bool)> callback) {
    if (!_isInit)
        return;
    const float interval = static_cast<float>(NB_Data::GetIntData(NB_Config::FIREBASE_ADS_INTER_TIME));
    if (_timeInter < interval && !isResume) {
        NB_Utils::Log("Interstitial not eligible for " +
                      std::to_string(static_cast<int>(interval - _timeInter)) + " more seconds");
        return;
    }
    SDKManager::PushAFEvent(NB_Config::AF_INTER_ELIGIBLE);
    _callBack = std::move(callback);
    if (IsLoaded()) {
        // Raised before the show, so a close or failure notice sent during the call lowers it
        // afterwards.
        MediationManager::ToggleIsShowingAds(true);
        Services::Ads().ShowInterstitial();
    } else {
        CallBack(false);
    }
}

void Interstitials::OnReady() {
    _retryAttempt = 0;
    SDKManager::PushAFEvent(NB_Config::AF_INTER_API_CALLED);
}

void Interstitials::OnLoadFailed() {
    ++_retryAttempt;
    _retryIn = RetryDelaySeconds(_retryAttempt);
}

void Interstitials::OnOpened() {
    SDKManager::PushAFEvent(NB_Config::AF_INTER_DISPLAYED);
    const int count = NB_Data::AFInterDisplayedTime() + 1;
    NB_Data::SetAFInterDisplayedTime(count);
    if (count == 5 || count == 10 || count == 15)
        SDKManager::PushAFEvent("af_inters_displayed_" + std::to_string(count) + "_times");
}

void Interstitials::OnClosed() {
    _retryAttempt = 0;
    RequestLoad();
    // The caller gets its result while the showing flag is still up; the flag's listeners hear of
    // the close last.
    CallBack(true);
    _timeInter = 0;
    MediationManager::ToggleIsShowingAds(false);
}

void Interstitials::OnShowFailed() {
    CallBack(false);
    MediationManager::ToggleIsShowingAds(false);
}

void Interstitials::CallBack(bool result) {
    // Emptied before the call, so a callback that shows another interstitial can store its own
    // callback without losing it, and no result is delivered twice.
    auto callback = std::move(_callBack);
    _callBack = nullptr;
    if (callback)
        callback(result);
}

}  // namespace NimbrelSDK
