// The consent step as the real game runs it: every ad, tracking, attribution
// and remote-configuration call the game makes goes into one ordered log, so
// a call made before the consent outcome, or out of order after it, shows.
// The second half plays the game's own form by its buttons across restarts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/Prefs.h"
#include "game/ads/UMPManager.h"
#include "game/data/UserData.h"
#include "game/shell/LoadingUI.h"
#include "scenarios/ScenarioFixture.h"
#include "sdk/FirebaseManager.h"
#include "sdk/MediationManager.h"
#include "sdk/NB_Config.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

namespace {

using namespace NimbrelSDK;

using CallLog = std::vector<std::string>;

// Shared pattern of the Logged services below: an override first appends its name to the log, then
// forwards to the scripted base, so the scripted behaviour stays as it was. Logging first keeps
// the order true even if the base runs a callback inside the call and that callback reaches
// another service.
class LoggedAnalytics : public ScriptedAnalyticsService {
public:
    explicit LoggedAnalytics(CallLog& log) : _log(log) {}
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override {
        _log.push_back("analytics.CheckDependencies");
        ScriptedAnalyticsService::CheckAndFixDependenciesAsync(std::move(done));
    }
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override {
        _log.push_back("analytics.LogEvent " + name);
        ScriptedAnalyticsService::LogEvent(name, parameters);
    }
    void SetSessionTimeout(double seconds) override {
        _log.push_back("analytics.SetSessionTimeout");
        ScriptedAnalyticsService::SetSessionTimeout(seconds);
    }

private:
    // Held by reference because the services of one run write into a single list, which is what
    // makes order across services comparable. The list has to outlive the service.
    CallLog& _log;
};

class LoggedRemoteConfig : public ScriptedRemoteConfigService {
public:
    explicit LoggedRemoteConfig(CallLog& log) : _log(log) {}
    void FetchAsync(double cacheExpirationSeconds, std::function<void()> done) override {
        _log.push_back("remote.Fetch");
        ScriptedRemoteConfigService::FetchAsync(cacheExpirationSeconds, std::move(done));
    }

private:
    CallLog& _log;
};

class LoggedAttribution : public ScriptedAttributionService {
public:
    explicit LoggedAttribution(CallLog& log) : _log(log) {}
    void SetHost(const std::string& prefix, const std::string& name) override {
        _log.push_back("attribution.SetHost");
        ScriptedAttributionService::SetHost(prefix, name);
    }
    // The event name becomes part of the entry, while the values are passed on without being
    // logged.
    void SendEvent(const std::string& name, const std::map<std::string, std::string>& values) override {
        _log.push_back("attribution.SendEvent " + name);
        ScriptedAttributionService::SendEvent(name, values);
    }
    void StartAdRevenue() override {
        _log.push_back("attribution.StartAdRevenue");
        ScriptedAttributionService::StartAdRevenue();
    }

private:
    CallLog& _log;
};

class LoggedGameAnalytics : public ScriptedGameAnalyticsService {
public:
    explicit LoggedGameAnalytics(CallLog& log) : _log(log) {}
    void Initialize() override {
        _log.push_back("gameAnalytics.Initialize");
        ScriptedGameAnalyticsService::Initialize();
    }

private:
    CallLog& _log;
};

class LoggedAds : public ScriptedAdsService {
public:
    explicit LoggedAds(CallLog& log) : _log(log) {}
    // The key is part of the entry, so a search must spell it out, as in "ads.SetMetaData
    // is_consent"; the value is not logged.
    void SetMetaData(const std::string& key, const std::string& value) override {
        _log.push_back("ads.SetMetaData " + key);
        ScriptedAdsService::SetMetaData(key, value);
    }
    void Init(const std::string& key) override {
        _log.push_back("ads.Init");
        ScriptedAdsService::Init(key);
    }
    void LoadInterstitial() override {
        _log.push_back("ads.LoadInterstitial");
        ScriptedAdsService::LoadInterstitial();
    }
    void ShowInterstitial() override {
        _log.push_back("ads.ShowInterstitial");
        ScriptedAdsService::ShowInterstitial();
    }
    void ShowRewardedVideo() override {
        _log.push_back("ads.ShowRewardedVideo");
        ScriptedAdsService::ShowRewardedVideo();
    }
    void LoadBanner(BannerPosition position) override {
        _log.push_back("ads.LoadBanner");
        ScriptedAdsService::LoadBanner(position);
    }
    void DisplayBanner() override {
        _log.push_back("ads.DisplayBanner");
        ScriptedAdsService::DisplayBanner();
    }
    // Entries starting with "mobileAds." mark the calls for the mobile ads SDK and those starting
    // with "ads." the mediation calls, although both arrive through this one service.
    void InitializeMobileAds(std::function<void()> ready) override {
        _log.push_back("mobileAds.Init");
        ScriptedAdsService::InitializeMobileAds(std::move(ready));
    }
    void LoadAppOpenAd(const std::string& unitId) override {
        _log.push_back("mobileAds.LoadAppOpenAd");
        ScriptedAdsService::LoadAppOpenAd(unitId);
    }
    void ShowAppOpenAd() override {
        _log.push_back("mobileAds.ShowAppOpenAd");
        ScriptedAdsService::ShowAppOpenAd();
    }
    void LoadCollapsibleBanner(const std::string& unitId, BannerPosition position,
                               const std::map<std::string, std::string>& extras) override {
        _log.push_back("ads.LoadCollapsibleBanner");
        ScriptedAdsService::LoadCollapsibleBanner(unitId, position, extras);
    }

private:
    CallLog& _log;
};

// Fixture for runs that share one data folder: a test may call Boot several times, and what an
// earlier run stored is there for the next.
class ConsentScenario : public ::testing::Test, protected scenario::GameScenario {
protected:
    void SetUp() override { CreateDataFolder("doll-consent-"); }
    // The game goes before the folder, so that no run is still using the files when they are
    // removed.
    void TearDown() override {
        _game.reset();
        RemoveDataFolder();
    }

