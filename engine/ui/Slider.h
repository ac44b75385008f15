// A value 0..1 picked on a track. The slider's own rectangle is the track: a
// press on it jumps the value there and a drag moves it. The optional "Fill"
// and "Handle" children follow the value through their anchors (the fill
// spans from the start to the value, the handle sits at the value), so they
// keep whatever size and offsets the layout gave them.
#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/NodeRef.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Slider : public Node {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    explicit Slider(std::string name = "Slider");
    const char* TypeName() const override { return "Slider"; }

    float Value() const { return _value; }
    // Clamped to 0..1; onValueChanged runs only when the value really changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    UiEvent<float> onValueChanged;

    Direction GetDirection() const { return _direction; }
    void SetDirection(Direction direction);
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }

    Node* Fill() const { return _fill.Get(); }
    Node* Handle() const { return _handle.Get(); }
    void SetFill(Node* fill);
    void SetHandle(Node* handle);

    bool IsRaycastTarget() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

    // value, direction ("LeftToRight" | "RightToLeft" | "BottomToTop" | "TopToBottom"),
    // interactable, fill and handle (child paths, default "Fill" and "Handle", optional).
    void ApplyProps(const nlohmann::json& props, PrefabContext& context) override;
    void Bind(PrefabBinder& binder) override;

private:
    bool Set(float value, bool notify);
    void SetFromPointer(Vec2 canvasPoint);
    void UpdateVisuals();

    float _value = 0.0f;
    Direction _direction = Direction::LeftToRight;
    bool _interactable = true;
    NodeRef<Node> _fill;
    NodeRef<Node> _handle;
    std::string _fillPath = "Fill";
    std::string _handlePath = "Handle";
};

}  // namespace engine
