/*
 * Flips the stored sound, music and vibration flags and mirrors them in pairs of On and Off nodes.
 * A switch handler plays the click, changes the flag in UserData, sends a tracking event and ends
 * in UpdateStateButton, which reads the flags back, so the nodes follow the stored value and not
 * the tap.
 */
#include "game/progression/PopupSettingController.h"

#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "game/ads/UMPManager.h"
#include "game/data/UserData.h"
#include "game/data/WaifuHelper.h"
#include "game/shell/SFXManager.h"
#include "sdk/SDKManager.h"

namespace {

// The click goes out with the setting as it was: switching sound effects off still clicks.
void ClickSound() {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
}

}  // namespace

void PopupSettingController::Bind(engine::PrefabBinder& binder) {
    Popup::Bind(binder);
    struct Row {
        const char* path;
        void (PopupSettingController::*handler)();
    };
    // The position in this table is the index into _btnOnList and _btnOffList, and it must match
    // the order of states in UpdateStateButton: sound effects, music, vibration.
    static constexpr Row kRows[] = {{"Panel/BtnSFX", &PopupSettingController::OnClickSFX},
                                    {"Panel/BtnMusic", &PopupSettingController::OnClickMusic},
                                    {"Panel/BtnVibrate", &PopupSettingController::OnClickVibrate}};
    for (size_t i = 0; i < std::size(kRows); ++i) {
        engine::Button* button = nullptr;
        if (!binder.Bind(this, kRows[i].path, button))
            continue;
        // Copied by value into the listener, which outlives this pass of the loop.
        auto handler = kRows[i].handler;
        button->AddListener([this, handler] { (this->*handler)(); });
        // The names are looked up from the button, not from the popup, so the three rows can share
        // them.
        binder.Bind(button, "On", _btnOnList[i]);
        binder.Bind(button, "Off", _btnOffList[i]);
    }
    engine::Button* privacy = nullptr;
    if (binder.Bind(this, "Panel/BtnPrivacy", privacy))
        privacy->AddListener([this] { OnClickPrivacy(); });
}

void PopupSettingController::OnClickPrivacy() {
    ClickSound();
    if (UMPManager* consent = UMPManager::Instance())
        consent->ChangeConsent();
}

void PopupSettingController::UpdateStateButton() {
    UserData* user = UserData::Instance();
    if (!user)
        return;
    // The two nodes of a row get opposite values, so they never show together.
    const bool states[] = {user->IsSound(), user->IsMusic(), user->IsVibrate()};
    for (size_t i = 0; i < _btnOnList.size(); ++i) {
        if (_btnOnList[i])
            _btnOnList[i]->SetActive(states[i]);
        if (_btnOffList[i])
            _btnOffList[i]->SetActive(!states[i]);
    }
}

void PopupSettingController::OnClickSFX() {
    ClickSound();
    if (UserData* user = UserData::Instance())
        user->SetIsSound(!user->IsSound());
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_sfx");
    UpdateStateButton();
}

void PopupSettingController::OnClickMusic() {
    ClickSound();
    UserData* user = UserData::Instance();
    if (!user)
        return;
    user->SetIsMusic(!user->IsMusic());
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_bgm");
    if (SFXManager* sfx = SFXManager::Instance()) {
        // The flag has been flipped by now, so this tests the new setting: a tap that turned music
        // off stops the track.
        if (!user->IsMusic()) {
            sfx->StopMusic();
        } else {
            // The home track from its start, whatever screen is showing.
            sfx->PlayMusic(Configs::MUSIC_TYPE::HOMEGAMEPLAY);
            // PlayMusic has already started the track, so without a Miku it plays and just no fade
            // is requested.
            if (Miku* miku = Miku::Instance())
                miku->FadeInAudio(sfx->BgMusic(), MUSIC_FADE_IN_SECONDS);
        }
    }
    UpdateStateButton();
}

void PopupSettingController::OnClickVibrate() {
    ClickSound();
    if (UserData* user = UserData::Instance())
        user->SetIsVibrate(!user->IsVibrate());
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_vibration");
    UpdateStateButton();
}
