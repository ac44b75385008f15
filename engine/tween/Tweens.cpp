/*
 * Builds node animations out of the generic tween pieces. A node helper wraps one property in a
 * getter and setter pair, hands the pair to Tween::To or Shake, and binds the result to the node
 * with SetTarget. The lambdas capture a bare node pointer, so that binding is what lets the
 * manager's CheckAlive step guard a call on a node that is gone, and what lets DOKill find the
 * animation. Move helpers that work in parent space share LocalPosition, which derives the pivot
 * position instead of storing it.
 */
#include "engine/tween/Tweens.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

constexpr const char* kTag = "Tween";

// Guards the node helpers before a lambda captures the pointer. On null the caller returns a
// default Tween, so chained calls such as SetEase still compile and do nothing; the helper name in
// the log tells which call was wrong.
bool Usable(const Node* node, const char* helper) {
    if (node)
        return true;
    LOG_WARN(kTag, "%s on a null node", helper);
    return false;
}

}  // namespace

// The node must not be null; the tween helpers check before they get here. A root has no parent
// rectangle to resolve anchors against, so its anchoredPosition is the answer. For a child the
// result depends on the parent's current rectangle and can change while anchoredPosition stays the
// same.
Vec2 LocalPosition(const Node* node) {
    const RectTransform& rect = node->Rect();
    if (!node->Parent())
        return rect.anchoredPosition;
    return rect.PivotPositionIn(node->Parent()->LocalRect());
}

// Shifts by the distance still to go. With anchoredPosition.x 10, a local x of 30 and a target of
// 50, it adds 20: anchoredPosition.x becomes 30 and the local x 50.
void SetLocalPosition(Node* node, Vec2 position) {
    // anchoredPosition and the local position differ by a constant for fixed anchors.
    node->Rect().anchoredPosition += position - LocalPosition(node);
}

Tween DOMove(Node* node, Vec2 worldTo, float duration) {
    if (!Usable(node, "DOMove"))
        return {};
    // Getter and setter must convert by the same factor, or the node would jump on the first step.
    // A worldTo of (2, 1) ends at canvas position (200, 100).
    return Tween::To([node] { return node->WorldPosition() / CANVAS_UNITS_PER_WORLD_UNIT; },
                     [node](Vec2 v) { node->SetWorldPosition(v * CANVAS_UNITS_PER_WORLD_UNIT); }, worldTo,
                     duration)
        .SetTarget(node);
}

Tween DOAnchorPos(Node* node, Vec2 to, float duration) {
    if (!Usable(node, "DOAnchorPos"))
        return {};
    return Tween::To([node] { return node->Rect().anchoredPosition; },
                     [node](Vec2 v) { node->Rect().anchoredPosition = v; }, to, duration)
        .SetTarget(node);
}

Tween DOLocalMove(Node* node, Vec2 to, float duration) {
    if (!Usable(node, "DOLocalMove"))
        return {};
    return Tween::To([node] { return LocalPosition(node); }, [node](Vec2 v) { SetLocalPosition(node, v); },
                     to, duration)
        .SetTarget(node);
}

Tween DOLocalMoveX(Node* node, float x, float duration) {
    if (!Usable(node, "DOLocalMoveX"))
        return {};
    // The setter measures the local x anew at each step and adds the difference to
    // anchoredPosition.x alone. The y stays untouched, so a DOLocalMoveY can run on the same node
    // at the same time.
    return Tween::To([node] { return LocalPosition(node).x; },
                     [node](float v) { node->Rect().anchoredPosition.x += v - LocalPosition(node).x; }, x,
                     duration)
        .SetTarget(node);
}

Tween DOLocalMoveY(Node* node, float y, float duration) {
    if (!Usable(node, "DOLocalMoveY"))
        return {};
    return Tween::To([node] { return LocalPosition(node).y; },
                     [node](float v) { node->Rect().anchoredPosition.y += v - LocalPosition(node).y; }, y,
                     duration)
        .SetTarget(node);
}

