/*
 * Draws and drives a two-state switch whose lasting state is a flag in UserData. Start reads the
 * flag and puts the knob in place at once; a tap mirrors the knob's x about the track centre,
 * takes the new state from the sign of that target, then redraws and stores it. The switch type
 * picks which flag is read and written, so it has to be set before the state is loaded.
 */
#include "game/shell/SwitchButton.h"

#include <nlohmann/json.hpp>

#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"
#include "engine/tween/Tweens.h"
#include "game/data/Configs.h"
#include "game/data/UserData.h"
#include "game/shell/ArtImage.h"
#include "game/shell/SFXManager.h"

SwitchButton::SwitchButton() {
    SetName("SwitchButton");
    _instance = this;
    AddListener([this] { OnSwitchButtonClicked(); });
}

SwitchButton::~SwitchButton() {
    // A newer switch may have taken the slot since, and destroying an older one must not clear it.
    if (_instance == this)
        _instance = nullptr;
}

void SwitchButton::ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) {
    engine::Button::ApplyProps(props, context);
    if (auto it = props.find("switchType"); it != props.end()) {
        const std::string type = it->is_string() ? it->get<std::string>() : "";
        if (type == "music")
            switchType = Switch_type::music;
        else if (type == "sound")
            switchType = Switch_type::sound;
        else
            context.Error("props.switchType must be \"music\" or \"sound\"");
    }
    if (auto it = props.find("offset"); it != props.end())
        engine::ReadNumber(*it, offset);
    // Slot 0 is the off look and slot 1 the on look, the same order as _bgColors and status, so
    // ShowState can index by state.
    if (auto it = props.find("offArt"); it != props.end() && it->is_string())
        bgList[0] = it->get<std::string>();
    if (auto it = props.find("onArt"); it != props.end() && it->is_string())
        bgList[1] = it->get<std::string>();
}

void SwitchButton::Bind(engine::PrefabBinder& binder) {
    engine::Button::Bind(binder);
    binder.Bind(this, "Track", switchBG);
    binder.Bind(this, "Track/Knob", switchBtn);
    binder.Bind(this, "StatusOff", status[0]);
    binder.Bind(this, "StatusOn", status[1]);
}

void SwitchButton::Start() {
    LoadDataStart();
}

// The knob's resting distance from the track centre: half the track width less the inset. A track
// 120 wide with offset 10 gives 50, so the knob rests at 50 when on and at -50 when off.
float SwitchButton::OnX() const {
    return switchBG ? switchBG->Size().x * 0.5f - offset : 0.0f;
}

bool SwitchButton::StoredState() const {
    UserData* user = UserData::Instance();
    // Without user data the switch reads as on, and StoreState drops the write.
    if (!user)
        return true;
    return switchType == Switch_type::sound ? user->IsSound() : user->IsMusic();
}

void SwitchButton::StoreState(bool on) {
    UserData* user = UserData::Instance();
    if (!user)
        return;
    if (switchType == Switch_type::sound)
        user->SetIsSound(on);
    else
        user->SetIsMusic(on);
}

void SwitchButton::LoadDataStart() {
    const bool on = StoredState();
    switchState = on ? 1 : -1;
    if (switchBtn) {
        // A slide still running would pull the knob away from the position set next.
        engine::DOKill(switchBtn);
        engine::SetLocalPosition(switchBtn, {on ? OnX() : -OnX(), 0});
    }
    ShowState(on);
}

void SwitchButton::ShowState(bool on) {
    const size_t i = on ? 1 : 0;
    if (switchBG) {
        switchBG->fallback = _bgColors[i];
        // The track is resized only when SetArt returns true; otherwise it keeps the size it has.
        if (!bgList[i].empty() && switchBG->SetArt(bgList[i]))
            switchBG->SetNativeSize();
    }
    if (status[1])
        status[1]->SetActive(on);
    if (status[0])
        status[0]->SetActive(!on);
}

void SwitchButton::OnSwitchButtonClicked() {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    if (!switchBtn)
        return;
    // Mirrored from wherever the knob is now: a tap mid-slide turns it back from there.
    const float target = -engine::LocalPosition(switchBtn).x;
    // The old slide has to end first, or two tweens would drive the same x.
    engine::DOKill(switchBtn);
    engine::DOLocalMoveX(switchBtn, target, SLIDE_SECONDS);
    // From rest at 50 the target is -50, which reads as off; from -50 it is 50, which reads as on.
    const bool on = target > 0;
    switchState = on ? 1 : -1;
    ShowState(on);
    StoreState(on);
}
