/*
 * Records each call the game makes at once, in the caller's stack, and leaves only the completion
 * to the main-thread queue, so counters and lists can be checked before anything is drained.
 * Configuration values travel in two steps: FetchAsync puts an outcome's values in _fetched,
 * ActivateAsync merges them into _active, and GetValue reads _active and the defaults. The
 * analytics and consent doubles can instead park a completion in their own _held list until the
 * test releases it.
 */
#include "sdk/services/ScriptedServices.h"

#include "engine/core/MainThread.h"

namespace NimbrelSDK {

void ScriptedAnalyticsService::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    ++dependencyChecks;
    if (holdDependencyCheck) {
        _held.push_back(std::move(done));
        return;
    }
    // The status is copied now, so changing dependencyStatus before the drain does not alter this
    // answer. An empty callback is accepted and simply does nothing.
    engine::MainThread::Post([status = dependencyStatus, done = std::move(done)] {
        if (done)
            done(status);
    });
}

void ScriptedAnalyticsService::CompleteDependencyCheck() {
    for (auto& done : _held) {
        // A held check gets the status as it is at release, so a test may change dependencyStatus
        // while the check waits.
        engine::MainThread::Post([status = dependencyStatus, done = std::move(done)] {
            if (done)
                done(status);
        });
    }
    _held.clear();
}

void ScriptedAnalyticsService::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    events.push_back({name, parameters});
}

std::vector<std::string> ScriptedAnalyticsService::EventNames() const {
    std::vector<std::string> names;
    for (const auto& e : events)
        names.push_back(e.name);
    return names;
}

ScriptedRemoteConfigService::FetchOutcome ScriptedRemoteConfigService::FetchOutcome::Success(
    std::map<std::string, ConfigValue> values) {
    FetchOutcome o;
    o.values = std::move(values);
    return o;
}

ScriptedRemoteConfigService::FetchOutcome ScriptedRemoteConfigService::FetchOutcome::Throttled(
    int64_t endTimeMs) {
    FetchOutcome o;
    o.status = LastFetchStatus::Failure;
    o.reason = FetchFailureReason::Throttled;
    o.throttledEndTimeMs = endTimeMs;
    return o;
}

ScriptedRemoteConfigService::FetchOutcome ScriptedRemoteConfigService::FetchOutcome::Error(
    std::string detail) {
    FetchOutcome o;
    o.status = LastFetchStatus::Failure;
    o.reason = FetchFailureReason::Error;
    o.detail = std::move(detail);
    return o;
}

ScriptedRemoteConfigService::FetchOutcome ScriptedRemoteConfigService::FetchOutcome::Pending() {
    // The reason stays None, and FetchAsync still posts its completion, so the caller is called
    // back while Info() says Pending.
    FetchOutcome o;
    o.status = LastFetchStatus::Pending;
    return o;
}

// The expiration is only recorded; no outcome is skipped because of it. Info() shows the result as
// soon as this returns, before `done` runs.
void ScriptedRemoteConfigService::FetchAsync(double cacheExpirationSeconds, std::function<void()> done) {
    fetchCacheExpirations.push_back(cacheExpirationSeconds);
    FetchOutcome outcome;
    if (!outcomes.empty()) {
        outcome = std::move(outcomes.front());
        outcomes.pop_front();
    } else {
        outcome.values = _fetched;
    }
    _info.status = outcome.status;
    _info.reason = outcome.reason;
    _info.throttledEndTimeMs = outcome.throttledEndTimeMs;
    _info.detail = outcome.detail;
    if (outcome.status == LastFetchStatus::Success) {
        // Replaces the whole set: fetching {a} and then {b} without activating between them leaves
        // only b to activate. Any other status keeps the earlier set, still waiting if it was not
        // activated.
        _fetched = std::move(outcome.values);
        _hasFetched = true;
    }
    engine::MainThread::Post([done = std::move(done)] {
        if (done)
            done();
    });
}

void ScriptedRemoteConfigService::ActivateAsync(std::function<void(bool changed)> done) {
    ++activations;
    // Says whether a non-empty set was waiting; values are not compared, so fetching and
    // activating the same set again reports true, and a second activation without a fetch reports
    // false.
    const bool changed = _hasFetched && !_fetched.empty();
    if (_hasFetched) {
        // Copied rather than moved, because FetchAsync reuses _fetched when no outcome is queued.
        // Keys absent from the set stay active: {a:1, b:2} with {a:5} fetched becomes {a:5, b:2}.
        for (auto& [key, value] : _fetched)
            _active[key] = value;
        _hasFetched = false;
    }
    engine::MainThread::Post([changed, done = std::move(done)] {
        if (done)
            done(changed);
    });
}

ConfigValue ScriptedRemoteConfigService::GetValue(const std::string& key) const {
    return LookUpConfigValue(_active, defaults, key);
}

void ScriptedRemoteConfigService::SetActiveValue(const std::string& key, ConfigValue value) {
    value.source = ConfigValue::Source::Remote;
    _active[key] = std::move(value);
}

}  // namespace NimbrelSDK

namespace NimbrelSDK {
namespace {

void PostDone(ConsentService::Done done, std::string error) {
    engine::MainThread::Post([done = std::move(done), error = std::move(error)] {
        if (done)
            done(error);
    });
}

}  // namespace

void ScriptedConsentService::RequestConsentInfoUpdate(const ConsentRequestParameters& parameters, Done done) {
    ++infoUpdates;
    lastParameters = parameters;
    PostDone(std::move(done), infoUpdateError);
}

void ScriptedConsentService::LoadAndShowConsentFormIfRequired(Done done) {
    ++formRequests;
    if (!formRequired) {
        // Completes with no error even when formError is set, since no form was shown.
        PostDone(std::move(done), "");
        return;
    }
    Show(std::move(done));
}

void ScriptedConsentService::ShowPrivacyOptionsForm(Done done) {
    ++privacyForms;
    Show(std::move(done));
}

void ScriptedConsentService::Show(Done done) {
    ++formsShown;
    // A held form reports formError as it stands in AnswerForm, an unheld one as it stands here.
    if (holdForm)
        _held.push_back(std::move(done));
    else
        PostDone(std::move(done), formError);
}

void ScriptedConsentService::AnswerForm() {
    std::vector<Done> held;
    // Emptied before the completions are posted, so FormShowing() is already false when they run
    // and a form they open is held afresh.
    held.swap(_held);
    for (auto& done : held)
        PostDone(std::move(done), formError);
}

}  // namespace NimbrelSDK

namespace NimbrelSDK {

void ScriptedAdsService::InitializeMobileAds(std::function<void()> ready) {
    ++mobileAdsInits;
    engine::MainThread::Post([ready = std::move(ready)] {
        if (ready)
            ready();
    });
}

}  // namespace NimbrelSDK
