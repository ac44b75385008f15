// The outside ad-mediation service: interstitials, rewarded videos and a
// banner, each loaded and shown by the service, with notices of what happened
// and one impression record (with its revenue) per ad shown. The facade sets
// `notices` before Init; every notice runs on the main thread.
//
// Rewarded videos are loaded by the service itself (after Init and after
// every showing); interstitials and banners only when asked.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace NimbrelSDK {

enum class BannerPosition { Top, Bottom };

struct AdImpression {
    std::string adNetwork;     // the network that served the ad
    std::string adUnit;        // the format: "interstitial", "rewarded_video", "banner"
    std::string instanceName;  // the placement's name
    std::string instanceId;
    std::optional<double> revenue;  // USD; absent when the network reports none
};

// The ad source that filled an ad of the second network (its loaded adapter's response).
struct AdSource {
    std::string name;  // the source's network
    std::string id;
};

// What the second network reports for a paid impression.
struct AdPaidValue {
    int64_t valueMicros = 0;
    std::string currencyCode = "USD";
    // Absent when the network reports the payment without the response of the adapter that
    // filled the ad; the impression cannot be recorded then.
    std::optional<AdSource> loadedAdapter;
};

// Notices of the second network's app-open ad.
struct AppOpenNotices {
    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onLoadFailed;
    std::function<void()> onOpened;
    std::function<void()> onClosed;
    std::function<void(const std::string& error)> onShowFailed;
    std::function<void(const AdPaidValue&)> onPaid;
    std::function<void()> onImpression;
    std::function<void()> onClicked;
};

// Notices of the second network's collapsible banner. Full-screen content opened / closed: its
// expanded form came up over the game / folded back into the strip.
struct CollapsibleBannerNotices {
    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onLoadFailed;
    std::function<void()> onFullScreenOpened;
    std::function<void()> onFullScreenClosed;
    std::function<void(const AdPaidValue&)> onPaid;
    std::function<void()> onImpression;
    std::function<void()> onClicked;
};

struct AdsNotices {
    std::function<void()> onInitCompleted;
    std::function<void(const AdImpression&)> onImpression;

    std::function<void()> onInterstitialReady;
    std::function<void(const std::string& error)> onInterstitialLoadFailed;
    std::function<void()> onInterstitialOpened;
    std::function<void()> onInterstitialClicked;
    std::function<void()> onInterstitialShowSucceeded;
    std::function<void(const std::string& error)> onInterstitialShowFailed;
    std::function<void()> onInterstitialClosed;

    std::function<void()> onRewardedOpened;
    std::function<void()> onRewardedClosed;
    std::function<void()> onRewardedAvailable;
    std::function<void()> onRewardedUnavailable;
    std::function<void(const std::string& error)> onRewardedShowFailed;
    std::function<void()> onRewardedRewarded;
    std::function<void()> onRewardedClicked;

    std::function<void()> onBannerLoaded;
    std::function<void(const std::string& error)> onBannerLoadFailed;
    std::function<void()> onBannerClicked;
    std::function<void()> onBannerScreenPresented;
    std::function<void()> onBannerScreenDismissed;
    std::function<void()> onBannerLeftApplication;
};

class AdsService {
public:
    virtual ~AdsService() = default;

    AdsNotices notices;
    AppOpenNotices appOpenNotices;
    CollapsibleBannerNotices collapsibleNotices;
    // The second network's published test unit for app-open ads.
    static constexpr const char* TEST_APP_OPEN_UNIT_ID = "house-test/app-open";

    virtual void ValidateIntegration() {}
    virtual void SetMetaData(const std::string& key, const std::string& value) = 0;
    virtual void Init(const std::string& appKey) = 0;
    virtual void SetTrackNetworkState(bool /*track*/) {}
    virtual void StartAdQuality(const std::string& /*appKey*/, bool /*testMode*/) {}
    // The app lost (true) or regained (false) focus.
    virtual void OnApplicationPause(bool paused) = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial() = 0;

    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo() = 0;

    virtual void LoadBanner(BannerPosition position) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;
    // A banner is loaded and on screen.
    virtual bool IsBannerShown() const = 0;

    // The second network's collapsible banner (shown by the same engine here):
    // Load creates the banner for the unit when there is none, replaces its content
    // with a fresh ad and shows it; the extras say whether it opens expanded
    // ("collapsible" = "bottom" / "top").
    static constexpr const char* TEST_BANNER_UNIT_ID = "house-test/banner";
    virtual void LoadCollapsibleBanner(const std::string& unitId, BannerPosition position,
                                       const std::map<std::string, std::string>& extras) = 0;
    virtual void DestroyCollapsibleBanner() = 0;
    virtual bool HasCollapsibleBanner() const = 0;

    // The second network's SDK and its app-open ad (one at a time; a load replaces nothing until
    // DestroyAppOpenAd). `ready` runs on the main thread once the SDK can load ads.
    virtual void InitializeMobileAds(std::function<void()> ready) = 0;
    virtual void LoadAppOpenAd(const std::string& unitId) = 0;
    virtual bool IsAppOpenAdLoaded() const = 0;
    virtual void ShowAppOpenAd() = 0;
    virtual void DestroyAppOpenAd() = 0;
};

}  // namespace NimbrelSDK
