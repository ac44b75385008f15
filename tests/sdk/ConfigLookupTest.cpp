// The one rule both remote configurations (the real one and the tests'
// double) answer with, so a scripted run cannot drift from a real one.
#include <gtest/gtest.h>

#include "sdk/services/RemoteConfigService.h"
#include "sdk/services/ScriptedServices.h"

namespace {

using NimbrelSDK::ConfigValue;
using Source = ConfigValue::Source;
using Kind = ConfigValue::Kind;

TEST(ConfigLookup, ActiveOverDefaultOverNothing) {
    const std::map<std::string, ConfigValue> active = {{"both", ConfigValue::Number(2)},
                                                       {"remote_only", ConfigValue::String("r")}};
    const std::map<std::string, ConfigValue> defaults = {
        {"both", ConfigValue::Number(1, Source::Static)},
        {"default_only", ConfigValue::Bool(true, Source::Remote)}};
    struct Case {
        const char* key;
        Kind kind;
        Source source;
        double number;
        bool flag;
        std::string text;
    };
    const Case cases[] = {
        {"both", Kind::Number, Source::Remote, 2, false, ""},
        {"remote_only", Kind::String, Source::Remote, 0, false, "r"},
        // A default reports itself as one, whatever source it was stored with.
        {"default_only", Kind::Bool, Source::Default, 0, true, ""},
        {"missing", Kind::None, Source::Static, 0, false, ""},
    };
    NimbrelSDK::ScriptedRemoteConfigService scripted;
    scripted.SetDefaults(defaults);
    for (const auto& [key, value] : active)
        scripted.SetActiveValue(key, value);
    for (const Case& c : cases) {
        for (const ConfigValue& v :
             {NimbrelSDK::LookUpConfigValue(active, defaults, c.key), scripted.GetValue(c.key)}) {
            EXPECT_EQ(v.kind, c.kind) << c.key;
            EXPECT_EQ(v.source, c.source) << c.key;
            EXPECT_EQ(v.AsDouble(), c.number) << c.key;
            EXPECT_EQ(v.AsBool(), c.flag) << c.key;
            EXPECT_EQ(v.AsString(), c.text) << c.key;
        }
    }
}

}  // namespace
