/*
 * Turns pointer positions on a track into a value of 0..1 and shows that value through the anchors
 * of a fill and a handle node. Pointer events go through SetFromPointer to SetValue, and Set is
 * where a new value is checked, stored, drawn and announced, in that order. Loading from a prefab
 * takes another path: ApplyProps stores the value and the child paths without notifying, and Bind
 * then finds the children and places them.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"

namespace engine {

Slider::Slider(std::string name) : Node(std::move(name)) {
    // Presses are asked for as well as drags, because a press without any movement must already
    // set the value.
    SetPointerHandlers(kPointerDown | kPointerDrag);
}

void Slider::SetValue(float value) {
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

bool Slider::Set(float value, bool notify) {
    // std::clamp lets NaN through, and NaN differs from everything including itself, so it would
    // be stored and would count as a change on each call.
    if (std::isnan(value))
        return false;
    value = std::clamp(value, 0.0f, 1.0f);
    // Compared after clamping, so setting 1.5 on a slider already at 1 changes nothing and runs no
    // handlers.
    if (value == _value)
        return false;
    _value = value;
    // The visuals are updated first, so the handlers see the fill and the handle at the new value.
    UpdateVisuals();
    if (notify)
        InvokeAll(onValueChanged, _value);
    return true;
}

void Slider::SetDirection(Direction direction) {
    _direction = direction;
    UpdateVisuals();
}

void Slider::SetFill(Node* fill) {
    // The new node is placed at once; a node replaced here keeps the anchors it last had.
    _fill.Set(fill);
    UpdateVisuals();
}

void Slider::SetHandle(Node* handle) {
    _handle.Set(handle);
    UpdateVisuals();
}

void Slider::OnPointerDown(const PointerEvent& e) {
    SetFromPointer(e.position);
}

void Slider::OnBeginDrag(const PointerEvent& e) {
    SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
    SetFromPointer(e.position);
}

void Slider::SetFromPointer(Vec2 canvasPoint) {
    if (!_interactable || !IsActiveInHierarchy())
        return;
    Vec2 local = WorldMatrix().Inverse().Apply(canvasPoint);
    engine::Rect r = LocalRect();
    bool horizontal = _direction == Direction::LeftToRight || _direction == Direction::RightToLeft;
    float length = horizontal ? r.w : r.h;
    if (length <= 0.0f)
        return;
    // On a track from -100 with length 200, a local position of 50 gives 0.75, or 0.25 when
    // reversed. A drag beyond the track gives a value outside 0..1, which Set clamps, so the
    // slider stays at its end.
    float t = horizontal ? (local.x - r.x) / length : (local.y - r.y) / length;
    if (_direction == Direction::RightToLeft || _direction == Direction::TopToBottom)
        t = 1.0f - t;
    SetValue(t);
}

void Slider::UpdateVisuals() {
    bool horizontal = _direction == Direction::LeftToRight || _direction == Direction::RightToLeft;
    bool reversed = _direction == Direction::RightToLeft || _direction == Direction::TopToBottom;
    // Start and end of the filled span along the axis, in anchor units.
    float from = reversed ? 1.0f - _value : 0.0f;
    // At value 0.3 the fill spans 0..0.3 with the handle at 0.3; reversed, it spans 0.7..1 with
    // the handle at 0.7.
    float to = reversed ? 1.0f : _value;
    float at = reversed ? 1.0f - _value : _value;
    // Only the anchors along the axis are driven; the cross axis stays as authored.
    if (Node* fill = _fill.Get()) {
        RectTransform& rt = fill->Rect();
        if (horizontal) {
            rt.anchorMin.x = from;
            rt.anchorMax.x = to;
        } else {
            rt.anchorMin.y = from;
            rt.anchorMax.y = to;
        }
    }
    if (Node* handle = _handle.Get()) {
        RectTransform& rt = handle->Rect();
        if (horizontal) {
            // Equal anchors make a point along this axis, so the handle moves without being
            // stretched.
            rt.anchorMin.x = rt.anchorMax.x = at;
        } else {
            rt.anchorMin.y = rt.anchorMax.y = at;
        }
    }
}

void Slider::ApplyProps(const nlohmann::json& props, PrefabContext& context) {
    float value = PropFloat(props, "value", _value, context);
    // Written directly rather than through Set, so loading runs no handlers. The anchors do not
    // follow until Bind calls UpdateVisuals.
    _value = std::isnan(value) ? _value : std::clamp(value, 0.0f, 1.0f);
    _interactable = PropBool(props, "interactable", _interactable, context);
    std::string direction = PropString(props, "direction", "", context);
    if (direction == "LeftToRight") {
        _direction = Direction::LeftToRight;
    } else if (direction == "RightToLeft") {
        _direction = Direction::RightToLeft;
    } else if (direction == "BottomToTop") {
        _direction = Direction::BottomToTop;
    } else if (direction == "TopToBottom") {
        _direction = Direction::TopToBottom;
    } else if (!direction.empty()) {
        context.Error("direction must be LeftToRight, RightToLeft, BottomToTop or TopToBottom");
    }
    _fillPath = PropString(props, "fill", _fillPath, context);
    _handlePath = PropString(props, "handle", _handlePath, context);
}

void Slider::Bind(PrefabBinder& binder) {
    Node* fill = nullptr;
    Node* handle = nullptr;
    // Both pointers start as null, so a child that is not found leaves its reference empty and
    // UpdateVisuals skips it.
    binder.BindOptional(this, _fillPath, fill);
    binder.BindOptional(this, _handlePath, handle);
    _fill.Set(fill);
    _handle.Set(handle);
    UpdateVisuals();
}

}  // namespace engine
