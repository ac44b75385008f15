/*
 * Load fetches the reward document through the run's resources and hands its two lists to
 * ReadItems, which resolves type names and appends the usable entries in file order. Problems are
 * logged, not returned, so a caller has to cope with short or empty lists.
 */
#include "game/data/DailyRewardTable.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace {

constexpr const char* kTag = "DailyReward";

void ReadItems(const nlohmann::json& list, const char* member, std::vector<DailyRewardItem>& out) {
    if (!list.is_array()) {
        LOG_ERROR(kTag, "'%s' has no list '%s'", DailyRewardTable::PATH, member);
        return;
    }
    for (const auto& entry : list) {
        const std::string typeName =
            entry.is_object() && entry.contains("itemType") && entry["itemType"].is_string()
                ? entry["itemType"].get<std::string>()
                : std::string();
        const auto& names = Configs::ITEM_TYPE_NAMES;
        const auto found = std::find(names.begin(), names.end(), typeName);
        // For an entry that is not an object, end() stands for a missing index, so the test below
        // covers both cases.
        const auto index = entry.is_object() ? entry.find("itemIndex") : entry.end();
        if (found == names.end() || index == entry.end() || !index->is_number_integer()) {
            LOG_ERROR(kTag, "'%s': an entry of '%s' names no item: %s", DailyRewardTable::PATH, member,
                      entry.dump().c_str());
            continue;
        }
        DailyRewardItem item;
        // The offset into the name list is the enum value.
        item.itemType = static_cast<Configs::ITEM_TYPE>(found - names.begin());
        item.itemIndex = index->get<int>();
        const auto day = entry.find("rewardDay");
        // A missing or non-integer day reads as 0 and does not reject the entry.
        item.rewardDay = day != entry.end() && day->is_number_integer() ? day->get<int>() : 0;
        out.push_back(item);
    }
}

}  // namespace

DailyRewardTable DailyRewardTable::Load() {
    DailyRewardTable table;
    engine::Resources* resources = engine::RunContext::Current().resources;
    std::optional<nlohmann::json> doc = resources ? resources->LoadJson(PATH) : std::nullopt;
    if (!doc || !doc->is_object()) {
        LOG_ERROR(kTag, "'%s' is missing or not an object", PATH);
        return table;
    }
    // A missing member comes back as null, which ReadItems logs as no list; the other list is
    // still read.
    ReadItems(doc->value("slots", nlohmann::json()), "slots", table.slots);
    ReadItems(doc->value("finalSet", nlohmann::json()), "finalSet", table.finalSet);
    return table;
}
