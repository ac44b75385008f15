// The remote-configuration path end to end: the definitions asset, a fetched
// document read by the local service from a file, and the copy of every
// defined key into the preference store. Input: the definitions document, a
// "----" line, the remote document.
//
// Beyond not crashing: a refused document, a key the document lacks and a
// value no definition of its key can take all leave the stored value as it was;
// a value the key's only definition takes is stored as the contract reads it.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/core/MainThread.h"
#include "engine/resources/Resources.h"
#include "engine/storage/Prefs.h"
#include "sdk/FirebaseManager.h"
#include "sdk/NB_RemoteConfig.h"
#include "sdk/NB_Settings.h"
#include "sdk/SDKManager.h"
#include "sdk/services/LocalRemoteConfigService.h"
#include "sdk/services/SafeJson.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

using namespace NimbrelSDK;
using DATA_TYPE = RemoteConfigData::DATA_TYPE;

namespace {

void ResetLayer() {
    Services::Reset();
    FirebaseManager::ResetForTesting();
    SDKManager::ResetForTesting();
    engine::MainThread::Clear();
}

// What a definition stores for a fetched value under the documented contract,
// or nothing when it must refuse it. Consoles send every value as text, so a
// BOOLEAN or NUMBER key also takes text that spells its type exactly: no
// spaces, no sign or radix prefix, nothing after it. Numbers are truncated,
// must fit 32 bits and the definition's range.
struct Model {
    bool numeric;  // stored as an int (BOOLEAN, NUMBER) rather than as text
    int asInt = 0;
    std::string asString;
};

std::optional<double> SpelledNumber(const ConfigValue& value) {
    if (value.kind == ConfigValue::Kind::Number)
        return value.numberValue;
    if (value.kind != ConfigValue::Kind::String)
        return std::nullopt;
    const std::string& s = value.stringValue;
    const size_t digits = !s.empty() && s[0] == '-' ? 1 : 0;
    if (s.size() <= digits || std::isspace(static_cast<unsigned char>(s[digits])) || s[digits] == '+' ||
        (s.size() > digits + 1 && s[digits] == '0' && (s[digits + 1] == 'x' || s[digits + 1] == 'X')))
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(s.c_str(), &end);
    // Past the double range either way; a subnormal still reads as itself.
    if ((errno == ERANGE && parsed == 0) || end != s.c_str() + s.size())
        return std::nullopt;
    return parsed;
}

std::optional<Model> Expected(const RemoteConfigData& definition, const ConfigValue& value) {
    switch (definition.Type) {
        case DATA_TYPE::BOOLEAN:
            if (value.kind == ConfigValue::Kind::Bool)
                return Model{true, value.boolValue ? 1 : 0, {}};
            if (value.kind == ConfigValue::Kind::String &&
                (value.stringValue == "true" || value.stringValue == "false"))
                return Model{true, value.stringValue == "true" ? 1 : 0, {}};
            return std::nullopt;
        case DATA_TYPE::NUMBER: {
            const std::optional<double> number = SpelledNumber(value);
            if (!number || !std::isfinite(*number))
                return std::nullopt;
            const double whole = std::trunc(*number);
            if (whole < -2147483648.0 || whole > 2147483647.0)
                return std::nullopt;
            if ((definition.Min && whole < *definition.Min) || (definition.Max && whole > *definition.Max))
                return std::nullopt;
            return Model{true, static_cast<int>(whole), {}};
        }
        case DATA_TYPE::STRING:
            if (value.kind != ConfigValue::Kind::String)
                return std::nullopt;
            return Model{false, 0, value.stringValue};
        case DATA_TYPE::JSON:
            if (value.kind != ConfigValue::Kind::String || !SafeJson::Parse(value.stringValue, nullptr))
                return std::nullopt;
            return Model{false, 0, value.stringValue};
    }
    return std::nullopt;
}

struct Stored {
    bool has;
    int asInt;
    std::string asString;
    bool operator==(const Stored&) const = default;
};

Stored Read(const engine::Prefs& prefs, const std::string& key) {
    return {prefs.HasKey(key), prefs.GetInt(key, -424242), prefs.GetString(key, "\x01none")};
}

void CheckParsedDocument(std::string_view text) {
    std::string error;
    auto values = LocalRemoteConfigService::ParseDocument(text, &error);
    if (!values) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    auto document = SafeJson::Parse(text, nullptr);
    FUZZ_CHECK(document && document->is_object());
    for (const auto& [key, value] : *values) {
        FUZZ_CHECK(value.source == ConfigValue::Source::Remote);
        const nlohmann::json& original = (*document)[key];
        // Nested values travel as their JSON text, which must read back as JSON.
        if (original.is_object() || original.is_array()) {
            FUZZ_CHECK(value.kind == ConfigValue::Kind::String);
            FUZZ_CHECK(SafeJson::Parse(value.stringValue, nullptr).has_value());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    auto parts = fuzz::SplitParts(data, size, 2);
    const std::string& definitionsText = parts[0];
    const std::string& remoteText = parts[1];

    CheckParsedDocument(remoteText);
    if (auto definitions = SafeJson::Parse(definitionsText, nullptr)) {
        std::string error;
        if (!NB_RemoteConfig::FromJson(*definitions, &error))
            FUZZ_CHECK(!error.empty());
    }

    // The whole pipeline over files, as a run with --remote-config FILE does.
    const auto assets = fuzz::ScratchDir() / "remote-assets";
    const auto remoteFile = fuzz::ScratchDir() / "remote.json";
    fuzz::WriteFile(assets / "RemoteConfig" / "RemoteConfigData.json", definitionsText);
    fuzz::WriteFile(remoteFile, remoteText);

    ResetLayer();
    auto prefs = engine::Prefs::InMemory();
    engine::RunContext::Current().prefs = prefs.get();
    engine::Resources resources(assets.string(), nullptr);
    engine::RunContext::Current().resources = &resources;

    Services::SetAnalytics(std::make_unique<ScriptedAnalyticsService>());
    LocalRemoteConfigService::Options options;
    options.source = remoteFile.string();
    options.minFetchIntervalSeconds = 0;
    options.nowMs = [] { return int64_t{1'700'000'000'000}; };
    auto service = std::make_unique<LocalRemoteConfigService>(options);
    LocalRemoteConfigService* local = service.get();
    Services::SetRemoteConfig(std::move(service));

    FirebaseManager* manager = FirebaseManager::Instance();
    FUZZ_CHECK(manager);
    std::map<std::string, Stored> before;
    if (const NB_RemoteConfig* asset = manager->RemoteConfigAsset()) {
        for (const RemoteConfigData& definition : asset->Data()) {
            FUZZ_CHECK(!definition.VariableName.empty());
            // A value from an earlier run, of the kind the definition stores.
            if (definition.Type == DATA_TYPE::BOOLEAN || definition.Type == DATA_TYPE::NUMBER) {
                prefs->SetInt(definition.VariableName, 7);
            } else {
                prefs->SetString(definition.VariableName, "from last run");
            }
        }
        for (const RemoteConfigData& definition : asset->Data())
            before[definition.VariableName] = Read(*prefs, definition.VariableName);
    }

    manager->Init();
    for (int round = 0; round < 64; ++round) {
        local->WaitIdle();
        if (engine::MainThread::Drain() == 0)
            break;
    }

    auto document = LocalRemoteConfigService::ParseDocument(remoteText, nullptr);
    if (const NB_RemoteConfig* asset = manager->RemoteConfigAsset()) {
        FUZZ_CHECK(FirebaseManager::IsDoneRemote());
        for (const auto& [key, stored] : before) {
            // The in-app default of the service may stand in for an absent key.
            if (key == "draw_theme")
                continue;
            std::vector<std::optional<Model>> models;
            if (document) {
                auto it = document->find(key);
                for (const RemoteConfigData& definition : asset->Data()) {
                    if (it != document->end() && definition.VariableName == key)
                        models.push_back(Expected(definition, it->second));
                }
            }
            const bool taken =
                std::any_of(models.begin(), models.end(), [](const auto& m) { return m.has_value(); });
            if (!taken) {
                FUZZ_CHECK(Read(*prefs, key) == stored);
            } else if (models.size() == 1) {
                // One definition of the key: it holds exactly the modelled value.
                const Model& model = *models.front();
                if (model.numeric) {
                    FUZZ_CHECK(prefs->GetInt(key, -424242) == model.asInt);
                } else {
                    FUZZ_CHECK(prefs->GetString(key, "\x01none") == model.asString);
                }
            }
        }
    }

    ResetLayer();
    engine::RunContext::Current().resources = nullptr;
    engine::RunContext::Current().prefs = nullptr;
    return 0;
}
