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

#include "sdk/services/AnalyticsService.h"
#include "sdk/services/AttributionService.h"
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
