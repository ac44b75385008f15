/*
 * Shows one saved avatar and passes taps on to its popup. The card keeps a pointer to the gallery
 * entry, not a copy, so RefreshUI picks up a changed name or outfit by reading the entry again. A
 * card without an entry ignores taps.
 */
#include "game/gallery/ItemGalleryController.h"

#include "engine/resources/Prefab.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/Configs.h"
#include "game/data/GalleryData.h"
#include "game/data/Slave.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/gallery/GalleryUi.h"
#include "game/shell/UIManager.h"

void ItemGalleryController::Bind(engine::PrefabBinder& binder) {
    engine::Button::Bind(binder);
    binder.Bind(this, "Picture/Doll", _dollController);
    binder.Bind(this, "Picture/Filter", _filter);
    binder.Bind(this, "TxtName", _txtDollName);
    AddListener([this] { OnClickItem(); });
}

// The saved strength is a fraction of the maximum overlay alpha, hence the product. The overlay is
// set here and not in RefreshUI, so a refresh after a rename leaves it as it was.
void ItemGalleryController::Init(int index, DollGalleryData* dollGalleryData) {
    _index = index;
    _dollGalleryData = dollGalleryData;
    if (_dollGalleryData)
        Slave::ChangeFilterImageColor(_filter, _dollGalleryData->DollFilterColor,
                                      _dollGalleryData->DollFilterAlpha * Configs::MAX_CAPTURE_ALPHA);
    else
        Slave::ChangeFilterImageColor(_filter, FilterColor::None, 0.0f);
    RefreshUI();
}

void ItemGalleryController::RefreshUI() {
    if (!_dollGalleryData)
        return;
    if (_dollController)
        _dollController->SetDollData(UserData::ConvertStringToListSkinData(_dollGalleryData->DollData));
    if (_txtDollName)
        _txtDollName->SetText(_dollGalleryData->DollName);
}

void ItemGalleryController::OnClickItem() {
    if (!_dollGalleryData)
        return;
    GalleryUi::ButtonSound();
    if (UIManager* ui = UIManager::Instance())
        ui->ShowPopupGalleryInfo(_index, _dollGalleryData, this);
}
