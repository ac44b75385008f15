// The press feedback of every button in popups and views: the button shrinks
// to 0.85 while pressed and grows back when released, 0.2 s each way on real
// time. It lives as an invisible child of its button (so it is enabled and
// disabled with it) and switches the button's own tint off.
#pragma once

#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"

namespace engine {
class Button;
}

class ButtonAnimation : public engine::Node {
public:
    static constexpr const char* NODE_NAME = "ButtonAnimation";
    static constexpr float PRESSED_SCALE = 0.85f;
    static constexpr float DURATION = 0.2f;

    explicit ButtonAnimation(engine::Button* button);
    const char* TypeName() const override { return "ButtonAnimation"; }

    // Gives `button` the feedback once; returns the one it has.
    static ButtonAnimation* AddTo(engine::Button* button);
    // Every button below `root` (hidden ones included) except those named "Mask".
    static void AddToAll(engine::Node* root);
    static ButtonAnimation* Of(const engine::Button* button);

    engine::Button* button = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ScaleTo(float scale);

    engine::Tween _tween;
};
