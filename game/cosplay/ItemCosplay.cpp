/*
 * Shows one catalogue entry and acts on a tap. Init stores the index and the borrowed entry, draws
 * the state and dresses the doll; RefreshUI redraws the state alone after an unlock. CosplayCard
 * decides what is shown and what a tap means, while this class carries the answer out: start,
 * toast, payment or advertisement. Cards are reused for other entries, so work that finishes later
 * carries the index it began with and looks the entry up again.
 */
#include "game/cosplay/ItemCosplay.h"

#include "engine/resources/Prefab.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/cosplay/CosplayCard.h"
#include "game/cosplay/CosplaySceneController.h"
#include "game/data/CosplayData.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/doll/GamePlay.h"
#include "game/gallery/GallerySceneController.h"
#include "game/gallery/GalleryUi.h"
#include "game/shell/Localization.h"
#include "game/shell/MainView.h"
#include "game/shell/UIManager.h"
#include "sdk/MediationManager.h"
#include "sdk/SDKManager.h"

namespace {

// Gives a borrowed pointer to the collection, or null while there is no user or no cosplay data.
// Callers fetch it afresh in each callback, not keeping it across an advertisement or a
// transition.
CosplayData* Collection() {
    UserData* user = UserData::Instance();
    return user && user->cosplayData ? &*user->cosplayData : nullptr;
}

void SetShown(engine::Node* node, bool shown) {
    if (node)
        node->SetActive(shown);
}

}  // namespace

void ItemCosplay::Bind(engine::PrefabBinder& binder) {
    // The base binding runs first, so the button's own parts are in place before the card adds its
    // click listener.
    engine::Button::Bind(binder);
    binder.Bind(this, "Picture/Doll", dollController);
    binder.Bind(this, "LayComplete", layComplete);
    binder.Bind(this, "LayLock", layLock);
    binder.Bind(this, "LayUnlock", layUnlock);
    binder.Bind(this, "LayLock/TxtNumDiamondUnlock", txtNumDiamondUnlock);
    binder.Bind(this, "LayLock/TxtNumAdsNeedWatch", txtNumAdsNeedWatch);
    binder.Bind(this, "TxtProgress", txtProgress);
    binder.Bind(this, "ProgressBar/Fill", imgProgress);
    AddListener([this] { OnClickItem(); });
}

// A null entry still replaces the previous one, so the pictures stay as they were but a tap does
// nothing beyond its sound.
void ItemCosplay::Init(int itemId, UserCosplayData* userCosplayData) {
    _itemId = itemId;
    _cosplayData = userCosplayData;
    if (!_cosplayData)
        return;
    RefreshUI();
    _dollData = CosplayData::ConvertDataDoll(_cosplayData->cosplayId, _cosplayData->totalItemType);
    if (dollController)
        dollController->SetDollData(UserData::ConvertStringToListSkinData(_dollData));
}

void ItemCosplay::RefreshUI() {
    if (!_cosplayData)
        return;
    // One view is computed from the entry and then copied to the widgets, so overlay, text, fill
    // and prices agree with each other.
    const CosplayCardView view = CosplayCard::ViewOf(*_cosplayData);
    SetShown(layComplete, view.complete);
    SetShown(layLock, view.lock);
    SetShown(layUnlock, view.unlock);
    if (txtProgress)
        txtProgress->SetText(view.progress);
    if (imgProgress)
        imgProgress->SetFillAmount(view.fill);
    if (txtNumDiamondUnlock) {
        txtNumDiamondUnlock->SetText(view.diamond);
        txtNumDiamondUnlock->SetActive(view.showDiamond);
    }
    if (txtNumAdsNeedWatch) {
        txtNumAdsNeedWatch->SetText(view.ads);
        txtNumAdsNeedWatch->SetActive(view.showAds);
    }
}

void ItemCosplay::ShowHideDoll(bool isShow) {
    SetShown(dollController, isShow);
}

void ItemCosplay::OnClickItem() {
    GalleryUi::ButtonSound();
    CosplayData* collection = Collection();
    UserData* user = UserData::Instance();
    if (!collection || !user || !_cosplayData)
        return;
    // OnTap works on this local balance. It is written back in the UnlockedByDiamond case alone,
    // so the other outcomes leave the user's gems untouched.
    float gem = user->Gem();
    switch (CosplayCard::OnTap(*collection, _itemId, gem)) {
        case CosplayCard::Tap::Start:
            StartCosplay();
            break;
        case CosplayCard::Tap::NotEnoughDiamond:
            if (UIManager* ui = UIManager::Instance())
                ui->ShowToast(Localization::Str(GamePlay::NOT_ENOUGH_DIAMOND));
            break;
        case CosplayCard::Tap::UnlockedByDiamond:
            user->SetGem(gem);
            RefreshUI();
            break;
        case CosplayCard::Tap::WatchAd:
            HandleUnlockItemByWatchAds();
            break;
    }
}

void ItemCosplay::HandleUnlockItemByWatchAds() {
    NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
    if (!ads)
        return;
    // The index is copied now, because the pooled card may hold another entry when the
    // advertisement ends.
    const int itemId = _itemId;
    std::weak_ptr<void> alive = LifeToken();
    ads->ShowRewarded([this, alive, itemId](bool success) {
        CosplayData* collection = Collection();
        if (!success || !collection)
            return;
        // The reward goes to the entry by its index and comes before the card is checked, so the
        // player is credited even when the card is gone.
        CosplayCard::OnAdWatched(*collection, itemId);
        // The card may show another cosplay by now; it is filled again at its next showing.
        if (!alive.expired() && _itemId == itemId)
            RefreshUI();
    });
}

void ItemCosplay::StartCosplay() {
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_cosplay_start_" + std::to_string(_cosplayData->cosplayId));
    // The transition gets copies and no pointer to this card, since the catalogue may drop or
    // refill it before the callback runs.
    const std::string dollData = _dollData;
    const int itemId = _itemId;
    GallerySceneController::RunTransition([dollData, itemId] {
        if (MainView* view = MainView::Instance())
            view->ShowCosplay();
        // Looks the entry up again by index; if it is missing, the play screen is shown but no
        // attempt starts on it.
        CosplayData* collection = Collection();
        UserCosplayData* entry = collection ? collection->GetCosplayByIndex(itemId) : nullptr;
        if (GamePlay* play = GamePlay::Exists() ? GamePlay::Instance() : nullptr; play && entry)
            play->InitModeCosplay(dollData, itemId, *entry);
        GalleryUi::LoadCollapsibleBanner();
    });
}
