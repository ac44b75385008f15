#include "sdk/NB_RemoteConfig.h"

#include <nlohmann/json.hpp>

#include "engine/resources/Resources.h"
#include "sdk/NB_Utils.h"
#include "sdk/services/SafeJson.h"

namespace NimbrelSDK {

const char* RemoteConfigData::TypeName(DATA_TYPE type) {
    switch (type) {
        case DATA_TYPE::NUMBER:
            return "NUMBER";
        case DATA_TYPE::BOOLEAN:
            return "BOOLEAN";
        case DATA_TYPE::STRING:
            return "STRING";
        case DATA_TYPE::JSON:
            return "JSON";
    }
    return "?";
}

std::optional<RemoteConfigData::DATA_TYPE> RemoteConfigData::TypeFromName(const std::string& name) {
    for (DATA_TYPE type : {DATA_TYPE::NUMBER, DATA_TYPE::BOOLEAN, DATA_TYPE::STRING, DATA_TYPE::JSON}) {
        // Compares against TypeName, so both directions share one spelling; "boolean" in lower
        // case does not match.
        if (name == TypeName(type))
            return type;
    }
    return std::nullopt;
}

namespace {

std::optional<RemoteConfigData::DATA_TYPE> ReadType(const nlohmann::json& value) {
    using DATA_TYPE = RemoteConfigData::DATA_TYPE;
    if (value.is_string())
        return RemoteConfigData::TypeFromName(value.get<std::string>());
    if (value.is_number_integer()) {
        int64_t index = value.get<int64_t>();
        // Checked before the cast, so 4 or -1 gives no type instead of an enum value outside the
        // four. A 1.0 never gets here, because JSON holds it as floating point.
        if (index >= 0 && index <= 3)
            return static_cast<DATA_TYPE>(index);
    }
    return std::nullopt;
}

}  // namespace

std::optional<NB_RemoteConfig> NB_RemoteConfig::FromJson(const nlohmann::json& document, std::string* error) {
    using DATA_TYPE = RemoteConfigData::DATA_TYPE;
    auto it = document.is_object() ? document.find("Data") : document.end();
    if (!document.is_object() || it == document.end() || !it->is_array()) {
        if (error)
            *error = "definitions document has no \"Data\" array";
        return std::nullopt;
    }
    std::vector<RemoteConfigData> data;
    size_t index = 0;
    for (const auto& entry : *it) {
        const std::string where = "remote definition " + std::to_string(index++);
        if (!entry.is_object()) {
            NB_Utils::LogError(where + " is not an object; skipped");
            continue;
        }
        auto name = entry.find("VariableName");
        auto type = entry.find("Type");
        auto fallback = entry.find("DefaultValue");
        if (name == entry.end() || !name->is_string() || name->get<std::string>().empty()) {
            NB_Utils::LogError(where + " has no VariableName; skipped");
            continue;
        }
        std::optional<DATA_TYPE> parsedType = type == entry.end() ? std::nullopt : ReadType(*type);
        if (!parsedType) {
            NB_Utils::LogError(where + " (" + name->get<std::string>() + ") has no valid Type; skipped");
            continue;
        }
        RemoteConfigData definition;
        definition.VariableName = name->get<std::string>();
        definition.Type = *parsedType;
        if (fallback != entry.end() && fallback->is_string()) {
            definition.DefaultValue = fallback->get<std::string>();
        } else if (fallback != entry.end() && !fallback->is_null()) {
            NB_Utils::LogError(where + " (" + definition.VariableName +
                               ") has a DefaultValue that is not text");
        }
        for (auto [field, bound] : {std::pair{"Min", &definition.Min}, std::pair{"Max", &definition.Max}}) {
            auto it = entry.find(field);
            if (it == entry.end())
                continue;
            if (definition.Type == DATA_TYPE::NUMBER && it->is_number()) {
                *bound = it->get<double>();
            } else {
                NB_Utils::LogError(where + " (" + definition.VariableName + ") has a " + field +
                                   " that is not a number of a NUMBER key; ignored");
            }
        }
        if (definition.Type == DATA_TYPE::NUMBER && !NB_Utils::TryParseInt(definition.DefaultValue)) {
            NB_Utils::LogError("NUMBER default of " + definition.VariableName +
                               " is not a decimal integer: \"" + definition.DefaultValue + "\"");
        }
        if (definition.Type == DATA_TYPE::JSON) {
            std::string reason;
            if (!SafeJson::Parse(definition.DefaultValue, &reason)) {
                NB_Utils::LogError("JSON default of " + definition.VariableName + " is unusable: " + reason);
            }
        }
        data.push_back(std::move(definition));
    }
    return NB_RemoteConfig(std::move(data));
}

std::optional<NB_RemoteConfig> NB_RemoteConfig::Load(engine::Resources& resources, const std::string& path) {
    if (!resources.Exists(path))
        return std::nullopt;
    auto document = resources.LoadJson(path);
    if (!document)
        return std::nullopt;
    std::string error;
    auto config = FromJson(*document, &error);
    if (!config)
        NB_Utils::LogError(path + ": " + error);
    return config;
}

const RemoteConfigData* NB_RemoteConfig::Find(const std::string& key) const {
    for (const RemoteConfigData& definition : _data) {
        // The pointer leads into this object's own list, so it is valid no longer than the object;
        // copy the definition to keep it.
        if (definition.VariableName == key)
            return &definition;
    }
    return nullptr;
}

}  // namespace NimbrelSDK
