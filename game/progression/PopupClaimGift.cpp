/*
 * Draws a reward, previews it and pays it out when the claim button is tapped. Init picks the kind
 * by weight and the items with DrawLockedItems, then hands both to Show, which stores them and
 * turns on the matching layout. OnClickClaim pays from the stored values and draws nothing again,
 * so Show has to run before a claim.
 */
#include "game/progression/PopupClaimGift.h"

#include "engine/core/Random.h"
#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/data/DataCenter.h"
#include "game/data/UserData.h"
#include "game/data/WaifuHelper.h"
#include "game/progression/GiftDraw.h"
#include "game/progression/PopupGiftController.h"
#include "game/shell/SFXManager.h"
#include "game/shell/UIManager.h"

namespace {

// A null item hides the frame. For an item whose index has no preview the frame is shown and the
// image keeps its former sprite.
void ShowPreview(engine::Node* frame, engine::Image* image, const ItemData* item) {
    if (frame)
        frame->SetActive(item != nullptr);
    DataCenter* data = DataCenter::Instance();
    if (!item || !image || !data)
        return;
    const auto& previews = data->GetPreview(item->itemType);
    if (item->index >= 0 && static_cast<size_t>(item->index) < previews.size()) {
        image->SetSprite(previews[static_cast<size_t>(item->index)]);
        image->SetPreserveAspect(true);
    }
}

}  // namespace

void PopupClaimGift::Bind(engine::PrefabBinder& binder) {
    Popup::Bind(binder);
    binder.Bind(this, "Panel/ClaimType0", _claimType[0]);
    binder.Bind(this, "Panel/ClaimType1", _claimType[1]);
    // The prefab numbers its frames from 1 and the arrays count from 0, so Frame1 is entry 0.
    for (size_t i = 0; i < _framesType1.size(); ++i) {
        const std::string frame = "Panel/ClaimType0/Frame" + std::to_string(i + 1);
        binder.Bind(this, frame, _framesType1[i]);
        binder.Bind(this, frame + "/Item", _listItemImageType1[i]);
    }
    binder.Bind(this, "Panel/ClaimType1/Frame", _frameType2);
    binder.Bind(this, "Panel/ClaimType1/Frame/Item", _itemImageType2);
    engine::Button* button = nullptr;
    if (binder.Bind(this, "Panel/BtnClaim", button))
        button->AddListener([this] { OnClickClaim(); });
}

void PopupClaimGift::Init() {
    engine::Random& random = engine::Random::Engine();
    // The drawn index is used directly as the kind, so the order of the weights has to match the
    // KIND_ constants.
    const int kind = Kurisu::GetRandomWeightedIndex({KIND_WEIGHTS[0], KIND_WEIGHTS[1]}, random);
    Show(kind, DrawLockedItems(random));
}

void PopupClaimGift::Show(int typeClaim, const std::vector<ItemData>& items) {
    // A value other than KIND_ITEM_AND_DIAMONDS is treated as KIND_ITEMS, so one of the two kinds
    // is always set.
    _typeClaim = typeClaim == KIND_ITEM_AND_DIAMONDS ? KIND_ITEM_AND_DIAMONDS : KIND_ITEMS;
    _listItemToUnlock = items;
    for (size_t i = 0; i < _claimType.size(); ++i) {
        // The kind doubles as the index of its layout, and turning on one turns off the other.
        if (_claimType[i])
            _claimType[i]->SetActive(static_cast<int>(i) == _typeClaim);
    }
    if (_typeClaim == KIND_ITEMS) {
        // Frames beyond the number of drawn items get null and are hidden: one item leaves the
        // first frame alone on show.
        for (size_t i = 0; i < _framesType1.size(); ++i)
            ShowPreview(_framesType1[i], _listItemImageType1[i], i < items.size() ? &items[i] : nullptr);
    } else {
        ShowPreview(_frameType2, _itemImageType2, items.empty() ? nullptr : &items[0]);
    }
}

void PopupClaimGift::OnClickClaim() {
    // A second tap while it closes would pay twice.
    if (!IsAllowClick() || !ActiveSelf())
        return;
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    UIManager* ui = UIManager::Instance();
    UserData* user = UserData::Instance();
    if (ui && user && ui->IsShowPopupTask())
        user->SetIsClaimedTaskFull(true);
    OnHide(nullptr);
    if (_typeClaim == KIND_ITEM_AND_DIAMONDS) {
        // With nothing locked left there is no item to name: the diamonds come alone.
        std::vector<ItemData> item;
        // Takes the first item only, the same one Show put in the single frame of this layout,
        // even if two were drawn.
        if (!_listItemToUnlock.empty())
            item.push_back(_listItemToUnlock.front());
        UnlockGiftItems(item);
        if (user)
            user->SetGem(user->Gem() + static_cast<float>(BONUS_DIAMOND));
        if (ui)
            ui->ShowPopupGiftReceived(item, BONUS_DIAMOND);
    } else {
        UnlockGiftItems(_listItemToUnlock);
        // This kind carries no diamonds, hence the 0.
        if (ui)
            ui->ShowPopupGiftReceived(_listItemToUnlock, 0);
    }
}
