/*
 * Runs the Firebase manager against scripted analytics and remote config services. Init() starts a
 * dependency check and Drain() delivers its answer; a good answer sends the queued event names,
 * raises the init event and starts the remote fetch, whose values are checked against the packaged
 * definitions, stored in Prefs and read back through NB_Data. After a bad answer events stay
 * queued and nothing is fetched. Some tests call FetchDataAsync() directly to run the fetch
 * without Init(). Play-time events come from Update(), measured from the moment of readiness.
 */
#include <gtest/gtest.h>

#include "SdkTestSupport.h"
#include "sdk/FirebaseManager.h"
#include "sdk/NB_Data.h"
#include "sdk/SDKManager.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

using namespace NimbrelSDK;
using Level = engine::LogLevel;
using Outcome = ScriptedRemoteConfigService::FetchOutcome;

namespace {

class FirebaseManagerTest : public sdktest::SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        WriteDefinitions({
            {"show_open_ads", "BOOLEAN", "true"},
            {"show_open_ads_first_open", "BOOLEAN", "false"},
            {"ads_interval", "NUMBER", "45"},
            {"title", "STRING", "packaged"},
            {"list_tab_show", "JSON", "{\"listTabShow\":[1],\"listTabMixDoll\":[]}"},
        });
        auto a = std::make_unique<ScriptedAnalyticsService>();
        auto r = std::make_unique<ScriptedRemoteConfigService>();
        // The pointers are taken before the moves, which leave a and r empty; from then on the
        // fixture only looks at the doubles and does not own them.
        analytics = a.get();
        remote = r.get();
        Services::SetAnalytics(std::move(a));
        Services::SetRemoteConfig(std::move(r));
        StartApp();
        manager = FirebaseManager::Instance();
    }

    // Init and deliver the dependency check and the whole fetch pipeline.
    void InitAndSettle() {
        manager->Init();
        Drain();
    }

    ScriptedAnalyticsService* analytics = nullptr;
    ScriptedRemoteConfigService* remote = nullptr;
    FirebaseManager* manager = nullptr;
};

TEST_F(FirebaseManagerTest, DefinitionsApplyBeforeInit) {
    EXPECT_FALSE(FirebaseManager::IsReady());
    // No fetch has run, so these values come from the packaged text, with "45" read as a number.
    // Key lookup respects case, and an unknown key gives null.
    EXPECT_EQ(NB_Data::GetIntData("ads_interval"), 45);
    EXPECT_EQ(NB_Data::GetStringData("title"), "packaged");
    EXPECT_EQ(manager->GetRemoteConfigData("title")->Type, RemoteConfigData::DATA_TYPE::STRING);
    EXPECT_EQ(manager->GetRemoteConfigData("Title"), nullptr);
}

// The queue holds names only: ev_early is added with level and mode and arrives with no
// parameters.
TEST_F(FirebaseManagerTest, EventsBeforeReadinessArriveLaterByNameOnlyAndOnce) {
    SDKManager::AddTrackingEvent("first_open");
    SDKManager::AddTrackingEvent("ev_early", {{"level", 3}, {"mode", "battle"}});
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_EQ(manager->PendingEvents(), (std::vector<std::string>{"first_open", "ev_early"}));

    // Holding the check opens a gap between Init() and readiness, in which Drain() cannot finish
    // the job and session_start has to join the same queue.
    analytics->holdDependencyCheck = true;
    manager->Init();
    SDKManager::AddTrackingEvent("session_start");  // while the check runs
    Drain();
    EXPECT_TRUE(analytics->events.empty());
    analytics->CompleteDependencyCheck();
    Drain();

    ASSERT_TRUE(FirebaseManager::IsReady());
    ASSERT_EQ(analytics->EventNames(), (std::vector<std::string>{"first_open", "ev_early", "session_start"}));
    for (const auto& e : analytics->events)
        EXPECT_TRUE(e.parameters.empty()) << e.name;
    EXPECT_TRUE(manager->PendingEvents().empty());

    SDKManager::AddTrackingEvent("ev_after", {{"price", 2.5}});
    // No Drain() here: once ready, an event reaches the service inside the call and keeps its
    // parameters.
    ASSERT_EQ(analytics->events.size(), 4u);
    EXPECT_EQ(analytics->events[3].name, "ev_after");
    EXPECT_EQ(analytics->events[3].parameters, (std::vector<Parameter>{{"price", 2.5}}));
    EXPECT_TRUE(manager->PendingEvents().empty());
    EXPECT_EQ(analytics->sessionTimeoutSeconds, 30 * 60);
}

