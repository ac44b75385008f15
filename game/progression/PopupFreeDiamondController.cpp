/*
 * Offers diamonds for a rewarded advertisement. When the advertisement pays out, the popup opens
 * the received popup with the amount and hides itself. The balance is not changed here; the
 * received popup pays when it is closed.
 */
#include "game/progression/PopupFreeDiamondController.h"

#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "game/data/Configs.h"
#include "game/shell/SFXManager.h"
#include "game/shell/UIManager.h"
#include "sdk/MediationManager.h"
#include "sdk/SDKManager.h"

void PopupFreeDiamondController::Bind(engine::PrefabBinder& binder) {
    Popup::Bind(binder);
    engine::Button* button = nullptr;
    if (binder.Bind(this, "Panel/BtnWatch", button))
        button->AddListener([this] { OnClickBtnWatch(); });
}

void PopupFreeDiamondController::Init() {
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_open_popup_diamond");
}

// Does nothing while clicks are not allowed or when there is no mediation manager. In both cases
// the popup stays open, so the player can try again.
void PopupFreeDiamondController::OnClickBtnWatch() {
    if (!IsAllowClick())
        return;
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
    if (!ads)
        return;
    ads->ShowRewarded([this](bool rewarded) {
        // One payout per showing: a second answer finds the popup closed.
        if (!rewarded || !ActiveSelf())
            return;
        NimbrelSDK::SDKManager::AddTrackingEvent("ev_ads_free_diamond");
        if (UIManager* ui = UIManager::Instance())
            ui->ShowPopupFreeDiamondReceived(Configs::FREE_DIAMOND_NUM);
        OnHide(nullptr);
    });
}
