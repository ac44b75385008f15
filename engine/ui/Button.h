// A pressable area. The button is a raycast target over its own rectangle
// (or is reached through a child graphic that is one, since pointer events
// travel up to the nearest handler). A click runs the listeners only when the
// button is interactable and active; a press that turns into a drag (inside a
// scroll view, or any press that moves past the input's drag threshold) never
// clicks.
//
// Feedback: onPointerDown runs when an interactable button is pressed and
// onPointerUp when that press ends (released, cancelled or the button
// disabled), so press animations always get their release. The built-in
// feedback is a colour tint of the target graphic (pressed, disabled) and an
// optional press scale, off by default; SetTransition(None) switches the tint
// off for buttons that animate themselves.
//
// Long press: with SetLongPress(seconds), a press held that long without
// travelling past the drag threshold raises onLongPress once, and its release
// clicks nothing.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/NodeRef.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public Node {
public:
    enum class Transition { None, ColorTint };

    explicit Button(std::string name = "Button");
    const char* TypeName() const override { return "Button"; }

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable);

    // Click listeners, called in the order added.
    void AddListener(std::function<void()> listener);
    void RemoveAllListeners();
    size_t ListenerCount() const { return _onClick.size(); }
    // Runs the click as a tap would: nothing unless interactable and active.
    void Click();

    // Press hooks for feedback (see the file comment for when they run).
    UiEvent<> onPointerDown;
    UiEvent<> onPointerUp;
    UiEvent<> onLongPress;
    // Seconds a still press takes to become a long press; 0 (the default) turns it off.
    float LongPress() const { return _longPressSeconds; }
    void SetLongPress(float seconds) { _longPressSeconds = seconds; }
    // True between an interactable press and its end.
    bool IsPressed() const { return _pressed; }

    // Scale applied while pressed, relative to the scale at press time; 1 is off.
    float PressScale() const { return _pressScale; }
    void SetPressScale(float scale) { _pressScale = scale; }

    Transition GetTransition() const { return _transition; }
    void SetTransition(Transition transition);
    // Multipliers of the target graphic's colour.
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // The node whose colour is tinted; by default the first child that is a raycast target.
    Node* TargetGraphic() const { return _targetGraphic.Get(); }
    void SetTargetGraphic(Node* graphic);

    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) { _raycastTarget = target; }
    bool IsRaycastTarget() const override { return _raycastTarget; }

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update(float deltaTime) override;

    // interactable, pressScale, longPress (seconds), transition ("None" | "ColorTint"), pressedColor,
    // disabledColor, targetGraphic (child path), raycastTarget.
    void ApplyProps(const nlohmann::json& props, PrefabContext& context) override;
    void Bind(PrefabBinder& binder) override;

private:
    void EndPress();
    void RefreshTint();

    bool _interactable = true;
    bool _raycastTarget = true;
    bool _pressed = false;
    float _pressScale = 1.0f;
    float _longPressSeconds = 0.0f;
    float _pressedFor = 0.0f;
    bool _longPressed = false;
    Vec2 _scaleBeforePress{1, 1};
    Transition _transition = Transition::ColorTint;
    UiEvent<> _onClick;

    std::string _targetGraphicPath;
    NodeRef<Node> _targetGraphic;
    bool _targetChosen = false;  // set explicitly or bound: no default lookup
    // The tint is a multiplier over the graphic's own colour: remember that
    // colour and what we wrote, so a colour set by game code becomes the new base.
    bool _tinted = false;
    Color _tintBase;
    Color _tintWritten;
};

}  // namespace engine
