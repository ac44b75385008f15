/*
 * Shows the avatar catalogue as buttons and applies the one that is tapped. The chosen index lives
 * in UserData: a tap writes it there, and the popup, its buttons, the profile popup and the home
 * screen are then told to refresh. The buttons are built from DataCenter's list on the first
 * refresh that finds everything it needs, and reused after that.
 */
#include "game/progression/PopupAvatarController.h"

#include <cstdio>

#include "engine/resources/Prefab.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "game/data/DataCenter.h"
#include "game/data/UserData.h"
#include "game/progression/PopupProfileController.h"
#include "game/shell/Home.h"
#include "game/shell/SFXManager.h"
#include "game/shell/UIManager.h"
#include "sdk/SDKManager.h"

namespace {

// Points into DataCenter's own list, so use it at once and do not keep it. Null means no catalogue
// or an index outside it, and callers then leave their picture as it is.
const engine::SpritePtr* AvatarAt(int index) {
    DataCenter* data = DataCenter::Instance();
    if (!data || index < 0 || static_cast<size_t>(index) >= data->_listAvatar.size())
        return nullptr;
    return &data->_listAvatar[static_cast<size_t>(index)];
}

}  // namespace

void BtnAvatarController::Bind(engine::PrefabBinder& binder) {
    Button::Bind(binder);
    binder.Bind(this, "Avatar", _imgAvatar);
    binder.Bind(this, "Tick", _tickObject);
}

void BtnAvatarController::Init(PopupAvatarController* popupAvatarController, int avatarIndex) {
    _popupAvatarController = popupAvatarController;
    _avatarIndex = avatarIndex;
    char name[32];
    std::snprintf(name, sizeof(name), "BtnAvatar%02d", avatarIndex);
    SetName(name);
    // Adds a listener on every call, so Init must run once per button; a second run would make one
    // tap count twice.
    AddListener([this] { OnClick(); });
    RefreshUI();
}

void BtnAvatarController::RefreshUI() {
    UserData* user = UserData::Instance();
    // Without user data no button is ticked.
    if (_tickObject)
        _tickObject->SetActive(user && user->CurrentAvatarIndex() == _avatarIndex);
    if (const engine::SpritePtr* sprite = AvatarAt(_avatarIndex); sprite && _imgAvatar)
        _imgAvatar->SetSprite(*sprite);
}

void BtnAvatarController::OnClick() {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_change_avatar");
    // Stored before the refreshes below, since the popup and its buttons read the index back from
    // UserData.
    if (UserData* user = UserData::Instance())
        user->SetCurrentAvatarIndex(_avatarIndex);
    if (_popupAvatarController)
        _popupAvatarController->RefreshUI();
    if (UIManager* ui = UIManager::Instance()) {
        if (PopupProfileController* profile = ui->_popupProfileController())
            profile->RefreshUI();
    }
    if (Home* home = Home::Existing())
        home->SetAvatar();
}

void PopupAvatarController::Bind(engine::PrefabBinder& binder) {
    Popup::Bind(binder);
    binder.Bind(this, "Panel/CurrentAvatar", _imgCurrentAvatar);
    binder.Bind(this, "Panel/ScrAvatars", scrAvatars);
    // The template stays hidden and serves as the model for the buttons spawned in BuildList.
    if (binder.Bind(this, "Panel/BtnAvatar", _btnTemplate))
        _btnTemplate->SetActive(false);
}

void PopupAvatarController::BuildList() {
    DataCenter* data = DataCenter::Instance();
    // A filled list is never built again. When a needed part is missing the list stays empty, so
    // the next RefreshUI tries again.
    if (!_listBtnAvatar.empty() || !data || !_btnTemplate || !scrAvatars || !scrAvatars->Content())
        return;
    for (size_t i = 0; i < data->_listAvatar.size(); ++i) {
        auto* button = _pool.SpawnAs<BtnAvatarController>(_btnTemplate, scrAvatars->Content(), {0, 0});
        if (!button)
            break;
        button->Init(this, static_cast<int>(i));
        _listBtnAvatar.push_back(button);
    }
}

void PopupAvatarController::RefreshUI() {
    BuildList();
    UserData* user = UserData::Instance();
    // Without user data the index is -1, for which AvatarAt returns null, so the current picture
    // is left alone.
    if (const engine::SpritePtr* sprite = AvatarAt(user ? user->CurrentAvatarIndex() : -1);
        sprite && _imgCurrentAvatar)
        _imgCurrentAvatar->SetSprite(*sprite);
    for (BtnAvatarController* button : _listBtnAvatar)
        button->RefreshUI();
}
