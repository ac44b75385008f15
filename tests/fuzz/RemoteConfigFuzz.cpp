// The remote-configuration path end to end: the definitions asset, a fetched
// document read by the local service from a file, and the copy of every
// defined key into the preference store. Input: the definitions document, a
// "----" line, the remote document.
//
// Beyond not crashing: a refused document, a key the document lacks and a
// value no definition of its key can take all leave the stored value as it was.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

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
    NB_Settings::Reset();
    engine::MainThread::Clear();
}

// What the documented contract lets a definition of `type` take (the finer
// refusals, such as numbers beyond 32 bits, are not modelled).
bool MayTake(DATA_TYPE type, const ConfigValue& value) {
    switch (type) {
        case DATA_TYPE::BOOLEAN:
            return value.kind == ConfigValue::Kind::Bool;
        case DATA_TYPE::NUMBER:
            return value.kind == ConfigValue::Kind::Number;
        case DATA_TYPE::STRING:
        case DATA_TYPE::JSON:
            return value.kind == ConfigValue::Kind::String;
    }
    return false;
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
    engine::Prefs::SetCurrent(prefs.get());
    engine::Resources resources(assets.string(), nullptr);
    engine::Resources::SetCurrent(&resources);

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
            bool taken = false;
            if (document) {
                auto it = document->find(key);
                for (const RemoteConfigData& definition : asset->Data()) {
                    if (it != document->end() && definition.VariableName == key &&
                        MayTake(definition.Type, it->second))
                        taken = true;
                }
            }
            if (!taken)
                FUZZ_CHECK(Read(*prefs, key) == stored);
        }
    }

    ResetLayer();
    engine::Resources::SetCurrent(nullptr);
    engine::Prefs::SetCurrent(nullptr);
    return 0;
}
