/*
 * Checks how named configuration values are read: a value stored in Prefs wins, otherwise the
 * default text from the definitions is converted to the requested type, and an unknown key gives
 * an empty result with a warning. The main fixture writes its definitions before starting the app,
 * and a second one starts without any. The conversion helpers need no app and are tested on their
 * own at the end.
 */
#include <gtest/gtest.h>

#include "SdkTestSupport.h"
#include "engine/app/App.h"
#include "engine/scene/Scene.h"
#include "sdk/FirebaseManager.h"
#include "sdk/NB_Data.h"
#include "sdk/NB_Utils.h"

using NimbrelSDK::NB_Data;
using sdktest::SdkTest;
using Level = engine::LogLevel;

namespace {

class NB_DataTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        // Defaults are texts whatever their declared type, which lets this table hold spellings
        // that the conversion must accept, such as " -12 ", and ones it must refuse, such as
        // "4.5".
        WriteDefinitions({
            {"flag_capital", "BOOLEAN", "True"},
            {"flag_upper", "BOOLEAN", "TRUE"},
            {"flag_false", "BOOLEAN", "false"},
            {"flag_yes", "BOOLEAN", "yes"},
            {"ads_interval", "NUMBER", "45"},
            {"spaced_number", "NUMBER", " -12 "},
            {"bad_number", "NUMBER", "4.5"},
            {"huge_number", "NUMBER", "99999999999"},
            {"title", "STRING", "hello"},
            {"list", "JSON", "{\"a\":[1]}"},
        });
        StartApp();
    }
};

TEST_F(NB_DataTest, BooleanDefaultsCountAsTrueOnlyWhenTheyReadTrueInAnyCase) {
    EXPECT_TRUE(NB_Data::GetBoolData("flag_capital"));
    EXPECT_TRUE(NB_Data::GetBoolData("flag_upper"));
    EXPECT_FALSE(NB_Data::GetBoolData("flag_false"));
    EXPECT_FALSE(NB_Data::GetBoolData("flag_yes"));
}

TEST_F(NB_DataTest, StoredBooleanIsTrueExactlyWhenItIsOne) {
    struct Case {
        int stored;
        bool expected;
    };
    // The default of this key is "True", so each false result comes from the stored integer. The
    // value 2 shows that the test is for exactly 1 and not for nonzero.
    for (Case c : {Case{1, true}, Case{2, false}, Case{0, false}, Case{-1, false}}) {
        Prefs().SetInt("flag_capital", c.stored);
        EXPECT_EQ(NB_Data::GetBoolData("flag_capital"), c.expected) << "stored " << c.stored;
    }
}

TEST_F(NB_DataTest, NumbersReadTheStoredValueOverTheParsedDefault) {
    EXPECT_EQ(NB_Data::GetIntData("ads_interval"), 45);
    // The spaces around the default are ignored.
    EXPECT_EQ(NB_Data::GetIntData("spaced_number"), -12);
    Prefs().SetInt("ads_interval", 7);
    EXPECT_EQ(NB_Data::GetIntData("ads_interval"), 7);
}

TEST_F(NB_DataTest, NonIntegerNumberDefaultIsLoggedAndReadsZeroOrTheStoredValue) {
    EXPECT_EQ(NB_Data::GetIntData("bad_number"), 0);
    EXPECT_TRUE(Log().Has(Level::Error, "Default of bad_number is not a decimal integer"));
    // All digits, but larger than an int can hold. It reads as 0 like any other unusable default
    // and is not cut down to some other number.
    EXPECT_EQ(NB_Data::GetIntData("huge_number"), 0);
    Prefs().SetInt("bad_number", 9);
    EXPECT_EQ(NB_Data::GetIntData("bad_number"), 9);
}

TEST_F(NB_DataTest, TextsReadTheStoredValueOverTheDefault) {
    EXPECT_EQ(NB_Data::GetStringData("title"), "hello");
    // JSON comes back as the unparsed text, so the caller has to parse it.
    EXPECT_EQ(NB_Data::GetJsonData("list"), "{\"a\":[1]}");
    Prefs().SetString("title", "remote");
    EXPECT_EQ(NB_Data::GetStringData("title"), "remote");
}

