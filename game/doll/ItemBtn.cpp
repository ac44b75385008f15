/*
 * Runs one button of the item list, from showing its picture and lock icons to dressing the doll
 * when it is clicked. SetInfoItemBtn ties the button to an item and a doll, and the lock flags it
 * reads from UserData then decide what OnClickBtn does. A free item goes straight to ChooseItem,
 * while a locked one opens the buy panel, shows a toast or starts a rewarded ad. OnAdsUnlock and
 * HandleBuyItem store the unlock, clear their flag and end in ChooseItem too, so marking, dressing
 * and recording the undo step share one path.
 */
#include "game/doll/ItemBtn.h"

#include <algorithm>

#include "engine/platform/Platform.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Image.h"
#include "game/data/TaskAdvance.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/doll/GamePlay.h"
#include "game/shell/Home.h"
#include "game/shell/Localization.h"
#include "game/shell/SFXManager.h"
#include "game/shell/UIManager.h"
#include "sdk/MediationManager.h"
#include "sdk/SDKManager.h"

ItemBtn::ItemBtn(std::string name) : Button(std::move(name)) {
    SetTransition(Transition::None);
    AddListener([this] { OnClickBtn(); });
}

void ItemBtn::Bind(engine::PrefabBinder& binder) {
    Button::Bind(binder);
    binder.Bind(this, "Img", _img);
    binder.Bind(this, "BorderChosen", _borderChosen);
    binder.Bind(this, "LockAds", _adsIcon);
    binder.Bind(this, "LockDiamond", _diamond);
    binder.Bind(this, "LockDaily", _lock);
}

void ItemBtn::ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) {
    Button::ApplyProps(props, context);
    if (props.contains("imgNone") && props["imgNone"].is_string()) {
        // The path is kept as well as the sprite, so SetInfoItemBtn can still load the picture
        // later if the context has no resources here.
        _imgNonePath = props["imgNone"].get<std::string>();
        if (engine::Resources* resources = context.GetResources())
            imgNone = resources->LoadSprite(_imgNonePath);
    }
}

// The type and index must be stored before CheckButton runs, because the lock lookups use them.
// The border ends up hidden, so whoever fills the list has to mark the chosen button afterwards.
void ItemBtn::SetInfoItemBtn(int itemIndex, DollController* dollController, bool isNone,
                             engine::SpritePtr img, const std::string& skinName,
                             Configs::ITEM_TYPE itemType) {
    _dollController = dollController;
    _skinName = skinName;
    _itemType = itemType;
    _isNone = isNone;
    _itemIndex = itemIndex;
    // A negative name number becomes 0, so _itemId is never below zero.
    _itemId = std::max(UserData::NameNumber(skinName), 0);
    if (_isNone && !imgNone && !_imgNonePath.empty() && engine::RunContext::Current().resources)
        imgNone = engine::RunContext::Current().resources->LoadSprite(_imgNonePath);
    if (_img) {
        _img->SetSprite(_isNone && imgNone ? imgNone : img);
        // Must come before the size is read, otherwise the scale would be worked out from the
        // previous picture's size.
        _img->SetNativeSize();
        engine::Vec2 size = _img->Rect().sizeDelta;
        float longer = std::max(size.x, size.y);
        // Shrinks evenly by the longer side and never enlarges: a picture twice as wide as the
        // limit gets 0.5 on both axes, a smaller one stays at 1.
        float scale = longer > MAX_PICTURE_SIZE ? MAX_PICTURE_SIZE / longer : 1.0f;
        _img->Rect().localScale = {scale, scale};
    }
    CheckButton();
    SetBgChosen(false);
}

// Without user data all three flags come out false and the item counts as free.
void ItemBtn::CheckButton() {
    CheckReward();
    CheckLock();
    CheckLockDiamond();
}

void ItemBtn::CheckReward() {
    UserData* user = UserData::Instance();
    _isReward = user && user->CheckItem(_itemType, _itemIndex, Configs::STATE_ITEM::LOCK_ADS);
    if (_adsIcon)
        _adsIcon->SetActive(_isReward);
}

void ItemBtn::CheckLock() {
    UserData* user = UserData::Instance();
    _isLockedDailyReward = user && user->CheckItem(_itemType, _itemIndex, Configs::STATE_ITEM::LOCK_DAILY);
    if (_lock)
        _lock->SetActive(_isLockedDailyReward);
}

void ItemBtn::CheckLockDiamond() {
    UserData* user = UserData::Instance();
    _isLockDiamond = user && user->CheckItem(_itemType, _itemIndex, Configs::STATE_ITEM::LOCK_DIAMOND);
    if (_diamond)
        _diamond->SetActive(_isLockDiamond);
}

void ItemBtn::SetBgChosen(bool isChoose) {
    if (_borderChosen)
        _borderChosen->SetActive(isChoose);
}

bool ItemBtn::IsChosenShown() const {
    return _borderChosen && _borderChosen->ActiveSelf();
}

std::string ItemBtn::SkinLink() const {
    return UserData::GetSkinLink(_itemType, _skinName);
}

