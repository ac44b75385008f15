// The daily reward's calendar, as content gives it (Json/DailyReward): the
// item of each of the first six days and the fixed set of the seventh claim.
// Items are named by type and name number.
#pragma once

#include <vector>

#include "game/data/Configs.h"

struct DailyRewardItem {
    int rewardDay = 0;  // 0-based day of the slot; unused in the final set
    Configs::ITEM_TYPE itemType = Configs::ITEM_TYPE::SKIN;
    int itemIndex = 0;  // the item's name number
};

struct DailyRewardTable {
    static constexpr const char* PATH = "Json/DailyReward";

    std::vector<DailyRewardItem> slots;
    std::vector<DailyRewardItem> finalSet;

    // Entries that do not name a known type are left out (logged); a missing table is empty (logged).
    static DailyRewardTable Load();
};
