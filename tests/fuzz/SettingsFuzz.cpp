// The build's settings document as the service layer reads it. Input: the
// bytes of settings.json.
//
// Checked: whatever the document holds, every duration lands in its range,
// and each one turns into milliseconds and deadlines without overflow (the
// sanitizers catch a cast or a signed overflow).
#include <chrono>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "sdk/NB_Settings.h"
#include "sdk/NB_Utils.h"

using NimbrelSDK::NB_Settings;
using NimbrelSDK::NB_Utils;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    nlohmann::json document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded())
        return 0;
    const NB_Settings s = NB_Settings::FromJson(document);
    for (double seconds :
         {s.remoteConfigMinFetchIntervalSeconds, s.httpConnectTimeoutSeconds, s.httpReadTimeoutSeconds,
          s.httpTotalTimeoutSeconds, s.analyticsUploadBackoffSeconds, s.analyticsUploadBackoffMaxSeconds}) {
        FUZZ_CHECK(std::isfinite(seconds) && seconds >= 0 && seconds <= 7 * 24 * 3600);
        const int64_t ms = NB_Utils::SecondsToMillis(seconds);
        FUZZ_CHECK(ms >= 0);
        // A deadline from now, as the clients compute one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        FUZZ_CHECK(deadline >= std::chrono::steady_clock::time_point{});
    }
    FUZZ_CHECK(s.httpConnectTimeoutSeconds > 0 && s.httpReadTimeoutSeconds > 0 &&
               s.httpTotalTimeoutSeconds > 0);
    return 0;
}