engine::SpritePtr ItemBtn::GetSpriteItem() const {
    return _img ? _img->GetSprite() : nullptr;
}

bool ItemBtn::IsMatch(const ItemData& itemData) const {
    return itemData.itemType == _itemType && itemData.index == _itemIndex;
}

void ItemBtn::OnClickBtn() {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON, 1.0f);
    if (!_dollController)
        return;
    GamePlay* gamePlay = GamePlay::Instance();
    if (gamePlay)
        gamePlay->SetChoiceItemCount(gamePlay->ChoiceItemCount() + 1);
    // Clicking what the doll already wears takes it off through GamePlay and skips tracking,
    // vibration and lock checks, though the click has already been counted.
    if (_dollController->CheckCurrentSkin(_itemType, SkinLink())) {
        if (gamePlay)
            gamePlay->HandleSelectBackItemNone();
        return;
    }
    UserData* user = UserData::Instance();
    // Tab numbers in the events start at 1, so the type with value 0 is reported as tab 1.
    const std::string n = std::to_string(static_cast<int>(_itemType) + 1);
    if (_isNone || !user || user->SaveDressUpCount() < 1) {
        NimbrelSDK::SDKManager::AddTrackingEvent("ev_lv1_choose_item_tab_" + n);
    } else if (gamePlay) {
        switch (gamePlay->GameMode()) {
            case Configs::GAME_MODE::BATTLE:
                NimbrelSDK::SDKManager::AddTrackingEvent("ev_battle_choose_item_tab_" + n);
                break;
            case Configs::GAME_MODE::DRESS_UP:
                NimbrelSDK::SDKManager::AddTrackingEvent("ev_avatar_choose_item_tab_" + n);
                break;
            case Configs::GAME_MODE::COSPLAY:
                break;
        }
    }
    // Before the lock checks: a locked item answers the touch too.
    if (user && user->IsVibrate()) {
        if (engine::Platform* platform = engine::RunContext::Current().platform)
            platform->Vibrate(VIBRATE_MILLISECONDS);
    }
    // The order sets the priority if several flags are set: diamond, then daily reward, then ad.
    if (_isLockDiamond) {
        if (gamePlay)
            gamePlay->ShowBuyItem(true, this);
    } else if (_isLockedDailyReward) {
        if (UIManager* ui = UIManager::Instance())
            ui->ShowToast(Localization::Str(DAILY_ITEM_NOTICE));
    } else if (_isReward) {
        NimbrelSDK::SDKManager::AddTrackingEvent("ev_ads_unlock_item");
        NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
        if (!ads)
            return;
        // The ad may finish after this button is destroyed, so the callback checks the token
        // before touching it.
        std::weak_ptr<void> alive = LifeToken();
        ads->ShowRewarded([this, alive](bool success) {
            if (!alive.expired())
                OnAdsUnlock(success);
        });
    } else {
        ChooseItem();
    }
}

void ItemBtn::AdvanceUnlockTask() {
    if (AdvanceDailyTask(TaskId::UNLOCK_ITEM)) {
        if (Home* home = Home::Instance())
            home->ShowHideNotiTask();
    }
}

// A failed ad changes nothing, so the item stays locked and can be tried again.
void ItemBtn::OnAdsUnlock(bool success) {
    if (!success)
        return;
    AdvanceUnlockTask();
    if (UIManager* ui = UIManager::Instance())
        ui->ShowPopupNewItem(GetSpriteItem());
    if (UserData* user = UserData::Instance())
        user->HandleItemData(_itemType, _itemIndex);
    // CheckButton is not run again here, so the flag and icon are cleared by hand; otherwise the
    // next click would ask for another ad.
    _isReward = false;
    if (_adsIcon)
        _adsIcon->SetActive(false);
    ChooseItem();
}

// Checks no diamond balance itself; it only records the unlock and puts the item on.
void ItemBtn::HandleBuyItem() {
    if (UserData* user = UserData::Instance())
        user->HandleItemData(_itemType, _itemIndex);
    _isLockDiamond = false;
    if (_diamond)
        _diamond->SetActive(false);
    AdvanceUnlockTask();
    ChooseItem();
}

void ItemBtn::ChooseItem() {
    SetBgChosen(true);
    if (_dollController)
        _dollController->ShowBlinkEffect(_itemType);
    GamePlay* gamePlay = GamePlay::Instance();
    if (gamePlay)
        gamePlay->SelectItemPreview(this, true);
    if (_dollController)
        _dollController->ChangeSkin(SkinLink(), _itemType, true);
    // Recorded last, once the new skin is on, and only for the play doll, so a button tied to
    // another doll adds no undo step.
    if (gamePlay && _dollController && gamePlay->GetDoll() == _dollController)
        gamePlay->RecordDressingStep();
}

// Dresses the doll without marking the button, blinking or recording an undo step.
void ItemBtn::ChangeSkinTemp() {
    if (_dollController)
        _dollController->ChangeSkin(SkinLink(), _itemType, false);
}
