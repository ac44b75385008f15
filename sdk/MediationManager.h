// The ad-mediation facade over the outside mediation service
// (Services::Ads(): house ads in the game, a scripted double in tests). It
// carries the three formats, Interstitials, Rewarded and Banner, reports every
// impression with revenue to analytics ("ad_impression", queued until the
// service is ready) and to attribution, and keeps the flags the boot flow and
// the app-open layer share.
//
// Game code calls ShowRewarded, asks IsInterstitialReady through
// GameManager::ShowLoadingAdsInter, and reads the class-level flags. What the
// facade needs of the game (a toast, the watched-ad task, whether the player
// has touched the screen, whether loading has finished) comes in through
// `hooks`, set by the game at start.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/NB_Singleton.h"
#include "sdk/services/AdsService.h"
#include "sdk/services/AnalyticsService.h"

namespace NimbrelSDK {

class Interstitials;
class Rewarded;
class Banner;

struct MediationHooks {
    std::function<void(const std::string& message)> showToast;
    // A rewarded video paid: the watched-ad daily task advances.
    std::function<void()> onRewardPaid;
    // The player has touched the screen since start (resume interstitials wait for it).
    std::function<bool()> firstInteract;
    // The first loading screen has finished (the banner waits for it).
    std::function<bool()> isDoneLoading;
    // Focus came back while no ad was showing (the game clears its text-entry flag).
    std::function<void()> onFocusRegained;
};

class MediationManager : public NB_Singleton<MediationManager> {
public:
    static constexpr const char* NO_ADS_TOAST = "No Ads Available!";
    static constexpr const char* AD_PLATFORM = "house_ads";
    static constexpr const char* CURRENCY = "USD";

    MediationManager();
    ~MediationManager() override;
    const char* TypeName() const override { return "MediationManager"; }

    // Raised with the new value whenever IsShowingAds changes.
    static inline std::vector<std::function<void(bool)>> onAdsStateChange;
    static bool IsShowingAds() { return _isShowingAds; }
    // When true, the next return to the foreground shows no resume ad.
    static inline bool IsSkipResumeAds = false;
    // Set when the first loading screen has finished or been declared complete.
    static bool IsLoadingComplete() { return _isLoadingComplete; }
    static void SetIsLoadingComplete(bool value) { _isLoadingComplete = value; }
    // Preference "isNewUserAOA" (default true): the player is still in the first run.
    static bool IsNewUserAOA();
    static void SetIsNewUserAOA(bool value);

    static inline MediationHooks hooks;

    // Starts the mediation service and the three formats (called once by the consent flow).
    void Init();
    bool IsInitialized() const { return _initialized; }

    // callback(true): the reward was earned; callback(false): not (yet).
    void ShowRewarded(std::function<void(bool)> callback);
    // The game calls it only through the ad-waiting overlay, with isResume false.
    void ShowInterstitials(bool isResume = false, std::function<void(bool)> callback = nullptr);
    // The interval has passed and an interstitial is loaded.
    bool IsInterstitialReady() const;
    // An interstitial is loaded, whatever the interval.
    bool IsInterstitialResumeReady() const;
    void ShowBanner(bool isEnable);
    static void ToggleIsShowingAds(bool isShowing);
    void LogAdRevenue(const std::string& network, const std::string& networkType, double revenue,
                      const std::string& currency, const std::map<std::string, std::string>& extra);

    // The app gained (true) or lost (false) focus.
    void OnApplicationFocus(bool hasFocus);

    BannerPosition GetBannerPosition() const { return _bannerPosition; }
    Interstitials& InterAd() { return *_interAd; }
    Rewarded& RewardAd() { return *_rewardAd; }
    Banner& BannerAd() { return *_bannerAd; }
    const std::vector<std::vector<Parameter>>& PendingImpressions() const { return _listTempImpressionData; }

    void Start() override;
    // The App's scaled and real frame times.
    void Update(float deltaTime) override;
    // One frame: scaled time feeds the interstitial interval, real time the retry waits.
    void Tick(float deltaTime, float unscaledDeltaTime);

    // Between test cases.
    static void ResetForTesting();

private:
    void OnFirebaseInitSuccess();
    void OnImpression(const AdImpression& impression);
    void LogAdImpression(const std::vector<Parameter>& parameters);

    std::unique_ptr<Interstitials> _interAd;
    std::unique_ptr<Rewarded> _rewardAd;
    std::unique_ptr<Banner> _bannerAd;
    std::vector<std::vector<Parameter>> _listTempImpressionData;
    std::string APP_KEY;
    BannerPosition _bannerPosition = BannerPosition::Bottom;
    bool _initialized = false;
    bool _focusHooked = false;

    static inline bool _isShowingAds = false;
    static inline bool _isLoadingComplete = false;
};

}  // namespace NimbrelSDK
