// Rewarded videos and interstitials through the real game on house ads that
// always fill: the cards on screen, the player's taps, what is paid and what
// is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/Prefs.h"
#include "game/data/UserData.h"
#include "game/progression/PopupTaskController.h"
#include "game/shell/GameManager.h"
#include "game/shell/UIManager.h"
#include "scenarios/ScenarioFixture.h"
#include "sdk/Interstitials.h"
#include "sdk/MediationManager.h"
#include "sdk/NB_Settings.h"
#include "sdk/services/HouseAdsService.h"
#include "sdk/services/Services.h"

namespace {

using NimbrelSDK::MediationManager;

class AdsScenario : public ::testing::Test, protected scenario::GameScenario {
protected:
    void SetUp() override { CreateDataFolder("doll-ads-"); }
    void TearDown() override { RemoveDataFolder(); }

    // The game just started, with house ads that fill at once and today's tasks holding task 6.
    std::unique_ptr<engine::GameDriver> StartFilled() {
        // The reset and the choice of ad service come before Boot, because ads start on the first
        // frame.
        GameBoot::ResetForTesting();
        UseHouseAdsThatFill();
        auto game = std::make_unique<engine::GameDriver>(RunOptions());
        EXPECT_TRUE(game->Boot()) << game->Error();
        game->Step(
            0.5);  // ads start on the first frame and fill at once; the loading cover lies beneath them
        // All five tasks start at zero with nothing left to claim, so later changes in task 6 or
        // the unclaimed count come from what the test does.
        UserData::Instance()->SaveItemTaskProgress({{1, 0}, {6, 0}, {2, 0}, {3, 0}, {4, 0}}, {0, 0, 0, 0, 0});
        UserData::Instance()->SetUnClaimTaskLeft(0);
        return game;
    }
    std::vector<std::string> ImpressionFormats(engine::GameDriver& game) {
        // Flushed first so that impressions still waiting to be written are in the file when it is
        // read.
        NimbrelSDK::Services::Flush();
        std::vector<std::string> formats;
        std::ifstream in(std::filesystem::path(game.DataDir()) / "ads" / "impressions.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto record = nlohmann::json::parse(line);
            EXPECT_GT(record["revenue"].get<double>(), 0.0);
            // Banner records are checked for revenue like the rest but left out of the list, which
            // the tests compare against the full-screen ads they opened.
            if (record["placement"] != "CollapsibleBanner")
                formats.push_back(record["format"]);
        }
        return formats;
    }
    // Gives -1 when task 6 is not in the list, so a missing task cannot pass for one without
    // progress.
    int Task6() {
        for (auto [id, progress] : UserData::Instance()->LoadItemTaskProgress()) {
            if (id == 6)
                return progress;
        }
        return -1;
    }
};

TEST_F(AdsScenario, ARewardedVideoWatchedToTheEndPaysOnceAndCountsTheTask) {
    auto game = StartFilled();
    // Collects every answer instead of the last one, so a reward paid twice would show as a second
    // entry.
    std::vector<bool> answers;
    MediationManager::Instance()->ShowRewarded([&](bool r) { answers.push_back(r); });
    game->Step(0.1);
    ASSERT_TRUE(game->Visible("Main/Ads/Rewarded"));
    EXPECT_TRUE(MediationManager::IsShowingAds());
    game->Step(5.0);
    EXPECT_EQ(answers, std::vector<bool>{true}) << "paid when the countdown ends";
    ASSERT_TRUE(game->Tap("Main/Ads/Rewarded/BtnClose"));
    game->Step(0.1);
    EXPECT_FALSE(game->Visible("Main/Ads/Rewarded"));
    EXPECT_EQ(answers, std::vector<bool>{true}) << "closing after the reward pays nothing more";
    EXPECT_EQ(Task6(), 1);
    // One video is enough to complete task 6, which moves the unclaimed count from 0 to 1.
    EXPECT_EQ(UserData::Instance()->UnClaimTaskLeft(), 1);
    EXPECT_FALSE(MediationManager::IsShowingAds());

    // A rewarded video closed early pays nothing and leaves the task alone.
    game->Step(0.5);
    MediationManager::Instance()->ShowRewarded([&](bool r) { answers.push_back(r); });
    // Two seconds fall short of the countdown, so closing now answers false.
    game->Step(2.0);
    ASSERT_TRUE(game->Tap("Main/Ads/Rewarded/BtnClose"));
    game->Step(0.2);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_EQ(UserData::Instance()->UnClaimTaskLeft(), 1);
    // Both videos count as impressions, since they were shown, although only the first one paid.
    EXPECT_EQ(ImpressionFormats(*game), (std::vector<std::string>{"rewarded_video", "rewarded_video"}));
}

TEST_F(AdsScenario, TheInterstitialGateWaitsForTheAdAndItsCloseButton) {
    auto game = StartFilled();
    // With no interval to wait out, the interstitial is ready straight after the start.
    engine::RunContext::Current().prefs->SetInt("ads_interval", 0);  // as the remote configuration may set it
    auto* mediation = MediationManager::Instance();
    ASSERT_TRUE(mediation->IsInterstitialReady());
    int continued = 0;
    GameManager::Instance()->ShowLoadingAdsInter(mediation->IsInterstitialReady(), [&] { ++continued; });
    // The cover is up before any frame has run; the ad itself follows about a second later.
    EXPECT_TRUE(game->Visible("Main/LoadingAdsInter"));
    game->Step(1.1);
    ASSERT_TRUE(game->Visible("Main/Ads/Interstitial"));
    EXPECT_FALSE(game->Visible("Main/Ads/Interstitial/BtnClose"));
    EXPECT_FALSE(game->Tap("Main/Ads/Interstitial/BtnClose")) << "no way out before the close delay";
    // Carries the ad past its close delay, after which the button that was hidden above can be
    // tapped.
    game->Step(3.0);
    ASSERT_TRUE(game->Tap("Main/Ads/Interstitial/BtnClose"));
    game->Step(0.1);
    // The callback has run exactly once, after the ad was closed.
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(game->Visible("Main/LoadingAdsInter"));
    // Only 0.1 s has passed since the close. A timer running on from the start of the game would
    // read more than 4 s by now.
    EXPECT_LT(mediation->InterAd().TimeInter(), 0.5f) << "the interval starts again at the close";
    EXPECT_EQ(ImpressionFormats(*game), std::vector<std::string>{"interstitial"});
}

}  // namespace
