// The remote definitions asset: every remote key the game reads, its type and
// packaged default, loaded from "RemoteConfig/RemoteConfigData" (JSON:
// {"Data": [{"VariableName": ..., "Type": "BOOLEAN" or 1, "DefaultValue": "..."}]}).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sdk/RemoteConfigData.h"

namespace engine {
class Resources;
}

namespace NimbrelSDK {

class NB_RemoteConfig {
public:
    static constexpr const char* RESOURCE_PATH = "RemoteConfig/RemoteConfigData";

    explicit NB_RemoteConfig(std::vector<RemoteConfigData> data) : _data(std::move(data)) {}

    const std::vector<RemoteConfigData>& Data() const { return _data; }
    // First definition whose VariableName equals key exactly; null when none.
    const RemoteConfigData* Find(const std::string& key) const;

    // Entries that are not definitions are skipped and logged; defaults that do
    // not suit their type are logged and kept (the getters handle them).
    // nullopt (with *error) when the document has no "Data" array.
    static std::optional<NB_RemoteConfig> FromJson(const nlohmann::json& document, std::string* error);
    // nullopt when the resource is missing or malformed (logged).
    static std::optional<NB_RemoteConfig> Load(engine::Resources& resources,
                                               const std::string& path = RESOURCE_PATH);

private:
    std::vector<RemoteConfigData> _data;
};

}  // namespace NimbrelSDK
