/*
 * Shows one gallery entry and carries out the actions on it. Init stores the entry's index, a
 * pointer to it and a decoded copy of its outfit; the click handlers work from these. Photograph
 * and edit share GoDressUp, which differs only in the function run at the end. Rename and delete
 * first check that the index still leads to the same entry, because the pointer belongs to the
 * gallery data and can go stale.
 */
#include "game/gallery/PopupGalleryInfoController.h"

#include "engine/core/Log.h"
#include "engine/core/RunContext.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "game/data/Configs.h"
#include "game/data/GalleryData.h"
#include "game/data/Slave.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/doll/GamePlay.h"
#include "game/gallery/GallerySceneController.h"
#include "game/gallery/GalleryUi.h"
#include "game/gallery/LookImport.h"
#include "game/gallery/PopupLookCode.h"
#include "game/shell/Home.h"
#include "game/shell/Localization.h"
#include "game/shell/MainView.h"
#include "game/shell/UIManager.h"
#include "sdk/SDKManager.h"

namespace {

constexpr const char* kTag = "Gallery";

GallerySceneController* Gallery() {
    return GallerySceneController::Exists() ? GallerySceneController::Instance() : nullptr;
}

}  // namespace

void PopupGalleryInfoController::Bind(engine::PrefabBinder& binder) {
    Popup::Bind(binder);
    binder.Bind(this, "Panel/Picture/Doll", dollController);
    binder.Bind(this, "Panel/Picture/Filter", _filter);
    if (binder.Bind(this, "Panel/InputName", inputFieldDollName)) {
        inputFieldDollName->onSelect.push_back([this](const std::string&) { OnSelectInput(); });
        inputFieldDollName->onEndEdit.push_back([this](const std::string& text) { OnEndEditName(text); });
    }
    // Pairs each button path with its member handler so one loop wires them all; a path that does
    // not bind is passed over.
    struct Entry {
        const char* path;
        void (PopupGalleryInfoController::*handler)();
    };
    const Entry buttons[] = {{"Panel/BtnPhoto", &PopupGalleryInfoController::OnClickCapture},
                             {"Panel/BtnEdit", &PopupGalleryInfoController::OnClickEdit},
                             {"Panel/BtnDelete", &PopupGalleryInfoController::OnClickDelete},
                             {"Panel/BtnShare", &PopupGalleryInfoController::OnClickShare}};
    for (const Entry& entry : buttons) {
        engine::Button* button = nullptr;
        if (binder.Bind(this, entry.path, button))
            button->AddListener([this, handler = entry.handler] { (this->*handler)(); });
    }
}

// Accepts a null entry: the outfit is then decoded from an empty string, the name is empty and the
// filter is None with alpha 0.
void PopupGalleryInfoController::Init(int indexDoll, DollGalleryData* dollGalleryData,
                                      ItemGalleryController* itemGalleryController) {
    _indexDoll = indexDoll;
    _dollData = dollGalleryData;
    _itemGalleryController = itemGalleryController;
    _listDollData = UserData::ConvertStringToListSkinData(_dollData ? _dollData->DollData : std::string());
    if (dollController)
        dollController->SetDollData(_listDollData);
    if (inputFieldDollName)
        inputFieldDollName->SetTextWithoutNotify(_dollData ? _dollData->DollName : std::string());
    const FilterColor color = _dollData ? _dollData->DollFilterColor : FilterColor::None;
    const float alpha = _dollData ? _dollData->DollFilterAlpha : 0.0f;
    if (UserData* user = UserData::Instance()) {
        user->currentColorFilter = color;
        user->currentAlphaFilter = alpha;
    }
    // The stored alpha is a share of MAX_CAPTURE_ALPHA, so 0.5 shows at half that maximum.
    // UserData above receives the unscaled share.
    Slave::ChangeFilterImageColor(_filter, color, alpha * Configs::MAX_CAPTURE_ALPHA);
}

void PopupGalleryInfoController::OnSelectInput() {
    if (UserData* user = UserData::Instance())
        user->IsClickInputField = true;
}

