// The collapsible banner's notices against a scripted mobile ads SDK: what
// each one does to the banner's type and to the next return's app-open ad,
// and how a paid impression is recorded or, when it cannot be, warned about.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "SdkTestSupport.h"
#include "sdk/AdMobBanner.h"
#include "sdk/AppOpenAdManager.h"
#include "sdk/FirebaseManager.h"
#include "sdk/MediationManager.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

using namespace NimbrelSDK;
using Level = engine::LogLevel;

namespace {

// Outside services that can fail the way an outside SDK does: by throwing from the call.
class FailingAnalytics : public ScriptedAnalyticsService {
public:
    bool fail = false;
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override {
        // Only ad_impression is refused, and the throw comes before the base call, so a refused
        // event never lands in events and Impressions() does not count it.
        if (fail && name == "ad_impression")
            throw std::runtime_error("analytics refused the event");
        ScriptedAnalyticsService::LogEvent(name, parameters);
    }
};

class FailingAttribution : public ScriptedAttributionService {
public:
    bool fail = false;
    void LogAdRevenue(const AdRevenue& revenue) override {
        // Thrown before the base call as well, so revenues gains no entry from a refusal.
        if (fail)
            throw std::runtime_error("attribution refused the revenue");
        ScriptedAttributionService::LogAdRevenue(revenue);
    }
};

class CollapsibleBannerTest : public sdktest::SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        WriteDefinitions({{"show_collap_ad", "BOOLEAN", "true"}, {"time_reload_collap_ad", "NUMBER", "30"}});
        // SetUp runs on the finished fixture object, so this virtual call reaches
        // CollapsibleBannerDebugTest's override, and the flag is in the settings before the app
        // starts.
        WriteSettings(
            {{"IsDebug", DebugBuild()},
             {"ad_unit_ids", {{"collapsible_banner", "unit/collapsible"}, {"app_open", "unit/open"}}}});
        StartApp();
        _ads = Install<ScriptedAdsService>(&Services::SetAds);
        _analytics = Install<FailingAnalytics>(&Services::SetAnalytics);
        _attribution = Install<FailingAttribution>(&Services::SetAttribution);
        Services::SetRemoteConfig(std::make_unique<ScriptedRemoteConfigService>());
        MediationManager::ResetForTesting();
        AdMobBanner::SetMobileAdsStarted(true);
        _banner = AdMobBanner::Instance();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // null _banner.
        ASSERT_NE(_banner, nullptr);
    }
    void TearDown() override {
        AppOpenAdManager::ResetForTesting();
        MediationManager::ResetForTesting();
        FirebaseManager::ResetForTesting();
        SdkTest::TearDown();
    }

    virtual bool DebugBuild() const { return false; }
    int Impressions() const {
        int n = 0;
        for (const auto& e : _analytics->events)
            n += e.name == "ad_impression";
        return n;
    }
    // Init() only starts the work and Drain() delivers its result. The ASSERT_TRUE returns from
    // this helper alone: the calling test is marked failed but still runs on.
    void AnalyticsReady() {
        FirebaseManager::Instance()->Init();
        Drain();
        ASSERT_TRUE(FirebaseManager::IsReady());
    }

    ScriptedAdsService* _ads = nullptr;
    FailingAnalytics* _analytics = nullptr;
    FailingAttribution* _attribution = nullptr;
    AdMobBanner* _banner = nullptr;
};

