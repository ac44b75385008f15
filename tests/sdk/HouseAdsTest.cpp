/*
 * Exercises the house ad service: how settings and mode turn into options, and how loads and shows
 * report back through notices. Requests return at once and their results arrive during Drain(), so
 * each service test hooks its notices before asking and drains before checking. Nothing here gives
 * the service a place to draw, which is why a ready ad still fails to show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SdkTestSupport.h"
#include "sdk/services/HouseAdsService.h"

using namespace NimbrelSDK;

namespace {

class HouseAdsTest : public sdktest::SdkTest {};

TEST_F(HouseAdsTest, SettingsAndModeDecideFillLatencyAndWhereImpressionsGo) {
    const nlohmann::json settings = {
        {"product_name", "Doll Atelier"},
        {"house_ads",
         {{"fill_rate", 0.5}, {"failure_rate", 2.0}, {"load_latency_seconds", 1.5}, {"looks", {"Witch"}}}}};
    struct Case {
        HouseAdsOptions::Mode mode;
        double fill, failure, latency;
    };
    // Fill overrides the settings with certain, instant success, while NoFill changes only the
    // fill rate and keeps the configured 1.5 s latency. The failure_rate of 2.0 is not a valid
    // rate, so House and NoFill use 0.05.
    for (Case c :
         {Case{HouseAdsOptions::Mode::House, 0.5, 0.05, 1.5}, Case{HouseAdsOptions::Mode::Fill, 1, 0, 0},
          Case{HouseAdsOptions::Mode::NoFill, 0, 0.05, 1.5}}) {
        HouseAdsOptions o = HouseAdsOptions::FromSettings(settings, "/d", c.mode, 3);
        EXPECT_DOUBLE_EQ(o.fillRate, c.fill);
        EXPECT_DOUBLE_EQ(o.failureRate, c.failure) << "an out-of-range rate keeps the default";
        EXPECT_DOUBLE_EQ(o.loadLatencySeconds, c.latency);
        EXPECT_EQ(o.impressionsPath, "/d/ads/impressions.jsonl");
        EXPECT_EQ(o.looks, std::vector<std::string>{"Witch"});
    }
    // An unknown mode gives no value instead of quietly becoming a default.
    EXPECT_FALSE(HouseAdsOptions::ParseMode("always").has_value());
    EXPECT_EQ(HouseAdsOptions::ParseMode(""), HouseAdsOptions::Mode::House);
}

TEST_F(HouseAdsTest, FillModeLoadsOnTheNextFrameAndNoFillModeAlwaysFails) {
    StartApp();
    for (auto [mode, expected] : {std::pair{HouseAdsOptions::Mode::Fill, "ready"},
                                  std::pair{HouseAdsOptions::Mode::NoFill, "no fill"}}) {
        HouseAdsOptions o = HouseAdsOptions::FromSettings(nlohmann::json::object(), "", mode, 1);
        // The mode may keep a latency, as NoFill does; zero lets the result arrive without a wait.
        o.loadLatencySeconds = 0;
        HouseAdsService service(o);
        std::string outcome = "nothing";
        service.notices.onInterstitialReady = [&] { outcome = "ready"; };
        service.notices.onInterstitialLoadFailed = [&](const std::string& e) { outcome = e; };
        service.LoadInterstitial();
        EXPECT_EQ(outcome, "nothing") << "never inside the call";
        Drain();
        EXPECT_EQ(outcome, expected);
        EXPECT_EQ(service.IsInterstitialReady(), outcome == "ready");
    }
}

TEST_F(HouseAdsTest, ShowingWithNowhereToShowFailsInsteadOfHanging) {
    StartApp();
    HouseAdsOptions o =
        HouseAdsOptions::FromSettings(nlohmann::json::object(), "", HouseAdsOptions::Mode::Fill, 1);
    HouseAdsService service(o);
    std::vector<std::string> notices;
    service.notices.onInterstitialShowFailed = [&](const std::string& e) { notices.push_back("inter " + e); };
    service.notices.onRewardedShowFailed = [&](const std::string& e) { notices.push_back("video " + e); };
    service.Init("");
    service.LoadInterstitial();
    Drain();
    // Both must be ready first, so the failures below come from showing and not from loading. The
    // test itself loads only the interstitial; the rewarded video becomes available after Init().
    ASSERT_TRUE(service.IsInterstitialReady());
    ASSERT_TRUE(service.IsRewardedVideoAvailable());
    service.ShowInterstitial();
    service.ShowRewardedVideo();
    Drain();
    EXPECT_EQ(notices, (std::vector<std::string>{"inter nowhere to show it", "video nowhere to show it"}));

    // A collapsible banner that cannot be put on screen loads but is never counted or paid.
    notices.clear();
    service.collapsibleNotices.onLoaded = [&] { notices.push_back("banner loaded"); };
    service.collapsibleNotices.onImpression = [&] { notices.push_back("banner impression"); };
    service.collapsibleNotices.onPaid = [&](const AdPaidValue&) { notices.push_back("banner paid"); };
    service.LoadCollapsibleBanner(AdsService::TEST_BANNER_UNIT_ID, BannerPosition::Bottom,
                                  {{"collapsible", "bottom"}});
    // An impression or paid notice would add another entry, so the one-entry list checks both
    // silences.
    Drain();
    EXPECT_EQ(notices, std::vector<std::string>{"banner loaded"});
}

}  // namespace
