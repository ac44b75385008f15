/*
 * Turns a built-in curve choice and a normalised time into eased progress by handing the work to
 * tweeny. Time is bounded first, so the curves only ever see values strictly between 0 and 1.
 * Nothing is stored between calls, so equal inputs give equal progress.
 */
#include "engine/tween/Ease.h"

#include <tweeny/easing.h>

#include <algorithm>

namespace engine {

namespace {

// A template because each tweeny curve is an object of its own type, with no common base to pass.
template <typename Curve>
float Run(const Curve& curve, float t) {
    // Running from 0 to 1 makes the interpolated value the progress itself.
    return curve.run(t, 0.0f, 1.0f);
}

}  // namespace

// A NaN time fails the t > 0 test and so yields 0 instead of spreading into the animated value.
float EaseValue(Ease ease, float t) {
    // Pinned ends: tweeny's exponential curves stop short of 0 and 1 (2^-10 off),
    // which would leave every Expo tween a hair away from its target.
    if (!(t > 0.0f))
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    using E = tweeny::easing;
    switch (ease) {
        case Ease::Linear:
            return Run(E::linear, t);
        case Ease::InSine:
            return Run(E::sinusoidalIn, t);
        case Ease::OutSine:
            return Run(E::sinusoidalOut, t);
        case Ease::InOutSine:
            return Run(E::sinusoidalInOut, t);
        case Ease::InQuad:
            return Run(E::quadraticIn, t);
        // At t = 0.5 this gives 0.75.
        case Ease::OutQuad:
            return Run(E::quadraticOut, t);
        case Ease::InOutQuad:
            return Run(E::quadraticInOut, t);
        case Ease::InCubic:
            return Run(E::cubicIn, t);
        case Ease::OutCubic:
            return Run(E::cubicOut, t);
        case Ease::InOutCubic:
            return Run(E::cubicInOut, t);
        case Ease::InBack:
            return Run(E::backIn, t);
        // Results are not clamped: t = 0.5 gives about 1.09.
        case Ease::OutBack:
            return Run(E::backOut, t);
        case Ease::InOutBack:
            return Run(E::backInOut, t);
        case Ease::InCirc:
            return Run(E::circularIn, t);
        case Ease::OutCirc:
            return Run(E::circularOut, t);
        case Ease::InOutCirc:
            return Run(E::circularInOut, t);
        case Ease::InExpo:
            return Run(E::exponentialIn, t);
        case Ease::OutExpo:
            return Run(E::exponentialOut, t);
        case Ease::InOutExpo:
            return Run(E::exponentialInOut, t);
        case Ease::InElastic:
            return Run(E::elasticIn, t);
        case Ease::OutElastic:
            return Run(E::elasticOut, t);
        case Ease::InOutElastic:
            return Run(E::elasticInOut, t);
        case Ease::InBounce:
            return Run(E::bounceIn, t);
        case Ease::OutBounce:
            return Run(E::bounceOut, t);
        case Ease::InOutBounce:
            return Run(E::bounceInOut, t);
    }
    // Reached only by a value outside the enumerators, which then plays as linear.
    return t;
}

}  // namespace engine
