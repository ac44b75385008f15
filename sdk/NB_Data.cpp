#include "sdk/NB_Data.h"

#include <optional>

#include "engine/resources/Resources.h"
#include "engine/storage/Prefs.h"
#include "sdk/FirebaseManager.h"
#include "sdk/NB_Config.h"
#include "sdk/NB_RemoteConfig.h"
#include "sdk/NB_Utils.h"

namespace NimbrelSDK {
namespace {

// The running manager's definitions; without one, the packaged asset read for
// this lookup, so a read never builds the manager (or any node).
std::optional<RemoteConfigData> Definition(const std::string& key) {
    const RemoteConfigData* definition = nullptr;
    std::optional<NB_RemoteConfig> asset;
    if (FirebaseManager* manager = FirebaseManager::Existing()) {
        definition = manager->GetRemoteConfigData(key);
    } else if (engine::Resources* resources = engine::RunContext::Current().resources) {
        asset = NB_RemoteConfig::Load(*resources);
        if (!asset)
            NB_Utils::LogWarning("Remote Config not set");
        definition = asset ? asset->Find(key) : nullptr;
    }
    if (!definition) {
        NB_Utils::LogWarning("Fetching Remote Config Data Key " + key + " not found");
        return std::nullopt;
    }
    return *definition;
}

engine::Prefs* Store() {
    engine::Prefs* prefs = engine::RunContext::Current().prefs;
    if (!prefs)
        NB_Utils::LogError("no preference store; reading defaults");
    return prefs;
}

}  // namespace

int NB_Data::GetIntData(const std::string& key) {
    const std::optional<RemoteConfigData> definition = Definition(key);
    if (!definition)
        return 0;
    // Parsed even when a stored value exists. A default of "30" gives 30 when nothing is stored;
    // "abc" logs an error and gives 0.
    std::optional<int> fallback = NB_Utils::TryParseInt(definition->DefaultValue);
    if (!fallback) {
        NB_Utils::LogError("Default of " + key + " is not a decimal integer: \"" + definition->DefaultValue +
                           "\"");
    }
    engine::Prefs* prefs = Store();
    return prefs ? prefs->GetInt(definition->VariableName, fallback.value_or(0)) : fallback.value_or(0);
}

bool NB_Data::GetBoolData(const std::string& key) {
    const std::optional<RemoteConfigData> definition = Definition(key);
    if (!definition)
        return false;
    const int fallback = NB_Utils::StringToBool(definition->DefaultValue) ? 1 : 0;
    engine::Prefs* prefs = Store();
    return NB_Utils::IntToBool(prefs ? prefs->GetInt(definition->VariableName, fallback) : fallback);
}

std::string NB_Data::GetStringData(const std::string& key) {
    const std::optional<RemoteConfigData> definition = Definition(key);
    if (!definition)
        return std::string();
    engine::Prefs* prefs = Store();
    return prefs ? prefs->GetString(definition->VariableName, definition->DefaultValue)
                 : definition->DefaultValue;
}

std::string NB_Data::GetJsonData(const std::string& key) {
    // The text is not checked here, and an unknown key gives empty text, which is not valid JSON,
    // so callers must expect a failed parse.
    return GetStringData(key);
}

int NB_Data::AFInterDisplayedTime() {
    engine::Prefs* prefs = Store();
    return prefs ? prefs->GetInt(NB_Config::AF_INTER_DISPLAYED_TIMES, 0) : 0;
}

void NB_Data::SetAFInterDisplayedTime(int value) {
    if (engine::Prefs* prefs = Store())
        prefs->SetInt(NB_Config::AF_INTER_DISPLAYED_TIMES, value);
}

bool NB_Data::MediationEnableAd() {
    engine::Prefs* prefs = Store();
    // Enabled unless a stored value says otherwise, also when there is no store.
    return NB_Utils::IntToBool(prefs ? prefs->GetInt(NB_Config::MEDIATION_ENABLE_AD, 1) : 1);
}

void NB_Data::SetMediationEnableAd(bool value) {
    if (engine::Prefs* prefs = Store())
        prefs->SetInt(NB_Config::MEDIATION_ENABLE_AD, NB_Utils::BoolToInt(value));
}

}  // namespace NimbrelSDK
