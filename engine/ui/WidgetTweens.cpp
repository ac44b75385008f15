/*
 * Builds tweens that read a widget property through a getter and write it through a setter, each
 * bound to its widget with SetTarget. The generic forms pass the target on as given, while the
 * widget forms first go through Usable, which logs a null widget and leads to an empty handle.
 */
#include "engine/ui/WidgetTweens.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"

namespace engine {

namespace {

bool Usable(const Node* widget, const char* helper) {
    if (widget)
        return true;
    LOG_WARN("Tween", "%s on a null widget", helper);
    return false;
}

}  // namespace

Tween DOFillAmount(const Node* target, std::function<float()> getter, std::function<void(float)> setter,
                   float to, float duration) {
    return Tween::To(std::move(getter), std::move(setter), to, duration).SetTarget(target);
}

Tween DONormalizedPos(const Node* target, std::function<Vec2()> getter, std::function<void(Vec2)> setter,
                      Vec2 to, float duration) {
    return Tween::To(std::move(getter), std::move(setter), to, duration).SetTarget(target);
}

Tween DOFillAmount(Image* image, float to, float duration) {
    if (!Usable(image, "DOFillAmount"))
        return {};
    // Both lambdas hold the bare pointer, so the tween must not outlive the image; SetTarget is
    // what ties the two together.
    return Tween::To([image] { return image->FillAmount(); }, [image](float v) { image->SetFillAmount(v); },
                     to, duration)
        .SetTarget(image);
}

Tween DONormalizedPos(ScrollView* view, float to, float duration) {
    if (!Usable(view, "DONormalizedPos"))
        return {};
    // Moves a single float, unlike the generic form above, which moves a Vec2.
    return Tween::To([view] { return view->NormalizedPosition(); },
                     [view](float v) { view->SetNormalizedPosition(v); }, to, duration)
        .SetTarget(view);
}

}  // namespace engine
