// Tweens on widget properties: Image fill amount (0..1) and ScrollView
// normalizedPosition (0..1 per axis). Like the node tweens they target their
// widget, so deleting it or DOKill(widget) stops them; a null widget gives an
// empty handle.
#pragma once

#include <functional>

#include "engine/core/Geometry.h"
#include "engine/tween/Tween.h"

namespace engine {

class Node;
class Image;
class ScrollView;

// Generic forms: `target` owns the property behind getter and setter.
Tween DOFillAmount(const Node* target, std::function<float()> getter, std::function<void(float)> setter,
                   float to, float duration);
Tween DONormalizedPos(const Node* target, std::function<Vec2()> getter, std::function<void(Vec2)> setter,
                      Vec2 to, float duration);
// The same on the widgets themselves: Image::FillAmount and ScrollView::NormalizedPosition.
Tween DOFillAmount(Image* image, float to, float duration);
Tween DONormalizedPos(ScrollView* view, float to, float duration);

}  // namespace engine
