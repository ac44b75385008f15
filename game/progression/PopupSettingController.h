// Sound effects, music and vibration switches. Each switch row shows either
// its "On" or its "Off" child, from the stored flag. The privacy entry opens
// the consent form again, over the popup.
//
// Prefab: Panel/BtnSFX, Panel/BtnMusic, Panel/BtnVibrate, each with the
// children On and Off; Panel/BtnPrivacy.
#pragma once

#include <array>

#include "game/shell/Popup.h"

class PopupSettingController : public Popup {
public:
    // Indexes of _btnOnList / _btnOffList.
    static constexpr int SFX = 0;
    static constexpr int MUSIC = 1;
    static constexpr int VIBRATE = 2;
    static constexpr float MUSIC_FADE_IN_SECONDS = 1.0f;

    PopupSettingController() : Popup("PopupSettingController") {}
    const char* TypeName() const override { return "PopupSettingController"; }

    // Shows the stored state of the switches.
    void Init() { UpdateStateButton(); }
    void UpdateStateButton();

    void OnClickSFX();
    void OnClickMusic();
    void OnClickVibrate();
    void OnClickPrivacy();

    engine::Node* OnObject(int index) const { return _btnOnList[static_cast<size_t>(index)]; }
    engine::Node* OffObject(int index) const { return _btnOffList[static_cast<size_t>(index)]; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    std::array<engine::Node*, 3> _btnOnList{};
    std::array<engine::Node*, 3> _btnOffList{};
};
