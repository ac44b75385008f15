// The app-open ad against a scripted mobile ads SDK, on the virtual clock:
// when the start-up and resume ads may show, the notices' back-off and
// loading-screen calls, the ad's four-hour lifetime and its impressions.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SdkTestSupport.h"
#include "sdk/AdMobBanner.h"
#include "sdk/AppOpenAdManager.h"
#include "sdk/FirebaseManager.h"
#include "sdk/MediationManager.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

using namespace NimbrelSDK;

namespace {

// Runs one manager against scripted services with two separate clocks. _now gives the time an ad's
// age is judged by and moves only when a test changes it, while the back-off, the half-second wait
// and the other timers advance with the App's frames. A test can therefore age an ad by hours
// without running a timer, or run timers without ageing the ad.
class AppOpenAdTest : public sdktest::SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        WriteDefinitions({{"show_open_ads", "BOOLEAN", "true"},
                          {"show_open_ads_first_open", "BOOLEAN", "true"},
                          {"resume_ads", "BOOLEAN", "true"}});
        StartApp();
        // The scripted services go in after StartApp, replacing what the app set up. The raw
        // pointers are for scripting and inspection.
        _ads = Install<ScriptedAdsService>(&Services::SetAds);
        _analytics = Install<ScriptedAnalyticsService>(&Services::SetAnalytics);
        _attribution = Install<ScriptedAttributionService>(&Services::SetAttribution);
        Services::SetRemoteConfig(std::make_unique<ScriptedRemoteConfigService>());
        MediationManager::ResetForTesting();
        AppOpenAdManager::ResetForTesting();
        AppOpenAdManager::SetClock([this] { return _now; });
        AppOpenAdManager::hooks.isReadyResume = [this] { return _readyResume; };
        AppOpenAdManager::hooks.isDoneLoading = [this] { return _doneLoading; };
        // A loading screen is up: record what the ad tells it.
        FirebaseManager::SetDecreaseTimeLoading([this](float seconds, bool ignoreCheck) {
            _decreases.push_back({seconds, ignoreCheck});
        });
        // Made last, when the scripted services, clock and hooks are all in place.
        _owned = std::make_unique<AppOpenAdManager>();
        _manager = _owned.get();
    }
    // A new manager for the next case of a table, on an ads service that has seen nothing yet.
    void StartOver() {
        // The new manager is built before the assignment destroys the old one. The records are
        // cleared after that, so nothing the old one did is counted in the next case.
        // appOpenDestroys is not cleared.
        _owned = std::make_unique<AppOpenAdManager>();
        _manager = _owned.get();
        _ads->appOpenLoads.clear();
        _ads->appOpenShows = 0;
    }
    void TearDown() override {
        // The manager goes first, while the App and the services are still up; the base class
        // takes its part down last.
        _owned.reset();
        AppOpenAdManager::ResetForTesting();
        MediationManager::ResetForTesting();
        FirebaseManager::ResetForTesting();
        SdkTest::TearDown();
    }

    // Frames of 1/60 s on the App's clock (the ad's timers run on it).
    void Frames(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product that lands just below a whole
        // number does not lose one: 0.6 s is 36 frames.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i)
            GetApp()->RunFrame(1.0f / 60.0f);
    }
    // Init, the SDK ready, the first load asked for.
    void InitAndLoad() {
        _manager->Init();
        Drain();
        // Exactly one load is expected, so a test that calls this again for another case has to
        // call StartOver first to clear the list.
        ASSERT_EQ(_ads->appOpenLoads.size(), 1u);
    }
    // Both notices are needed: the resume ad is tied to the change from background to foreground,
    // not to being in the foreground.
    void ComeBack() {
        _manager->OnAppStateChanged(false);
        _manager->OnAppStateChanged(true);
    }

    ScriptedAdsService* _ads = nullptr;
    ScriptedAnalyticsService* _analytics = nullptr;
    ScriptedAttributionService* _attribution = nullptr;
    std::unique_ptr<AppOpenAdManager> _owned;
    AppOpenAdManager* _manager = nullptr;
    double _now = 1'800'000'000.0;
    bool _readyResume = true;
    bool _doneLoading = false;
    std::vector<std::pair<float, bool>> _decreases;
};

