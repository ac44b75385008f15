#include "sdk/NB_Settings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/resources/Resources.h"
#include "sdk/NB_Utils.h"

namespace NimbrelSDK {
namespace {

template <typename T>
void Read(const nlohmann::json& document, const char* key, T& out) {
    auto it = document.find(key);
    // Missing and null both mean keep the default, without a log line.
    if (it == document.end() || it->is_null())
        return;
    bool fits = false;
    // bool is tested first because it is an integral type too; in the integer branch it would
    // refuse true and false and accept numbers.
    if constexpr (std::is_same_v<T, bool>) {
        fits = it->is_boolean();
    } else if constexpr (std::is_same_v<T, std::string>) {
        fits = it->is_string();
    } else if constexpr (std::is_integral_v<T>) {
        fits = it->is_number_integer();
    } else {
        fits = it->is_number();
    }
    if (!fits) {
        NB_Utils::LogError(std::string("setting \"") + key + "\" has the wrong type; using the default");
        return;
    }
    // A 32-bit int given 4294967297 would become 1 after a plain conversion; this test refuses it.
    // Parsed non-negative JSON numbers are held as unsigned, hence the two branches.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // Compared wide: a cast first would wrap a huge value into range.
        const bool inRange = it->is_number_unsigned()
                                 ? it->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max())
                                 : it->get<int64_t>() >= std::numeric_limits<T>::min() &&
                                       it->get<int64_t>() <= std::numeric_limits<T>::max();
        if (!inRange) {
            NB_Utils::LogError(std::string("setting \"") + key + "\" is out of range; using the default");
            return;
        }
    }
    out = it->get<T>();
}

// A duration in seconds, clamped into [lo, hi]: a zero timeout would fail
// every fetch and a huge one would overflow the clock arithmetic.
void ReadSeconds(const nlohmann::json& document, const char* key, double& out, double lo, double hi) {
    // A key that cannot be used leaves the default in out, so the clamp below applies to the
    // default as well.
    Read(document, key, out);
    const double read = out;
    // NaN compares false with both bounds and would slip through clamp, so it becomes lo; the test
    // below then logs it, since NaN differs from everything. A timeout of 0 with lo at 0.1 becomes
    // 0.1.
    out = std::isnan(read) ? lo : std::clamp(read, lo, hi);
    if (out != read) {
        NB_Utils::LogWarning(std::string("setting \"") + key + "\" is outside " + std::to_string(lo) + ".." +
                             std::to_string(hi) + " seconds; using " + std::to_string(out));
    }
}

}  // namespace

NB_Settings NB_Settings::FromJson(const nlohmann::json& document) {
    NB_Settings s;
    if (!document.is_object()) {
        NB_Utils::LogError("settings document is not an object; using defaults");
        return s;
    }
    // Kept whole for keys without a field of their own, such as banner_position, which
    // MediationManager looks up here.
    s.raw = document;
    Read(document, "product_name", s.productName);
    Read(document, "package_id", s.packageId);
    Read(document, "version", s.version);
    Read(document, "version_code", s.versionCode);
    Read(document, "IsDebug", s.IsDebug);
    Read(document, "analytics_enabled", s.analyticsEnabled);
    Read(document, "analytics_url", s.analyticsUrl);
    Read(document, "remote_config_url", s.remoteConfigUrl);
    constexpr double kDay = 24 * 3600;
    // Zero is allowed here, unlike the timeouts below; the upper bound is 7 * 86400 = 604800
    // seconds.
    ReadSeconds(document, "remote_config_min_fetch_interval_seconds", s.remoteConfigMinFetchIntervalSeconds,
                0, 7 * kDay);
    ReadSeconds(document, "http_connect_timeout_seconds", s.httpConnectTimeoutSeconds, 0.1, 600);
    ReadSeconds(document, "http_read_timeout_seconds", s.httpReadTimeoutSeconds, 0.1, 600);
    ReadSeconds(document, "http_total_timeout_seconds", s.httpTotalTimeoutSeconds, 0.1, 3600);
    ReadSeconds(document, "analytics_upload_backoff_seconds", s.analyticsUploadBackoffSeconds, 0.1, kDay);
    ReadSeconds(document, "analytics_upload_backoff_max_seconds", s.analyticsUploadBackoffMaxSeconds, 0.1,
                kDay);
    Read(document, "attribution_host_prefix", s.attributionHostPrefix);
    Read(document, "attribution_host", s.attributionHost);
    Read(document, "APP_KEY", s.APP_KEY);
    if (auto it = document.find("ad_unit_ids"); it != document.end() && it->is_object()) {
        for (const auto& [key, value] : it->items()) {
            if (value.is_string())
                s.adUnitIds[key] = value.get<std::string>();
        }
    }
    return s;
}

const NB_Settings& NB_Settings::Load(engine::Resources* resources) {
    if (resources)
        return Load(*resources);
    NB_Utils::LogWarning("settings not found; using defaults");
    static const NB_Settings defaults;
    return defaults;
}

const NB_Settings& NB_Settings::Load(engine::Resources& resources) {
    return resources.ReadOnce<NB_Settings>(RESOURCE_PATH, [](engine::Resources& assets) {
        if (!assets.Exists(RESOURCE_PATH)) {
            NB_Utils::LogWarning("settings not found; using defaults");
            return NB_Settings{};
        }
        auto document = assets.LoadJson(RESOURCE_PATH);
        return document ? FromJson(*document) : NB_Settings{};
    });
}

}  // namespace NimbrelSDK
