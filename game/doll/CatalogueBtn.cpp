/*
 * Turns clicks on a category tab into a change of the play screen's item list, and long presses
 * into a stored pin. A click plays a sound, sends tracking events and then reaches
 * HandleChangeCatalouge, either directly or as the callback of the ad gate. The GamePlay object
 * given to Init holds the open tab and the count of chosen items that decides between the two
 * ways, so Init has to run before a click can open anything.
 */
#include "game/doll/CatalogueBtn.h"

#include "engine/resources/Prefab.h"
#include "engine/ui/Image.h"
#include "game/data/DataCenter.h"
#include "game/data/UserData.h"
#include "game/doll/GamePlay.h"
#include "game/shell/GameManager.h"
#include "game/shell/Localization.h"
#include "game/shell/SFXManager.h"
#include "game/shell/UIManager.h"
#include "sdk/MediationManager.h"
#include "sdk/SDKManager.h"

CatalogueBtn::CatalogueBtn(std::string name) : Button(std::move(name)) {
    SetTransition(Transition::None);
    AddListener([this] { OnClickCatalogueBtn(); });
    onLongPress.push_back([this] { OnLongPressCatalogue(); });
}

void CatalogueBtn::Bind(engine::PrefabBinder& binder) {
    Button::Bind(binder);
    binder.Bind(this, "Border", _border);
    binder.Bind(this, "Icon", imgCatalouge);
    binder.Bind(this, "Pin", _pinBadge);
}

// The type is stored first because the picture and the pin badge are both looked up by it. It also
// indexes the name table unchecked, so it must be a real item type.
void CatalogueBtn::Init(Configs::ITEM_TYPE type, GamePlay* gameplay) {
    _gameplay = gameplay;
    _type = type;
    SetName("Tab_" + std::string(Configs::ITEM_TYPE_NAMES[static_cast<size_t>(type)]));
    UpdateImageCatalouge();
    ShowPin();
}

void CatalogueBtn::ShowPin() {
    UserData* user = UserData::Instance();
    if (_pinBadge)
        _pinBadge->SetActive(user && user->IsPinned(_type));
}

void CatalogueBtn::OnLongPressCatalogue() {
    UserData* user = UserData::Instance();
    if (!user)
        return;
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    // The returned new state picks the notice, while ShowPin reads the stored state again.
    const bool pinned = user->TogglePinned(_type);
    ShowPin();
    if (UIManager* ui = UIManager::Instance())
        ui->ShowToast(Localization::Str(pinned ? PINNED_NOTICE : UNPINNED_NOTICE));
}

void CatalogueBtn::UpdateImageCatalouge() {
    DataCenter* data = DataCenter::Instance();
    if (!imgCatalouge || !data)
        return;
    imgCatalouge->SetSprite(data->listSpriteButtonTab[static_cast<size_t>(_type)]);
    if (imgCatalouge->GetSprite())
        imgCatalouge->SetNativeSize();
}

void CatalogueBtn::MoveOn(bool isOn) {
    if (_border)
        _border->SetActive(isOn);
}

bool CatalogueBtn::IsHighlighted() const {
    return _border && _border->ActiveSelf();
}

void CatalogueBtn::CheckHideCatalouge(bool isShow) {
    const int t = static_cast<int>(_type);
    // The range test relies on the backdrop types standing next to each other in ITEM_TYPE, from
    // SCENERY to GRADIENT.
    if (t >= static_cast<int>(Configs::ITEM_TYPE::SCENERY) &&
        t <= static_cast<int>(Configs::ITEM_TYPE::GRADIENT))
        SetActive(isShow);
}

void CatalogueBtn::OnClickCatalogueBtn() {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    UserData* user = UserData::Instance();
    // Event names count tabs from 1, so type value 0 is reported as tab 1.
    const std::string n = std::to_string(static_cast<int>(_type) + 1);
    if (user && user->SaveDressUpCount() <= 0) {
        NimbrelSDK::SDKManager::AddTrackingEvent("ev_lv1_open_tab_" + n);
        if (user->countActionPlayer <= MAX_ACTION_EVENTS) {
            NimbrelSDK::SDKManager::AddTrackingEvent(
                "ev_lv1_action_" + std::to_string(user->countActionPlayer) + "_" +
                std::string(Configs::ITEM_TYPE_NAMES[static_cast<size_t>(_type)]));
            // Raised after sending, so the event carries the old number; once 20 has been sent the
            // counter rests at 21 and the action events end.
            ++user->countActionPlayer;
        }
    } else if (_gameplay) {
        switch (_gameplay->GameMode()) {
            case Configs::GAME_MODE::BATTLE:
                NimbrelSDK::SDKManager::AddTrackingEvent("ev_battle_open_tab_" + n);
                break;
            case Configs::GAME_MODE::DRESS_UP:
                NimbrelSDK::SDKManager::AddTrackingEvent("ev_avatar_open_tab_" + n);
                break;
            case Configs::GAME_MODE::COSPLAY:
                break;
        }
    }
    _canShowAdsInter = false;
    if (!_gameplay || _gameplay->ChoiceItemCount() == 0) {
        HandleChangeCatalouge();
        return;
    }
    // Cleared before the gate, so the next click opens its tab directly unless another item is
    // chosen first.
    _gameplay->SetChoiceItemCount(0);
    NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
    _canShowAdsInter = ads && ads->IsInterstitialReady();
    GameManager* manager = GameManager::Instance();
    if (Configs::OFF_INTER_CHANGE_TAB || !manager) {
        HandleChangeCatalouge();
        return;
    }
    // The callback may come after this tab is destroyed; the expired token then keeps it from
    // touching the object.
    std::weak_ptr<void> alive = LifeToken();
    manager->ShowLoadingAdsInter(_canShowAdsInter, [this, alive] {
        if (!alive.expired())
            HandleChangeCatalouge();
    });
}

void CatalogueBtn::HandleChangeCatalouge() {
    // Checked here and not at the click, because the open tab or the buy panel can change while
    // the gate runs. It must precede MoveOn, or a refused click would light up a tab whose list is
    // not shown.
    if (!_gameplay || _gameplay->GetCatalogueBtn() == this || _gameplay->CheckShowingBuyItem())
        return;
    MoveOn(true);
    _gameplay->LoadItemButton(_type);
    _gameplay->ChangeCatalogueBtn(this);
}
