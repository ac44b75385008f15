// Scripted stand-ins for the outside services, for tests and scenario runs:
// the test sets outcomes and values and reads back what the game sent.
// Completions are posted to the main thread like the real services', so a
// test drains engine::MainThread to deliver them.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sdk/services/AdsService.h"
#include "sdk/services/AnalyticsService.h"
#include "sdk/services/AttributionService.h"
#include "sdk/services/ConsentService.h"
#include "sdk/services/RemoteConfigService.h"

namespace NimbrelSDK {

class ScriptedAnalyticsService : public AnalyticsService {
public:
    struct Event {
        std::string name;
        std::vector<Parameter> parameters;
    };

    // The answer of the next dependency checks.
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    // When set, a check waits for CompleteDependencyCheck().
    bool holdDependencyCheck = false;

    std::vector<Event> events;
    int dependencyChecks = 0;
    double sessionTimeoutSeconds = -1.0;  // -1: never set

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override;
    void SetSessionTimeout(double seconds) override { sessionTimeoutSeconds = seconds; }

    // Posts the held check's completion.
    void CompleteDependencyCheck();
    std::vector<std::string> EventNames() const;

private:
    std::vector<std::function<void(DependencyStatus)>> _held;
};

class ScriptedRemoteConfigService : public RemoteConfigService {
public:
    struct FetchOutcome {
        LastFetchStatus status = LastFetchStatus::Success;
        FetchFailureReason reason = FetchFailureReason::None;
        int64_t throttledEndTimeMs = 0;
        std::map<std::string, ConfigValue> values;  // becomes the fetched set on success
        std::string detail;

        static FetchOutcome Success(std::map<std::string, ConfigValue> values);
        static FetchOutcome Throttled(int64_t endTimeMs);
        static FetchOutcome Error(std::string detail);
        static FetchOutcome Pending();
    };

    // Consumed one per fetch; with none left a fetch succeeds without new values.
    std::deque<FetchOutcome> outcomes;

    std::vector<double> fetchCacheExpirations;  // one per fetch, in order
    int activations = 0;
    std::map<std::string, ConfigValue> defaults;

    void SetDefaults(std::map<std::string, ConfigValue> d) override { defaults = std::move(d); }
    void FetchAsync(double cacheExpirationSeconds, std::function<void()> done) override;
    void ActivateAsync(std::function<void(bool changed)> done) override;
    ConfigValue GetValue(const std::string& key) const override;
    FetchInfo Info() const override { return _info; }

    // Sets an active (already activated) remote value directly.
    void SetActiveValue(const std::string& key, ConfigValue value);

private:
    FetchInfo _info;
    std::map<std::string, ConfigValue> _fetched;
    std::map<std::string, ConfigValue> _active;
    bool _hasFetched = false;
};

class ScriptedAttributionService : public AttributionService {
public:
    struct Event {
        std::string name;
        std::map<std::string, std::string> values;
    };

    std::string hostPrefix;
    std::string hostName;
    std::vector<Event> events;
    std::vector<AdRevenue> revenues;
    int adRevenueStarts = 0;

    void SetHost(const std::string& prefix, const std::string& name) override {
        hostPrefix = prefix;
        hostName = name;
    }
    void SendEvent(const std::string& name, const std::map<std::string, std::string>& values) override {
        events.push_back({name, values});
    }
    void StartAdRevenue() override { ++adRevenueStarts; }
    void LogAdRevenue(const AdRevenue& revenue) override { revenues.push_back(revenue); }
};

class ScriptedGameAnalyticsService : public GameAnalyticsService {
public:
    int initializations = 0;
    void Initialize() override { ++initializations; }
    bool IsInitialized() const override { return initializations > 0; }
};

}  // namespace NimbrelSDK

namespace NimbrelSDK {

// The mediation service as a test sets it: what is loaded is a flag the test
// sets, and the test fires the notices (through `notices`) in whatever order
// it wants to check. Calls are counted.
class ScriptedAdsService : public AdsService {
public:
    std::map<std::string, std::string> metaData;
    std::string appKey;
    int initializations = 0;
    int adQualityStarts = 0;
    std::vector<bool> pauses;