// Writes the name straight into the gallery's entry, saves, then refreshes the card. The index
// lookup compares addresses before anything is read through _dollData, so a pointer to a removed
// entry is not followed.
void PopupGalleryInfoController::OnEndEditName(const std::string& text) {
    UserData* user = UserData::Instance();
    if (!_dollData || !user)
        return;
    // The entry may have gone while the field was open (the popup was closed by a delete elsewhere).
    if (user->galleryData.GetDollByIndex(_indexDoll) != _dollData) {
        LOG_WARN(kTag, "avatar %d being renamed is gone; the name is dropped", _indexDoll);
        return;
    }
    _dollData->DollName = text;
    user->SaveGalleryData();
    if (GallerySceneController* gallery = Gallery())
        gallery->RefreshItem(_indexDoll);
}

void PopupGalleryInfoController::GoDressUp(void (*dress)(const std::vector<std::string>& outfit, int index)) {
    // A name still being typed counts before the popup goes.
    if (inputFieldDollName && inputFieldDollName->IsFocused())
        inputFieldDollName->Deselect();
    OnHide(nullptr);
    // The transition runs its callback later, so outfit and index are copied here and the lambda
    // does not capture this; the popup may show another avatar by then.
    std::vector<std::string> outfit = _listDollData;
    const int index = _indexDoll;
    GallerySceneController::RunTransition([outfit = std::move(outfit), index, dress] {
        if (GallerySceneController* gallery = Gallery())
            gallery->SetActive(false);
        if (MainView* view = MainView::Instance())
            view->ShowDressUp();
        // Runs after dress-up has been shown. As dress is a plain function pointer, callers can
        // pass only lambdas without captures, and whatever they need must come through outfit and
        // index.
        dress(outfit, index);
    });
}

void PopupGalleryInfoController::OnClickCapture() {
    GalleryUi::ButtonSound();
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_camera_gallery");
    GoDressUp([](const std::vector<std::string>& outfit, int /*index*/) {
        GamePlay* gamePlay = GamePlay::Instance();
        if (!gamePlay || !gamePlay->GetDoll())
            return;
        // The play doll keeps "no avatar being edited", so a save from the photo screen is a new avatar.
        gamePlay->GetDoll()->SetDollData(outfit);
        gamePlay->HandleShowCapture();
    });
}

void PopupGalleryInfoController::OnClickEdit() {
    GalleryUi::ButtonSound();
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_edit_gallery");
    // Unlike the photo path, this passes the index to EditDoll, so the play doll knows which
    // avatar is being edited. The outfit is set first.
    GoDressUp([](const std::vector<std::string>& outfit, int index) {
        GamePlay* gamePlay = GamePlay::Instance();
        if (gamePlay && gamePlay->GetDoll()) {
            gamePlay->GetDoll()->SetDollData(outfit);
            gamePlay->GetDoll()->EditDoll(index);
        }
        GalleryUi::LoadCollapsibleBanner();
    });
}

void PopupGalleryInfoController::OnClickDelete() {
    UserData* user = UserData::Instance();
    // A lookup that finds nothing could equal a null _dollData, so null is tested as well as the
    // match.
    if (!user || user->galleryData.GetDollByIndex(_indexDoll) != _dollData || !_dollData)
        return;
    GalleryUi::ButtonSound();
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_delete_gallery");
    // A name being typed must not land on the entry that takes this one's place.
    if (inputFieldDollName && inputFieldDollName->IsFocused()) {
        // Cleared before Deselect so that OnEndEditName, when the field ends its edit, stops at
        // its null check and neither renames nor saves.
        _dollData = nullptr;
        inputFieldDollName->Deselect();
    }
    OnHide(nullptr);
    const int index = _indexDoll;
    // Both pointers are dropped before RemoveDoll, since the entry they belong to is about to go.
    // The local index then drives the data removal first and the card removal second.
    _dollData = nullptr;
    _itemGalleryController = nullptr;
    user->galleryData.RemoveDoll(index);
    if (Home* home = Home::Exists() ? Home::Instance() : nullptr)
        home->HandleRemoveItemGallery(index);
}

void PopupGalleryInfoController::OnClickShare() {
    if (!_dollData)
        return;
    GalleryUi::ButtonSound();
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_share_gallery");
    engine::Platform* platform = engine::RunContext::Current().platform;
    // A missing platform and a failed clipboard write both leave copied false and end in the same
    // failure toast.
    const bool copied = platform && platform->SetClipboardText(LookImport::ShareCode(_dollData->DollData));
    if (UIManager* ui = UIManager::Instance())
        ui->ShowToast(Localization::Str(copied ? PopupLookCode::COPIED : PopupLookCode::COPY_FAILED));
}
