// The build's settings (content/data/settings.json, resource "settings"):
// product facts, service endpoints, ad unit ids and keys. None of these is a
// literal in code. Key values are never written to the log.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Resources;
}

namespace NimbrelSDK {

struct NB_Settings {
    static constexpr const char* RESOURCE_PATH = "settings";

    std::string productName = "Doll Atelier";
    std::string packageId;
    std::string version;
    int versionCode = 0;
    bool IsDebug = false;

    bool analyticsEnabled = true;
    std::string analyticsUrl;     // empty: events stay in the local log
    std::string remoteConfigUrl;  // URL or file path; empty: fetches fail fast
    double remoteConfigMinFetchIntervalSeconds = 60.0;
    double httpConnectTimeoutSeconds = 10.0;
    double httpReadTimeoutSeconds = 10.0;
    double httpTotalTimeoutSeconds = 30.0;
    double analyticsUploadBackoffSeconds = 2.0;  // first retry delay, doubled per failure
    double analyticsUploadBackoffMaxSeconds = 300.0;

    std::string attributionHostPrefix;
    std::string attributionHost;

    std::string APP_KEY;
    std::map<std::string, std::string> adUnitIds;  // "interstitial", "rewarded", "banner", ...

    // The whole document, for settings that other parts of the layer read by name.
    nlohmann::json raw = nlohmann::json::object();

    // Fields missing from the document keep the defaults above; wrong types are logged.
    static NB_Settings FromJson(const nlohmann::json& document);

    // The settings in `resources` (defaults, with a warning, when the resource is missing), read
    // once per Resources: every later call shares them, so a bad value is logged once a run. The
    // layer reads them from the run context's resources where it needs them, so a test's own
    // resources give its own settings.
    static const NB_Settings& Load(engine::Resources& resources);
    // The same for a run without resources: defaults, with a warning.
    static const NB_Settings& Load(engine::Resources* resources);
};

}  // namespace NimbrelSDK
