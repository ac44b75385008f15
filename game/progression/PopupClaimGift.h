// The bonus gift of leaderboard milestones and of claiming every daily task:
// kind 0 (40 %) unlocks up to two locked items, kind 1 (60 %) one item and
// 200 diamonds at once. A background tap does not close it (the player must
// take the gift) unless its template gives the mask its own button.
//
// Prefab: Panel/ClaimType0 (children Frame1, Frame2, each with a child Item),
// Panel/ClaimType1 (child Frame, with a child Item), Panel/BtnClaim.
#pragma once

#include <array>
#include <vector>

#include "game/data/ItemData.h"
#include "game/shell/Popup.h"

namespace engine {
class Image;
}

class PopupClaimGift : public Popup {
public:
    static constexpr int KIND_ITEMS = 0;
    static constexpr int KIND_ITEM_AND_DIAMONDS = 1;
    static constexpr int BONUS_DIAMOND = 200;
    static constexpr float KIND_WEIGHTS[] = {0.4f, 0.6f};

    PopupClaimGift() : Popup("PopupClaimGift") {}
    const char* TypeName() const override { return "PopupClaimGift"; }

    // Draws the kind and the items, and shows them.
    void Init();
    // Shows a given kind and list (Init's second half).
    void Show(int typeClaim, const std::vector<ItemData>& items);
    void OnClickClaim();

    int TypeClaim() const { return _typeClaim; }
    const std::vector<ItemData>& ListItemToUnlock() const { return _listItemToUnlock; }

    void Bind(engine::PrefabBinder& binder) override;

protected:
    bool MaskClosesPopup() const override { return false; }

private:
    std::array<engine::Node*, 2> _claimType{};
    std::array<engine::Node*, 2> _framesType1{};
    std::array<engine::Image*, 2> _listItemImageType1{};
    engine::Node* _frameType2 = nullptr;
    engine::Image* _itemImageType2 = nullptr;
    std::vector<ItemData> _listItemToUnlock;
    int _typeClaim = KIND_ITEMS;
};
