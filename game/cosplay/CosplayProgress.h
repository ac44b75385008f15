// The rules of one cosplay attempt: which of the target's types the player has
// matched, the share shown on the bar, and what the check stores and pays.
// Each target type counts at most once, so the share never passes 100 % even
// when the doll changed without a check and a target item is picked again.
#pragma once

#include <string>
#include <vector>

#include "game/data/Configs.h"

class CosplayData;
struct UserCosplayData;

namespace CosplayRules {
constexpr int MIN_BASE_GEM = 10;
// Only a full match wins.
bool IsWin(float percent);
// The progress in whole percent, at least MIN_BASE_GEM.
int BaseGem(float percent);
// "45%": the share in whole percent, truncated.
std::string PercentText(float percent);
}  // namespace CosplayRules

class CosplayProgress {
public:
    // Starts an attempt at entry `itemId` (its cosplay index); the default outfit counts for nothing.
    void Init(int itemId, const UserCosplayData& entry);

    // A player's choice of the item with name number `nameNumber` for `itemType`. True when the
    // count changed.
    bool CheckPickCorrectItem(Configs::ITEM_TYPE itemType, int nameNumber);

    // Stores the attempt when it beats the entry's best. True when it stored a complete cosplay.
    bool SaveUserCosplayData(CosplayData& collection) const;

    float Percent() const { return _percent; }
    int CountItemPick() const { return _countItemPick; }
    int TotalItem() const { return _totalItem; }
    int CosplayId() const { return _cosplayId; }
    int ItemId() const { return _itemId; }

private:
    bool IsTarget(Configs::ITEM_TYPE type) const;
    bool IsPicked(Configs::ITEM_TYPE type) const;

    std::vector<Configs::ITEM_TYPE> _listItemType;
    std::vector<Configs::ITEM_TYPE> _listItemTypePicked;
    int _totalItem = 0;
    int _countItemPick = 0;
    int _cosplayId = -1;
    int _itemId = -1;
    float _percent = 0.0f;
};
