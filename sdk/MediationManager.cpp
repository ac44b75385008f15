/*
 * Starts the ad service, hands show requests to the three format objects and passes ad results on.
 * Construction only reads settings and creates the formats; Init wires the notices, starts the
 * service and then the formats, while Start separately hooks the App's pause notices. An
 * impression with revenue goes two ways: to attribution at once, and to analytics either at once
 * or through a queue that OnFirebaseInitSuccess empties.
 */
#include "sdk/MediationManager.h"

#include "engine/app/App.h"
#include "engine/storage/Prefs.h"
#include "sdk/Banner.h"
#include "sdk/FirebaseManager.h"
#include "sdk/Interstitials.h"
#include "sdk/NB_Config.h"
#include "sdk/NB_Settings.h"
#include "sdk/NB_Utils.h"
#include "sdk/Rewarded.h"
#include "sdk/SDKManager.h"
#include "sdk/services/AttributionService.h"
#include "sdk/services/Services.h"

namespace NimbrelSDK {

MediationManager::MediationManager()
    : _interAd(std::make_unique<Interstitials>()),
      _rewardAd(std::make_unique<Rewarded>()),
      _bannerAd(std::make_unique<Banner>()) {
    const NB_Settings& settings = NB_Settings::Load(engine::RunContext::Current().resources);
    APP_KEY = settings.APP_KEY;
    auto position = settings.raw.find("banner_position");
    // Only the exact text "top" moves the banner; a missing key, another type or any other word
    // leaves it at the bottom.
    if (position != settings.raw.end() && position->is_string() && position->get<std::string>() == "top")
        _bannerPosition = BannerPosition::Top;
}

// Defined here, where the three format classes are complete: the header only forward-declares
// them, and unique_ptr needs the full type to delete.
MediationManager::~MediationManager() = default;

bool MediationManager::IsNewUserAOA() {
    engine::Prefs* prefs = engine::RunContext::Current().prefs;
    // Without a preference store the player counts as new, the same answer as the stored default
    // of 1.
    return !prefs || NB_Utils::IntToBool(prefs->GetInt(NB_Config::IS_NEW_USER_AOA, 1));
}

void MediationManager::SetIsNewUserAOA(bool value) {
    if (engine::Prefs* prefs = engine::RunContext::Current().prefs)
        prefs->SetInt(NB_Config::IS_NEW_USER_AOA, NB_Utils::BoolToInt(value));
}

void MediationManager::ResetForTesting() {
    NB_Singleton<MediationManager>::ResetForTesting();
    _isLoadingComplete = false;
    IsSkipResumeAds = false;
    _isShowingAds = false;
    onAdsStateChange.clear();
    hooks = {};
}

void MediationManager::Init() {
    // A repeat would subscribe a second listener and start the service and the formats again.
    if (_initialized) {
        NB_Utils::LogWarning("Mediation already initialised");
        return;
    }
    _initialized = true;
    IsSkipResumeAds = true;
    std::weak_ptr<void> life = LifeToken();
    FirebaseManager::onFirebaseInitSuccess.push_back([this, life] {
        if (!life.expired())
            OnFirebaseInitSuccess();
    });
    AdsService& ads = Services::Ads();
    // The notices are set before ads.Init, so one raised during start-up already finds its
    // handler.
    ads.notices.onImpression = [this, life](const AdImpression& impression) {
        if (!life.expired())
            OnImpression(impression);
    };
    ads.notices.onInitCompleted = [] { NB_Utils::Log("Mediation initialisation completed"); };
    ads.ValidateIntegration();
    ads.SetMetaData("is_consent", "true");
    ads.SetMetaData("do_not_sell", "false");
    ads.SetMetaData("is_child_directed", "false");
    ads.Init(APP_KEY);
    ads.SetTrackNetworkState(true);
    _interAd->Init(ads);
    _rewardAd->Init(ads);
    _bannerAd->Init(ads, _bannerPosition);
    ads.StartAdQuality(APP_KEY, false);
}

void MediationManager::Start() {
    // Focus changes reach the mediation service through the App's pause notices.
    if (engine::App* app = engine::RunContext::Current().app; app && !_focusHooked) {
        // Keeps a repeated Start from adding a second listener, which would report each pause
        // twice.
        _focusHooked = true;
        std::weak_ptr<void> life = LifeToken();
        app->AddPauseListener([this, life](bool paused) {
            if (!life.expired())
                OnApplicationFocus(!paused);
        });
    }
}

void MediationManager::Update(float deltaTime) {
    engine::App* app = engine::RunContext::Current().app;
    // With no App, the scaled time stands in for real time, so the retry waits still run down.
    Tick(deltaTime, app ? app->GetTime().unscaledDeltaTime : deltaTime);
}

void MediationManager::Tick(float deltaTime, float unscaledDeltaTime) {
    _interAd->Update(deltaTime, unscaledDeltaTime);
    _bannerAd->Update(unscaledDeltaTime);
}

void MediationManager::OnApplicationFocus(bool hasFocus) {
    // The service is told of pauses and this method of focus, hence the inversion. Before Init
    // nothing is forwarded.
    if (_initialized)
        Services::Ads().OnApplicationPause(!hasFocus);
    if (hasFocus && !_isShowingAds && hooks.onFocusRegained)
        hooks.onFocusRegained();
}

void MediationManager::ShowRewarded(std::function<void(bool)> callback) {
    _rewardAd->ShowRewarded(std::move(callback));
}

void MediationManager::ShowInterstitials(bool isResume, std::function<void(bool)> callback) {
    if (isResume) {
        if (!hooks.firstInteract || !hooks.firstInteract())
            return;
        _interAd->ShowInterstitial(true, std::move(callback));
    } else if (IsInterstitialReady()) {
        _interAd->ShowInterstitial(false, std::move(callback));
    } else if (callback) {
        // With no interstitial ready the callback gets true at once, so the caller's flow goes on
        // instead of waiting for an ad.
        callback(true);
    }
}

bool MediationManager::IsInterstitialReady() const {
    return _interAd->IsInterstitialReady();
}

bool MediationManager::IsInterstitialResumeReady() const {
    return _interAd->IsLoaded();
}

void MediationManager::ShowBanner(bool isEnable) {
    _bannerAd->ShowBanner(isEnable);
}

void MediationManager::ToggleIsShowingAds(bool isShowing) {
    if (_isShowingAds == isShowing)
        return;
    // Changed before the listeners run, so one that asks IsShowingAds sees the new value. They are
    // called from a copy, which lets a listener alter the list.
    _isShowingAds = isShowing;
    auto listeners = onAdsStateChange;
    for (const auto& listener : listeners) {
        if (listener)
            listener(isShowing);
    }
}

void MediationManager::OnImpression(const AdImpression& impression) {
    // Missing revenue differs from zero: an impression worth 0 is still reported.
    if (!impression.revenue) {
        NB_Utils::Log("Impression without revenue from " + impression.adNetwork + " dropped");
        return;
    }
    std::vector<Parameter> parameters = {
        {"ad_platform", AD_PLATFORM},
        {"ad_source", impression.adNetwork},
        {"ad_unit_name", impression.instanceName},
        {"ad_format", impression.adUnit},
        {"currency", CURRENCY},
        {"value", *impression.revenue},
    };
    LogAdImpression(parameters);
    LogAdRevenue(impression.adNetwork, AD_PLATFORM, *impression.revenue, CURRENCY,
                 {{"ad_unit", impression.instanceId}});
}

void MediationManager::LogAdImpression(const std::vector<Parameter>& parameters) {
    if (FirebaseManager::IsReady())
        SDKManager::AddTrackingEvent("ad_impression", parameters);
    else
        _listTempImpressionData.push_back(parameters);
}

void MediationManager::OnFirebaseInitSuccess() {
    // The queue is emptied before sending, so a later initialisation cannot report an impression
    // twice. FirebaseManager sets its ready flag before it calls its listeners, so the readiness
    // test in LogAdImpression is not needed here.
    std::vector<std::vector<Parameter>> pending;
    pending.swap(_listTempImpressionData);
    for (const auto& parameters : pending)
        SDKManager::AddTrackingEvent("ad_impression", parameters);
}

void MediationManager::LogAdRevenue(const std::string& network, const std::string& networkType,
                                    double revenue, const std::string& currency,
                                    const std::map<std::string, std::string>& extra) {
    AdRevenue record;
    record.network = network;
    record.mediation = networkType;
    record.revenue = revenue;
    record.currency = currency;
    record.extra = extra;
    Services::Attribution().LogAdRevenue(record);
    NB_Utils::Log("Ad revenue " + std::to_string(revenue) + " " + currency + " from " + network);
}

}  // namespace NimbrelSDK
