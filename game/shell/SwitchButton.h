// The two-state switch of the music and sound settings: a knob sliding along
// a track, an on and an off label. It only stores the flag; starting or
// stopping the music is the settings screen's job.
//
// Prefab props: switchType ("music" | "sound"), offset (knob inset from the
// track ends), offArt / onArt (track sprites), offColor / onColor (track
// colours while those sprites are not baked). Children: Track (ArtImage),
// Track/Knob, StatusOff, StatusOn.
#pragma once

#include <array>
#include <string>

#include "engine/ui/Button.h"

class ArtImage;

class SwitchButton : public engine::Button {
public:
    enum class Switch_type : int { music = 0, sound = 1 };
    static constexpr float SLIDE_SECONDS = 0.2f;

    SwitchButton();
    ~SwitchButton() override;
    const char* TypeName() const override { return "SwitchButton"; }

    // The switch created most recently.
    static SwitchButton* Instance() { return _instance; }

    void Init() { LoadDataStart(); }
    // Shows the stored state without animation.
    void LoadDataStart();
    void OnSwitchButtonClicked();

    int SwitchState() const { return switchState; }
    Switch_type SwitchType() const { return switchType; }
    void SetSwitchType(Switch_type type) { switchType = type; }
    engine::Node* Knob() const { return switchBtn; }
    float OnX() const;

    void ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) override;
    void Bind(engine::PrefabBinder& binder) override;
    void Start() override;

private:
    void ShowState(bool on);
    bool StoredState() const;
    void StoreState(bool on);

    engine::Node* switchBtn = nullptr;
    ArtImage* switchBG = nullptr;
    std::array<std::string, 2> bgList;
    std::array<engine::Color, 2> _bgColors{engine::Color{0.78f, 0.76f, 0.82f, 1},
                                           engine::Color{1.0f, 0.5f, 0.68f, 1}};
    Switch_type switchType = Switch_type::music;
    std::array<engine::Node*, 2> status{nullptr, nullptr};
    float offset = 10.0f;
    int switchState = 1;
    static inline SwitchButton* _instance = nullptr;
};
