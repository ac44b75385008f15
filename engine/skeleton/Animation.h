// Keyframed animations of a skeleton.
//
// Bone timelines are relative to the setup pose: a rotate key adds degrees to
// the bone's setup rotation, a translate key adds to its setup position, a
// scale key multiplies its setup scale. Slot colour keys are absolute.
// The curve of a key shapes the way from that key to the next one.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Skeleton;

struct Curve {
    enum class Type : unsigned char { Linear, Stepped, Bezier };
    Type type = Type::Linear;
    // Bezier control points in the unit square (x is time, y is value), as CSS cubic-bezier.
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;

    // Maps the fraction of the way between two keys (0..1) to the fraction of the value change.
    float Apply(float fraction) const;
};

struct Keyframe {
    float time = 0;  // seconds from the animation's start
    float values[4] = {0, 0, 0, 0};
    Curve curve;
};

struct Timeline {
    enum class Kind : unsigned char { Rotate, Translate, Scale, SlotColor };
    Kind kind = Kind::Rotate;
    int target = 0;              // bone index, or slot index for SlotColor
    std::vector<Keyframe> keys;  // sorted by time, never empty

    int ValueCount() const;
    // Writes ValueCount() values at a time; before the first key the first
    // key holds, after the last key the last one holds.
    void Sample(float time, float* out) const;
};

class Animation {
public:
    std::string name;
    float duration = 0;  // seconds
    std::vector<Timeline> timelines;

    // Poses the skeleton at `time` seconds. Looping wraps the time into
    // 0..duration; otherwise the time is clamped and the last key holds.
    void Apply(Skeleton& skeleton, float time, bool loop) const;
    // Returns every property this animation keys to the setup pose.
    void ResetToSetup(Skeleton& skeleton) const;
    // The time inside the animation that Apply samples for a track time.
    float LocalTime(float time, bool loop) const;
};

}  // namespace engine
