/*
 * Drives the interstitial gate of GameManager against scripted ad services, with no real ad and no
 * real waiting. The fixture joins mediation, the overlay and the manager; a test sets what the
 * fake has ready, calls the gate, steps frames and then fires the close or failure notice itself.
 * A run counter shows that the caller continues exactly once, whether nothing is shown, the ad
 * closes or it fails.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../GameTestSupport.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "game/ads/LoadingAdsInter.h"
#include "game/shell/GameManager.h"
#include "sdk/AdMobBanner.h"
#include "sdk/MediationManager.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

using namespace NimbrelSDK;

namespace {

class LoadingAdsInterTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        auto ads = std::make_unique<ScriptedAdsService>();
        // Services takes ownership below, so this raw pointer is how tests script the fake and
        // read its counters. It must not be used after Services::Reset.
        _ads = ads.get();
        Services::SetAds(std::move(ads));
        Services::SetAttribution(std::make_unique<ScriptedAttributionService>());
        Store().SetInt("ads_interval", 0);
        MediationManager::hooks.isDoneLoading = [] { return false; };  // the banner stays out of it
        _mediation = std::make_unique<MediationManager>();
        _mediation->Init();
        _overlay = _scene.Root()->Add<LoadingAdsInter>();
        _overlay->SetActive(false);
        _manager = std::make_unique<GameManager>();
        _manager->loadingAdsInter = _overlay;
    }
    void TearDown() override {
        // The manager and mediation go first, while the services, store and run context they were
        // built on still exist.
        _manager.reset();
        _mediation.reset();
        Services::Reset();
        GameTest::TearDown();
    }
    void Frames(double seconds) {
        // Rounds to whole frames: 0.9 seconds gives 54 and 0.2 gives 12. Tweens and mediation
        // advance here, but no node's Update is called.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            engine::TweenManager::Instance().Update(1.0f / 60, 1.0f / 60);
            _mediation->Tick(1.0f / 60, 1.0f / 60);
        }
    }

    engine::Scene _scene;
    ScriptedAdsService* _ads = nullptr;
    std::unique_ptr<MediationManager> _mediation;
    std::unique_ptr<GameManager> _manager;
    LoadingAdsInter* _overlay = nullptr;
};

TEST_F(LoadingAdsInterTest, WithNothingEligibleTheGateRunsItsCallbackBeforeReturning) {
    for (bool isResume : {false, true}) {
        int runs = 0;
        _manager->ShowLoadingAdsInter(isResume, [&] { ++runs; });
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(_overlay->ActiveSelf());
    }
    _manager->ShowLoadingAdsInter(false, nullptr);  // no callback: nothing to run, nothing breaks
    EXPECT_EQ(_ads->interstitialShows, 0);
}

TEST_F(LoadingAdsInterTest, TheCoverTakesTheCollapsibleBannerDownShowsTheAdAndContinuesOnce) {
    Store().SetInt("show_collap_ad", 1);
    AdMobBanner::SetMobileAdsStarted(true);
    AdMobBanner::Instance()->LoadAd(BANNER_TYPE::COLLAPSIBLE);
    ASSERT_TRUE(_ads->hasCollapsible);
    _ads->interstitialReady = true;
    int runs = 0;
    _manager->ShowLoadingAdsInter(_mediation->IsInterstitialReady(), [&] { ++runs; });
    EXPECT_TRUE(_overlay->ActiveSelf());
    EXPECT_FALSE(_ads->hasCollapsible) << "removed, not hidden";
    EXPECT_EQ(_ads->bannerHides, 0) << "the mediation banner is left alone";
    // 54 frames stop short of the one-second notice; the 12 that follow make 66, or 1.1 seconds,
    // and carry it past.
    Frames(0.9);
    EXPECT_EQ(_ads->interstitialShows, 0) << "a second's notice first";
    Frames(0.2);
    EXPECT_EQ(_ads->interstitialShows, 1);
    EXPECT_EQ(runs, 0);
    // Showing the ad does not continue the game; the callback waits for this notice, which the
    // test has to send.
    _ads->notices.onInterstitialClosed();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(_overlay->ActiveSelf());
    EXPECT_FALSE(_ads->hasCollapsible) << "it comes back only when a screen asks";
}

TEST_F(LoadingAdsInterTest, AnAdThatFailsToShowStillContinuesAndTheMediationBannerIsHidden) {
    // With the collapsible setting at 0 the cover hides the mediation banner, which the test above
    // expects to be left alone.
    Store().SetInt("show_collap_ad", 0);
    _ads->interstitialReady = true;
    int runs = 0;
    _manager->ShowLoadingAdsInter(false, [&] { ++runs; });
    EXPECT_EQ(_ads->bannerHides, 1);
    Frames(1.1);
    // A failed show must end like a close, with the callback run, the overlay down and the showing
    // state cleared.
    _ads->notices.onInterstitialShowFailed("broken");
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(_overlay->ActiveSelf());
    EXPECT_FALSE(MediationManager::IsShowingAds());
}

}  // namespace
