/*
 * Turns one cosplay entry into what its card displays and applies the result of a tap or a watched
 * advertisement. IsUnlocked is the shared test, so the card's lock and the tap's outcome agree.
 * Changes are stored through EditDataCosplay.
 */
#include "game/cosplay/CosplayCard.h"

#include "game/data/CosplayData.h"
#include "sdk/SDKManager.h"

namespace CosplayCard {

bool IsUnlocked(const UserCosplayData& entry) {
    return entry.isUnlock || (entry.numDiamondUnlock <= 0 && entry.numAdsNeedWatch <= 0);
}

CosplayCardView ViewOf(const UserCosplayData& entry) {
    CosplayCardView view;
    const bool unlocked = IsUnlocked(entry);
    const int total = static_cast<int>(entry.totalItemType.size());
    view.complete = entry.isComplete;
    view.lock = !unlocked;
    view.unlock = unlocked && !entry.isComplete;
    view.progress = std::to_string(entry.prevProgress) + "/" + std::to_string(total);
    // An entry without targets gets an empty bar instead of a division by zero. Progress of 3 out
    // of 5 gives 0.6, and anything above the total is capped at a full bar while the text keeps
    // the real count.
    view.fill = total > 0 ? static_cast<float>(entry.prevProgress) / static_cast<float>(total) : 0.0f;
    if (view.fill > 1.0f)
        view.fill = 1.0f;
    view.diamond = std::to_string(entry.numDiamondUnlock);
    view.showDiamond = view.lock && entry.numDiamondUnlock > 0;
    view.ads = std::to_string(entry.numWatchedAds) + "/" + std::to_string(entry.numAdsNeedWatch);
    // An entry priced at both 50 diamonds and 3 advertisements shows only the diamonds, matching
    // the order in OnTap.
    view.showAds = view.lock && entry.numAdsNeedWatch > 0 && entry.numDiamondUnlock <= 0;
    return view;
}

Tap OnTap(CosplayData& collection, int itemId, float& gem) {
    UserCosplayData* entry = collection.GetCosplayByIndex(itemId);
    // An unknown item also answers Start.
    if (!entry || IsUnlocked(*entry))
        return Tap::Start;
    if (entry->numDiamondUnlock > 0) {
        const float price = static_cast<float>(entry->numDiamondUnlock);
        // An exact balance is enough: 100 buys a price of 100 and leaves 0. A refusal leaves gem
        // untouched.
        if (gem < price)
            return Tap::NotEnoughDiamond;
        gem -= price;
        NimbrelSDK::SDKManager::AddTrackingEvent("ev_diamond_unlock_cosplay");
        collection.EditDataCosplay(itemId, entry->numWatchedAds, true);
        return Tap::UnlockedByDiamond;
    }
    return Tap::WatchAd;
}

bool OnAdWatched(CosplayData& collection, int itemId) {
    UserCosplayData* entry = collection.GetCosplayByIndex(itemId);
    if (!entry || IsUnlocked(*entry))
        return false;
    // With 3 needed and 2 already watched, this one makes 3 and unlocks; with 1 watched, only the
    // new count is stored.
    const int watched = entry->numWatchedAds + 1;
    const bool unlocked = watched >= entry->numAdsNeedWatch;
    if (unlocked)
        NimbrelSDK::SDKManager::AddTrackingEvent("ev_ads_unlock_cosplay");
    collection.EditDataCosplay(itemId, watched, unlocked);
    return unlocked;
}

}  // namespace CosplayCard