    // A run on the folder with every outside service logging into _log; the consent service is
    // the one given, or the game's own (answering as `answer` does: "" asks the player).
    void Boot(std::unique_ptr<ScriptedConsentService> consent, const std::string& answer = "") {
        // The old run ends before the log is cleared, so calls it makes while shutting down do not
        // count for the new one.
        _game.reset();
        GameBoot::ResetForTesting();
        _log.clear();
        // The logging services go in after the reset and before the driver is created, so the
        // first call of the run is already recorded.
        Services::SetAnalytics(std::make_unique<LoggedAnalytics>(_log));
        Services::SetRemoteConfig(std::make_unique<LoggedRemoteConfig>(_log));
        Services::SetAttribution(std::make_unique<LoggedAttribution>(_log));
        Services::SetGameAnalytics(std::make_unique<LoggedGameAnalytics>(_log));
        Services::SetAds(std::make_unique<LoggedAds>(_log));
        // The raw pointer has to be taken before the move below empties `consent`. It is null when
        // the game's own consent service is used.
        _consent = consent.get();
        if (consent)
            Services::SetConsent(std::move(consent));
        engine::GameDriver::Options options;
        options.scene = "Main";
        options.dataDir = _dir.string();
        options.consent = answer;
        _game = std::make_unique<engine::GameDriver>(options);
        // A gtest ASSERT can only be used in a function returning void, so Boot reports failure
        // this way and not through a result.
        ASSERT_TRUE(_game->Boot()) << _game->Error();
    }

    // Where `call` first appears in the log; -1 when it never does.
    int At(const std::string& call) const {
        // Matches the whole entry, so "ads.Init" does not find "mobileAds.Init".
        auto it = std::find(_log.begin(), _log.end(), call);
        return it == _log.end() ? -1 : static_cast<int>(it - _log.begin());
    }
    // One call per line. An empty text therefore means that no logged call was made at all, which
    // is how the tests state that nothing started.
    std::string LogText() const {
        std::string text;
        for (const std::string& call : _log)
            text += call + "\n";
        return text;
    }

