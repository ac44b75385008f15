/*
 * Requests the collapsible banner from Services::Ads() and turns its notices back into banner
 * state. The constructor takes unit ids, debug flag and position from NB_Settings; LoadAd then
 * checks its two gates, subscribes if needed, builds the extras and sends the request. The start
 * gate is static and opens when the callback that AppOpenAdManager::Init hands to
 * InitializeMobileAds runs. Notices rewrite _bannerType, which Show() uses for its next request.
 */
#include "sdk/AdMobBanner.h"

#include <cstdio>

#include "engine/app/App.h"
#include "sdk/AppOpenAdManager.h"
#include "sdk/MediationManager.h"
#include "sdk/NB_Data.h"
#include "sdk/NB_Settings.h"
#include "sdk/NB_Utils.h"
#include "sdk/services/Services.h"

namespace NimbrelSDK {

AdMobBanner::AdMobBanner() {
    const NB_Settings& settings = NB_Settings::Load(engine::RunContext::Current().resources);
    auto unit = settings.adUnitIds.find("collapsible_banner");
    if (unit != settings.adUnitIds.end())
        ANDROID_AD_UNIT_ID = unit->second;
    unit = settings.adUnitIds.find("collapsible_banner_ios");
    if (unit != settings.adUnitIds.end())
        IOS_AD_UNIT_ID = unit->second;
    IsDebug = settings.IsDebug;
    const auto& raw = settings.raw;
    auto position = raw.find("banner_position");
    // Only the exact string "top" moves the banner; a missing, non-string or other value keeps
    // BOTTOM. The type is tested first because get<std::string>() throws on a non-string.
    if (position != raw.end() && position->is_string() && position->get<std::string>() == "top")
        _bannerPosition = BANNER_POSITION::TOP;
    engine::App* app = engine::RunContext::Current().app;
    _random.Seed((app ? app->Config().seed : 1) ^ 0x9e3779b97f4a7c15ULL);
}

void AdMobBanner::ResetForTesting() {
    NB_Singleton<AdMobBanner>::ResetForTesting();
    // The flag is static, so it would outlive the instance and leave the gate open.
    _mobileAdsStarted = false;
}

std::string AdMobBanner::NewGuid() {
    uint32_t w[4] = {_random.Next(), _random.Next(), _random.Next(), _random.Next()};
    w[1] = (w[1] & 0xFFFF0FFFu) | 0x00004000u;  // version 4
    w[2] = (w[2] & 0x3FFFFFFFu) | 0x80000000u;  // RFC 4122 variant
    char text[40];
    // w[1] fills groups two and three: 0x12345678 became 0x12344678 above and prints as 1234-4678.
    // The 36 characters and the terminator fit in text.
    std::snprintf(text, sizeof(text), "%08x-%04x-%04x-%04x-%04x%08x", w[0], w[1] >> 16, w[1] & 0xFFFFu,
                  w[2] >> 16, w[2] & 0xFFFFu, w[3]);
    return text;
}

bool AdMobBanner::HasBanner() const {
    return Services::Ads().HasCollapsibleBanner();
}

void AdMobBanner::LoadAd(BANNER_TYPE type, bool) {
    // Returning here leaves the type, extras and countdown of the previous request untouched.
    if (!_mobileAdsStarted || !NB_Data::GetBoolData("show_collap_ad"))
        return;
    const BannerPosition position =
        _bannerPosition == BANNER_POSITION::BOTTOM ? BannerPosition::Bottom : BannerPosition::Top;
    // A banner created now, or one an earlier instance created, reports to this instance.
    if (!HasBanner()) {
        // Only the Android unit is used; the desktop runs the Android build's choices.
        _adUnitId = IsDebug ? AdsService::TEST_BANNER_UNIT_ID : ANDROID_AD_UNIT_ID;
        SubscribeNotices();
    } else if (!_subscribed) {
        SubscribeNotices();
    }
    _bannerType = type;
    std::map<std::string, std::string> extras;
    // A NORMAL request carries a fresh id, a COLLAPSIBLE one the edge the banner sits on.
    if (type == BANNER_TYPE::NORMAL)
        extras["collapsible_request_id"] = NewGuid();
    else
        extras["collapsible"] = _bannerPosition == BANNER_POSITION::BOTTOM ? "bottom" : "top";
    _lastExtras = extras;
    // Nothing happens when the countdown ends; it only marks the banner's age.
    _countDownReloadAd = static_cast<float>(NB_Data::GetIntData("time_reload_collap_ad"));
    Services::Ads().LoadCollapsibleBanner(_adUnitId, position, extras);
}

void AdMobBanner::SubscribeNotices() {
    _subscribed = true;
    // The service keeps these handlers, possibly beyond this instance, so those touching members
    // test the token first.
    std::weak_ptr<void> life = LifeToken();
    CollapsibleBannerNotices& n = Services::Ads().collapsibleNotices;
    n.onLoaded = [] { NB_Utils::Log("Collapsible banner loaded"); };
    n.onLoadFailed = [](const std::string& error) {
        NB_Utils::Log("Collapsible banner failed to load: " + error);
    };
    n.onFullScreenOpened = [this, life] {
        if (!life.expired())
            _bannerType = BANNER_TYPE::COLLAPSIBLE;
    };
    n.onFullScreenClosed = [this, life] {
        if (!life.expired())
            _bannerType = BANNER_TYPE::NORMAL;
    };
    // AppOpenAdManager::ShowResumeAd reads this flag and clears it.
    n.onClicked = [] { MediationManager::IsSkipResumeAds = true; };
    n.onImpression = [] { NB_Utils::Log("Collapsible banner impression recorded"); };
    n.onPaid = [](const AdPaidValue& paid) {
        try {
            AppOpenAdManager::LogPaidImpression(AppOpenAdManager::FORMAT_COLLAPSIBLE, paid);
        } catch (...) {
            NB_Utils::LogWarning(LOG_IMPRESSION_FAIL);
        }
    };
}

void AdMobBanner::Hide() {
    Services::Ads().DestroyCollapsibleBanner();
}

void AdMobBanner::Update(float deltaTime) {
    // Counting stops once the value is negative: 0.01 left and a 0.03 frame end at -0.02.
    if (_countDownReloadAd >= 0)
        _countDownReloadAd -= deltaTime;
}

}  // namespace NimbrelSDK
