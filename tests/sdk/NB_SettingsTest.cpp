/*
 * Checks how a settings document becomes an NB_Settings value: durations are clamped, and integers
 * that do not fit keep their default. The first test parses JSON text directly through FromJson.
 * The last one goes the whole way, from a settings file through the app and its services, and then
 * loads a second folder to show that shared reads stay separate for each folder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "SdkTestSupport.h"
#include "engine/resources/Resources.h"
#include "sdk/MediationManager.h"
#include "sdk/NB_Settings.h"
#include "sdk/NB_Utils.h"
#include "sdk/SDKManager.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

using NimbrelSDK::NB_Settings;

namespace {

// Durations from the settings document end up as integer milliseconds and in
// clock arithmetic: every one is clamped where it is read.
TEST(NB_SettingsTest, DurationsAreClampedWhereTheyAreRead) {
    const struct {
        const char* json;
        // A pointer to member lets each row name the field its JSON key should fill, so one loop
        // can check them all.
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
    // Huge values stop at the field's upper bound, 3600 or 86400 s. Timeouts of -5 and 0 rise to
    // 0.1 s, while the fetch interval may go down to 0. The 12.5 lies within its range and passes
    // unchanged.
    for (const auto& c : cases) {
        NB_Settings s = NB_Settings::FromJson(nlohmann::json::parse(c.json));
        EXPECT_DOUBLE_EQ(s.*c.field, c.expected) << c.json;
    }
    // An integer beyond int keeps the default instead of wrapping.
    EXPECT_EQ(NB_Settings::FromJson(nlohmann::json::parse(R"({"version_code": 4294967297})")).versionCode, 0);
    // This is -(2^32 + 1), which would turn into -1 if cut to 32 bits. Its positive twin above
    // would turn into 1, so the 0 in both checks is the default.
    EXPECT_EQ(NB_Settings::FromJson(nlohmann::json::parse(R"({"version_code": -4294967297})")).versionCode,
              0);
    EXPECT_EQ(NB_Settings::FromJson(nlohmann::json::parse(R"({"version_code": 42})")).versionCode, 42);
}

TEST(NB_SettingsTest, SecondsToMillisNeverOverflows) {
    using NimbrelSDK::NB_Utils;
    EXPECT_EQ(NB_Utils::SecondsToMillis(1.5), 1500);
    EXPECT_EQ(NB_Utils::SecondsToMillis(-3), 0);
    // NaN compares false with every number, so ordinary bound checks can miss it. It must give 0,
    // as a negative duration does.
    EXPECT_EQ(NB_Utils::SecondsToMillis(std::numeric_limits<double>::quiet_NaN()), 0);
    const int64_t huge = NB_Utils::SecondsToMillis(1e308);
    EXPECT_GT(huge, int64_t{1} << 40);
    // The capped result is more than 2^40 ms, roughly 35 years, yet small enough to be multiplied
    // by 1000 or added to a clock reading of similar size without overflowing.
    EXPECT_LT(huge, std::numeric_limits<int64_t>::max() / 1000);
}

class SettingsReadOnceTest : public sdktest::SdkTest {};

// Every service reads the settings as it starts: they share one read of the file, so a bad value is
// one log line a run, and a second asset folder still gives its own settings.
TEST_F(SettingsReadOnceTest, TheServicesShareOneReadAndABadValueIsLoggedOnce) {
    // The text "seven" stands where a number is expected and causes the error counted below.
    WriteSettings(
        {{"version_code", "seven"}, {"attribution_host_prefix", ""}, {"attribution_host", "attr.example"}});
    auto attribution = std::make_unique<NimbrelSDK::ScriptedAttributionService>();
    // Kept because ownership moves to Services on the next line, and the test still has to read
    // the host name that the service was given.
    auto* a = attribution.get();
    NimbrelSDK::Services::SetAttribution(std::move(attribution));
    StartApp();
    ASSERT_NE(NimbrelSDK::SDKManager::Instance(), nullptr);
    NimbrelSDK::SDKManager::Instance()->StartServices();
    ASSERT_NE(NimbrelSDK::MediationManager::Instance(), nullptr);
    // The results are not used. The calls bring in the remaining services before the log is
    // counted.
    NimbrelSDK::Services::Analytics();
    NimbrelSDK::Services::RemoteConfig();
    NimbrelSDK::Services::Ads();
    EXPECT_EQ(a->hostName, "attr.example");
    EXPECT_EQ(Log().Count(engine::LogLevel::Error, "\"version_code\" has the wrong type"), 1);

    const std::filesystem::path otherDir = Root() / "other";
    WriteFile(otherDir / "settings.json", R"({"attribution_host": "other.example", "version_code": 3})");
    engine::Resources other(otherDir.string(), nullptr);
    EXPECT_EQ(NB_Settings::Load(other).attributionHost, "other.example");
    EXPECT_EQ(NB_Settings::Load(other).versionCode, 3);
    // Loading the app's own folder again still gives the first host, so the second folder has not
    // replaced it, and the error count below stays at 1.
    EXPECT_EQ(NB_Settings::Load(GetApp()->GetResources()).attributionHost, "attr.example");
    EXPECT_EQ(Log().Count(engine::LogLevel::Error, "\"version_code\" has the wrong type"), 1);
}

}  // namespace
