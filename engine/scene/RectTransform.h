// Anchored layout of a node inside its parent's rectangle, the same model
// as the UI systems of common engines:
//  - the anchors pick a sub-rectangle of the parent (0..1 each axis);
//  - sizeDelta is added to the anchors' span to give the node's size;
//  - anchoredPosition places the pivot relative to the anchor reference point
//    (the anchors' rectangle sampled at the pivot);
//  - localScale and localRotation (degrees, counter-clockwise) act about the pivot.
// All values are canvas units, y-up.
#pragma once

#include "engine/core/Geometry.h"

namespace engine {

struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};
    Vec2 localScale{1.0f, 1.0f};
    float localRotation = 0.0f;  // degrees

    // Size of the node given the size of its parent's rectangle.
    Vec2 SizeIn(Vec2 parentSize) const { return (anchorMax - anchorMin).Scaled(parentSize) + sizeDelta; }
    // The node's rectangle in its own space: origin at the pivot.
    Rect LocalRectIn(Vec2 parentSize) const {
        Vec2 size = SizeIn(parentSize);
        return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    }
    // Where the pivot sits in the parent's space, given the parent's local rectangle.
    Vec2 PivotPositionIn(const Rect& parentRect) const {
        Vec2 reference = anchorMin + (anchorMax - anchorMin).Scaled(pivot);
        return parentRect.Min() + reference.Scaled(parentRect.Size()) + anchoredPosition;
    }
    // Transform from the node's space to the parent's space.
    Affine LocalToParent(const Rect& parentRect) const {
        return Affine::Trs(PivotPositionIn(parentRect), localRotation, localScale);
    }

    // Distances of the rectangle's lower-left and upper-right corners from the
    // corresponding anchors (canvas units), keeping the anchors and the pivot.
    Vec2 OffsetMin() const { return anchoredPosition - sizeDelta.Scaled(pivot); }
    Vec2 OffsetMax() const { return anchoredPosition + sizeDelta.Scaled(Vec2{1, 1} - pivot); }
    void SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
        sizeDelta = offsetMax - offsetMin;
        anchoredPosition = offsetMin + sizeDelta.Scaled(pivot);
    }

    // Stretch to fill the parent with the given insets; the pivot becomes the centre.
    void SetStretch(float left = 0, float bottom = 0, float right = 0, float top = 0) {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
        sizeDelta = {-(left + right), -(bottom + top)};
        pivot = {0.5f, 0.5f};
    }
};

}  // namespace engine
