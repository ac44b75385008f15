/*
 * Turns pointer events on one node into clicks, long presses and press feedback. A pointer down
 * opens a press and EndPress closes it, whether the cause is a release, disabling the node or
 * losing interactability, so scale, tint and the release hook are undone in one place. Update
 * times the open press; once it has become a long press, the click that follows is swallowed. The
 * tint is recomputed from the current state instead of being adjusted step by step.
 */
#include "engine/ui/Button.h"

#include "engine/core/RunContext.h"
#include "engine/input/InputSystem.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"

namespace engine {

Button::Button(std::string name) : Node(std::move(name)) {
    SetPointerHandlers(kPointerDown | kPointerUp | kPointerClick);
}

void Button::SetInteractable(bool interactable) {
    if (_interactable == interactable)
        return;
    _interactable = interactable;
    // The flag is already false here, so EndPress tints with the disabled colour and its listeners
    // see a button that is no longer interactable.
    if (!_interactable && _pressed)
        EndPress();
    RefreshTint();
}

void Button::AddListener(std::function<void()> listener) {
    if (listener)
        _onClick.push_back(std::move(listener));
}

void Button::RemoveAllListeners() {
    _onClick.clear();
}

void Button::Click() {
    if (!_interactable || !IsActiveInHierarchy() || IsDestroyPending())
        return;
    InvokeAll(_onClick);
}

void Button::SetTransition(Transition transition) {
    _transition = transition;
    RefreshTint();
}

void Button::SetTargetGraphic(Node* graphic) {
    // Give the old graphic its own colour back before tinting the new one.
    Transition saved = _transition;
    // Without a transition the multiplier is white, which makes RefreshTint write the saved base
    // colour back.
    _transition = Transition::None;
    RefreshTint();
    _transition = saved;
    _targetGraphic.Set(graphic);
    _targetChosen = true;
    // _tintBase still belongs to the old graphic; clearing the flag makes the next refresh read
    // the new one's colour.
    _tinted = false;
    RefreshTint();
}

void Button::OnPointerDown(const PointerEvent&) {
    // A second pointer down during a press is ignored; otherwise the already scaled size would be
    // saved as the one to return to.
    if (!_interactable || _pressed)
        return;
    _pressed = true;
    _pressedFor = 0.0f;
    _longPressed = false;
    if (_pressScale != 1.0f) {
        _scaleBeforePress = Rect().localScale;
        Rect().localScale = _scaleBeforePress * _pressScale;
    }
    RefreshTint();
    InvokeAll(onPointerDown);
}

void Button::OnPointerUp(const PointerEvent&) {
    EndPress();
}

void Button::EndPress() {
    if (!_pressed)
        return;
    // Cleared before the listeners run, so one that disables the button re-enters EndPress and
    // returns at once instead of raising onPointerUp twice.
    _pressed = false;
    if (_pressScale != 1.0f)
        Rect().localScale = _scaleBeforePress;
    RefreshTint();
    InvokeAll(onPointerUp);
}

void Button::OnPointerClick(const PointerEvent&) {
    // The release of a long press is not a tap.
    if (_longPressed) {
        _longPressed = false;
        return;
    }
    Click();
}

void Button::Update(float deltaTime) {
    if (!_pressed || _longPressed || _longPressSeconds <= 0.0f)
        return;
    // A press that became a drag (the input dropped us as its click) is no long press either.
    InputSystem* input = RunContext::Current().input;
    if (input && input->ClickHandler() != this)
        return;
    // With a threshold of 0.5 and frames of 0.2, the sums are 0.2, 0.4 and 0.6, so the third frame
    // raises the event.
    _pressedFor += deltaTime;
    if (_pressedFor < _longPressSeconds)
        return;
    _longPressed = true;
    InvokeAll(onLongPress);
}

void Button::OnEnable() {
    RefreshTint();
}

void Button::OnDisable() {
    EndPress();
}

// Always multiplies the remembered base, not the tinted result, so repeated calls do not darken
// the graphic: a base of 0.5 times 0.78 gives 0.39 each time.
void Button::RefreshTint() {
    Node* graphic = _targetGraphic.Get();
    if (!graphic && !_targetChosen) {
        for (size_t i = 0; i < ChildCount() && !graphic; ++i) {
            if (Child(i)->IsRaycastTarget())
                graphic = Child(i);
        }
        if (graphic) {
            _targetGraphic.Set(graphic);
            _tinted = false;
        }
    }
    if (!graphic)
        return;

    Color multiplier = Color::White();
    if (_transition == Transition::ColorTint) {
        if (!_interactable) {
            multiplier = disabledColor;
        } else if (_pressed) {
            multiplier = pressedColor;
        }
    }
    if (_tinted && !(graphic->color == _tintWritten))
        _tinted = false;  // recoloured by someone else
    if (!_tinted)
        _tintBase = graphic->color;
    if (multiplier == Color::White()) {
        if (_tinted)
            graphic->color = _tintBase;
        _tinted = false;
        return;
    }
    graphic->color = _tintBase * multiplier;
    // Read back from the graphic so that the next comparison is against exactly what it stores.
    _tintWritten = graphic->color;
    _tinted = true;
}

void Button::ApplyProps(const nlohmann::json& props, PrefabContext& context) {
    _interactable = PropBool(props, "interactable", _interactable, context);
    _pressScale = PropFloat(props, "pressScale", _pressScale, context);
    _longPressSeconds = PropFloat(props, "longPress", _longPressSeconds, context);
    _raycastTarget = PropBool(props, "raycastTarget", _raycastTarget, context);
    pressedColor = PropColor(props, "pressedColor", pressedColor, context);
    disabledColor = PropColor(props, "disabledColor", disabledColor, context);
    std::string transition = PropString(props, "transition", "", context);
    if (transition == "None") {
        _transition = Transition::None;
    } else if (transition == "ColorTint") {
        _transition = Transition::ColorTint;
    } else if (!transition.empty()) {
        context.Error("transition must be \"None\" or \"ColorTint\"");
    }
    // Only the path is kept here; Bind resolves it to a node and then refreshes the tint with the
    // new settings.
    _targetGraphicPath = PropString(props, "targetGraphic", _targetGraphicPath, context);
}

void Button::Bind(PrefabBinder& binder) {
    if (!_targetGraphicPath.empty()) {
        Node* graphic = nullptr;
        if (binder.Bind(this, _targetGraphicPath, graphic)) {
            _targetGraphic.Set(graphic);
            _targetChosen = true;
        }
    }
    RefreshTint();
}

}  // namespace engine
