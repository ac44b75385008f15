// Tweens on nodes, plus the one-stop include for the tween module.
//
// Every helper targets its node: the tween stops silently when the node is
// deleted (or waits for deletion), and DOKill(node) stops it. Units:
//   DOMove                world position in world units (canvas units / 100)
//   DOAnchorPos           anchoredPosition, canvas units
//   DOLocalMove(X/Y)      the pivot's position in the parent's space (origin at
//                         the parent's pivot), canvas units; moves anchoredPosition
//   DOScale               localScale;  DORotate  localRotation, degrees
//   DOColor               node.color;  DOFade    node.alpha (group alpha)
//   DOShakePosition       anchoredPosition offsets, canvas units
//   DOShakeRotation       degrees;     DOShakeScale  localScale offsets
// A null node gives an empty handle.
#pragma once

#include <functional>

#include "engine/core/Geometry.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Shake.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace engine {

class Node;

inline constexpr float CANVAS_UNITS_PER_WORLD_UNIT = 100.0f;

Tween DOMove(Node* node, Vec2 worldTo, float duration);
Tween DOAnchorPos(Node* node, Vec2 to, float duration);
Tween DOLocalMove(Node* node, Vec2 to, float duration);
Tween DOLocalMoveX(Node* node, float x, float duration);
Tween DOLocalMoveY(Node* node, float y, float duration);
Tween DOScale(Node* node, float uniform, float duration);
Tween DOScale(Node* node, Vec2 to, float duration);
Tween DORotate(Node* node, float degrees, float duration);
Tween DOColor(Node* node, Color to, float duration);
Tween DOFade(Node* node, float alpha, float duration);

// The widget tweens (DOFillAmount, DONormalizedPos) live beside their widgets
// in engine/ui/WidgetTweens.h.

Tween DOShakePosition(Node* node, float duration, float strength, int vibrato = 10, float randomness = 90.0f,
                      bool fadeOut = true);
Tween DOShakePosition(Node* node, float duration, Vec2 strength, int vibrato = 10, float randomness = 90.0f,
                      bool fadeOut = true);
Tween DOShakeRotation(Node* node, float duration, float strength, int vibrato = 10, float randomness = 90.0f,
                      bool fadeOut = true);
Tween DOShakeScale(Node* node, float duration, float strength, int vibrato = 10, float randomness = 90.0f,
                   bool fadeOut = true);

// Calls `callback` once, `seconds` from the next update: a sequence of an
// interval and a callback. unscaled: counts real time (runs while timeScale is 0).
Sequence DelayedCall(float seconds, std::function<void()> callback, bool unscaled = false);

// Stops every animation that targets `node`; with complete, they jump to their
// end first. Returns how many were stopped.
int DOKill(const Node* node, bool complete = false);

// The pivot's position in the parent's space (anchoredPosition for a root).
Vec2 LocalPosition(const Node* node);
void SetLocalPosition(Node* node, Vec2 position);

}  // namespace engine
