// The definitions asset and settings the build ships.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/resources/Resources.h"
#include "sdk/NB_RemoteConfig.h"
#include "sdk/NB_Settings.h"
#include "sdk/NB_Utils.h"
#include "sdk/services/SafeJson.h"

using NimbrelSDK::NB_RemoteConfig;
using NimbrelSDK::RemoteConfigData;
using DATA_TYPE = NimbrelSDK::RemoteConfigData::DATA_TYPE;

namespace {

// Serves both as the highest value a type list may hold and as the number of rows in each lock
// list. List values start at 1, so they run from 1 to 33.
constexpr int kItemTypes = 33;

class PackagedContentTest : public ::testing::Test {
protected:
    engine::Resources resources{std::string(DOLL_SOURCE_DIR) + "/content/data", nullptr};

    // Indexes the shipped definitions by name. A failed load is reported and gives an empty map,
    // so the lookups that follow fail as well. For a repeated name emplace keeps the first entry
    // and returns false, which reports the duplicate.
    std::map<std::string, RemoteConfigData> Definitions() {
        auto asset = NB_RemoteConfig::Load(resources);
        EXPECT_TRUE(asset);
        std::map<std::string, RemoteConfigData> byName;
        if (asset) {
            for (const auto& d : asset->Data()) {
                EXPECT_TRUE(byName.emplace(d.VariableName, d).second) << "duplicate " << d.VariableName;
            }
        }
        return byName;
    }

