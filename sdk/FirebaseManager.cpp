/*
 * Brings up analytics and remote configuration, then turns remote values into preferences. Work
 * moves through asynchronous callbacks: Init leads to the dependency check, readiness and a first
 * fetch, then to a second fetch and activation that ends in CopyRemoteValues. A value is checked
 * against its definition's type before it replaces a stored one, so a bad value costs only its own
 * key. Readiness, clock and listeners are class-level, while queued names, definitions and
 * milestone progress belong to the object.
 */
#include "sdk/FirebaseManager.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>

#include "engine/app/App.h"
#include "engine/resources/Resources.h"
#include "engine/storage/Prefs.h"
#include "sdk/MediationManager.h"
#include "sdk/NB_Data.h"
#include "sdk/NB_Utils.h"
#include "sdk/services/RemoteConfigService.h"
#include "sdk/services/SafeJson.h"
#include "sdk/services/Services.h"

namespace NimbrelSDK {
namespace {

// Gives UTC text to the second: 1500 becomes 1970-01-01T00:00:01Z. The literal Z holds because
// gmtime_r fills the fields in UTC.
std::string UtcText(int64_t unixMs) {
    std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// Consoles keep every value as text: "45" or "true" stands for the number or
// the boolean when it spells one exactly (no spaces, nothing after it).
std::optional<bool> SpelledBool(const ConfigValue& value) {
    if (value.kind == ConfigValue::Kind::Bool)
        return value.boolValue;
    // Only lower-case text counts. "True", "1" or a numeric 1 yields nothing, so the caller
    // refuses the value instead of reading it as false.
    if (value.kind == ConfigValue::Kind::String &&
        (value.stringValue == "true" || value.stringValue == "false"))
        return value.stringValue == "true";
    return std::nullopt;
}

std::optional<double> SpelledNumber(const ConfigValue& value) {
    if (value.kind == ConfigValue::Kind::Number)
        return value.numberValue;
    if (value.kind != ConfigValue::Kind::String || value.stringValue.empty())
        return std::nullopt;
    const std::string& s = value.stringValue;
    double parsed = 0;
    // from_chars ignores the locale and stops at the first character it cannot use: for "45s" end
    // points at the s, short of the text's end, so the value is rejected. "1e999" fails through
    // ec. It does accept "inf" and "nan", which is why CopyRemoteValues tests isfinite.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return parsed;
}

std::string Refusal(const RemoteConfigData& definition, const std::string& why) {
    return "Remote value of " + definition.VariableName + " (" + RemoteConfigData::TypeName(definition.Type) +
           ") refused: " + why + "; keeping its stored value";
}

}  // namespace

FirebaseManager::FirebaseManager() {
    LoadDefinitions();
}

void FirebaseManager::SetClock(std::function<double()> clock) {
    _clock = std::move(clock);
}

double FirebaseManager::Now() {
    if (_clock)
        return _clock();
    engine::App* app = engine::RunContext::Current().app;
    return app ? app->GetTime().time : 0.0;
}

void FirebaseManager::ResetForTesting() {
    NB_Singleton<FirebaseManager>::ResetForTesting();
    _isReady = false;
    _isDoneRemote = false;
    _clock = nullptr;
    onFirebaseInitSuccess.clear();
    _decreaseTimeLoading = nullptr;
}

void FirebaseManager::LoadDefinitions() {
    engine::Resources* resources = engine::RunContext::Current().resources;
    _remoteConfigData = resources ? NB_RemoteConfig::Load(*resources) : std::nullopt;
    if (!_remoteConfigData)
        NB_Utils::LogWarning("Remote Config not set");
}

const RemoteConfigData* FirebaseManager::GetRemoteConfigData(const std::string& key) const {
    return _remoteConfigData ? _remoteConfigData->Find(key) : nullptr;
}

void FirebaseManager::Init() {
    _isReady = false;
    LoadDefinitions();
    // The callback captures a bare this, so it checks the life token first; an answer that arrives
    // after the object is gone is dropped.
    std::weak_ptr<void> life = LifeToken();
    Services::Analytics().CheckAndFixDependenciesAsync([this, life](DependencyStatus status) {
        if (!life.expired())
            OnDependencyCheck(status);
    });
}

void FirebaseManager::OnDependencyCheck(DependencyStatus status) {
    if (status != DependencyStatus::Available) {
        NB_Utils::LogWarning(std::string("Could not resolve all analytics dependencies: ") +
                             DependencyStatusName(status));
        return;
    }
    app = &Services::Analytics();
    InitializeFirebase();
    StartMilestones();
    // Copied: a listener may subscribe or unsubscribe others.
    auto listeners = onFirebaseInitSuccess;
    for (const auto& listener : listeners) {
        if (listener)
            listener();
    }
}

void FirebaseManager::InitializeFirebase() {
    // Set before the queue is flushed: LogEvent reads this flag, and while it is false it would
    // put each name straight back into the queue.
    _isReady = true;
    // Sent once: the list is emptied so a later Init cannot send the names again.
    std::vector<std::string> pending;
    pending.swap(_listTempEventFirebase);
    for (const std::string& name : pending)
        LogEvent(name);
    Services::RemoteConfig().SetDefaults(
        {{"draw_theme", ConfigValue::Number(1, ConfigValue::Source::Default)}});
    Services::Analytics().SetSessionTimeout(SESSION_TIMEOUT_SECONDS);
    FetchDataAsync();
}

void FirebaseManager::LogEvent(const std::string& name) {
    LogEvent(name, {});
}

void FirebaseManager::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    if (_isReady) {
        Services::Analytics().LogEvent(name, parameters);
    } else {
        _listTempEventFirebase.push_back(name);
    }
}

void FirebaseManager::StartMilestones() {
    _milestonesRunning = true;
    // Milestones count from the moment the service became ready, not from app start. Another
    // successful Init starts the count over.
    _milestoneStart = Now();
    _nextMilestone = 0;
}

void FirebaseManager::Update(float) {
    CheckMilestones();
}

void FirebaseManager::CheckMilestones() {
    if (!_milestonesRunning)
        return;
    const double elapsed = Now() - _milestoneStart;
    constexpr size_t count = sizeof(MILESTONES) / sizeof(MILESTONES[0]);
    // A loop, so one long frame cannot swallow a milestone: if elapsed jumps from 100 to 310
    // seconds, session_2m (120) and session_5m (300) both go out now and the next waits for 600.
    // This relies on MILESTONES being sorted by rising minutes. The index test comes first to keep
    // the read inside the array.
    while (_nextMilestone < count && elapsed >= MILESTONES[_nextMilestone].minutes * 60.0) {
        LogEvent(std::string("session_") + MILESTONES[_nextMilestone].label);
        ++_nextMilestone;
    }
    if (_nextMilestone == count)
        _milestonesRunning = false;
}

void FirebaseManager::FetchDataAsync() {
    std::weak_ptr<void> life = LifeToken();
    Services::RemoteConfig().FetchAsync(0, [this, life] {
        if (!life.expired())
            FetchComplete();
    });
}

void FirebaseManager::FetchComplete() {
    RemoteConfigService& remote = Services::RemoteConfig();
    FetchInfo info = remote.Info();
    switch (info.status) {
        case LastFetchStatus::Success:
            // The result is ignored because nothing is copied after this activation;
            // GetRemoteConfig fetches and activates again, and its callback does the copying.
            remote.ActivateAsync([](bool) {});
            NB_Utils::Log("Remote data loaded and ready");
            break;
        case LastFetchStatus::Failure:
            if (info.reason == FetchFailureReason::Throttled) {
                NB_Utils::Log("Fetch throttled until " + UtcText(info.throttledEndTimeMs));
            } else {
                NB_Utils::Log("Fetch failed for unknown reason" +
                              (info.detail.empty() ? "" : " (" + info.detail + ")"));
            }
            break;
        case LastFetchStatus::Pending:
            NB_Utils::Log("Latest Fetch call still pending.");
            break;
    }
    // Reached for every status, so a failed or throttled first fetch still goes on to the second
    // one.
    GetRemoteConfig();
}

void FirebaseManager::GetRemoteConfig() {
    std::weak_ptr<void> life = LifeToken();
    Services::RemoteConfig().FetchAsync(0, [this, life] {
        if (life.expired())
            return;
        // The activation flag is not consulted: the copy step runs either way, because it also
        // carries the loading-screen decision and IsDoneRemote. The life token is tested again
        // since the object can go away between the two callbacks.
        Services::RemoteConfig().ActivateAsync([this, life](bool) {
            if (!life.expired())
                CopyRemoteValues();
        });
    });
}

void FirebaseManager::CopyRemoteValues() {
    if (!_remoteConfigData) {
        NB_Utils::LogWarning("Remote Config not set");
        return;
    }
    engine::Prefs* prefs = engine::RunContext::Current().prefs;
    if (!prefs) {
        NB_Utils::LogError("no preference store; remote values not copied");
        return;
    }
    using DATA_TYPE = RemoteConfigData::DATA_TYPE;
    RemoteConfigService& remote = Services::RemoteConfig();
    std::string undefined;  // one line for them all: offline, that is every key
    // Each continue below moves on to the next definition without writing, so a refused key keeps
    // its stored value and does not hold up the others.
    for (const RemoteConfigData& definition : _remoteConfigData->Data()) {
        const std::string& key = definition.VariableName;
        ConfigValue value = remote.GetValue(key);
        if (value.source == ConfigValue::Source::Static) {
            undefined += (undefined.empty() ? "" : ", ") + key;
            continue;
        }
        const std::string kind = ConfigValue::KindName(value.kind);
        switch (definition.Type) {
            case DATA_TYPE::BOOLEAN: {
                const std::optional<bool> spelled = SpelledBool(value);
                if (!spelled) {
                    NB_Utils::LogError(Refusal(definition, "a " + kind + " value"));
                    continue;
                }
                prefs->SetInt(key, NB_Utils::BoolToInt(*spelled));
                NB_Utils::Log(key + ": " + (NB_Data::GetBoolData(key) ? "true" : "false"));
                break;
            }
            case DATA_TYPE::NUMBER: {
                const std::optional<double> spelled = SpelledNumber(value);
                // NaN has to stop here: its comparisons are false, so it would pass the range
                // tests below and reach the integer cast, which is undefined for it.
                if (!spelled || !std::isfinite(*spelled)) {
                    NB_Utils::LogError(Refusal(definition, "a " + kind + " value"));
                    continue;
                }
                // The fraction is dropped toward zero before the range tests, so 45.9 is stored as
                // 45 and -0.5 as 0. The 32-bit limits are tested before the cast, since casting a
                // double that does not fit is undefined.
                const double truncated = std::trunc(*spelled);
                if (truncated < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
                    truncated > static_cast<double>(std::numeric_limits<int32_t>::max())) {
                    NB_Utils::LogError(Refusal(definition, "the number does not fit 32 bits"));
                    continue;
                }
                // Both bounds are optional and inclusive, and they judge the truncated number:
                // with a Max of 60, 60.7 passes as 60 while 61 is refused, not clamped.
                if ((definition.Min && truncated < *definition.Min) ||
                    (definition.Max && truncated > *definition.Max)) {
                    NB_Utils::LogError(Refusal(definition, std::to_string(static_cast<long long>(truncated)) +
                                                               " is outside its range"));
                    continue;
                }
                prefs->SetInt(key, static_cast<int>(truncated));
                NB_Utils::Log(key + ": " + std::to_string(NB_Data::GetIntData(key)));
                break;
            }
            case DATA_TYPE::STRING:
                if (value.kind != ConfigValue::Kind::String) {
                    NB_Utils::LogError(Refusal(definition, "a " + kind + " value"));
                    continue;
                }
                prefs->SetString(key, value.stringValue);
                NB_Utils::Log(key + ": " + NB_Data::GetStringData(key));
                break;
            case DATA_TYPE::JSON: {
                if (value.kind != ConfigValue::Kind::String) {
                    NB_Utils::LogError(Refusal(definition, "a " + kind + " value"));
                    continue;
                }
                std::string error;
                // Parsing serves only as a check; the text is stored as it came, not rewritten
                // from the parsed form.
                if (!SafeJson::Parse(value.stringValue, &error)) {
                    NB_Utils::LogError(Refusal(definition, error));
                    continue;
                }
                prefs->SetString(key, value.stringValue);
                const std::string stored = NB_Data::GetJsonData(key);
                NB_Utils::Log(key + ": " + (stored.size() > 200 ? stored.substr(0, 200) + "..." : stored));
                break;
            }
        }
    }
    // An undefined key would read back as false, 0 or "" and wipe a good stored value.
    if (!undefined.empty())
        NB_Utils::LogWarning("Remote keys not defined by the service keep their stored values: " + undefined);
    DecideLoadingScreen();
    // Set last, so whoever sees IsDoneRemote true finds the accepted values already stored. The
    // early returns above leave it unchanged.
    _isDoneRemote = true;
}

void FirebaseManager::DecideLoadingScreen() {
    // Called through a copy, so the hook may clear itself with SetDecreaseTimeLoading while it
    // runs.
    auto decrease = _decreaseTimeLoading;
    if (!decrease)
        return;
    // Loading is cut by 3 seconds when open ads are off, or when they are on but the player is in
    // the first run and show_open_ads_first_open is off. A returning player with show_open_ads on
    // keeps the full wait.
    if (!NB_Data::GetBoolData("show_open_ads") ||
        (MediationManager::IsNewUserAOA() && !NB_Data::GetBoolData("show_open_ads_first_open"))) {
        decrease(LOADING_DECREASE_SECONDS, false);
    }
}

}  // namespace NimbrelSDK