TEST_F(NB_DataTest, MissingKeyReadsEmptyWithTheWarningEveryTime) {
    const std::string warning = "Fetching Remote Config Data Key nope not found";
    EXPECT_EQ(NB_Data::GetIntData("nope"), 0);
    EXPECT_FALSE(NB_Data::GetBoolData("nope"));
    EXPECT_EQ(NB_Data::GetStringData("nope"), "");
    EXPECT_EQ(NB_Data::GetJsonData("nope"), "");
    // One warning for each of the four reads above: a missing key is reported again every time,
    // whatever the type.
    EXPECT_EQ(Log().Count(Level::Warning, warning), 4);
    // Keys match exactly: no case folding.
    EXPECT_EQ(NB_Data::GetIntData("ADS_INTERVAL"), 0);
}

TEST_F(NB_DataTest, LayerKeysHaveTheirDefaults) {
    // Neither key is in the fixture's definitions, so 0 and true are defaults supplied by NB_Data
    // itself.
    EXPECT_EQ(NB_Data::AFInterDisplayedTime(), 0);
    EXPECT_TRUE(NB_Data::MediationEnableAd());
    NB_Data::SetAFInterDisplayedTime(3);
    NB_Data::SetMediationEnableAd(false);
    EXPECT_EQ(Prefs().GetInt("af_inters_displayed_times"), 3);
    // The fallback of -1 separates a stored 0 from a key that was never written.
    EXPECT_EQ(Prefs().GetInt("mediation_enable_ad", -1), 0);
    EXPECT_FALSE(NB_Data::MediationEnableAd());
}

TEST_F(NB_DataTest, ReadsCreateNothing) {
    EXPECT_EQ(NB_Data::GetIntData("ads_interval"), 45);
    EXPECT_EQ(NB_Data::GetStringData("nope"), "");
    // Neither a known nor an unknown key may bring the manager into being, so both the instance
    // and its scene object are looked for.
    EXPECT_FALSE(NimbrelSDK::FirebaseManager::Exists());
    EXPECT_EQ(engine::RunContext::Current().app->GetScene().Root()->Find("FirebaseManager"), nullptr);
}

class NB_DataWithoutAssetTest : public SdkTest {};

TEST_F(NB_DataWithoutAssetTest, EveryReadIsNotFoundAndTheAssetIsReportedMissing) {
    // No definitions were written for this app, so even a key that the other fixture defines is
    // unknown here.
    StartApp();
    EXPECT_EQ(NB_Data::GetIntData("ads_interval"), 0);
    EXPECT_TRUE(Log().Has(Level::Warning, "Fetching Remote Config Data Key ads_interval not found"));
    EXPECT_TRUE(Log().Has(Level::Warning, "Remote Config not set"));
}

TEST(NB_UtilsTest, Conversions) {
    using NimbrelSDK::NB_Utils;
    EXPECT_TRUE(NB_Utils::IntToBool(1));
    EXPECT_FALSE(NB_Utils::IntToBool(2));
    EXPECT_EQ(NB_Utils::BoolToInt(true), 1);
    EXPECT_TRUE(NB_Utils::StringToBool("tRuE"));
    // Letter case is ignored but a leading space is not, unlike the number defaults above, where
    // spaces are accepted.
    EXPECT_FALSE(NB_Utils::StringToBool(" true"));
    EXPECT_EQ(NB_Utils::TryParseInt("+12"), 12);
    EXPECT_EQ(NB_Utils::TryParseInt("2147483647"), 2147483647);
    // One more than the largest int gives no value instead of wrapping to a negative number. The
    // result can be empty, so a failed parse stays distinct from a parsed 0.
    EXPECT_FALSE(NB_Utils::TryParseInt("2147483648"));
    EXPECT_FALSE(NB_Utils::TryParseInt("1e3"));
    EXPECT_FALSE(NB_Utils::TryParseInt(""));
    EXPECT_FALSE(NB_Utils::TryParseInt("-"));
}

TEST(NB_UtilsTest, LogLevelsFollowTheType) {
    // Has to exist before the first message is logged, since the lines are read from it
    // afterwards.
    sdktest::LogCapture log;
    using Type = NimbrelSDK::NB_Utils::LogType;
    NimbrelSDK::NB_Utils::Log("a", Type::Log);
    NimbrelSDK::NB_Utils::Log("b", Type::Warning);
    NimbrelSDK::NB_Utils::Log("c", Type::Exception);
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, Level::Info);
    EXPECT_EQ(lines[1].level, Level::Warning);
    EXPECT_EQ(lines[2].level, Level::Error);
    for (const auto& line : lines)
        EXPECT_EQ(line.tag, "NimbrelSDK");
}

}  // namespace
