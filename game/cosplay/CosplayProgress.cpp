/*
 * Tracks which target item types of one cosplay are currently matched and turns that into a
 * percentage, a base reward and a saved best. Init has to run first, as it sets the targets;
 * CheckPickCorrectItem updates the count on each pick, and SaveUserCosplayData stores it if it
 * beats the record.
 */
#include "game/cosplay/CosplayProgress.h"

#include <algorithm>
#include <cmath>

#include "game/data/CosplayData.h"
#include "sdk/SDKManager.h"

namespace CosplayRules {

bool IsWin(float percent) {
    return percent >= 1.0f;
}

int BaseGem(float percent) {
    // Uses the same lift as PercentText, so the reward agrees with the percentage shown: 0.6 gives
    // 60, unless MIN_BASE_GEM is higher.
    return std::max(MIN_BASE_GEM, static_cast<int>(std::floor(percent * 100.0f + 1e-4f)));
}

std::string PercentText(float percent) {
    // A small lift keeps 0.29 × 100 from showing as 28.
    return std::to_string(static_cast<int>(std::floor(percent * 100.0f + 1e-4f))) + "%";
}

}  // namespace CosplayRules

void CosplayProgress::Init(int itemId, const UserCosplayData& entry) {
    _itemId = itemId;
    _cosplayId = entry.cosplayId;
    _listItemType = entry.totalItemType;
    _totalItem = static_cast<int>(_listItemType.size());
    _listItemTypePicked.clear();
    _countItemPick = 0;
    _percent = 0.0f;
}

bool CosplayProgress::IsTarget(Configs::ITEM_TYPE type) const {
    return std::find(_listItemType.begin(), _listItemType.end(), type) != _listItemType.end();
}

bool CosplayProgress::IsPicked(Configs::ITEM_TYPE type) const {
    return std::find(_listItemTypePicked.begin(), _listItemTypePicked.end(), type) !=
           _listItemTypePicked.end();
}

// Returns true only when the progress changed. A matching number fills its type once; a different
// number on a filled type takes the match away again.
bool CosplayProgress::CheckPickCorrectItem(Configs::ITEM_TYPE itemType, int nameNumber) {
    if (!IsTarget(itemType))
        return false;
    if (nameNumber == _cosplayId) {
        if (IsPicked(itemType))
            return false;
        _listItemTypePicked.push_back(itemType);
    } else if (IsPicked(itemType)) {
        _listItemTypePicked.erase(
            std::find(_listItemTypePicked.begin(), _listItemTypePicked.end(), itemType));
    } else {
        return false;
    }
    // A bonus type listed twice is two slots of the target: each match fills one.
    _countItemPick = 0;
    // Recounted from scratch, so adding and removing follow one rule. With four slots of which one
    // type takes two, picking that type gives 2 of 4, or 0.5, and losing it takes both slots away.
    for (Configs::ITEM_TYPE picked : _listItemTypePicked)
        _countItemPick += static_cast<int>(std::count(_listItemType.begin(), _listItemType.end(), picked));
    _percent = _totalItem > 0 ? static_cast<float>(_countItemPick) / static_cast<float>(_totalItem) : 0.0f;
    return true;
}

bool CosplayProgress::SaveUserCosplayData(CosplayData& collection) const {
    const UserCosplayData* entry = collection.GetCosplayByIndex(_itemId);
    // Equalling the record is not enough, so repeating the best result neither saves nor sends the
    // completion event again.
    if (!entry || _countItemPick <= entry->prevProgress)
        return false;
    const bool complete = _countItemPick >= _totalItem;
    collection.EditDataCosplay(_itemId, complete, _countItemPick);
    if (complete)
        NimbrelSDK::SDKManager::AddTrackingEvent("ev_cosplay_complete_" + std::to_string(_cosplayId));
    return complete;
}