TEST_F(FirebaseManagerTest, ReadinessRaisesTheInitEventOnceAndSetsTheInAppDefaults) {
    int raised = 0;
    bool readyInside = false;
    FirebaseManager::onFirebaseInitSuccess.push_back([&] {
        ++raised;
        readyInside = FirebaseManager::IsReady();
    });
    InitAndSettle();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(readyInside);
    EXPECT_EQ(manager->app, &Services::Analytics());
    // draw_theme is in neither the fixture's definitions nor a scripted outcome, so 1.0 has to
    // come from the in-app defaults.
    EXPECT_EQ(remote->GetValue("draw_theme").AsDouble(), 1.0);
}

TEST_F(FirebaseManagerTest, FailedDependencyCheckKeepsEverythingQueuedForTheRun) {
    analytics->dependencyStatus = DependencyStatus::UnavailableOther;
    int raised = 0;
    FirebaseManager::onFirebaseInitSuccess.push_back([&] { ++raised; });
    SDKManager::AddTrackingEvent("first_open");
    InitAndSettle();
    SDKManager::AddTrackingEvent("ev_later");
    // One hour is past the last milestone at 30 minutes, so a manager that counted time without
    // readiness would send or queue session events here.
    FirebaseManager::SetClock([] { return 3600.0; });
    manager->Update(0);
    EXPECT_FALSE(FirebaseManager::IsReady());
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_EQ(manager->PendingEvents(), (std::vector<std::string>{"first_open", "ev_later"}));
    EXPECT_TRUE(remote->fetchCacheExpirations.empty());
    EXPECT_TRUE(Log().Has(Level::Warning, "UnavailableOther"));
}

TEST_F(FirebaseManagerTest, PlayTimeMilestonesFollowTheGameClock) {
    double now = 100.0;
    // Set before readiness because the time at that moment, 100, becomes the zero point. The
    // lambda captures now by reference, so each assignment below moves the clock.
    FirebaseManager::SetClock([&] { return now; });
    InitAndSettle();
    analytics->events.clear();
    struct Step {
        double minutes;  // since readiness
        std::vector<std::string> sentSoFar;
    };
    const std::vector<Step> steps = {
        {1.99, {}},
        {2.0, {"session_2m"}},
        {4.99, {"session_2m"}},
        {12.0, {"session_2m", "session_5m", "session_10m"}},
        {20.0, {"session_2m", "session_5m", "session_10m", "session_15m", "session_20m"}},
        {30.0, {"session_2m", "session_5m", "session_10m", "session_15m", "session_20m", "session_30m"}},
        {600.0, {"session_2m", "session_5m", "session_10m", "session_15m", "session_20m", "session_30m"}},
    };
    for (const Step& step : steps) {
        // A milestone counts when exactly reached: 2.0 minutes gives 220, which is 120 seconds in.
        // The 12.0 step jumps to 820, and that single Update() sends both session_5m and
        // session_10m, in order; at 600.0 nothing is left to send.
        now = 100.0 + step.minutes * 60.0;
        manager->Update(0);
        EXPECT_EQ(analytics->EventNames(), step.sentSoFar) << step.minutes << " min";
    }
}

TEST_F(FirebaseManagerTest, MilestonesRunOnTheAppsScaledTimeByDefault) {
    InitAndSettle();
    analytics->events.clear();
    // Scaled time adds up to 90 + 0 + 30 = 120 seconds, exactly two minutes. By real time the
    // second frame would already stand at 150 and send session_2m too early.
    GetApp()->RunFrame(90.0f);
    EXPECT_TRUE(analytics->events.empty());
    GetApp()->GetTime().timeScale = 0.0f;  // paused game time does not count
    GetApp()->RunFrame(60.0f);
    EXPECT_TRUE(analytics->events.empty());
    GetApp()->GetTime().timeScale = 1.0f;
    GetApp()->RunFrame(30.0f);
    EXPECT_EQ(analytics->EventNames(), (std::vector<std::string>{"session_2m"}));
}

