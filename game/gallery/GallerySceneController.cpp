/*
 * Fills the gallery grid from the user's saved avatars and routes its buttons to home, the
 * dress-up view or the look-code popup. The list asks for card contents through a callback set in
 * Bind, and each request looks the entry up in the user's gallery data by index. The card count is
 * a copy held by the list, so it has to be set again whenever the collection changes, before the
 * empty layer is updated from it.
 */
#include "game/gallery/GallerySceneController.h"

#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "game/data/GalleryData.h"
#include "game/data/UserData.h"
#include "game/gallery/GalleryList.h"
#include "game/gallery/GalleryUi.h"
#include "game/gallery/ItemGalleryController.h"
#include "game/shell/GameManager.h"
#include "game/shell/Home.h"
#include "game/shell/MainView.h"
#include "game/shell/Transition.h"
#include "game/shell/UIManager.h"
#include "sdk/SDKManager.h"

void GallerySceneController::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Items", _contentHolder);
    binder.Bind(this, "Empty", layEmptyGallery);
    engine::Button* button = nullptr;
    if (binder.Bind(this, "BtnBack", button))
        button->AddListener([this] { OnClickClose(); });
    if (binder.Bind(this, "BtnNew", button))
        button->AddListener([this] { OnClickCreateNewAvatar(); });
    if (binder.Bind(this, "BtnImport", button))
        button->AddListener([this] { OnClickImport(); });
    if (_contentHolder)
        _contentHolder->bindCard = [this](engine::Node* card, int index) { BindCard(card, index); };
}

// The home doll is set on hiding as well as on showing, so it also picks up changes made while the
// gallery was open.
void GallerySceneController::Show(bool isShow) {
    SetActive(isShow);
    if (Home* home = Home::Exists() ? Home::Instance() : nullptr)
        home->SetDoll();
}

// Refresh fills the cards now instead of at the next layout. ShowEmptyLayer comes last because it
// reads the count set here.
void GallerySceneController::Init() {
    if (_contentHolder) {
        UserData* user = UserData::Instance();
        _contentHolder->SetCardCount(user ? user->galleryData.GetDataCount() : 0);
        _contentHolder->ScrollToTop();
        _contentHolder->Refresh();
    }
    ShowEmptyLayer();
}

void GallerySceneController::BindCard(engine::Node* card, int index) {
    auto* item = dynamic_cast<ItemGalleryController*>(card);
    UserData* user = UserData::Instance();
    if (item)
        item->Init(index, user ? user->galleryData.GetDollByIndex(index) : nullptr);
}

ItemGalleryController* GallerySceneController::CardAt(int index) const {
    return _contentHolder ? dynamic_cast<ItemGalleryController*>(_contentHolder->CardAt(index)) : nullptr;
}

void GallerySceneController::RefreshItem(int index) {
    if (ItemGalleryController* card = CardAt(index))
        card->RefreshUI();
}

// Call this after the entry has left the gallery data, since the count is read from there. Setting
// the count also forces the refill that replaces the entry pointers held by the cards. The scroll
// position is not reset.
void GallerySceneController::HandleRemoveItemGallery(int /*indexItem*/) {
    // Every card from the removed one on now shows the entry after it; the list fills them again.
    if (_contentHolder) {
        UserData* user = UserData::Instance();
        _contentHolder->SetCardCount(user ? user->galleryData.GetDataCount() : 0);
        _contentHolder->Refresh();
    }
    ShowEmptyLayer();
}

void GallerySceneController::ShowEmptyLayer() {
    if (layEmptyGallery)
        layEmptyGallery->SetActive(!_contentHolder || _contentHolder->CardCount() == 0);
}

void GallerySceneController::OnClickClose() {
    GalleryUi::ButtonSound();
    Show(false);
    GalleryUi::LoadCollapsibleBanner();
}

void GallerySceneController::OnClickCreateNewAvatar() {
    GalleryUi::ButtonSound();
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_create_gallery");
    // A new look starts unfiltered, as it does from the home screen.
    if (UserData* user = UserData::Instance()) {
        user->currentColorFilter = FilterColor::None;
        user->currentAlphaFilter = 1.0f;
    }
    // The transition may run its callback after this screen is destroyed. The token guards the one
    // step that touches this object; opening the dress-up view does not depend on it.
    std::weak_ptr<void> life = LifeToken();
    RunTransition([this, life] {
        if (!life.expired())
            SetActive(false);
        if (MainView* view = MainView::Instance())
            view->ShowDressUp();
        GalleryUi::LoadCollapsibleBanner();
    });
}

void GallerySceneController::OnClickImport() {
    GalleryUi::ButtonSound();
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_import_gallery");
    if (UIManager* ui = UIManager::Instance())
        ui->ShowPopupLookCode();
}

// The prefetch is requested before the cover starts, so it comes ahead of `show` on both paths.
// `show` must hold a callable, because without a cover it is invoked directly.
void GallerySceneController::RunTransition(std::function<void()> show) {
    GameManager* manager = GameManager::Instance();
    Transition* transition = manager ? manager->TransitionEffect() : nullptr;
    if (MainView* view = MainView::Instance())
        view->PrefetchPlay();
    if (transition)
        transition->MoveIn(std::move(show), Transition::DEFAULT_LOADING_TIME);
    else
        show();
}
