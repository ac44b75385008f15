// The collapsible banner of the second ad network (shown by the house-ads
// engine here). Screens and popups ask for it when they open; each request
// replaces the banner's content with a freshly loaded ad. Nothing happens
// while the remote switch "show_collap_ad" is off (the mediation banner is
// used instead). Hide() destroys it; the next LoadAd creates it again.
// Nothing is requested either before the mobile ads SDK has been started,
// which only the consent step's outcome does.
//
// The banner's notices: its expanded form opening sets the type to
// COLLAPSIBLE and its closing to NORMAL; a click sets
// MediationManager::IsSkipResumeAds (the player went to the advertiser, so
// the return shows no app-open ad); a paid impression is logged as
// "Collapsible", and a record that cannot be built or sent is only a warning.
#pragma once

#include <map>
#include <string>

#include "engine/core/Random.h"
#include "sdk/NB_Singleton.h"

namespace NimbrelSDK {

enum class BANNER_TYPE { NORMAL = 0, COLLAPSIBLE = 1 };
enum class BANNER_POSITION { TOP = 0, BOTTOM = 1 };

class AdMobBanner : public NB_Singleton<AdMobBanner> {
public:
    AdMobBanner();
    const char* TypeName() const override { return "AdMobBanner"; }

    // isAutoReloadAds is not used.
    void LoadAd(BANNER_TYPE type, bool isAutoReloadAds = false);
    void Hide();
    void Show() { LoadAd(_bannerType, false); }

    // The mobile ads SDK was started (ads may be requested from now on).
    static bool IsMobileAdsStarted() { return _mobileAdsStarted; }
    static void SetMobileAdsStarted(bool started) { _mobileAdsStarted = started; }

    BANNER_TYPE BannerType() const { return _bannerType; }
    // The unit the banner was created for: the network's test banner when IsDebug.
    const std::string& AdUnitId() const { return _adUnitId; }
    bool HasBanner() const;
    // The extras of the last request.
    const std::map<std::string, std::string>& LastExtras() const { return _lastExtras; }
    // Seconds left on the reload countdown; negative when none runs.
    float ReloadCountdown() const { return _countDownReloadAd; }

    void Update(float deltaTime) override;

    static void ResetForTesting();

    static constexpr const char* LOG_IMPRESSION_FAIL = "Log ad collapsible impression fail!";

private:
    std::string NewGuid();
    void SubscribeNotices();

    // Settings: "collapsible_banner" (and "_ios") of the ad unit ids, and IsDebug.
    std::string ANDROID_AD_UNIT_ID;
    std::string IOS_AD_UNIT_ID;
    bool IsDebug = false;
    std::string _adUnitId;
    BANNER_POSITION _bannerPosition = BANNER_POSITION::BOTTOM;
    BANNER_TYPE _bannerType = BANNER_TYPE::NORMAL;
    std::map<std::string, std::string> _lastExtras;
    float _countDownReloadAd = -1;
    bool _subscribed = false;
    engine::Random _random;
    static inline bool _mobileAdsStarted = false;
};

}  // namespace NimbrelSDK
