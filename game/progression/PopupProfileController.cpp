/*
 * Fills the profile popup from UserData and writes an edited name back to it. Bind stores the
 * widgets and hooks the name field and avatar button to their handlers; Init then draws the
 * statistics, followed by the name and picture. After Start has subscribed, each updateItem event
 * redraws the statistics alone, leaving the name field untouched. Widgets and singletons are
 * tested for null before use, so a missing one skips its part of the display.
 */
#include "game/progression/PopupProfileController.h"

#include <algorithm>

#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/data/DataCenter.h"
#include "game/data/EventManager.h"
#include "game/data/UserData.h"
#include "game/progression/PlayerName.h"
#include "game/shell/SFXManager.h"
#include "game/shell/UIManager.h"
#include "sdk/SDKManager.h"

void PopupProfileController::Bind(engine::PrefabBinder& binder) {
    Popup::Bind(binder);
    if (binder.Bind(this, "Panel/InputFieldPlayerName", _inputFieldPlayerName)) {
        // The field itself holds the limit, so a longer name can never be typed.
        _inputFieldPlayerName->SetCharacterLimit(NAME_MAX_CHARS);
        _inputFieldPlayerName->onSelect.push_back([this](const std::string&) { OnStartEditName(); });
        _inputFieldPlayerName->onEndEdit.push_back([this](const std::string&) { OnEndEditName(); });
    }
    engine::Button* button = nullptr;
    if (binder.Bind(this, "Panel/BtnAvatar", button))
        button->AddListener([this] { OnClickBtnAvatar(); });
    binder.Bind(this, "Panel/BtnAvatar/Avatar", _imgAvatar);
    binder.Bind(this, "Panel/Stats/TxtTotalMatch", _txtTotalMatch);
    binder.Bind(this, "Panel/Stats/TxtTotalItemUnlocked", _txtTotalItemUnlocked);
    binder.Bind(this, "Panel/Stats/TxtWinRate", _txtWinRate);
    binder.Bind(this, "Panel/Stats/TxtRanking", _txtRanking);
}

void PopupProfileController::Start() {
    Popup::Start();
    if (_subscribed)
        return;
    // The flag is set only once the handler is added, so a Start without an EventManager leaves a
    // later call free to subscribe, while a repeated Start cannot add a second handler.
    if (EventManager* events = EventManager::Instance()) {
        events->updateItem.push_back([this] { UpdatePlayerInfo(); });
        _subscribed = true;
    }
}

void PopupProfileController::Init() {
    UpdatePlayerInfo();
    RefreshUI();
}

// With 2 wins and 1 loss this gives 200 / 3, so 66. A negative loss count is taken as 0.
int PopupProfileController::WinRate(int numWin, int numLose) {
    // Leaving here without a win also keeps the divisor below at 1 or more.
    if (numWin <= 0)
        return 0;
    // Widened before adding and multiplying, since numWin * 100 would overflow a 32-bit int from
    // about 21.5 million wins.
    const long long total = static_cast<long long>(numWin) + std::max(0, numLose);
    return static_cast<int>(static_cast<long long>(numWin) * 100 / total);
}

int PopupProfileController::CountOwnedItems() {
    UserData* user = UserData::Instance();
    if (!user)
        return 0;
    int owned = 0;
    for (int type = 0; type < Configs::ITEM_TYPE_COUNT; ++type) {
        for (char state : user->GetDataByItemType(static_cast<Configs::ITEM_TYPE>(type))) {
            // Each item's state is stored as one digit character, so the enum value is shifted by
            // '0' before comparing; this works only while those values stay within 0 to 9.
            if (state == '0' + static_cast<int>(Configs::STATE_ITEM::UNLOCK) ||
                state == '0' + static_cast<int>(Configs::STATE_ITEM::FREE))
                ++owned;
        }
    }
    return owned;
}

void PopupProfileController::UpdatePlayerInfo() {
    UserData* user = UserData::Instance();
    if (!user)
        return;
    if (_txtTotalMatch)
        _txtTotalMatch->SetText(std::to_string(user->NumWin() + user->NumLose()));
    if (_txtTotalItemUnlocked)
        _txtTotalItemUnlocked->SetText(std::to_string(CountOwnedItems()));
    if (_txtWinRate)
        _txtWinRate->SetText(std::to_string(WinRate(user->NumWin(), user->NumLose())) + "%");
    if (_txtRanking)
        _txtRanking->SetText("#" + std::to_string(user->IndexCurLeaderboard()));
}

void PopupProfileController::RefreshUI() {
    UserData* user = UserData::Instance();
    if (!user)
        return;
    // Set without notifying, so that filling the field from code does not raise its change event.
    if (_inputFieldPlayerName)
        _inputFieldPlayerName->SetTextWithoutNotify(user->UserName());
    DataCenter* data = DataCenter::Instance();
    const int index = user->CurrentAvatarIndex();
    // An index outside the avatar list leaves the current picture in place.
    if (_imgAvatar && data && index >= 0 && static_cast<size_t>(index) < data->_listAvatar.size()) {
        _imgAvatar->SetSprite(data->_listAvatar[static_cast<size_t>(index)]);
        _imgAvatar->SetPreserveAspect(true);
    }
}

void PopupProfileController::OnClickBtnAvatar() {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    if (UIManager* ui = UIManager::Instance())
        ui->ShowPopupAvatar();
}

void PopupProfileController::OnStartEditName() {
    // The keyboard taking focus next is no switch away from the app.
    if (UserData* user = UserData::Instance())
        user->IsClickInputField = true;
}

void PopupProfileController::OnEndEditName() {
    UserData* user = UserData::Instance();
    if (!user || !_inputFieldPlayerName)
        return;
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_change_name");
    // Blank names and direction overrides are refused here rather than shown to others.
    const std::string name = CleanPlayerName(_inputFieldPlayerName->GetText(), user->UserName());
    // The cleaned name goes both to UserData and back into the field, so the player sees exactly
    // what was stored, even where it differs from what was typed.
    user->SetUserName(name);
    _inputFieldPlayerName->SetTextWithoutNotify(name);
}