// Only the two full-screen notices change the type, and only the click raises the resume flag.
// Each case fires a single notice after a known load, then reads the consequence from the extras
// of the request that Show() makes.
TEST_F(CollapsibleBannerTest, NoticesSetTheTypeTheNextShowLoadsAndAClickSkipsTheNextResumeAd) {
    struct Case {
        const char* name;
        BANNER_TYPE requested;
        std::function<void(CollapsibleBannerNotices&)> notice;
        BANNER_TYPE after;
        bool skipResume;
    };
    const Case cases[] = {
        {"expanded form opened", BANNER_TYPE::NORMAL, [](auto& n) { n.onFullScreenOpened(); },
         BANNER_TYPE::COLLAPSIBLE, false},
        {"expanded form closed", BANNER_TYPE::COLLAPSIBLE, [](auto& n) { n.onFullScreenClosed(); },
         BANNER_TYPE::NORMAL, false},
        {"clicked", BANNER_TYPE::COLLAPSIBLE, [](auto& n) { n.onClicked(); }, BANNER_TYPE::COLLAPSIBLE, true},
        {"loaded", BANNER_TYPE::COLLAPSIBLE, [](auto& n) { n.onLoaded(); }, BANNER_TYPE::COLLAPSIBLE, false},
        {"failed to load", BANNER_TYPE::NORMAL, [](auto& n) { n.onLoadFailed("no fill"); },
         BANNER_TYPE::NORMAL, false},
        {"impression", BANNER_TYPE::NORMAL, [](auto& n) { n.onImpression(); }, BANNER_TYPE::NORMAL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _banner->Hide();
        // All cases share this static flag and one banner. The clicked case leaves it true, and
        // the loaded case right after it expects false.
        MediationManager::IsSkipResumeAds = false;
        _banner->LoadAd(c.requested);
        ASSERT_EQ(_banner->BannerType(), c.requested);
        c.notice(_ads->collapsibleNotices);
        EXPECT_EQ(_banner->BannerType(), c.after);
        EXPECT_EQ(MediationManager::IsSkipResumeAds, c.skipResume);
        // Show() asks again in the form the notices left.
        _banner->Show();
        // Takes the newest request. In the opened case LoadAd asked for NORMAL and the notice left
        // COLLAPSIBLE, so the newest extras must have collapsible and lack collapsible_request_id;
        // only a fresh request in the new form passes.
        const auto& extras = _ads->collapsibleLoads.back();
        EXPECT_EQ(extras.count("collapsible"), c.after == BANNER_TYPE::COLLAPSIBLE ? 1u : 0u);
        EXPECT_EQ(extras.count("collapsible_request_id"), c.after == BANNER_TYPE::NORMAL ? 1u : 0u);
    }
}

// The debug flag is written to the settings during SetUp, too early for a test body to choose it,
// hence a separate fixture.
class CollapsibleBannerDebugTest : public CollapsibleBannerTest {
protected:
    bool DebugBuild() const override { return true; }
};

TEST_F(CollapsibleBannerTest, TheBannerIsCreatedForTheUnitTheSettingsName) {
    _banner->LoadAd(BANNER_TYPE::COLLAPSIBLE);
    EXPECT_EQ(_ads->collapsibleUnitIds, std::vector<std::string>{"unit/collapsible"});
}

TEST_F(CollapsibleBannerDebugTest, ADebugBuildCreatesTheBannerForTheTestUnit) {
    _banner->LoadAd(BANNER_TYPE::COLLAPSIBLE);
    // The settings still name unit/collapsible here; IsDebug alone moves the banner to the test
    // unit.
    EXPECT_EQ(_ads->collapsibleUnitIds, std::vector<std::string>{AdsService::TEST_BANNER_UNIT_ID});
}

TEST_F(CollapsibleBannerTest, ABannerCreatedByAnEarlierInstanceReportsToTheCurrentOne) {
    auto earlier = std::make_unique<AdMobBanner>();
    earlier->LoadAd(BANNER_TYPE::COLLAPSIBLE);
    // The creator is gone before the notice fires, so the banner it left in the service must
    // report to another instance.
    earlier.reset();
    auto current = std::make_unique<AdMobBanner>();
    ASSERT_TRUE(current->HasBanner()) << "the service still holds the banner";
    current->LoadAd(BANNER_TYPE::COLLAPSIBLE);
    _ads->collapsibleNotices.onFullScreenClosed();
    EXPECT_EQ(current->BannerType(), BANNER_TYPE::NORMAL);
}

// The event goes to analytics first and the revenue to attribution second. That order explains the
// uneven rows: a throw from analytics leaves 0 and 0, while a throw from attribution leaves the
// event in place without a revenue, since nothing is rolled back. In the failing rows the
// exception stays inside onPaid and ends as one warning.
TEST_F(CollapsibleBannerTest, PaidImpressionsAreRecordedAsCollapsibleAndAFailureIsOnlyAWarning) {
    struct Case {
        const char* name;
        bool withAdapter;
        bool analyticsFails;
        bool attributionFails;
        int impressions;
        size_t revenues;
        bool warned;
    };
    const Case cases[] = {
        {"recorded", true, false, false, 1, 1, false},
        {"no loaded adapter: nothing can be built", false, false, false, 0, 0, true},
        {"analytics throws: the revenue is not reached", true, true, false, 0, 0, true},
        {"attribution throws after the event went", true, false, true, 1, 0, true},
    };
    AnalyticsReady();
    _banner->LoadAd(BANNER_TYPE::COLLAPSIBLE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _analytics->events.clear();
        _attribution->revenues.clear();
        _analytics->fail = c.analyticsFails;
        _attribution->fail = c.attributionFails;
        // The log keeps growing across the cases, so the difference is compared, giving 0 or 1 for
        // this case alone.
        const int warningsBefore = Log().Count(Level::Warning, AdMobBanner::LOG_IMPRESSION_FAIL);
        // 500 is in millionths of the currency unit and comes out below as 500 / 1,000,000 =
        // 0.0005. The adapter starts empty, the state the second case keeps.
        AdPaidValue paid{500, "USD", std::nullopt};
        if (c.withAdapter)
            paid.loadedAdapter = AdSource{"house", "CollapsibleBanner-4"};
        _ads->collapsibleNotices.onPaid(paid);
        EXPECT_EQ(Impressions(), c.impressions);
        ASSERT_EQ(_attribution->revenues.size(), c.revenues);
        EXPECT_EQ(Log().Count(Level::Warning, AdMobBanner::LOG_IMPRESSION_FAIL) - warningsBefore,
                  c.warned ? 1 : 0);
        if (c.impressions == 1) {
            EXPECT_EQ(_analytics->events.back().parameters,
                      AppOpenAdManager::ImpressionParameters(AppOpenAdManager::FORMAT_COLLAPSIBLE, paid));
            // The comparison above relies on ImpressionParameters for both content and order;
            // these literals pin the format label at index 3 and the unit name at index 2.
            EXPECT_EQ(_analytics->events.back().parameters[3], Parameter("ad_format", "Collapsible"));
            EXPECT_EQ(_analytics->events.back().parameters[2],
                      Parameter("ad_unit_name", "CollapsibleBanner-4"));
        }
        if (c.revenues == 1) {
            const AdRevenue& revenue = _attribution->revenues[0];
            EXPECT_EQ(revenue.network, "house");
            EXPECT_DOUBLE_EQ(revenue.revenue, 0.0005);
            EXPECT_EQ(revenue.extra.at("ad_format"), "Collapsible");
            // The text carries 17 significant digits, enough to restore the exact double. 0.0005
            // has no exact binary form, hence the trailing 1.
            EXPECT_EQ(revenue.extra.at("value"), "0.00050000000000000001");
        }
    }
}

TEST_F(CollapsibleBannerTest, AnAppOpenImpressionThatCannotBeBuiltIsWarnedAboutNotFatal) {
    AppOpenAdManager manager;
    manager.Init();
    Drain();
    // With analytics ready, a count of 0 cannot be put down to an event still waiting for
    // readiness; it is the empty adapter that stops it.
    AnalyticsReady();
    _ads->appOpenNotices.onPaid(AdPaidValue{6000, "USD", std::nullopt});
    EXPECT_EQ(Impressions(), 0);
    EXPECT_TRUE(_attribution->revenues.empty());
    EXPECT_EQ(Log().Count(Level::Warning, "Log ad open impression fail!"), 1);
    EXPECT_EQ(Log().Count(Level::Warning, AdMobBanner::LOG_IMPRESSION_FAIL), 0)
        << "the banner's warning is its own";
}

}  // namespace
