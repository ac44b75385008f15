/*
 * Turns a moment in time into bone and slot values. Animation::Apply brings the time into the
 * animation's range, has every timeline sampled into a small buffer, and writes the result over
 * the target's current value. Sampling finds the two keys around the time and lets the earlier
 * key's curve shape the blend. ResetToSetup walks the same timelines and puts back what Apply may
 * have changed. Neither touches world matrices, so Skeleton::UpdateWorldTransform has to run
 * afterwards.
 */
#include "engine/skeleton/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/Skeleton.h"

namespace engine {
namespace {

// One axis of a cubic Bezier whose end points are fixed at 0 and 1, so p1 and p2 are the inner
// control values. With p1 = 0, p2 = 1 and s = 0.5 it gives 0.375 + 0.125 = 0.5.
float Bezier(float s, float p1, float p2) {
    float inv = 1.0f - s;
    return 3.0f * inv * inv * s * p1 + 3.0f * inv * s * s * p2 + s * s * s;
}

// Derivative of Bezier with respect to s. It is 0 at s = 0 when p1 is 0 and at s = 1 when p2 is 1,
// which the default x control points hit at both ends.
float BezierSlope(float s, float p1, float p2) {
    float inv = 1.0f - s;
    return 3.0f * inv * inv * p1 + 6.0f * inv * s * (p2 - p1) + 3.0f * s * s * (1.0f - p2);
}

}  // namespace

float Curve::Apply(float fraction) const {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    switch (type) {
        case Type::Linear:
            return fraction;
        case Type::Stepped:
            // Holds the earlier key's value until the next key is reached.
            return fraction >= 1.0f ? 1.0f : 0.0f;
        case Type::Bezier:
            break;
    }
    // x(s) is monotonic because both control x values lie in 0..1: Newton's
    // steps converge fast, bisection takes over where the slope is flat.
    float s = fraction;
    for (int i = 0; i < 8; ++i) {
        float err = Bezier(s, cx1, cx2) - fraction;
        if (std::fabs(err) < 1e-6f)
            return Bezier(s, cy1, cy2);
        float slope = BezierSlope(s, cx1, cx2);
        // Dividing by a slope this small would throw s far away, so bisection finishes the job.
        if (std::fabs(slope) < 1e-6f)
            break;
        float next = s - err / slope;
        // Outside 0..1 the curve need not be monotonic, so a step leaving the range is dropped.
        if (next < 0.0f || next > 1.0f)
            break;
        s = next;
    }
    // Since x(0) = 0 and x(1) = 1, the full range brackets the answer. Each pass keeps x(lo) below
    // and x(hi) above the wanted fraction while halving the gap.
    float lo = 0.0f, hi = 1.0f;
    s = fraction;
    for (int i = 0; i < 30; ++i) {
        float x = Bezier(s, cx1, cx2);
        if (std::fabs(x - fraction) < 1e-6f)
            break;
        if (x < fraction) {
            lo = s;
        } else {
            hi = s;
        }
        s = (lo + hi) * 0.5f;
    }
    return Bezier(s, cy1, cy2);
}

// Must not exceed 4, the size of Keyframe::values and of the buffer in Animation::Apply.
int Timeline::ValueCount() const {
    switch (kind) {
        case Kind::Rotate:
            return 1;
        case Kind::Translate:
        case Kind::Scale:
            return 2;
        case Kind::SlotColor:
            return 4;
    }
    return 1;
}

void Timeline::Sample(float time, float* out) const {
    int n = ValueCount();
    if (keys.empty())
        return;
    if (time <= keys.front().time) {
        std::copy(keys.front().values, keys.front().values + n, out);
        return;
    }
    if (time >= keys.back().time) {
        std::copy(keys.back().values, keys.back().values + n, out);
        return;
    }
    // First key after `time`; the one before it starts the segment.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    // The two early returns guarantee a key on both sides, so next is neither begin nor end. Of
    // two keys at the same time, the later one starts the segment.
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    float span = b.time - a.time;
    // Keys at 1 s and 3 s with values 10 and 30, sampled at 2 s on a linear curve, give f = 0.5
    // and the value 20.
    float f = span > 0.0f ? a.curve.Apply((time - a.time) / span) : 1.0f;
    for (int i = 0; i < n; ++i)
        out[i] = a.values[i] + (b.values[i] - a.values[i]) * f;
}

float Animation::LocalTime(float time, bool loop) const {
    // Written as a negated comparison so that NaN also ends up at 0.
    if (!(time > 0.0f) || duration <= 0.0f)
        return 0.0f;
    // With a duration of 2, time 5 gives 1 and time 4 gives 0, the start of the next loop.
    if (loop)
        return std::fmod(time, duration);
    return std::min(time, duration);
}

void Animation::Apply(Skeleton& skeleton, float time, bool loop) const {
    float t = LocalTime(time, loop);
    auto& bones = skeleton.Bones();
    auto& slots = skeleton.Slots();
    float v[4];
    for (const Timeline& tl : timelines) {
        tl.Sample(t, v);
        if (tl.kind == Timeline::Kind::SlotColor) {
            if (tl.target < 0 || tl.target >= static_cast<int>(slots.size()))
                continue;
            slots[tl.target].color = Color{v[0], v[1], v[2], v[3]};
            continue;
        }
        if (tl.target < 0 || tl.target >= static_cast<int>(bones.size()))
            continue;
        Bone& bone = bones[tl.target];
        const BoneData& setup = *bone.data;
        switch (tl.kind) {
            case Timeline::Kind::Rotate:
                // Built from the setup value, not the current one, so repeated calls do not
                // accumulate: setup 30 with key 15 stays at 45.
                bone.rotation = setup.rotation + v[0];
                break;
            case Timeline::Kind::Translate:
                bone.x = setup.x + v[0];
                bone.y = setup.y + v[1];
                break;
            case Timeline::Kind::Scale:
                bone.scaleX = setup.scaleX * v[0];
                bone.scaleY = setup.scaleY * v[1];
                break;
            case Timeline::Kind::SlotColor:
                break;
        }
    }
}

// Needs the same target checks and kinds as Apply; a property written there but not restored here
// would stay stuck after the animation ends.
void Animation::ResetToSetup(Skeleton& skeleton) const {
    auto& bones = skeleton.Bones();
    auto& slots = skeleton.Slots();
    for (const Timeline& tl : timelines) {
        if (tl.kind == Timeline::Kind::SlotColor) {
            if (tl.target >= 0 && tl.target < static_cast<int>(slots.size())) {
                slots[tl.target].color = slots[tl.target].data->color;
            }
            continue;
        }
        if (tl.target < 0 || tl.target >= static_cast<int>(bones.size()))
            continue;
        Bone& bone = bones[tl.target];
        const BoneData& setup = *bone.data;
        switch (tl.kind) {
            case Timeline::Kind::Rotate:
                bone.rotation = setup.rotation;
                break;
            case Timeline::Kind::Translate:
                bone.x = setup.x;
                bone.y = setup.y;
                break;
            case Timeline::Kind::Scale:
                bone.scaleX = setup.scaleX;
                bone.scaleY = setup.scaleY;
                break;
            case Timeline::Kind::SlotColor:
                break;
        }
    }
}

}  // namespace engine