    CallLog _log;
    // Not owned: the service belongs to Services once Boot has handed it over. Tests use it to
    // inspect the request and to answer the form.
    ScriptedConsentService* _consent = nullptr;
    std::unique_ptr<engine::GameDriver> _game;
};

TEST_F(ConsentScenario, NothingIsRequestedOrTrackedBeforeTheOutcomeAndOnlyWhatItAllowsAfter) {
    // canRequestAds is what the consent service reports, servicesStart what the game must do, and
    // the two differ on purpose. After a form error ads could be requested yet nothing starts;
    // after a failed information update they could not, yet the services start.
    struct Case {
        const char* name;
        std::string infoUpdateError;
        bool formRequired;
        std::string formError;
        bool canRequestAds;
        bool servicesStart;
    };
    const Case cases[] = {
        {"accepted", "", true, "", true, true},
        {"refused", "", true, "", false, false},
        {"form error", "", true, "the form did not load", true, false},
        {"no form needed", "", false, "", true, true},
        {"information update failed", "offline", false, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case needs a new folder, because a stored profile would make it a later start and
        // "first_open" is expected in the log. The run is ended first since it uses the folder
        // about to be removed.
        _game.reset();
        RemoveDataFolder();
        CreateDataFolder("doll-consent-");
        auto consent = std::make_unique<ScriptedConsentService>();
        consent->infoUpdateError = c.infoUpdateError;
        consent->formRequired = c.formRequired;
        consent->formError = c.formError;
        consent->canRequestAds = c.canRequestAds;
        // Keeps the form open until AnswerForm is called, which gives the test time to look at the
        // state before the outcome. It makes no difference in the cases without a form.
        consent->holdForm = true;
        Boot(std::move(consent));
        _game->StepFrames(4);
        // One request per start. This is an ASSERT because the checks after it mean nothing if the
        // consent step has not run.
        ASSERT_EQ(_consent->infoUpdates, 1);
        EXPECT_FALSE(_consent->lastParameters.tagForUnderAgeOfConsent);
        if (c.formRequired) {
            ASSERT_TRUE(_consent->FormShowing());
            // The player takes their time: the loading bar waits, nothing is asked of any service.
            _game->Step(15.0);
            EXPECT_EQ(LogText(), "") << "before the outcome";
            EXPECT_FALSE(UMPManager::Instance()->IsOutcomeKnown());
            ASSERT_NE(LoadingUI::Instance(), nullptr) << "the cover waits for the answer";
            // The cover exists but its bar has not started, so the time the player spends on the
            // form is not taken from the loading time.
            EXPECT_FALSE(LoadingUI::Instance()->IsStart());
            EXPECT_EQ(UserData::Instance()->DeferredLoadRuns(), 0);
            // The result was fixed through formError and canRequestAds before the boot; this call
            // only releases it.
            _consent->AnswerForm();
        }
        _game->StepFrames(4);
        EXPECT_TRUE(UMPManager::Instance()->IsOutcomeKnown());
        _game->Step(3.0);
        // The count was 0 while the form was open and must now be exactly 1, so a second load
        // would fail here as well.
        EXPECT_EQ(UserData::Instance()->DeferredLoadRuns(), 1) << "the profile loads in every outcome";
        if (!c.servicesStart) {
            // Waits far beyond the usual start, so a service started late by a timer would still
            // show up in the log.
            _game->Step(30.0);
            EXPECT_EQ(LogText(), "") << "nothing may start";
            EXPECT_FALSE(FirebaseManager::IsReady());
            EXPECT_FALSE(MediationManager::Instance()->IsInitialized());
            EXPECT_EQ(LoadingUI::Instance(), nullptr) << "the game goes on without ads";
            // The order below applies only to cases where the services start.
            continue;
        }
        // Attribution and game analytics, then tracking and remote values, mediation, the mobile ads SDK.
        const std::vector<std::string> order = {
            "attribution.SetHost",
            "gameAnalytics.Initialize",
            "attribution.StartAdRevenue",
            "analytics.CheckDependencies",
            "ads.SetMetaData is_consent",
            "ads.Init",
            "ads.LoadInterstitial",
            "mobileAds.Init",
            "analytics.LogEvent first_open",
            "analytics.LogEvent session_start",
            "remote.Fetch",
        };
        // Neighbours are compared in pairs, which fixes the whole sequence while leaving room for
        // other calls in between.
        for (size_t i = 0; i < order.size(); ++i) {
            // Presence needs its own check: a missing call gives -1, which is smaller than any
            // real position and would pass as "before" the next entry.
            EXPECT_GE(At(order[i]), 0) << order[i] << " missing from\n" << LogText();
            if (i > 0) {
                EXPECT_LT(At(order[i - 1]), At(order[i])) << order[i - 1] << " before " << order[i] << "\n"
                                                          << LogText();
            }
        }
        // Kept out of the list because its place among the analytics calls is left open; it only
        // has to follow its own SDK's start. If the load is missing, -1 on the right makes this
        // fail.
        EXPECT_LT(At("mobileAds.Init"), At("mobileAds.LoadAppOpenAd")) << LogText();
        EXPECT_TRUE(FirebaseManager::IsReady());
    }
}

// The game's own form: shown on a first start above the loading cover, its answer kept, and
// changed from the settings popup.
TEST_F(ConsentScenario, TheFormAsksOnceKeepsTheAnswerAndTheSettingsChangeIt) {
    // No scripted service and no preset answer, so the game's own form has to ask.
    Boot(nullptr);
    _game->Step(1.0);
    ASSERT_TRUE(_game->Visible("Main/Consent"));
    ASSERT_TRUE(_game->Visible("Main/LoadingUI"));
    ASSERT_TRUE(_game->Tap("Main/Consent/BtnDecline"));
    _game->Step(1.0);
    EXPECT_FALSE(_game->Visible("Main/Consent"));
    // With the two seconds already stepped this gives the loading cover time to finish, so an
    // empty log covers the whole way to home.
    _game->Step(11.0);
    EXPECT_TRUE(_game->Visible("Main/Home"));
    EXPECT_EQ(LogText(), "") << "declined: nothing starts";

    // The next start remembers the answer: no form, still nothing.
    Boot(nullptr);
    // Boot emptied the log but kept the folder, so the check below speaks for this second start
    // alone.
    _game->Step(12.0);
    EXPECT_FALSE(_game->Visible("Main/Consent"));
    EXPECT_TRUE(_game->Visible("Main/Home"));
    EXPECT_EQ(LogText(), "");

    // The settings reopen the form; accepting starts the services at once.
    ASSERT_TRUE(_game->Tap("Main/Home/BtnSetting"));
    _game->Step(1.0);
    ASSERT_TRUE(_game->Tap("Main/Popups/PopupSetting/Panel/BtnPrivacy"));
    _game->Step(1.0);
    ASSERT_TRUE(_game->Visible("Main/Consent"));
    ASSERT_TRUE(_game->Tap("Main/Consent/BtnAccept"));
    _game->Step(1.0);
    EXPECT_FALSE(_game->Visible("Main/Consent"));
    // Checked in the same run in which the player accepted, so no restart is needed for the change
    // to take effect.
    EXPECT_TRUE(FirebaseManager::IsReady());
    EXPECT_TRUE(MediationManager::Instance()->IsInitialized());
    EXPECT_GE(At("ads.Init"), 0) << LogText();

    // And the start after that starts them without asking.
    Boot(nullptr);
    _game->Step(1.0);
    EXPECT_FALSE(_game->Visible("Main/Consent"));
    EXPECT_GE(At("ads.Init"), 0) << LogText();
    // A new session is logged on this start too, which shows that analytics came up along with the
    // ads.
    EXPECT_GE(At("analytics.LogEvent session_start"), 0) << LogText();
}

// A stored answer that is none of the three is asked again rather than read as one.
TEST_F(ConsentScenario, AStoredAnswerOutsideTheThreeAsksAgain) {
    // The preset answer replaces the player's tap and leaves a valid stored answer for the next
    // lines to overwrite.
    Boot(nullptr, "accept");
    _game->Step(1.0);
    EXPECT_FALSE(_game->Visible("Main/Consent"));
    // Written through the running game's own store, so the next Boot, on the same folder, finds 7
    // where the accepted answer was.
    engine::RunContext::Current().prefs->SetInt(NB_Config::CONSENT_STATUS, 7);
    Boot(nullptr);
    _game->Step(1.0);
    EXPECT_TRUE(_game->Visible("Main/Consent"));
    // The earlier acceptance no longer counts: with an unreadable answer the services wait as on a
    // first start.
    EXPECT_EQ(LogText(), "");
}

}  // namespace
