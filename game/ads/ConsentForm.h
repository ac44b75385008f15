// The consent form (Main/Consent): a short plain-language card asking whether
// ads may be personalised and usage measured, with BtnAccept and BtnDecline.
// It sits above the loading cover, so it can be answered while the game is
// still loading; it has no close button and a tap beside it does nothing:
// only an answer dismisses it. It presents the local consent service's form.
//
// Prefab: Mask (dims and swallows taps), Panel (Frame, Ribbon, Title, TxtBody,
// BtnAccept, BtnDecline; seen through, so Main/Consent/BtnAccept finds the button).
#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

class ConsentForm : public engine::Node {
public:
    static constexpr float MASK_ALPHA = 0.75f;
    static constexpr float OPEN_SECONDS = 0.35f;
    static constexpr float CLOSE_SECONDS = 0.25f;
    static constexpr float OPEN_FROM_SCALE = 0.8f;

    ConsentForm() : engine::Node("Consent") {}
    const char* TypeName() const override { return "ConsentForm"; }

    // Opens the form; `answered` runs once with the player's answer (true: accepted) as the form closes.
    // False when it is already open for another answer.
    bool Show(std::function<void(bool accepted)> answered);
    bool IsOpen() const { return ActiveSelf() && static_cast<bool>(_answered); }
    // The buttons answer only once the opening animation has run.
    bool IsAllowClick() const { return _isAllowClick; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    void Answer(bool accepted);

    engine::Image* _mask = nullptr;
    engine::Node* _panel = nullptr;
    std::function<void(bool)> _answered;
    bool _isAllowClick = false;
};
