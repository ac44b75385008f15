// A scrolling list. The ScrollView's own rectangle is the viewport: it clips
// its children and catches drags between them. The content (the child named
// "Content" unless told otherwise) moves along one axis, vertical or
// horizontal; usually a layout group that fits its height to its rows.
//
// Motion: while dragged the content follows the pointer; past an end the
// movement is damped (rubber band) and, once released, springs back
// (critically damped, settling in about `elasticity` seconds). After a
// release inside the ends the content keeps the drag's velocity and slows by
// `decelerationRate` per second. A press on a moving list stops it.
// Time is the frame's delta passed to LateUpdate, so tests step it exactly.
//
// normalizedPosition: 0..1 along the axis, 1 at the top of a vertical list and
// 0 at the left of a horizontal one. Content no longer than the viewport rests
// at the top (left) and reads 1 (0).
#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/NodeRef.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class ScrollView : public Node {
public:
    enum class Direction { Vertical, Horizontal };
    enum class MovementType { Elastic, Clamped };

    explicit ScrollView(std::string name = "ScrollView");
    const char* TypeName() const override { return "ScrollView"; }

    Node* Content() const { return _content.Get(); }
    // The content must be a descendant of the scroll view.
    void SetContent(Node* content);

    Direction GetDirection() const { return _direction; }
    void SetDirection(Direction direction) { _direction = direction; }
    MovementType GetMovementType() const { return _movementType; }
    void SetMovementType(MovementType type) { _movementType = type; }
    // Seconds the spring back from past an end takes, roughly.
    float elasticity = 0.1f;
    bool inertia = true;
    // Fraction of the velocity left after one second of free movement.
    float decelerationRate = 0.135f;

    float NormalizedPosition() const;
    // Jumps there (clamped to 0..1) and stops any movement.
    void SetNormalizedPosition(float position);
    // Canvas units a second along the axis, in the viewport's space (+ is up / right).
    float Velocity() const { return _velocity; }
    void StopMovement() { _velocity = 0.0f; }
    bool IsDragging() const { return _dragging; }

    // Called with the normalized position whenever the content moves.
    UiEvent<float> onValueChanged;

    bool ClipsChildren() const override { return true; }
    bool IsRaycastTarget() const override { return true; }
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    void LateUpdate(float deltaTime) override;
    void Layout() override;
    void OnDisable() override;

    // direction ("Vertical" | "Horizontal"), movementType ("Elastic" | "Clamped"),
    // elasticity, inertia, decelerationRate, content (child path, default "Content").
    void ApplyProps(const nlohmann::json& props, PrefabContext& context) override;
    void Bind(PrefabBinder& binder) override;

private:
    // One axis of a rectangle in the viewport's space.
    struct Extent {
        float min = 0;
        float size = 0;
    };
    Extent ViewExtent() const;
    Extent ContentExtent() const;
    // How far content starting at `contentMin` must move to rest inside the ends.
    float OffsetFor(float contentMin, float contentSize) const;
    // Moves the content by `delta` along the axis, in the viewport's space.
    void MoveContent(float delta);
    float AlongAxis(Vec2 canvasPoint) const;
    void DragTo(Vec2 canvasPoint);
    void NotifyIfMoved();

    NodeRef<Node> _content;
    std::string _contentPath = "Content";
    Direction _direction = Direction::Vertical;
    MovementType _movementType = MovementType::Elastic;
    bool _dragging = false;
    float _velocity = 0.0f;
    float _dragStartPointer = 0.0f;
    float _dragStartContent = 0.0f;
    float _previousContentMin = 0.0f;
    bool _hasPrevious = false;
    Extent _notified;
    bool _hasNotified = false;
};

}  // namespace engine