Tween DOScale(Node* node, float uniform, float duration) {
    // The Vec2 overload does the null check, so its warning covers both forms.
    return DOScale(node, Vec2{uniform, uniform}, duration);
}

Tween DOScale(Node* node, Vec2 to, float duration) {
    if (!Usable(node, "DOScale"))
        return {};
    return Tween::To([node] { return node->Rect().localScale; },
                     [node](Vec2 v) { node->Rect().localScale = v; }, to, duration)
        .SetTarget(node);
}

Tween DORotate(Node* node, float degrees, float duration) {
    if (!Usable(node, "DORotate"))
        return {};
    // The angle is tweened as a plain number with no wrapping: going from 350 to 10 turns back
    // through 340 degrees, not forward by 20.
    return Tween::To([node] { return node->Rect().localRotation; },
                     [node](float v) { node->Rect().localRotation = v; }, degrees, duration)
        .SetTarget(node);
}

Tween DOColor(Node* node, Color to, float duration) {
    if (!Usable(node, "DOColor"))
        return {};
    // The whole colour is animated, its alpha included, so pass the present alpha in `to` when
    // only the hue should change. DOFade writes node.alpha, a separate field.
    return Tween::To([node] { return node->color; }, [node](Color v) { node->color = v; }, to, duration)
        .SetTarget(node);
}

Tween DOFade(Node* node, float alpha, float duration) {
    if (!Usable(node, "DOFade"))
        return {};
    return Tween::To([node] { return node->alpha; }, [node](float v) { node->alpha = v; }, alpha, duration)
        .SetTarget(node);
}

Tween DOShakePosition(Node* node, float duration, float strength, int vibrato, float randomness,
                      bool fadeOut) {
    return DOShakePosition(node, duration, Vec2{strength, strength}, vibrato, randomness, fadeOut);
}

Tween DOShakePosition(Node* node, float duration, Vec2 strength, int vibrato, float randomness,
                      bool fadeOut) {
    if (!Usable(node, "DOShakePosition"))
        return {};
    // A shake has no end value to pass, only a strength per axis. It writes the same
    // anchoredPosition as DOAnchorPos and the local moves, so running them together on one node
    // makes them overwrite each other.
    return Shake([node] { return node->Rect().anchoredPosition; },
                 [node](Vec2 v) { node->Rect().anchoredPosition = v; }, duration, strength, vibrato,
                 randomness, fadeOut)
        .SetTarget(node);
}

Tween DOShakeRotation(Node* node, float duration, float strength, int vibrato, float randomness,
                      bool fadeOut) {
    if (!Usable(node, "DOShakeRotation"))
        return {};
    return Shake([node] { return node->Rect().localRotation; },
                 [node](float v) { node->Rect().localRotation = v; }, duration, strength, vibrato, randomness,
                 fadeOut)
        .SetTarget(node);
}

Tween DOShakeScale(Node* node, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    if (!Usable(node, "DOShakeScale"))
        return {};
    return Shake([node] { return node->Rect().localScale; }, [node](Vec2 v) { node->Rect().localScale = v; },
                 duration, Vec2{strength, strength}, vibrato, randomness, fadeOut)
        .SetTarget(node);
}

Sequence DelayedCall(float seconds, std::function<void()> callback, bool unscaled) {
    // The order of the appends makes the delay: the callback sits after the interval. No target is
    // set, so the call is not tied to a node; keep the returned handle to be able to stop it.
    return Sequence::Create().AppendInterval(seconds).AppendCallback(std::move(callback)).SetUpdate(unscaled);
}

int DOKill(const Node* node, bool complete) {
    // A null node gives 0. With complete, an animation that is still unfinished after its jump to
    // the end is killed as well.
    return TweenManager::Instance().KillTarget(node, complete);
}

}  // namespace engine