TEST_F(AppOpenAdTest, TheStartUpAdCoversOnlyTheLoadingScreenAndOnlyWhenTheSwitchesAllowIt) {
    struct Case {
        const char* name;
        bool showOpenAds;
        bool firstOpenAllowed;
        bool newUser;
        bool loadingComplete;
        bool shown;
    };
    // The rows follow one rule: the ad shows if the main switch is on, the loading screen is not
    // complete, and either this is not a first run or first-run ads are allowed. The third and
    // fourth rows differ only in newUser, which shows that the first-run switch does not matter on
    // later runs.
    const Case cases[] = {
        {"allowed", true, true, true, false, true},
        {"switched off", false, true, false, false, false},
        {"first run, first-run ads off", true, false, true, false, false},
        {"later run, first-run ads off", true, false, false, false, true},
        {"loaded after the loading screen completed", true, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOver();
        Prefs().SetInt("show_open_ads", c.showOpenAds ? 1 : 0);
        Prefs().SetInt("show_open_ads_first_open", c.firstOpenAllowed ? 1 : 0);
        MediationManager::SetIsNewUserAOA(c.newUser);
        MediationManager::SetIsLoadingComplete(c.loadingComplete);
        InitAndLoad();
        EXPECT_TRUE(AdMobBanner::IsMobileAdsStarted());
        EXPECT_EQ(_ads->appOpenLoads[0], AdsService::TEST_APP_OPEN_UNIT_ID)
            << "no unit id set: the test unit";
        // The fill is what triggers the start-up ad; no separate show call is made.
        _ads->FillAppOpen();
        EXPECT_EQ(_ads->appOpenShows, c.shown ? 1 : 0);
        EXPECT_TRUE(_manager->IsAdAvailable()) << "kept for a later chance when not shown";
    }
}

TEST_F(AppOpenAdTest, NoticesBackOffUpToAMinuteAndTellTheLoadingScreenWhenToEnd) {
    InitAndLoad();
    // Load failures: the loading screen ends 3 s later, and each retry waits twice as long, up to 64 s.
    const double waits[] = {2, 4, 8, 16, 32, 64, 64};
    for (double wait : waits) {
        SCOPED_TRACE(wait);
        const size_t loads = _ads->appOpenLoads.size();
        _decreases.clear();
        _ads->appOpenNotices.onLoadFailed("no fill");
        EXPECT_EQ(_decreases, (std::vector<std::pair<float, bool>>{{3.0f, false}}));
        // Brackets the moment of the retry. For the 2 s wait there is no load after 1.9 s, and
        // exactly one after 2.1 s.
        Frames(wait - 0.1);
        EXPECT_EQ(_ads->appOpenLoads.size(), loads);
        Frames(0.2);
        EXPECT_EQ(_ads->appOpenLoads.size(), loads + 1);
    }
    EXPECT_EQ(_manager->RetryAttempt(), 7);

    MediationManager::SetIsNewUserAOA(false);
    _ads->FillAppOpen();
    ASSERT_EQ(_ads->appOpenShows, 1);
    _decreases.clear();
    _ads->appOpenNotices.onOpened();
    EXPECT_TRUE(_manager->IsDisplayed());
    EXPECT_TRUE(MediationManager::IsSkipResumeAds) << "coming back from this ad shows no resume ad";
    // Set by hand, so that the check after closing proves the notice cleared it.
    MediationManager::ToggleIsShowingAds(true);
    _ads->appOpenNotices.onClosed();
    EXPECT_FALSE(MediationManager::IsShowingAds());
    // The list was emptied before the ad opened, so these two calls, in this order, are all that
    // opening and closing told the loading screen.
    EXPECT_EQ(_decreases, (std::vector<std::pair<float, bool>>{{0.0f, false}, {1.0f, false}}));
    EXPECT_EQ(_manager->RetryAttempt(), 8) << "the counter is never reset";
    // The displayed state lasts one second past closing: still set at 0.9 s, gone at 1.1 s.
    Frames(0.9);
    EXPECT_TRUE(_manager->IsDisplayed());
    // The scripted service now reports a loaded ad, so the refusal below can only come from the
    // one still displayed.
    _ads->appOpenLoaded = true;
    _manager->ShowAppOpenAd(false);
    EXPECT_EQ(_ads->appOpenShows, 1) << "nothing while one is still displayed";
    Frames(0.2);
    EXPECT_FALSE(_manager->IsDisplayed());
    const size_t loads = _ads->appOpenLoads.size();
    // 1.1 s have passed since closing, so this reaches 64.1 s, just past the capped wait of 64 s.
    Frames(63.0);
    EXPECT_EQ(_ads->appOpenLoads.size(), loads + 1) << "the next ad after the capped back-off";

    // A failed show raises the same counter as a failed load or a close.
    _ads->appOpenNotices.onShowFailed("gone");
    EXPECT_EQ(_manager->RetryAttempt(), 9);
}

TEST_F(AppOpenAdTest, AnAdPastFourHoursIsNeverShownAndAShowAttemptLoadsAFreshOne) {
    // With loading complete the fill does not show the ad at once, and _doneLoading lets a later
    // return do so.
    MediationManager::SetIsLoadingComplete(true);
    _doneLoading = true;
    InitAndLoad();
    _ads->FillAppOpen();
    ASSERT_EQ(_ads->appOpenShows, 0) << "loaded after the loading screen: kept for a resume";

    // One second short of the lifetime the ad still counts; the next step puts it one second past.
    _now += AppOpenAdManager::AD_LIFETIME_SECONDS - 1;
    EXPECT_TRUE(_manager->IsAdAvailable());
    _now += 2;
    EXPECT_FALSE(_manager->IsAdAvailable());
    EXPECT_FALSE(_manager->IsAdTimeValid());
    ComeBack();
    Frames(0.6);
    EXPECT_EQ(_ads->appOpenShows, 0) << "an expired ad is never shown";
    ASSERT_EQ(_ads->appOpenLoads.size(), 2u) << "the show attempt loaded a fresh one";
    EXPECT_GE(_ads->appOpenDestroys, 2) << "the old one is destroyed first";

    // The fresh ad's age starts at the present _now, so it is valid although the clock is hours
    // ahead of the first load.
    _ads->FillAppOpen();
    EXPECT_EQ(_ads->appOpenShows, 0) << "the fresh ad waits for the next return";
    ComeBack();
    Frames(0.6);
    EXPECT_EQ(_ads->appOpenShows, 1);
}

TEST_F(AppOpenAdTest, TheResumeAdWaitsHalfASecondAndRespectsEveryReasonNotToShow) {
    struct Case {
        const char* name;
        bool skip;
        bool readyResume;
        bool resumeAds;
        bool showingAds;
        bool doneLoading;
        bool shown;
    };
    // Only the first row has every condition in favour. Each other row changes a single one, so a
    // failure points to the check that broke.
    const Case cases[] = {
        {"allowed", false, true, true, false, true, true},
        {"back from an ad or the photo dialog", true, true, true, false, true, false},
        {"the player has not started playing", false, false, true, false, true, false},
        {"resume ads switched off", false, true, false, false, true, false},
        {"a mediation ad is showing", false, true, true, true, true, false},
        {"the first loading screen is still up", false, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOver();
        // Keeps the fill from being used up as a start-up ad; it has to be still available for the
        // return.
        MediationManager::SetIsLoadingComplete(true);
        InitAndLoad();
        _ads->FillAppOpen();
        // Set after the load and in every case, so neither the loading nor an earlier row decides
        // its value.
        MediationManager::IsSkipResumeAds = c.skip;
        _readyResume = c.readyResume;
        Prefs().SetInt("resume_ads", c.resumeAds ? 1 : 0);
        MediationManager::ToggleIsShowingAds(c.showingAds);
        _doneLoading = c.doneLoading;

        // Foreground without a background notice before it: even in the allowed case nothing may
        // show.
        _manager->OnAppStateChanged(true);
        Frames(0.6);
        EXPECT_EQ(_ads->appOpenShows, 0) << "only a return from the background counts";
        _manager->OnAppStateChanged(false);
        EXPECT_FALSE(_manager->IsForeground());
        _manager->OnAppStateChanged(true);
        Frames(0.4);
        EXPECT_EQ(_ads->appOpenShows, 0) << "not before half a second";
        Frames(0.2);
        EXPECT_EQ(_ads->appOpenShows, c.shown ? 1 : 0);
        MediationManager::ToggleIsShowingAds(false);
        // The skipped return did not use up the ad, so the second return shows it without another
        // load.
        if (c.skip) {
            EXPECT_FALSE(MediationManager::IsSkipResumeAds) << "one return skipped, the flag cleared";
            ComeBack();
            Frames(0.6);
            EXPECT_EQ(_ads->appOpenShows, 1) << "the following return shows the ad";
        }
    }
}

TEST_F(AppOpenAdTest, APaidImpressionWaitsForAnalyticsWithDoublingRetriesAndReportsRevenue) {
    const AdPaidValue paid{6000, "USD", AdSource{"house", "AppOpen-3"}};
    // Revenue goes to attribution at once, while the analytics event has to wait until
    // FirebaseManager is ready.
    AppOpenAdManager::LogPaidImpression(AppOpenAdManager::FORMAT_APP_OPEN, paid);
    ASSERT_EQ(_attribution->revenues.size(), 1u);
    const AdRevenue& revenue = _attribution->revenues[0];
    EXPECT_EQ(revenue.network, "house");
    EXPECT_EQ(revenue.mediation, AppOpenAdManager::AD_PLATFORM);
    // The paid value is in millionths of the currency unit: 6000 / 1,000,000 = 0.006.
    EXPECT_DOUBLE_EQ(revenue.revenue, 0.006);
    // The text carries 17 significant digits, enough to read back the same double; that is where
    // the final 1 comes from.
    EXPECT_EQ(revenue.extra.at("value"), "0.0060000000000000001");
    EXPECT_EQ(revenue.extra.at("ad_format"), "Open Ads");
    EXPECT_EQ(revenue.extra.size(), 6u);

    // Analytics comes up 5 s later: the tries at 2 s and 6 s (2 + 4) find it not ready, then ready.
    Frames(5.0);
    FirebaseManager::Instance()->Init();
    Drain();
    ASSERT_TRUE(FirebaseManager::IsReady());
    auto impressions = [this] {
        int n = 0;
        for (const auto& e : _analytics->events)
            n += e.name == "ad_impression";
        return n;
    };
    // Becoming ready does not send the event by itself; it waits for the next try at 6 s, which
    // the 1.1 s below pass.
    EXPECT_EQ(impressions(), 0);
    Frames(1.1);
    ASSERT_EQ(impressions(), 1);
    // Long enough to cover 14 s, where another doubled wait of 8 s after the second try would end.
    Frames(20.0);
    EXPECT_EQ(impressions(), 1) << "sent once";
    for (const auto& e : _analytics->events) {
        if (e.name != "ad_impression")
            continue;
        // The sent event must match the shared builder's result; the checks by index after it also
        // fix the order of the parameters.
        EXPECT_EQ(e.parameters, AppOpenAdManager::ImpressionParameters("Open Ads", paid));
        ASSERT_EQ(e.parameters.size(), 6u);
        EXPECT_EQ(e.parameters[0].name, "ad_platform");
        EXPECT_EQ(e.parameters[3], Parameter("ad_format", "Open Ads"));
        EXPECT_EQ(e.parameters[4], Parameter("value", 0.006));
        EXPECT_EQ(e.parameters[5], Parameter("currency", "USD"));
    }
}

}  // namespace