    bool interstitialReady = false;
    bool rewardedAvailable = false;
    int interstitialLoads = 0;
    int interstitialShows = 0;
    int rewardedShows = 0;

    int bannerLoads = 0;
    int bannerDisplays = 0;
    int bannerHides = 0;
    bool bannerShown = false;
    BannerPosition bannerPosition = BannerPosition::Bottom;

    int mobileAdsInits = 0;
    std::vector<std::string> appOpenLoads;  // unit ids, in order
    bool appOpenLoaded = false;
    int appOpenShows = 0;
    int appOpenDestroys = 0;

    std::vector<std::map<std::string, std::string>> collapsibleLoads;
    std::vector<std::string> collapsibleUnitIds;  // one per load, in order
    int collapsibleDestroys = 0;
    bool hasCollapsible = false;

    void SetMetaData(const std::string& key, const std::string& value) override { metaData[key] = value; }
    void Init(const std::string& key) override {
        appKey = key;
        ++initializations;
    }
    void StartAdQuality(const std::string&, bool) override { ++adQualityStarts; }
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }

    void LoadInterstitial() override { ++interstitialLoads; }
    bool IsInterstitialReady() const override { return interstitialReady; }
    // Showing uses the loaded ad up.
    void ShowInterstitial() override {
        ++interstitialShows;
        interstitialReady = false;
    }

    bool IsRewardedVideoAvailable() const override { return rewardedAvailable; }
    void ShowRewardedVideo() override {
        ++rewardedShows;
        rewardedAvailable = false;
    }

    void LoadBanner(BannerPosition position) override {
        ++bannerLoads;
        bannerPosition = position;
    }
    void DisplayBanner() override {
        ++bannerDisplays;
        bannerShown = true;
    }
    void HideBanner() override {
        ++bannerHides;
        bannerShown = false;
    }
    bool IsBannerShown() const override { return bannerShown; }

    void LoadCollapsibleBanner(const std::string& unitId, BannerPosition,
                               const std::map<std::string, std::string>& extras) override {
        collapsibleUnitIds.push_back(unitId);
        collapsibleLoads.push_back(extras);
        hasCollapsible = true;
    }
    void DestroyCollapsibleBanner() override {
        ++collapsibleDestroys;
        hasCollapsible = false;
    }
    bool HasCollapsibleBanner() const override { return hasCollapsible; }

    // Ready on the next main-thread drain; loads and shows wait for the test's notices.
    void InitializeMobileAds(std::function<void()> ready) override;
    void LoadAppOpenAd(const std::string& unitId) override { appOpenLoads.push_back(unitId); }
    bool IsAppOpenAdLoaded() const override { return appOpenLoaded; }
    void ShowAppOpenAd() override { ++appOpenShows; }
    void DestroyAppOpenAd() override {
        ++appOpenDestroys;
        appOpenLoaded = false;
    }
    // The load just asked for fills: loaded, and the loaded notice.
    void FillAppOpen() {
        appOpenLoaded = true;
        if (appOpenNotices.onLoaded)
            appOpenNotices.onLoaded();
    }
};

}  // namespace NimbrelSDK

namespace NimbrelSDK {

// The consent service as a test sets it: whether the update fails, whether a
// form is needed, how it ends and what it then allows. A required form stays
// open until AnswerForm() when holdForm is set.
class ScriptedConsentService : public ConsentService {
public:
    std::string infoUpdateError;  // non-empty: the information update fails with it
    bool formRequired = false;
    std::string formError;  // non-empty: the form reports it when dismissed
    bool canRequestAds = true;
    bool holdForm = false;

    int infoUpdates = 0;
    int formRequests = 0;
    int formsShown = 0;
    int privacyForms = 0;
    ConsentRequestParameters lastParameters;

    void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters, Done done) override;
    void LoadAndShowConsentFormIfRequired(Done done) override;
    void ShowPrivacyOptionsForm(Done done) override;
    bool CanRequestAds() const override { return canRequestAds; }

    bool FormShowing() const { return !_held.empty(); }
    // Dismisses a held form (posting its completion with formError).
    void AnswerForm();

private:
    void Show(Done done);
    std::vector<Done> _held;
};

}  // namespace NimbrelSDK