TEST_F(FirebaseManagerTest, SecondFetchRunsWhateverTheFirstReported) {
    struct Case {
        const char* name;
        Outcome first;
        const char* logged;
    };
    // 1700000000000 is in milliseconds since 1970; divided by 1000 it is the UTC time in the
    // expected message.
    const Case cases[] = {
        {"throttled", Outcome::Throttled(1700000000000), "Fetch throttled until 2023-11-14T22:13:20Z"},
        {"error", Outcome::Error("HTTP 500"), "Fetch failed for unknown reason"},
        {"pending", Outcome::Pending(), "Latest Fetch call still pending."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remote->outcomes = {c.first, Outcome::Success({{"ads_interval", ConfigValue::Number(20)}})};
        remote->fetchCacheExpirations.clear();
        manager->FetchDataAsync();
        Drain();
        EXPECT_TRUE(Log().Has(Level::Info, c.logged));
        // Two entries mean two fetches, and the zero expiration keeps both from being answered
        // from cached values.
        EXPECT_EQ(remote->fetchCacheExpirations, (std::vector<double>{0, 0}));
        EXPECT_EQ(NB_Data::GetIntData("ads_interval"), 20);
        // Clears the stored 20, or the next case could pass on this case's copy.
        Prefs().DeleteAll();
    }
}

TEST_F(FirebaseManagerTest, CopyStoresEachTypeAndKeepsKeysTheServiceDoesNotDefine) {
    Prefs().SetString("title", "from last run");
    remote->outcomes = {Outcome::Success({
        {"show_open_ads", ConfigValue::Bool(false)},
        {"ads_interval", ConfigValue::Number(-7.9)},
        {"list_tab_show", ConfigValue::String("{\"listTabShow\":[2,3],\"listTabMixDoll\":[2]}")},
    })};
    InitAndSettle();
    ASSERT_TRUE(FirebaseManager::IsDoneRemote());
    // Booleans are stored as 0 or 1; the -1 fallback tells a stored false from a missing key.
    EXPECT_EQ(Prefs().GetInt("show_open_ads", -1), 0);
    EXPECT_FALSE(NB_Data::GetBoolData("show_open_ads"));
    // The fraction is cut toward zero, so -7.9 becomes -7, not -8. This definition has no Min or
    // Max, so a negative number is accepted.
    EXPECT_EQ(Prefs().GetInt("ads_interval"), -7);
    EXPECT_EQ(NB_Data::GetJsonData("list_tab_show"), "{\"listTabShow\":[2,3],\"listTabMixDoll\":[2]}");
    EXPECT_EQ(NB_Data::GetStringData("title"), "from last run");
    // Keeping a value means writing nothing: the packaged default is not copied into Prefs.
    EXPECT_FALSE(Prefs().HasKey("show_open_ads_first_open"));
    EXPECT_TRUE(Log().Has(Level::Warning, "not defined by the service keep their stored values: "));
    EXPECT_TRUE(Log().Has(Level::Warning, "show_open_ads_first_open"));
    EXPECT_TRUE(Log().Has(Level::Info, "ads_interval: -7"));
}

// Consoles store every value as text; a NUMBER key has the range the game can
// use. Text that spells the key's type exactly is taken, a number outside the
// range is refused, and a refused value leaves the stored one.
TEST_F(FirebaseManagerTest, TextThatSpellsTheTypeIsTakenAndNumbersOutsideTheirRangeAreRefused) {
    nlohmann::json data = nlohmann::json::array();
    struct Case {
        const char* key;
        const char* type;
        ConfigValue sent;
        int stored;  // -1: refused, the value set before the fetch stays
    };
    const Case cases[] = {
        {"b_text", "BOOLEAN", ConfigValue::String("false"), 0},
        {"b_caps", "BOOLEAN", ConfigValue::String("TRUE"), -1},
        {"b_number", "BOOLEAN", ConfigValue::String("1"), -1},
        {"n_text", "NUMBER", ConfigValue::String("45"), 45},
        {"n_exponent", "NUMBER", ConfigValue::String("4.5e1"), 45},
        {"n_space", "NUMBER", ConfigValue::String(" 45"), -1},
        {"n_trailing", "NUMBER", ConfigValue::String("45s"), -1},
        {"n_negative", "NUMBER", ConfigValue::Number(-5), -1},
        {"n_zero_text", "NUMBER", ConfigValue::String("0"), -1},
        {"n_top", "NUMBER", ConfigValue::Number(3600), 3600},
        {"n_above", "NUMBER", ConfigValue::Number(3601), -1},
    };
    std::map<std::string, ConfigValue> sent;
    for (const Case& c : cases) {
        nlohmann::json entry = {{"VariableName", c.key}, {"Type", c.type}, {"DefaultValue", "1"}};
        // The upper limit is inclusive: 3600 is stored and 3601 refused. The text 0 parses as a
        // number but falls below 10.
        if (std::string(c.type) == "NUMBER") {
            entry["DefaultValue"] = "45";
            entry["Min"] = 10;
            entry["Max"] = 3600;
        }
        data.push_back(entry);
        sent[c.key] = c.sent;
        // 77 lies inside the range and matches no sent value, so finding it afterwards means the
        // fetched value was refused.
        Prefs().SetInt(c.key, 77);
    }
    // Replaces the definitions from SetUp. Init() loads the file again, so this must come before
    // InitAndSettle().
    WriteAsset("RemoteConfig/RemoteConfigData.json", nlohmann::json{{"Data", data}}.dump());
    remote->outcomes = {Outcome::Success(sent)};
    InitAndSettle();
    ASSERT_TRUE(FirebaseManager::IsDoneRemote());
    for (const Case& c : cases)
        EXPECT_EQ(Prefs().GetInt(c.key), c.stored < 0 ? 77 : c.stored) << c.key;
    EXPECT_TRUE(Log().Has(Level::Error, "-5 is outside its range"));
}

TEST_F(FirebaseManagerTest, WithoutDefinitionsNothingIsCopiedAndRemoteIsNotDone) {
    std::filesystem::remove(AssetDir() / "RemoteConfig/RemoteConfigData.json");
    manager->Init();  // loads the definitions again: now missing
    remote->outcomes = {Outcome::Success({{"ads_interval", ConfigValue::Number(5)}})};
    Drain();
    EXPECT_FALSE(FirebaseManager::IsDoneRemote());
    // The service did send ads_interval as 5, but without a definition for the key the value is
    // not stored.
    EXPECT_FALSE(Prefs().HasKey("ads_interval"));
    EXPECT_GE(Log().Count(Level::Warning, "Remote Config not set"), 2);
}

// The ad will show when show_open_ads is on and either the user is not new or first-open ads are
// on. So {true, false, 1} shortens the wait, while {true, false, 0} and {true, true, 1} keep it.
TEST_F(FirebaseManagerTest, LoadingScreenEndsEarlyOnlyWhenNoAppOpenAdWillShow) {
    struct Case {
        bool showOpenAds;
        bool showOnFirstOpen;
        int isNewUser;
        bool decreased;
    };
    const Case cases[] = {
        {false, true, 0, true},  {false, false, 1, true}, {true, false, 1, true},
        {true, false, 0, false}, {true, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.showOpenAds << c.showOnFirstOpen << c.isNewUser);
        Prefs().SetInt("isNewUserAOA", c.isNewUser);
        remote->outcomes = {Outcome::Success({}),
                            Outcome::Success({
                                {"show_open_ads", ConfigValue::Bool(c.showOpenAds)},
                                {"show_open_ads_first_open", ConfigValue::Bool(c.showOnFirstOpen)},
                            })};
        std::vector<std::pair<float, bool>> calls;
        // The callback holds a reference to this pass's calls, so it is replaced on the next pass
        // and cleared after the loop.
        FirebaseManager::SetDecreaseTimeLoading([&](float t, bool ignore) { calls.emplace_back(t, ignore); });
        manager->FetchDataAsync();
        Drain();
        if (c.decreased) {
            EXPECT_EQ(calls, (std::vector<std::pair<float, bool>>{{3.0f, false}}));
        } else {
            EXPECT_TRUE(calls.empty());
        }
    }
    // No loading screen: nothing to tell, and the pipeline still completes.
    FirebaseManager::SetDecreaseTimeLoading(nullptr);
    // show_open_ads is off, the case that would shorten the wait, so the pipeline does come to the
    // absent callback.
    remote->outcomes = {Outcome::Success({}),
                        Outcome::Success({{"show_open_ads", ConfigValue::Bool(false)}})};
    manager->FetchDataAsync();
    Drain();
    EXPECT_TRUE(FirebaseManager::IsDoneRemote());
}

}  // namespace
