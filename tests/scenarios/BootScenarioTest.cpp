// The game booted headless from a fresh data folder, played by node path, then
// started again on the same folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources/Resources.h"
#include "engine/storage/Prefs.h"
#include "game/data/UserData.h"
#include "game/data/WaifuHelper.h"
#include "scenarios/ScenarioFixture.h"
#include "sdk/FirebaseManager.h"
#include "sdk/NB_Settings.h"

namespace {

namespace fs = std::filesystem;

class BootScenario : public ::testing::Test, protected scenario::GameScenario {
protected:
    void SetUp() override { CreateDataFolder("doll-boot-"); }
    void TearDown() override { RemoveDataFolder(); }

    // Event names of the analytics log, oldest first.
    std::vector<std::string> LoggedEvents() const {
        std::vector<std::string> names;
        std::ifstream in(_dir / "analytics" / "events.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            auto event = nlohmann::json::parse(line, nullptr, false);
            if (event.is_object() && event.contains("name"))
                names.push_back(event["name"].get<std::string>());
        }
        return names;
    }
    static int Count(const std::vector<std::string>& names, const std::string& name) {
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
};

TEST_F(BootScenario, FirstRunReachesThePlayScreenAndASecondRunIsNoLongerNew) {
    {
        auto game = Start();
        ASSERT_TRUE(game->Visible("Main/LoadingUI"));
        // The cover takes the press: nothing beneath it reacts.
        game->Step(1.0);
        EXPECT_TRUE(game->Tap("Main/Home/BtnBattle"));
        game->Step(2.5);
        EXPECT_FALSE(game->Visible("Main/GamePlay"));

        game->Step(8.0);
        EXPECT_FALSE(game->Visible("Main/LoadingUI"));
        EXPECT_TRUE(game->Visible("Main/Home"));
        ASSERT_TRUE(game->Tap("Main/Home/BtnBattle"));
        EXPECT_TRUE(game->Visible("Main/Transition"));
        game->Step(2.5);
        EXPECT_TRUE(game->Visible("Main/GamePlay"));
        EXPECT_FALSE(game->Visible("Main/Home"));
        EXPECT_FALSE(game->Visible("Main/Transition"));
        EXPECT_EQ(game->TextOf("Main/GamePlay/TxtMode"), "Battle");

        // Back home through the quit prompt and the ad gate (no interstitial yet: at once), then into
        // dress-up.
        ASSERT_TRUE(game->Tap("Main/GamePlay/BtnBack"));
        game->Step(0.5);
        ASSERT_TRUE(game->Tap("Main/Popups/PopupAskQuit/Panel/BtnYes"));
        game->Step(2.5);
        EXPECT_TRUE(game->Visible("Main/Home"));
        // Leaving offers the rating prompt, and with it offered the daily reward opens too.
        for (const char* popup : {"Main/Popups/PopupDailyReward", "Main/Popups/PopupRating"}) {
            EXPECT_TRUE(game->Visible(popup)) << popup;
            game->Tap(std::string(popup) + "/BtnClose");
            game->Step(0.5);
        }
        game->Step(4.0);  // the collapsible banner folds
        ASSERT_TRUE(game->Tap("Main/Home/BtnDressUp"));
        game->Step(2.5);
        EXPECT_EQ(game->TextOf("Main/GamePlay/TxtMode"), "Dress Up");
    }
    {
        auto prefs = engine::Prefs::Open(_dir.string());
        engine::Resources assets(DOLL_ASSET_DIR, nullptr);
        EXPECT_EQ(prefs->GetInt("isNewUser", 7), 0);
        EXPECT_EQ(prefs->GetString("currentVersion"), NimbrelSDK::NB_Settings::Load(assets).version);
        EXPECT_FALSE(prefs->GetString("currentVersion").empty());
        EXPECT_EQ(prefs->GetInt("startLevelCount"), 1);
        EXPECT_EQ(prefs->GetInt("isNewUserAOA", 7), 0);
    }
    const auto first = LoggedEvents();
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], "first_open");
    EXPECT_EQ(first[1], "session_start");
    EXPECT_EQ(Count(first, "start_level_1"), 2);  // battle, then dress-up before any win

    {
        auto game = Start();
        game->Step(11.0);
        EXPECT_TRUE(game->Visible("Main/Home"));
    }
    const auto both = LoggedEvents();
    EXPECT_EQ(Count(both, "first_open"), 1);
    EXPECT_EQ(Count(both, "session_start"), 2);
}

// The input blocker sits above the views: while it is up a tap on a home button starts nothing.
TEST_F(BootScenario, InputBlockerSwallowsTapsUntilItIsHidden) {
    auto game = Start();
    game->Step(11.0);
    ASSERT_TRUE(game->Visible("Main/Home"));
    ASSERT_NE(Kurumi::Instance(), nullptr);
    Kurumi::Instance()->BlockUI(true);
    game->Step(0.1);
    game->Tap("Main/Home/BtnBattle");
    game->Step(0.1);
    EXPECT_FALSE(game->Visible("Main/Transition"));
    Kurumi::Instance()->BlockUI(false);
    game->Step(0.1);
    ASSERT_TRUE(game->Tap("Main/Home/BtnBattle"));
    EXPECT_TRUE(game->Visible("Main/Transition"));
}

// With consent given on an earlier start the boot starts the tracking layer within its first
// frames and the profile's deferred loading runs once, 2.5 s after the consent outcome.
TEST_F(BootScenario, BootWithConsentGivenStartsTrackingAndLoadsDeferredDataOnce) {
    auto game = Start();
    game->StepFrames(5);
    EXPECT_TRUE(NimbrelSDK::FirebaseManager::IsReady());
    ASSERT_NE(UserData::Instance(), nullptr);
    EXPECT_EQ(UserData::Instance()->DeferredLoadRuns(), 0);
    game->Step(2.3);
    EXPECT_EQ(UserData::Instance()->DeferredLoadRuns(), 0);
    game->Step(0.3);
    EXPECT_EQ(UserData::Instance()->DeferredLoadRuns(), 1);
    game->Step(10.0);
    EXPECT_EQ(UserData::Instance()->DeferredLoadRuns(), 1);
}

}  // namespace
