// Easing curves: maps from normalised time (0..1) to progress. Progress is
// exactly 0 at t = 0 and exactly 1 at t = 1; Back and Elastic overshoot in
// between. The curves are tweeny's (Robert Penner's equations); a custom curve
// is any float(float) function and is used as it is, unpinned.
#pragma once

#include <functional>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InCirc,
    OutCirc,
    InOutCirc,
    InExpo,
    OutExpo,
    InOutExpo,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

using EaseFunction = std::function<float(float)>;

// Progress of a built-in curve at t; t is clamped to 0..1.
float EaseValue(Ease ease, float t);

}  // namespace engine
