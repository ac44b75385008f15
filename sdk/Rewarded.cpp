/*
 * Turns the ad service's rewarded-video notices into answers for one stored callback. Init
 * installs the notice handlers and has to run before ShowRewarded will ask the service for a
 * video. ShowRewarded stores the callback, and the close, failure and reward notices later reach
 * it through CallBack.
 */
#include "sdk/Rewarded.h"

#include "sdk/MediationManager.h"
#include "sdk/NB_Config.h"
#include "sdk/NB_Utils.h"
#include "sdk/SDKManager.h"
#include "sdk/services/AdsService.h"
#include "sdk/services/Services.h"

namespace NimbrelSDK {
namespace {

void NoAdAvailable(const std::function<void(bool)>& callback) {
    if (MediationManager::hooks.showToast)
        MediationManager::hooks.showToast(MediationManager::NO_ADS_TOAST);
    if (callback)
        callback(false);
}

}  // namespace

// The close, failure and reward handlers capture this, so the object must stay alive for as long
// as the service can send notices.
void Rewarded::Init(AdsService& ads) {
    AdsNotices& n = ads.notices;
    n.onRewardedOpened = [] {
        MediationManager::IsSkipResumeAds = true;
        SDKManager::PushAFEvent(NB_Config::AF_REWARD_DISPLAYED);
    };
    // After a reward this finds no callback and only lowers the showing flag; without one it
    // answers false and keeps the callback for a late reward.
    n.onRewardedClosed = [this] {
        CallBack(false);
        MediationManager::ToggleIsShowingAds(false);
    };
    n.onRewardedAvailable = [] { SDKManager::PushAFEvent(NB_Config::AF_REWARD_API_CALLED); };
    n.onRewardedUnavailable = [] { NB_Utils::Log("Rewarded video unavailable"); };
    n.onRewardedShowFailed = [this](const std::string& error) {
        NB_Utils::Log("Rewarded video show failed: " + error);
        CallBack(false);
        MediationManager::ToggleIsShowingAds(false);
    };
    n.onRewardedRewarded = [this] { CallBack(true); };
    n.onRewardedClicked = [] { NB_Utils::Log("Rewarded video clicked"); };
    NB_Utils::Log("Rewarded videos initialised");
    _isInit = true;
}

void Rewarded::ShowRewarded(std::function<void(bool)> callback) {
    // Before (or without) consent no video can come; the caller still gets its answer.
    if (!_isInit) {
        NB_Utils::Log("Rewarded video requested before ads were initialised");
        NoAdAvailable(callback);
        return;
    }
    _callBack = std::move(callback);
    SDKManager::PushAFEvent(NB_Config::AF_REWARD_ELIGIBLE);
    if (Services::Ads().IsRewardedVideoAvailable()) {
        MediationManager::ToggleIsShowingAds(true);
        Services::Ads().ShowRewardedVideo();
    } else {
        // Emptied before the answer, because the callback may call ShowRewarded again and clearing
        // afterwards would erase that new request.
        auto pending = std::move(_callBack);
        _callBack = nullptr;
        NoAdAvailable(pending);
    }
}

void Rewarded::CallBack(bool result) {
    // The callback may start another request, which replaces _callBack: keep our own copy.
    auto callback = _callBack;
    if (!callback) {
        // A second reward notice for one showing, or a notice with no request: nothing to pay.
        if (result)
            NB_Utils::Log("Reward notice without a request; nothing paid");
        return;
    }
    // Only true ends the request, and it does so before the call so that a request made inside the
    // callback survives.
    if (result)
        _callBack = nullptr;
    callback(result);
    if (result && MediationManager::hooks.onRewardPaid)
        MediationManager::hooks.onRewardPaid();
}

}  // namespace NimbrelSDK
