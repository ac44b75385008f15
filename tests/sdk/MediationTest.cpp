/*
 * Exercises the ad facade against scripted services: a test sets what the ads service has
 * available, calls the facade, fires the service's notices by hand, and then reads back counters,
 * events and callback answers. The fixture builds the facade but leaves Init to each test. Time
 * passes for the facade only through Advance, so intervals and retry delays are checked without
 * real waiting. The hooks are static and the scripted services outlive a facade, which matters
 * wherever a test starts a second run with Fresh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdkTestSupport.h"
#include "engine/core/MainThread.h"
#include "sdk/AdMobBanner.h"
#include "sdk/Banner.h"
#include "sdk/FirebaseManager.h"
#include "sdk/Interstitials.h"
#include "sdk/MediationManager.h"
#include "sdk/NB_Data.h"
#include "sdk/Rewarded.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

using namespace NimbrelSDK;

namespace {

class MediationTest : public sdktest::SdkTest {
protected:
    // The order matters: the definitions are written before the app starts, and the scripted
    // services are installed before Fresh builds the facade that talks to them.
    void SetUp() override {
        SdkTest::SetUp();
        // Defaults only. A test overrides one by storing a value under the same key through Prefs.
        WriteDefinitions({{"ads_interval", "NUMBER", "30"},
                          {"show_collap_ad", "BOOLEAN", "false"},
                          {"time_reload_collap_ad", "NUMBER", "20"}});
        StartApp();
        _ads = Install<ScriptedAdsService>(&Services::SetAds);
        _attribution = Install<ScriptedAttributionService>(&Services::SetAttribution);
        _analytics = Install<ScriptedAnalyticsService>(&Services::SetAnalytics);
        Services::SetRemoteConfig(std::make_unique<ScriptedRemoteConfigService>());
        Fresh();
    }

    // A new facade, as a new run has.
    void Fresh() {
        // The old facade is destroyed before the static state is reset, and the hooks are set
        // before the new one is constructed. The scripted services are not replaced, so their
        // counters run on from the previous facade.
        _owned.reset();
        MediationManager::ResetForTesting();
        MediationManager::hooks.showToast = [this](const std::string& m) { _toasts.push_back(m); };
        MediationManager::hooks.onRewardPaid = [this] { ++_paid; };
        MediationManager::hooks.isDoneLoading = [this] { return _doneLoading; };
        _owned = std::make_unique<MediationManager>();
        _mediation = _owned.get();
    }
    // The facade has to go here, before the base class takes down the rest. Left to the member's
    // own destructor it would outlive SdkTest::TearDown, because gtest destroys the fixture only
    // after TearDown has run.
    void TearDown() override {
        _owned.reset();
        SdkTest::TearDown();
    }

    void InitMediation() { _mediation->Init(); }
    // Frames of 1/60 s through the facade's own update.
    void Advance(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest whole frame: 0.1 s gives 6 frames and
        // 30.1 s gives 1806.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i)
            _mediation->Tick(1.0f / 60.0f, 1.0f / 60.0f);
    }
    std::vector<std::string> AfEvents() const {
        std::vector<std::string> names;
        for (const auto& e : _attribution->events)
            names.push_back(e.name);
        return names;
    }
    int AfCount(const std::string& name) const {
        int n = 0;
        // Adds 1 for an exact match and 0 otherwise, so "af_inters_displayed" does not also count
        // "af_inters_displayed_5_times".
        for (const auto& e : _attribution->events)
            n += e.name == name;
        return n;
    }
    // Plays one complete showing, with the opened and closed notices delivered by hand since the
    // scripted service is driven by the test. Callers first set the interval to 0 or advance past
    // it.
    void ShowAndClose() {
        _ads->interstitialReady = true;
        _mediation->ShowInterstitials(false, nullptr);
        _ads->notices.onInterstitialOpened();
        _ads->notices.onInterstitialClosed();
    }

    // Plain pointers handed back by Install. The fixture uses them to script and inspect the
    // services and never deletes them.
    ScriptedAdsService* _ads = nullptr;
    ScriptedAttributionService* _attribution = nullptr;
    ScriptedAnalyticsService* _analytics = nullptr;
    MediationManager* _mediation = nullptr;
    // Owns the facade. _mediation points to the same object and has to be renewed with it, as
    // Fresh does.
    std::unique_ptr<MediationManager> _owned;
    std::vector<std::string> _toasts;
    int _paid = 0;
    bool _doneLoading = false;
};

TEST_F(MediationTest, InitSetsMetaDataStartsEveryFormatAndSkipsTheFirstResumeAd) {
    InitMediation();
    EXPECT_EQ(_ads->initializations, 1);
    // Metadata values are texts, so this compares with the word "false" and not with a boolean.
    EXPECT_EQ(_ads->metaData["do_not_sell"], "false");
    EXPECT_EQ(_ads->metaData["is_child_directed"], "false");
    EXPECT_EQ(_ads->interstitialLoads, 1);
    EXPECT_EQ(_ads->adQualityStarts, 1);
    EXPECT_TRUE(_mediation->InterAd().IsInit());
    EXPECT_TRUE(_mediation->RewardAd().IsInit());
    EXPECT_TRUE(_mediation->BannerAd().IsInit());
    EXPECT_TRUE(MediationManager::IsSkipResumeAds);
}

TEST_F(MediationTest, InterstitialBecomesEligibleOnlyOnceTheIntervalHasPassedSinceTheLastClose) {
    struct Case {
        int interval;
        double waitAfterClose;
        bool eligible;
    };
    // With an interval of 30 s, 29 s after the close is too early and 30.1 s is enough. An
    // interval of 0 needs no waiting at all.
    for (Case c : {Case{0, 0, true}, Case{30, 29, false}, Case{30, 30.1, true}}) {
        SCOPED_TRACE("interval " + std::to_string(c.interval) + " wait " + std::to_string(c.waitAfterClose));
        Prefs().SetInt("ads_interval", c.interval);
        Fresh();
        InitMediation();
        // Going one second past the interval makes the first showing eligible, so the close that
        // follows is the moment from which the next wait is measured.
        Advance(c.interval + 1);
        ShowAndClose();
        EXPECT_EQ(_mediation->InterAd().TimeInter(), 0.0f);
        // With an ad marked as loaded again, only the time since the close can decide the
        // eligibility checked below.
        _ads->interstitialReady = true;
        Advance(c.waitAfterClose);
        EXPECT_EQ(_mediation->IsInterstitialReady(), c.eligible);
        EXPECT_TRUE(_mediation->IsInterstitialResumeReady()) << "a loaded ad is always ready on resume";
    }
}

TEST_F(MediationTest, NothingLoadedMeansNotReadyAndTheGateCallbackRunsAtOnce) {
    Prefs().SetInt("ads_interval", 0);
    InitMediation();
    EXPECT_FALSE(_mediation->IsInterstitialReady());
    std::vector<bool> results;
    _mediation->ShowInterstitials(false, [&](bool r) { results.push_back(r); });
    // The answer is true although no ad was shown, and it arrives during the call itself, so a
    // caller waiting on the callback can carry on.
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(_ads->interstitialShows, 0);
    EXPECT_FALSE(MediationManager::IsShowingAds());
}

TEST_F(MediationTest, InterstitialCallbackAnswersOnceOnCloseOrShowFailure) {
    Prefs().SetInt("ads_interval", 0);
    InitMediation();
    std::vector<bool> states;
    // Records the changes of both rounds in one list, so a repeated notification would show up as
    // an extra entry at the end.
    MediationManager::onAdsStateChange.push_back([&](bool s) { states.push_back(s); });
    for (bool closes : {true, false}) {
        std::vector<bool> results;
        _ads->interstitialReady = true;
        _mediation->ShowInterstitials(false, [&](bool r) { results.push_back(r); });
        EXPECT_TRUE(MediationManager::IsShowingAds());
        if (closes)
            _ads->notices.onInterstitialClosed();
        else
            _ads->notices.onInterstitialShowFailed("broken");
        _ads->notices.onInterstitialClosed();  // a stray second notice calls nobody
        // Exactly one answer, equal to closes: true after a normal close, false after a failed
        // show.
        EXPECT_EQ(results, std::vector<bool>{closes});
        EXPECT_FALSE(MediationManager::IsShowingAds());
    }
    EXPECT_EQ(states, (std::vector<bool>{true, false, true, false}));
}

TEST_F(MediationTest, DisplayedCountSendsItsEventsAtFiveTenAndFifteenOnly) {
    Prefs().SetInt("ads_interval", 0);
    InitMediation();
    // Twenty showings go one step of five beyond the last milestone, which shows that the numbered
    // events stop at 15 and do not repeat every fifth time.
    for (int i = 0; i < 20; ++i)
        ShowAndClose();
    EXPECT_EQ(NB_Data::AFInterDisplayedTime(), 20);
    EXPECT_EQ(AfCount("af_inters_displayed"), 20);
    for (int count : {5, 10, 15})
        EXPECT_EQ(AfCount("af_inters_displayed_" + std::to_string(count) + "_times"), 1) << count;
    EXPECT_EQ(AfCount("af_inters_displayed_20_times"), 0);
    EXPECT_EQ(AfCount("af_inters_ad_eligible"), 20);
}

TEST_F(MediationTest, LoadFailuresBackOffUpToSixtyFourSecondsAndReadyResetsTheCount) {
    InitMediation();
    // The delay doubles with each failure in a row, starting at 2 s. The sixth failure reaches 64
    // s and the seventh stays there instead of going to 128.
    for (float expected : {2.f, 4.f, 8.f, 16.f, 32.f, 64.f, 64.f}) {
        const int loads = _ads->interstitialLoads;
        _ads->notices.onInterstitialLoadFailed("no fill");
        EXPECT_FLOAT_EQ(_mediation->InterAd().RetryIn(), expected);
        // The two steps lie on either side of the due time: half a second before it no load has
        // gone out, and a tenth of a second after it exactly one has.
        Advance(expected - 0.5);
        EXPECT_EQ(_ads->interstitialLoads, loads) << "not before " << expected << " s";
        Advance(0.6);
        EXPECT_EQ(_ads->interstitialLoads, loads + 1) << "after " << expected << " s";
    }
    _ads->notices.onInterstitialReady();
    EXPECT_EQ(_mediation->InterAd().RetryAttempt(), 0);
    // By now eight loads have been requested, one by Init and seven by retries, yet the event is
    // counted once, so it does not follow the load requests.
    EXPECT_EQ(AfCount("af_inters_api_called"), 1);
}

// The order of the reward and close notices of one showing.
TEST_F(MediationTest, EveryNoticeOrderPaysAtMostOnceAndAlwaysAnswers) {
    struct Case {
        const char* name;
        std::vector<std::string> notices;
        // What the callback receives, in order. When the close comes before the reward it answers
        // false first and then true, so a caller may be called twice for one showing.
        std::vector<bool> answers;
        int paid;
    };
    const std::vector<Case> cases = {
        {"reward first", {"reward", "close"}, {true}, 1},
        {"close first", {"close", "reward"}, {false, true}, 1},
        {"reward twice", {"reward", "reward", "close"}, {true}, 1},
        {"close without reward", {"close"}, {false}, 0},
        {"show failed", {"failed"}, {false}, 0},
    };
    InitMediation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the payment counter is cleared. The facade is the same for all cases, so anything
        // left over from one showing would disturb the next.
        _paid = 0;
        std::vector<bool> answers;
        _ads->rewardedAvailable = true;
        _mediation->ShowRewarded([&](bool r) { answers.push_back(r); });
        EXPECT_TRUE(MediationManager::IsShowingAds());
        _ads->notices.onRewardedOpened();
        for (const std::string& notice : c.notices) {
            if (notice == "reward")
                _ads->notices.onRewardedRewarded();
            else if (notice == "close")
                _ads->notices.onRewardedClosed();
            else
                _ads->notices.onRewardedShowFailed("broken");
        }
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(_paid, c.paid);
        EXPECT_FALSE(MediationManager::IsShowingAds());
    }
    EXPECT_TRUE(_toasts.empty());
    // Every case requests one showing and delivers one opened notice, the failed one included, so
    // one event per case is expected.
    EXPECT_EQ(AfCount("af_rewarded_ad_displayed"), static_cast<int>(cases.size()));
}

TEST_F(MediationTest, RewardedWithoutAdOrBeforeInitAnswersFalseWithTheToast) {
    std::vector<bool> answers;
    _mediation->ShowRewarded([&](bool r) { answers.push_back(r); });  // not initialised
    InitMediation();
    _ads->rewardedAvailable = false;
    _mediation->ShowRewarded([&](bool r) { answers.push_back(r); });  // nothing loaded
    _ads->notices.onRewardedRewarded();                               // no request is pending
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    // One toast for each of the two refused requests. The stray reward afterwards adds neither a
    // toast nor a payment.
    EXPECT_EQ(_toasts, (std::vector<std::string>{"No Ads Available!", "No Ads Available!"}));
    EXPECT_EQ(_paid, 0);
    EXPECT_EQ(_ads->rewardedShows, 0);
    EXPECT_FALSE(MediationManager::IsShowingAds());
}

TEST_F(MediationTest, ImpressionsWaitForAnalyticsAndAreSentInOrderWithTheirRevenue) {
    InitMediation();
    // The last value is the revenue. The second impression has none, so it reaches neither the
    // waiting list nor the attribution revenues, and two of the three remain.
    _ads->notices.onImpression({"house", "interstitial", "Inter", "Inter-3", 0.004});
    _ads->notices.onImpression({"house", "banner", "Banner", "Banner-1", std::nullopt});  // dropped
    _ads->notices.onImpression({"house", "rewarded_video", "Video", "Video-7", 0.012});
    ASSERT_EQ(_mediation->PendingImpressions().size(), 2u);
    EXPECT_TRUE(_analytics->events.empty());
    ASSERT_EQ(_attribution->revenues.size(), 2u) << "revenue does not wait for analytics";
    EXPECT_EQ(_attribution->revenues[1].extra.at("ad_unit"), "Video-7");
    EXPECT_DOUBLE_EQ(_attribution->revenues[1].revenue, 0.012);

    FirebaseManager::Instance()->Init();
    // Init alone is not relied on here: the queued main-thread work is drained before readiness is
    // asserted, and by then the waiting impressions must have been sent.
    Drain();
    ASSERT_TRUE(FirebaseManager::IsReady());
    std::vector<std::string> formats;
    for (const auto& e : _analytics->events) {
        if (e.name != "ad_impression")
            continue;
        // Asserted, not just expected, because the lines below index up to element 4.
        ASSERT_EQ(e.parameters.size(), 6u);
        EXPECT_EQ(e.parameters[0].name, "ad_platform");
        EXPECT_EQ(e.parameters[4], Parameter("currency", "USD"));
        formats.push_back(std::get<std::string>(e.parameters[3].value));
    }
    EXPECT_EQ(formats, (std::vector<std::string>{"interstitial", "rewarded_video"}));
    EXPECT_TRUE(_mediation->PendingImpressions().empty());

    _ads->notices.onImpression({"house", "banner", "Banner", "Banner-2", 0.0005});
    EXPECT_EQ(_analytics->EventNames().back(), "ad_impression") << "sent at once once ready";
}

TEST_F(MediationTest, BannerWaitsForLoadingThenShowsOrGivesWayToTheCollapsibleBanner) {
    for (bool collapsible : {false, true}) {
        SCOPED_TRACE(collapsible ? "collapsible" : "mediation banner");
        Prefs().SetInt("show_collap_ad", collapsible ? 1 : 0);
        Fresh();
        AdMobBanner::SetMobileAdsStarted(true);
        _doneLoading = false;
        // Taken afresh in each round because the counter belongs to the scripted service, which
        // keeps its value across Fresh.
        const int loads = _ads->bannerLoads;
        InitMediation();
        Advance(1);
        EXPECT_EQ(_ads->bannerLoads, loads);
        _doneLoading = true;
        Advance(0.1);
        EXPECT_EQ(_ads->bannerLoads, loads + 1);
        // The mediation banner is loaded in both rounds, but it is shown only when the collapsible
        // one is switched off.
        EXPECT_EQ(_ads->bannerShown, !collapsible);
        EXPECT_EQ(_ads->hasCollapsible, collapsible);
        if (collapsible) {
            EXPECT_EQ(_ads->collapsibleLoads.back().count("collapsible_request_id"), 1u) << "the normal form";
        }
        _ads->notices.onBannerLoadFailed("no fill");
        Advance(2.1);
        EXPECT_EQ(_ads->bannerLoads, loads + 2) << "retried after 2 s";
        _ads->notices.onBannerClicked();
        EXPECT_TRUE(MediationManager::IsSkipResumeAds);
        // Clears the collapsible banner from the scripted service, which is not renewed between
        // rounds.
        _ads->DestroyCollapsibleBanner();
    }
}

TEST_F(MediationTest, CollapsibleBannerRequestsCarryTheirFormAndNothingHappensWhenSwitchedOff) {
    AdMobBanner* banner = AdMobBanner::Instance();
    AdMobBanner::SetMobileAdsStarted(true);
    banner->LoadAd(BANNER_TYPE::COLLAPSIBLE);
    EXPECT_TRUE(_ads->collapsibleLoads.empty()) << "show_collap_ad is off";
    Prefs().SetInt("show_collap_ad", 1);
    banner->LoadAd(BANNER_TYPE::COLLAPSIBLE);
    banner->LoadAd(BANNER_TYPE::NORMAL);
    banner->LoadAd(BANNER_TYPE::NORMAL);
    ASSERT_EQ(_ads->collapsibleLoads.size(), 3u);
    EXPECT_EQ(_ads->collapsibleLoads[0].at("collapsible"), "bottom");
    const std::string& id1 = _ads->collapsibleLoads[1].at("collapsible_request_id");
    // A UUID written with hyphens is 36 characters long. The two normal requests must not share
    // one.
    EXPECT_EQ(id1.size(), 36u);
    EXPECT_NE(id1, _ads->collapsibleLoads[2].at("collapsible_request_id"));
    // The countdown starts from time_reload_collap_ad, which the fixture defines as 20.
    EXPECT_FLOAT_EQ(banner->ReloadCountdown(), 20.0f);
    banner->Hide();
    EXPECT_FALSE(banner->HasBanner());
    Prefs().SetInt("show_collap_ad", 0);
    banner->LoadAd(BANNER_TYPE::COLLAPSIBLE);
    EXPECT_FALSE(banner->HasBanner()) << "switched off after Hide: not re-created";
    EXPECT_EQ(_ads->collapsibleLoads.size(), 3u);
}

TEST_F(MediationTest, FocusReachesTheServiceAndRegainingItOutsideAnAdClearsTextEntry) {
    int regained = 0;
    MediationManager::hooks.onFocusRegained = [&] { ++regained; };
    InitMediation();
    _mediation->OnApplicationFocus(false);
    _mediation->OnApplicationFocus(true);
    // The service is told about pausing, the reverse of focus: losing focus gives true and
    // regaining it gives false.
    EXPECT_EQ(_ads->pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(regained, 1);
    // Sets the flag directly, without an ad, because the flag alone decides whether the hook runs.
    MediationManager::ToggleIsShowingAds(true);
    _mediation->OnApplicationFocus(true);
    EXPECT_EQ(regained, 1) << "not while an ad is showing";
}

}  // namespace
