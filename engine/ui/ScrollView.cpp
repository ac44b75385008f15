/*
 * Scrolls one content node along a single axis by changing its anchoredPosition. Positions are the
 * content's lowest coordinate on that axis in the view's own space: OffsetFor tells how far one
 * lies from a permitted place, and MoveContent applies the moves. Drag events place the content
 * from the pointer, while LateUpdate measures the drag's speed and, after release, runs the spring
 * or the fling from it. Code that moves the content then calls NotifyIfMoved, which compares with
 * the last reported extent before running listeners.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"

namespace engine {
namespace {

// Past an end the content moves less and less: a pull of `over` shows as at
// most one viewport length, approached smoothly.
float RubberBand(float over, float viewSize) {
    if (viewSize <= 0.0f)
        return 0.0f;
    constexpr float kStiffness = 0.55f;
    // The factor grows from 0 towards 1 with the pull, so the result stays below viewSize. In a
    // view of 200 a pull of 100 gives 1 - 1 / 1.275 = 0.216 and shows as about 43.
    float shown = (1.0f - 1.0f / (std::fabs(over) * kStiffness / viewSize + 1.0f)) * viewSize;
    return over < 0.0f ? -shown : shown;
}

constexpr float kRestDistance = 0.05f;  // canvas units: closer than this to the end is at the end
constexpr float kRestSpeed = 1.0f;      // canvas units a second: slower than this is still

}  // namespace

ScrollView::ScrollView(std::string name) : Node(std::move(name)) {
    SetPointerHandlers(kPointerDrag);
}

// Drops whatever was measured on the previous content; otherwise the distance between the two
// would be taken for movement and speed.
void ScrollView::SetContent(Node* content) {
    _content.Set(content);
    _dragging = false;
    _velocity = 0.0f;
    _hasPrevious = false;
    _hasNotified = false;
}

ScrollView::Extent ScrollView::ViewExtent() const {
    engine::Rect r = LocalRect();
    return _direction == Direction::Vertical ? Extent{r.y, r.h} : Extent{r.x, r.w};
}

ScrollView::Extent ScrollView::ContentExtent() const {
    Node* content = _content.Get();
    if (!content)
        return {};
    // Content may sit under further nodes, scaled or rotated, so its corners are brought into the
    // view's space and the interval enclosing them is used.
    Affine toView = WorldMatrix().Inverse() * content->WorldMatrix();
    engine::Rect r = content->LocalRect();
    Vec2 corners[4] = {toView.Apply({r.x, r.y}), toView.Apply({r.x + r.w, r.y}),
                       toView.Apply({r.x, r.y + r.h}), toView.Apply({r.x + r.w, r.y + r.h})};
    bool vertical = _direction == Direction::Vertical;
    float mn = vertical ? corners[0].y : corners[0].x;
    float mx = mn;
    for (const Vec2& c : corners) {
        float v = vertical ? c.y : c.x;
        mn = std::min(mn, v);
        mx = std::max(mx, v);
    }
    return {mn, mx - mn};
}

float ScrollView::OffsetFor(float contentMin, float contentSize) const {
    Extent view = ViewExtent();
    float viewMax = view.min + view.size;
    float contentMax = contentMin + contentSize;
    if (contentSize <= view.size) {
        // Short content rests at the start: the top of a vertical list, the left of a horizontal one.
        return _direction == Direction::Vertical ? viewMax - contentMax : view.min - contentMin;
    }
    // Longer content can leave a gap at one end at most. With a view of 0..200 and content 500
    // long, a minimum of 100 gives -100, and a minimum of -400 ends at 100 and gives +100.
    if (contentMin > view.min)
        return view.min - contentMin;
    if (contentMax < viewMax)
        return viewMax - contentMax;
    return 0.0f;
}

void ScrollView::MoveContent(float delta) {
    Node* content = _content.Get();
    if (!content || delta == 0.0f)
        return;
    if (!_hasNotified) {
        // Where it was before the first move, so that move is reported.
        _notified = ContentExtent();
        _hasNotified = true;
    }
    Vec2 move = _direction == Direction::Vertical ? Vec2{0, delta} : Vec2{delta, 0};
    // anchoredPosition is in the parent's space, so for a deeper parent the step goes through
    // canvas space, as a direction without translation.
    Node* parent = content->Parent();
    if (parent && parent != this) {
        move = parent->WorldMatrix().Inverse().ApplyVector(WorldMatrix().ApplyVector(move));
    }
    content->Rect().anchoredPosition += move;
}

float ScrollView::AlongAxis(Vec2 canvasPoint) const {
    Vec2 local = WorldMatrix().Inverse().Apply(canvasPoint);
    return _direction == Direction::Vertical ? local.y : local.x;
}

float ScrollView::NormalizedPosition() const {
    Extent content = ContentExtent();
    Extent view = ViewExtent();
    float range = content.size - view.size;
    if (!_content.Get() || range <= 0.0f)
        return _direction == Direction::Vertical ? 1.0f : 0.0f;
    // Vertical values grow upwards, so no flip is needed: content 500 long in a view of 0..200 has
    // its minimum at -300 when its top shows, which gives 300 / 300 = 1.
    return std::clamp((view.min - content.min) / range, 0.0f, 1.0f);
}

void ScrollView::SetNormalizedPosition(float position) {
    Node* content = _content.Get();
    if (!content || std::isnan(position))
        return;
    content->Layout();  // rows added this frame count
    position = std::clamp(position, 0.0f, 1.0f);
    Extent c = ContentExtent();
    Extent view = ViewExtent();
    float target;
    if (c.size <= view.size) {
        target = c.min + OffsetFor(c.min, c.size);
    } else {
        target = view.min - position * (c.size - view.size);
    }
    float delta = target - c.min;
    MoveContent(delta);
    _velocity = 0.0f;
    // Keeps a drag in progress consistent: without this shift the next DragTo would undo the jump.
    if (_dragging)
        _dragStartContent += delta;
    _previousContentMin = target;
    _hasPrevious = true;
    NotifyIfMoved();
}

void ScrollView::OnBeginDrag(const PointerEvent& e) {
    if (!_content.Get() || !IsActiveInHierarchy())
        return;
    _dragging = true;
    _velocity = 0.0f;
    // From the press point, so the content stays under the finger.
    _dragStartPointer = AlongAxis(e.pressPosition);
    _dragStartContent = ContentExtent().min;
    DragTo(e.position);
}

void ScrollView::OnDrag(const PointerEvent& e) {
    if (_dragging)
        DragTo(e.position);
}

void ScrollView::OnEndDrag(const PointerEvent& e) {
    if (!_dragging)
        return;
    DragTo(e.position);
    _dragging = false;
}

void ScrollView::DragTo(Vec2 canvasPoint) {
    if (!_content.Get())
        return;
    Extent c = ContentExtent();
    // Computed from the drag's start, not added up step by step, so a pull past an end can be
    // retraced exactly. In a view of 0..200 with content 500 long, a target of 100 has offset
    // -100: Clamped stops at 0, Elastic at about 43.
    float target = _dragStartContent + (AlongAxis(canvasPoint) - _dragStartPointer);
    float offset = OffsetFor(target, c.size);
    if (offset != 0.0f) {
        target += offset;
        if (_movementType == MovementType::Elastic)
            target -= RubberBand(offset, ViewExtent().size);
    }
    MoveContent(target - c.min);
    NotifyIfMoved();
}

void ScrollView::LateUpdate(float deltaTime) {
    if (!_content.Get() || deltaTime <= 0.0f)
        return;
    Extent c = ContentExtent();
    float position = c.min;
    if (!_hasPrevious) {
        _previousContentMin = position;
        _hasPrevious = true;
    }

    if (_dragging) {
        if (inertia) {
            // Smoothed, so one uneven frame does not decide the fling.
            float instant = (position - _previousContentMin) / deltaTime;
            // At 60 frames a second this closes about a sixth of the gap to the instant speed; the
            // cap of 1 keeps a long frame from overshooting it.
            _velocity += (instant - _velocity) * std::min(1.0f, deltaTime * 10.0f);
        }
    } else {
        InputSystem* input = RunContext::Current().input;
        if (input && input->IsPressed() && input->DragHandler() == this)
            _velocity = 0.0f;

        float offset = OffsetFor(position, c.size);
        float next = position;
        if (offset != 0.0f && _movementType == MovementType::Elastic && elasticity > 0.0f) {
            // Critically damped spring towards the end, solved exactly for this step.
            float omega = 2.0f / elasticity;
            // Signed distance from the end. With elasticity 0.1 omega is 20; starting 40 past the
            // end at rest, a step of 0.02 gives k = 16 and decay 0.67, which leaves 56 * 0.67 =
            // 37.5. Long frames do not make it overshoot as stepwise integration could.
            float displacement = -offset;
            float k = (_velocity + omega * displacement) * deltaTime;
            float decay = std::exp(-omega * deltaTime);
            displacement = (displacement + k) * decay;
            _velocity = (_velocity - omega * k) * decay;
            // Both must be small: content crossing the end at speed is near it without being at
            // rest.
            if (std::fabs(displacement) < kRestDistance && std::fabs(_velocity) < kRestSpeed) {
                displacement = 0.0f;
                _velocity = 0.0f;
            }
            next = position + offset + displacement;
        } else if (offset != 0.0f) {
            // Clamped content, or an elasticity of zero that omega could not divide by, reaches
            // the end in one step.
            next = position + offset;
            _velocity = 0.0f;
        } else if (inertia && _velocity != 0.0f) {
            // The power makes the slowdown independent of the frame rate: at 0.135, half a second
            // leaves 0.37 of the speed however many steps it takes.
            _velocity *= std::pow(decelerationRate, deltaTime);
            if (std::fabs(_velocity) < kRestSpeed)
                _velocity = 0.0f;
            next = position + _velocity * deltaTime;
            if (_movementType == MovementType::Clamped) {
                float past = OffsetFor(next, c.size);
                if (past != 0.0f) {
                    next += past;
                    _velocity = 0.0f;
                }
            }
        } else {
            _velocity = 0.0f;
        }
        MoveContent(next - position);
        position = next;
    }
    _previousContentMin = position;
    NotifyIfMoved();
}

void ScrollView::Layout() {
    Node* content = _content.Get();
    if (!content)
        return;
    // The content's size must be current before the position is judged.
    content->Layout();
    // Elastic content left outside its ends is brought back by the spring in LateUpdate instead.
    if (_movementType == MovementType::Clamped && !_dragging) {
        Extent c = ContentExtent();
        MoveContent(OffsetFor(c.min, c.size));
        NotifyIfMoved();
    }
}

void ScrollView::OnDisable() {
    _dragging = false;
    _velocity = 0.0f;
}

void ScrollView::NotifyIfMoved() {
    if (!_content.Get())
        return;
    Extent c = ContentExtent();
    // Returning here leaves _notified as it was, so slow movement adds up until it is reported. A
    // change of size counts too, since it can alter the normalized position.
    if (_hasNotified && std::fabs(c.min - _notified.min) < 1e-3f &&
        std::fabs(c.size - _notified.size) < 1e-3f) {
        return;
    }
    bool first = !_hasNotified;
    _notified = c;
    _hasNotified = true;
    if (!first)
        InvokeAll(onValueChanged, NormalizedPosition());
}

void ScrollView::ApplyProps(const nlohmann::json& props, PrefabContext& context) {
    std::string direction = PropString(props, "direction", "", context);
    // An absent value leaves the current one; an unknown one is reported and changes nothing.
    if (direction == "Vertical") {
        _direction = Direction::Vertical;
    } else if (direction == "Horizontal") {
        _direction = Direction::Horizontal;
    } else if (!direction.empty()) {
        context.Error("direction must be \"Vertical\" or \"Horizontal\"");
    }
    std::string movement = PropString(props, "movementType", "", context);
    if (movement == "Elastic") {
        _movementType = MovementType::Elastic;
    } else if (movement == "Clamped") {
        _movementType = MovementType::Clamped;
    } else if (!movement.empty()) {
        context.Error("movementType must be \"Elastic\" or \"Clamped\"");
    }
    elasticity = PropFloat(props, "elasticity", elasticity, context);
    inertia = PropBool(props, "inertia", inertia, context);
    decelerationRate = PropFloat(props, "decelerationRate", decelerationRate, context);
    if (decelerationRate < 0.0f || decelerationRate > 1.0f) {
        context.Error("decelerationRate must be within 0..1");
        decelerationRate = std::clamp(decelerationRate, 0.0f, 1.0f);
    }
    _contentPath = PropString(props, "content", _contentPath, context);
}

void ScrollView::Bind(PrefabBinder& binder) {
    Node* content = nullptr;
    if (binder.Bind(this, _contentPath, content))
        SetContent(content);
}

}  // namespace engine
