/*
 * Checks that numbers from the settings document come out in range, and that turning seconds into
 * integer milliseconds holds up for extreme input. Together the tests cover the way from a JSON
 * number to a millisecond count.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "sdk/NB_Settings.h"
#include "sdk/NB_Utils.h"

using NimbrelSDK::NB_Settings;

namespace {

// Durations from the settings document end up as integer milliseconds and in
// clock arithmetic: every one is clamped where it is read.
TEST(NB_SettingsTest, DurationsAreClampedWhereTheyAreRead) {
    const struct {
        const char* json;
        // A pointer to member lets each row name the field it checks, so one loop serves them all.
        // The 12.5 row shows that a value within range passes unchanged.
        double NB_Settings::*field;
        double expected;
    } cases[] = {
        {R"({"http_total_timeout_seconds": 1e308})", &NB_Settings::httpTotalTimeoutSeconds, 3600},
        {R"({"http_connect_timeout_seconds": -5})", &NB_Settings::httpConnectTimeoutSeconds, 0.1},
        {R"({"http_read_timeout_seconds": 0})", &NB_Settings::httpReadTimeoutSeconds, 0.1},
        {R"({"analytics_upload_backoff_max_seconds": 1e300})", &NB_Settings::analyticsUploadBackoffMaxSeconds,
         86400},
        {R"({"remote_config_min_fetch_interval_seconds": -1e308})",
         &NB_Settings::remoteConfigMinFetchIntervalSeconds, 0},
        {R"({"http_read_timeout_seconds": 12.5})", &NB_Settings::httpReadTimeoutSeconds, 12.5},
    };
    for (const auto& c : cases) {
        NB_Settings s = NB_Settings::FromJson(nlohmann::json::parse(c.json));
        EXPECT_DOUBLE_EQ(s.*c.field, c.expected) << c.json;
    }
    // An integer beyond int keeps the default instead of wrapping.
    EXPECT_EQ(NB_Settings::FromJson(nlohmann::json::parse(R"({"version_code": 4294967297})")).versionCode, 0);
    // 4294967297 is 2^32 + 1, so cutting it to 32 bits would give 1, and the negative one -1. The
    // expected 0 rules that out.
    EXPECT_EQ(NB_Settings::FromJson(nlohmann::json::parse(R"({"version_code": -4294967297})")).versionCode,
              0);
    EXPECT_EQ(NB_Settings::FromJson(nlohmann::json::parse(R"({"version_code": 42})")).versionCode, 42);
}

TEST(NB_SettingsTest, SecondsToMillisNeverOverflows) {
    using NimbrelSDK::NB_Utils;
    EXPECT_EQ(NB_Utils::SecondsToMillis(1.5), 1500);
    EXPECT_EQ(NB_Utils::SecondsToMillis(-3), 0);
    // NaN compares false with every bound, and converting it to an integer is undefined, so it
    // needs its own answer.
    EXPECT_EQ(NB_Utils::SecondsToMillis(std::numeric_limits<double>::quiet_NaN()), 0);
    const int64_t huge = NB_Utils::SecondsToMillis(1e308);
    // Still a very long time, about 35 years at least, while the upper bound leaves room to
    // multiply by 1000 or add to a clock.
    EXPECT_GT(huge, int64_t{1} << 40);
    EXPECT_LT(huge, std::numeric_limits<int64_t>::max() / 1000);
}

}  // namespace
