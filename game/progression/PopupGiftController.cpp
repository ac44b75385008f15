/*
 * Shows a gift of items and diamonds and, in the offer, pays it after a rewarded advertisement.
 * Init stores the list and the bonus and draws them; GrantGift later pays from those stored
 * values, so Init must come first. UnlockGiftItems is a free function that does the unlocking and
 * keeps a visible play screen up to date.
 */
#include "game/progression/PopupGiftController.h"

#include <algorithm>

#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/DataCenter.h"
#include "game/data/EventManager.h"
#include "game/data/TaskAdvance.h"
#include "game/data/UserData.h"
#include "game/doll/GamePlay.h"
#include "game/progression/PopupTaskController.h"
#include "game/shell/Home.h"
#include "game/shell/MainView.h"
#include "game/shell/SFXManager.h"
#include "game/shell/UIManager.h"
#include "sdk/MediationManager.h"
#include "sdk/SDKManager.h"

void UnlockGiftItems(const std::vector<ItemData>& items) {
    UserData* user = UserData::Instance();
    if (!user)
        return;
    // The play screen's buttons are updated only while it is visible in the hierarchy; the unlock
    // itself happens either way.
    GamePlay* gamePlay = GamePlay::Existing();
    const bool playShowing = gamePlay && gamePlay->IsActiveInHierarchy();
    for (const ItemData& item : items) {
        user->HandleItemData(item.itemType, item.index);
        if (playShowing)
            gamePlay->CheckBtnItem(item);
    }
}

void PopupGiftController::Bind(engine::PrefabBinder& binder) {
    Popup::Bind(binder);
    for (int i = 0; i < FRAMES; ++i) {
        const std::string frame = "Panel/Items/Frame" + std::to_string(i + 1);
        // The prefab's x positions are kept because Init moves the first frame to the middle for a
        // single item and needs the original place again for two or more.
        if (binder.Bind(this, frame, _frames[static_cast<size_t>(i)]))
            _frameX[static_cast<size_t>(i)] = _frames[static_cast<size_t>(i)]->Rect().anchoredPosition.x;
        binder.Bind(this, frame + "/Item", _listItemImage[static_cast<size_t>(i)]);
    }
    binder.Bind(this, "Panel/Items/DiamondBox", _diamondBox);
    binder.Bind(this, "Panel/Items/DiamondBox/TxtDiamond", _txtDiamond);
    // Both buttons are optional because the offer and the received popup share this code, and each
    // prefab has its own button.
    engine::Button* watch = nullptr;
    binder.BindOptional(this, "Panel/BtnWatch", watch);
    if (watch)
        watch->AddListener([this] { OnClickWatchButton(); });
    engine::Button* ok = nullptr;
    binder.BindOptional(this, "Panel/BtnOk", ok);
    if (ok)
        ok->AddListener([this] { OnClickClose(); });
}

void PopupGiftController::Init(const std::vector<ItemData>& listItemData, int bonusDiamond) {
    _listItemToUnlock = listItemData;
    _bonusDiamond = bonusDiamond;
    // Everything is hidden first, since the popup is reused and an earlier gift may have shown
    // more frames.
    for (engine::Node* frame : _frames) {
        if (frame)
            frame->SetActive(false);
    }
    if (_diamondBox)
        _diamondBox->SetActive(false);
    DataCenter* data = DataCenter::Instance();
    // At most FRAMES items get a picture, but the stored list keeps them all: a gift of five shows
    // three and unlocks five.
    const size_t shown = std::min(listItemData.size(), static_cast<size_t>(FRAMES));
    if (shown == 0) {
        // Diamonds alone show only the diamonds; nothing at all shows the third frame's own picture.
        if (bonusDiamond <= 0 && _frames[2])
            _frames[2]->SetActive(true);
    }
    for (size_t i = 0; i < shown; ++i) {
        const ItemData& item = listItemData[i];
        if (_frames[i]) {
            _frames[i]->SetActive(true);
            // A single item sits in the middle.
            _frames[i]->Rect().anchoredPosition.x = shown == 1 ? 0.0f : _frameX[i];
        }
        if (_listItemImage[i] && data) {
            const auto& previews = data->GetPreview(item.itemType);
            // An index outside the previews leaves the frame's current picture.
            if (item.index >= 0 && static_cast<size_t>(item.index) < previews.size()) {
                _listItemImage[i]->SetSprite(previews[static_cast<size_t>(item.index)]);
                _listItemImage[i]->SetPreserveAspect(true);
            }
        }
    }
    if (bonusDiamond > 0 && _diamondBox) {
        _diamondBox->SetActive(true);
        if (_txtDiamond)
            _txtDiamond->SetText(std::to_string(bonusDiamond));
    }
}

void PopupGiftController::OnClickWatchButton() {
    if (!IsAllowClick())
        return;
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
    if (!ads)
        return;
    ads->ShowRewarded([this](bool rewarded) {
        // Paid once per showing: a late second answer finds the popup closed.
        if (rewarded && ActiveSelf())
            GrantGift();
    });
}

// Counts the daily task before the home badge and an existing task popup are refreshed, so both
// can show the new progress. Items and diamonds are then paid, the received popup is opened, and
// this one hides last.
void PopupGiftController::GrantGift() {
    AdvanceDailyTask(TaskId::UNLOCK_ITEM);
    UIManager* ui = UIManager::Instance();
    if (Home* home = Home::Existing())
        home->ShowHideNotiTask();
    if (ui && ui->_popupTaskController())
        ui->_popupTaskController()->Init();
    UnlockGiftItems(_listItemToUnlock);
    if (UserData* user = UserData::Instance(); user && _bonusDiamond > 0)
        user->SetGem(user->Gem() + static_cast<float>(_bonusDiamond));
    // Local copies keep the shown gift independent of anything that changes this popup's members
    // while the other one opens.
    const std::vector<ItemData> items = _listItemToUnlock;
    const int bonus = _bonusDiamond;
    if (ui)
        ui->ShowPopupGiftReceived(items, bonus);
    if (EventManager* events = EventManager::Instance())
        events->UpdateItem();
    OnHide(nullptr);
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_ads_random_gift");
}
