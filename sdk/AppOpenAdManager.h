// The app-open ad of the second ad network (the mobile ads SDK; shown by the
// house-ads engine here as a full-screen card, Main/Ads/AppOpen). It covers
// the first loading screen and greets the player on a return to the game.
//
//   none -> loading -> loaded (valid for AD_LIFETIME_SECONDS) -> shown -> closed
//   -> reloading after a back-off of 2^min(retries, 6) seconds.
// The back-off counter grows on every close, show failure and load failure
// and is never reset. An ad past its lifetime is never shown; a show attempt
// on one loads a fresh ad instead (which then waits for the next chance).
//
// The start-up ad shows only while the first loading screen is still running
// and the remote switches allow it; the resume ad when the app comes back to
// the foreground, 0.5 s later, unless the player left through an ad or a
// system dialog (MediationManager::IsSkipResumeAds), has not started playing
// yet or "resume_ads" is off. What it needs of the game comes through `hooks`.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sdk/NB_Singleton.h"
#include "sdk/services/AdsService.h"
#include "sdk/services/AnalyticsService.h"

namespace NimbrelSDK {

struct AppOpenHooks {
    // The player has used the home screen's mode or profile buttons (UserData::IsReadyResume).
    std::function<bool()> isReadyResume;
    // The first loading screen has completed.
    std::function<bool()> isDoneLoading;
};

class AppOpenAdManager : public NB_Singleton<AppOpenAdManager> {
public:
    static constexpr double AD_LIFETIME_SECONDS = 4 * 60 * 60;
    static constexpr float RESUME_DELAY_SECONDS = 0.5f;
    static constexpr float DISPLAYED_CLEAR_SECONDS = 1.0f;
    static constexpr int MAX_BACKOFF_EXPONENT = 6;
    // The analytics label of this ad network and the two formats it reports.
    static constexpr const char* AD_PLATFORM = "house_mobile_ads";
    static constexpr const char* FORMAT_APP_OPEN = "Open Ads";
    static constexpr const char* FORMAT_COLLAPSIBLE = "Collapsible";
    static constexpr float IMPRESSION_RETRY_SECONDS = 2.0f;

    AppOpenAdManager();
    const char* TypeName() const override { return "AppOpenAdManager"; }

    // Starts the mobile ads SDK and loads the first ad (called by the consent step's outcome).
    void Init();
    // isShowAOA: the start-up ad (true) or the resume ad (false).
    void ShowAppOpenAd(bool isShowAOA);
    void LoadAppOpenAd();

    // Loaded, the SDK can show it, and not past its lifetime.
    bool IsAdAvailable() const;
    bool IsAdTimeValid() const;
    bool IsDisplayed() const { return _isDisplayed; }
    bool IsForeground() const { return _isForeground; }
    int RetryAttempt() const { return _retryAttempt; }
    bool IsInitialized() const { return _initialized; }
    // The unit id loads use: the platform's, or the network's test unit when that is empty.
    const std::string& UnitId() const;

    // The app went to the background (false) or came back (true).
    void OnAppStateChanged(bool foreground);

    // One paid impression of this network (app-open ad or collapsible banner) to analytics, as
    // "ad_impression" (retried with doubling waits until analytics is ready), and to attribution.
    // Throws std::invalid_argument, sending nothing, when the paid value has no loaded adapter;
    // whatever the services throw passes through to the caller.
    static void LogPaidImpression(const char* format, const AdPaidValue& paid);
    // The parameters LogPaidImpression sends, in order (throws as it does).
    static std::vector<Parameter> ImpressionParameters(const char* format, const AdPaidValue& paid);

    static inline AppOpenHooks hooks;
    // The wall clock (seconds) the ad's lifetime is measured on; null restores the system clock.
    static void SetClock(std::function<double()> nowSeconds);
    static double Now();

    void Start() override;
    static void ResetForTesting();

private:
    void OnLoaded();
    void OnLoadFailed(const std::string& error);
    void OnOpened();
    void OnClosed();
    void OnShowFailed(const std::string& error);
    void ScheduleReload();
    void ClearDisplayedLater();
    void ShowResumeAd();
    static void DecreaseLoading(float seconds);

    std::string _testUnitId;
    std::string AndroidUnitID;
    std::string IOSUnitID;
    double _expireTime = 0;
    bool _appOpenAd = false;  // an ad is loaded and kept
    bool _isAndroid = true;
    bool _isDisplayed = false;
    int _retryAttempt = 0;
    bool _isForeground = true;
    bool _initialized = false;
    bool _appStateHooked = false;
    static inline std::function<double()> _clock;
};

}  // namespace NimbrelSDK