    // Parses the default text of one definition. An unknown key gives JSON null without a failure
    // of its own, and text that does not parse is reported and also gives null, so callers must
    // check the shape before they read members.
    nlohmann::json Json(const std::map<std::string, RemoteConfigData>& defs, const std::string& key) {
        auto it = defs.find(key);
        if (it == defs.end())
            return nullptr;
        std::string error;
        auto parsed = NimbrelSDK::SafeJson::Parse(it->second.DefaultValue, &error);
        EXPECT_TRUE(parsed) << key << ": " << error;
        return parsed ? *parsed : nlohmann::json();
    }
};

// True when the value is an array of whole numbers from 1 to 33: 0, 34 and 2.0 are all refused. An
// empty array passes, so a list that must have entries needs its own check.
bool AllItemTypeValues(const nlohmann::json& list) {
    if (!list.is_array())
        return false;
    for (const auto& v : list) {
        if (!v.is_number_integer() || v.get<int>() < 1 || v.get<int>() > kItemTypes)
            return false;
    }
    return true;
}

TEST_F(PackagedContentTest, EveryKeyTheGameReadsIsDefinedWithItsDefault) {
    struct Expected {
        const char* key;
        DATA_TYPE type;
        const char* fallback;  // null: checked by shape below
    };
    const Expected expected[] = {
        {"show_open_ads", DATA_TYPE::BOOLEAN, "true"},
        {"show_open_ads_first_open", DATA_TYPE::BOOLEAN, "false"},
        {"resume_ads", DATA_TYPE::BOOLEAN, "true"},
        {"show_collap_ad", DATA_TYPE::BOOLEAN, "true"},
        {"time_reload_collap_ad", DATA_TYPE::NUMBER, "30"},
        {"ads_interval", DATA_TYPE::NUMBER, "45"},
        {"rating_popup", DATA_TYPE::BOOLEAN, "true"},
        {"show_cosplay_home", DATA_TYPE::BOOLEAN, "true"},
        {"show_button_battle_leaderboard", DATA_TYPE::BOOLEAN, "true"},
        {"list_tab_show", DATA_TYPE::JSON, nullptr},
        {"list_item_lock", DATA_TYPE::JSON, nullptr},
        {"list_item_cosplay", DATA_TYPE::JSON, nullptr},
    };
    auto defs = Definitions();
    for (const auto& e : expected) {
        auto it = defs.find(e.key);
        // Has to be an ASSERT: the lines below dereference the iterator.
        ASSERT_NE(it, defs.end()) << e.key;
        EXPECT_EQ(it->second.Type, e.type) << e.key;
        if (e.fallback) {
            EXPECT_EQ(it->second.DefaultValue, e.fallback) << e.key;
        }
        if (e.type == DATA_TYPE::NUMBER) {
            // Min and Max are optional. A missing bound is replaced by the default itself, so that
            // comparison holds trivially and only bounds that exist are tested.
            auto fallback = NimbrelSDK::NB_Utils::TryParseInt(it->second.DefaultValue);
            ASSERT_TRUE(fallback) << e.key;
            // The default stands in for a fetched value, so it lies in the same range.
            EXPECT_GE(*fallback, it->second.Min.value_or(*fallback)) << e.key;
            EXPECT_LE(*fallback, it->second.Max.value_or(*fallback)) << e.key;
        }
    }
}

TEST_F(PackagedContentTest, TabListsNameItemTypesPlusOne) {
    auto tabs = Json(Definitions(), "list_tab_show");
    ASSERT_TRUE(tabs.is_object());
    // Indexing a non-const object adds a null for a missing member, and null is not an array, so
    // an absent list fails here rather than throwing.
    EXPECT_TRUE(AllItemTypeValues(tabs["listTabShow"]));
    EXPECT_TRUE(AllItemTypeValues(tabs["listTabMixDoll"]));
    EXPECT_FALSE(tabs["listTabShow"].empty());
    // The mix always dresses shown types only.
    std::set<int> shown = tabs["listTabShow"].get<std::set<int>>();
    // The mix list must be a subset of the shown list: with [2,3] shown, a mix of [2] passes and
    // [4] fails.
    for (int t : tabs["listTabMixDoll"].get<std::vector<int>>())
        EXPECT_TRUE(shown.count(t)) << t;
}

TEST_F(PackagedContentTest, LockListsHoldOneRowPerItemType) {
    auto locks = Json(Definitions(), "list_item_lock");
    ASSERT_TRUE(locks.is_object());
    // Each list needs exactly 33 rows, but a row may have any length, including zero; only its
    // entries must be whole numbers.
    for (const char* member : {"lockAds", "lockDiamond"}) {
        const auto& rows = locks[member];
        ASSERT_TRUE(rows.is_array()) << member;
        EXPECT_EQ(rows.size(), static_cast<size_t>(kItemTypes)) << member;
        for (const auto& row : rows) {
            ASSERT_TRUE(row.is_array()) << member;
            for (const auto& n : row)
                EXPECT_TRUE(n.is_number_integer()) << member;
        }
    }
}

TEST_F(PackagedContentTest, CosplayListEntriesHaveTheirFields) {
    auto cosplay = Json(Definitions(), "list_item_cosplay");
    ASSERT_TRUE(cosplay.is_object());
    const auto& list = cosplay["listItemCosplay"];
    ASSERT_TRUE(list.is_array());
    EXPECT_FALSE(list.empty());
    std::set<int> ids;
    for (const auto& entry : list) {
        for (const char* field : {"cosplayId", "numWatchAds", "numDiamond"}) {
            EXPECT_TRUE(entry[field].is_number_integer()) << field;
        }
        // insert() reports false for an id already seen, so each cosplayId must be unique.
        EXPECT_TRUE(ids.insert(entry["cosplayId"].get<int>()).second);
        EXPECT_TRUE(AllItemTypeValues(entry["bonusItem"]));
    }
}

TEST_F(PackagedContentTest, SettingsKeepServicesLocalByDefault) {
    auto document = resources.LoadJson("settings");
    ASSERT_TRUE(document);
    auto settings = NimbrelSDK::NB_Settings::FromJson(*document);
    EXPECT_EQ(settings.productName, "Doll Atelier");
    EXPECT_FALSE(settings.packageId.empty());
    EXPECT_FALSE(settings.version.empty());
    EXPECT_TRUE(settings.analyticsEnabled);
    EXPECT_EQ(settings.analyticsUrl, "");
    EXPECT_EQ(settings.remoteConfigUrl, "");
    // Only the presence of these keys is checked, not their values.
    for (const char* key : {"APP_KEY", "IsDebug", "ad_unit_ids"})
        EXPECT_TRUE(document->contains(key)) << key;
}

}  // namespace
