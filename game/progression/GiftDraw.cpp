/*
 * Collects the locked items by kind of lock, chooses one of the two pools and draws from it
 * without repeats. The overload without states reads them from UserData first and passes them on;
 * with no UserData it passes an empty list and the draw comes back empty.
 */
#include "game/progression/GiftDraw.h"

#include "game/data/UserData.h"

std::vector<ItemData> DrawLockedItems(const std::vector<std::string>& states, engine::Random& random) {
    std::vector<ItemData> lockAds, lockDiamond;
    // Each character of a state string is the digit of a STATE_ITEM value, so the enum is turned
    // into that digit for comparing.
    const char ads = static_cast<char>('0' + static_cast<int>(Configs::STATE_ITEM::LOCK_ADS));
    const char diamond = static_cast<char>('0' + static_cast<int>(Configs::STATE_ITEM::LOCK_DIAMOND));
    for (size_t type = 0; type < states.size() && type < static_cast<size_t>(Configs::ITEM_TYPE_COUNT);
         ++type) {
        for (size_t i = 0; i < states[type].size(); ++i) {
            const ItemData item{static_cast<Configs::ITEM_TYPE>(type), static_cast<int>(i)};
            if (states[type][i] == ads)
                lockAds.push_back(item);
            else if (states[type][i] == diamond)
                lockDiamond.push_back(item);
        }
    }
    std::vector<ItemData>& pool = lockAds.empty() ? lockDiamond : lockAds;
    std::vector<ItemData> picked;
    // A partial shuffle: each pick is uniform among the items not picked yet.
    for (size_t k = 0; k < pool.size() && picked.size() < static_cast<size_t>(GIFT_ITEM_COUNT); ++k) {
        // With 5 items in the pool, the second pick (k = 1) chooses among the 4 from position 1
        // on; the swap then puts it out of reach of later picks.
        const size_t j = k + static_cast<size_t>(random.Range(0, static_cast<int>(pool.size() - k)));
        std::swap(pool[k], pool[j]);
        picked.push_back(pool[k]);
    }
    return picked;
}

std::vector<ItemData> DrawLockedItems(engine::Random& random) {
    std::vector<std::string> states;
    if (UserData* user = UserData::Instance()) {
        for (int type = 0; type < Configs::ITEM_TYPE_COUNT; ++type)
            states.push_back(user->GetDataByItemType(static_cast<Configs::ITEM_TYPE>(type)));
    }
    return DrawLockedItems(states, random);
}
