// The collapsible banner through the real game on house ads that always
// fill: its expanded form opening and folding as the banner's type, its paid
// impressions, a tap on it skipping the next app-open ad, and the expanded
// form never covering a popup.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <SDL2/SDL.h>
#include <nlohmann/json.hpp>

#include "game/data/UserData.h"
#include "scenarios/ScenarioFixture.h"
#include "sdk/AdMobBanner.h"
#include "sdk/MediationManager.h"
#include "sdk/services/HouseAdsLayer.h"
#include "sdk/services/HouseAdsService.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

namespace {

using NimbrelSDK::AdMobBanner;
using NimbrelSDK::BANNER_TYPE;
using NimbrelSDK::MediationManager;

class CollapsibleBannerScenario : public ::testing::Test, protected scenario::GameScenario {
protected:
    void SetUp() override { CreateDataFolder("doll-collapsible-"); }
    void TearDown() override {
        _game.reset();
        RemoveDataFolder();
    }

    // The game on house ads that fill at once, past its loading screen, on the battle screen the
    // player chose from home (so returns to the game may show the app-open ad).
    void StartOnBattleScreen() {
        GameBoot::ResetForTesting();
        auto analytics = std::make_unique<NimbrelSDK::ScriptedAnalyticsService>();
        _analytics = analytics.get();
        NimbrelSDK::Services::SetAnalytics(std::move(analytics));
        UseHouseAdsThatFill();
        _game = std::make_unique<engine::GameDriver>(RunOptions());
        ASSERT_TRUE(_game->Boot()) << _game->Error();
        _game->Step(12);
        if (_game->Visible("Main/Ads/AppOpen")) {
            ASSERT_TRUE(_game->Tap("Main/Ads/AppOpen/BtnContinue"));
            _game->Step(2);
        }
        ASSERT_FALSE(_game->Visible("Main/LoadingUI"));
        ASSERT_TRUE(_game->Tap("Main/Home/BtnBattle"));
        _game->Step(2.6);
        ASSERT_TRUE(_game->Visible("Main/GamePlay"));
        ASSERT_TRUE(UserData::Instance()->IsReadyResume());
    }
    // The player leaves the game and comes back; true when the app-open ad greets the return.
    bool LeaveAndComeBack() {
        SDL_Event event{};
        event.type = SDL_APP_WILLENTERBACKGROUND;
        _game->GetApp().HandleEvent(event);
        _game->Step(1);
        event.type = SDL_APP_DIDENTERFOREGROUND;
        _game->GetApp().HandleEvent(event);
        _game->Step(1);
        const bool shown = _game->Visible("Main/Ads/AppOpen");
        if (shown) {
            EXPECT_TRUE(_game->Tap("Main/Ads/AppOpen/BtnContinue"));
            _game->Step(3);  // past the reload back-off, so the next return has an ad again
        }
        return shown;
    }
    bool Expanded() { return _game->Visible("Main/Ads/Banner/Expanded"); }
    int CollapsibleImpressions() const {
        int n = 0;
        for (const auto& e : _analytics->events) {
            if (e.name == "ad_impression" && e.parameters.size() == 6 &&
                e.parameters[3] == NimbrelSDK::Parameter("ad_format", "Collapsible"))
                ++n;
        }
        return n;
    }

    std::unique_ptr<engine::GameDriver> _game;
    NimbrelSDK::ScriptedAnalyticsService* _analytics = nullptr;
};

TEST_F(CollapsibleBannerScenario, TheExpandedFormSetsTheTypeAsItOpensAndFoldsAndEveryFillIsPaid) {
    StartOnBattleScreen();
    AdMobBanner* banner = AdMobBanner::Instance();
    ASSERT_TRUE(Expanded()) << "the screen change loaded the banner expanded";
    EXPECT_EQ(banner->BannerType(), BANNER_TYPE::COLLAPSIBLE);
    const int paid = CollapsibleImpressions();
    EXPECT_GE(paid, 1);

    ASSERT_TRUE(_game->Tap("Main/Ads/Banner/Expanded/BtnCollapse"));
    _game->Step(0.1);
    EXPECT_FALSE(Expanded());
    EXPECT_TRUE(_game->Visible("Main/Ads/Banner")) << "folded into its strip";
    EXPECT_EQ(banner->BannerType(), BANNER_TYPE::NORMAL);

    // Shown again in the form the notices left: the strip alone, paid again.
    banner->Show();
    _game->Step(0.1);
    EXPECT_FALSE(Expanded());
    EXPECT_EQ(CollapsibleImpressions(), paid + 1);

    banner->LoadAd(BANNER_TYPE::COLLAPSIBLE);
    _game->Step(0.1);
    ASSERT_TRUE(Expanded());
    _game->Step(NimbrelSDK::HouseAdsLayer::EXPANDED_SECONDS);
    EXPECT_FALSE(Expanded()) << "it folds by itself";
    EXPECT_EQ(banner->BannerType(), BANNER_TYPE::NORMAL);
}

TEST_F(CollapsibleBannerScenario, ATapOnTheBannerSkipsTheNextAppOpenAdAndTheOneAfterShows) {
    StartOnBattleScreen();
    EXPECT_FALSE(LeaveAndComeBack()) << "the first return after the ads started is skipped";
    EXPECT_TRUE(LeaveAndComeBack()) << "a plain return shows the app-open ad";
    EXPECT_TRUE(LeaveAndComeBack()) << "and so does the next one";

    ASSERT_TRUE(_game->Tap("Main/Ads/Banner"));
    _game->Step(0.1);
    EXPECT_TRUE(MediationManager::IsSkipResumeAds);
    EXPECT_FALSE(LeaveAndComeBack()) << "back from the advertiser: no app-open ad";
    EXPECT_TRUE(LeaveAndComeBack()) << "the following return shows it again";
}

TEST_F(CollapsibleBannerScenario, APopupFoldsTheExpandedBannerAndTheBannerItLoadsStaysAStrip) {
    StartOnBattleScreen();
    AdMobBanner* banner = AdMobBanner::Instance();
    ASSERT_TRUE(Expanded());
    ASSERT_TRUE(_game->Tap("Main/GamePlay/BtnFreeDiamond"));
    _game->Step(0.1);
    ASSERT_TRUE(_game->Visible("Main/Popups/PopupFreeDiamond"));
    EXPECT_FALSE(Expanded()) << "the popup's lower part stays uncovered";
    EXPECT_TRUE(_game->Visible("Main/Ads/Banner"));
    EXPECT_EQ(banner->BannerType(), BANNER_TYPE::NORMAL) << "its folding was heard";
    _game->Step(NimbrelSDK::HouseAdsLayer::EXPANDED_SECONDS);
    EXPECT_FALSE(Expanded()) << "the banner the popup asked for came as a strip";

    ASSERT_TRUE(_game->Tap("Main/Popups/PopupFreeDiamond/BtnClose"));
    _game->Step(1);
    ASSERT_FALSE(_game->Visible("Main/Popups/PopupFreeDiamond"));
    banner->LoadAd(BANNER_TYPE::COLLAPSIBLE);
    _game->Step(0.1);
    EXPECT_TRUE(Expanded()) << "with no popup open it opens expanded again";
}

}  // namespace
