// A tween animates one float, Vec2 or Color property from a start value to an
// end value over a duration, through a getter/setter pair (or a float*).
//
//   Tween::To([&] { return volume; }, [&](float v) { volume = v; }, 0.0f, 0.5f)
//       .SetEase(Ease::InQuad).OnComplete([] { ... });
//
// The start value is read when the tween starts (after its delay) unless From()
// gave one. The default ease is OutQuad. A zero or negative duration completes on
// the first update after creation (never inside To(), so callbacks set right
// after creation still fire), with the end value applied.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Geometry.h"
#include "engine/tween/Animation.h"

namespace engine {

class Tween : public AnimationHandle<Tween> {
public:
    // An empty handle: every call does nothing.
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::Animation> state) : AnimationHandle(std::move(state)) {}

    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float to,
                    float duration);
    static Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to, float duration);
    static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color to,
                    float duration);
    // Animates the float behind the pointer; bind it to an owner with SetTarget
    // when the float may go away before the tween ends.
    static Tween To(float* value, float to, float duration);

    // Starts from this value instead of the one read at the start. The type must
    // match the tween's; a mismatch is logged and ignored.
    Tween& From(float from);
    Tween& From(Vec2 from);
    Tween& From(Color from);
};

}  // namespace engine
