// One selectable item in the play screen's item list: the item's picture, a
// badge per kind of lock and a border while it is the chosen item. A click
// dresses the doll, or starts unlocking: a rewarded advert for an ad-locked
// item, the play screen's buy panel for a diamond-locked one, a notice for an
// item kept for the daily reward.
//
// Prefab (ItemBtn): children Img (Image), BorderChosen, LockAds, LockDiamond,
// LockDaily; prop "imgNone": the picture shown for a type's none item.
#pragma once

#include <string>

#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "game/data/Configs.h"
#include "game/data/ItemData.h"

namespace engine {
class Image;
}
class DollController;

class ItemBtn : public engine::Button {
public:
    // Pictures longer than this on either side are scaled down to it.
    static constexpr float MAX_PICTURE_SIZE = 120.0f;
    static constexpr int VIBRATE_MILLISECONDS = 100;
    // The daily task counted by unlocking an item.
    static constexpr int TASK_UNLOCK_ITEM = 2;
    // The notice for a click on an item kept for the daily reward (interface text 65; English
    // until the localisation table is read).
    static constexpr int TEXT_ID_DAILY_ITEM = 65;
    // The text id of the toast a daily-reward item shows when tapped.
    static constexpr int DAILY_ITEM_NOTICE = 65;

    explicit ItemBtn(std::string name = "ItemBtn");
    const char* TypeName() const override { return "ItemBtn"; }

    void SetInfoItemBtn(int itemIndex, DollController* dollController, bool isNone, engine::SpritePtr img,
                        const std::string& skinName, Configs::ITEM_TYPE itemType);
    // Re-reads the three lock flags and their badges from the item state.
    void CheckButton();
    void SetBgChosen(bool isChoose);
    void OnClickBtn();
    void ChooseItem();
    void ChangeSkinTemp();
    void HandleBuyItem();
    std::string SkinLink() const;
    engine::SpritePtr GetSpriteItem() const;
    bool IsMatch(const ItemData& itemData) const;
    bool IsItemNone() const { return _isNone; }

    Configs::ITEM_TYPE GetItemType() const { return _itemType; }
    // The name number (not the catalogue index).
    int GetItemIndex() const { return _itemId; }
    int CatalogueIndex() const { return _itemIndex; }
    bool IsReward() const { return _isReward; }
    bool IsLockedDailyReward() const { return _isLockedDailyReward; }
    bool IsLockDiamond() const { return _isLockDiamond; }
    bool IsChosenShown() const;
    engine::Image* Picture() const { return _img; }

    // Daily task advance for an unlock: counted once, while its progress is 0.
    static void AdvanceUnlockTask();

    void Bind(engine::PrefabBinder& binder) override;
    void ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) override;

private:
    void CheckReward();
    void CheckLock();
    void CheckLockDiamond();
    void OnAdsUnlock(bool success);

    engine::Image* _img = nullptr;
    engine::Node* _borderChosen = nullptr;
    engine::Node* _adsIcon = nullptr;
    engine::Node* _lock = nullptr;
    engine::Node* _diamond = nullptr;
    engine::SpritePtr imgNone;
    std::string _imgNonePath;
    Configs::ITEM_TYPE _itemType = Configs::ITEM_TYPE::SKIN;
    bool _isNone = false;
    std::string _skinName;
    DollController* _dollController = nullptr;
    bool _isReward = false;
    bool _isLockedDailyReward = false;
    bool _isLockDiamond = false;
    int _itemIndex = 0;
    int _itemId = 0;
};
