// A sequence is a timeline of steps: tweens, nested sequences, intervals and
// callbacks, each placed at a start time. The vocabulary:
//   Append        after everything placed so far (the sequence's current end)
//   Join          at the start of the last Append / Join / Insert / AppendInterval
//   Insert        at an absolute time
//   AppendInterval / PrependInterval   empty time at the end / at the front
//   AppendCallback / InsertCallback    a function at the end / at a time
// A step's own delay shifts its start on the timeline. Steps must be fresh (not
// started, not in another sequence); the sequence drives them from then on, so
// their own Pause, SetUpdate and Complete do nothing (Kill silences one step).
// The structure is fixed once the sequence starts.
//
// Playing: the playhead moves through every start and end between two frames in
// time order, so one huge frame fires exactly what many small frames would. At one
// instant, steps that end there finish first, then the steps and callbacks that
// start there, in the order they were added. Callbacks fire when the playhead
// passes them moving forward; moving backward (yoyo cycles, an overshooting ease)
// rewinds the steps silently and re-arms the callbacks it passes. Each cycle of a
// looping sequence replays its steps and callbacks; a restart rewinds every step
// to its start value (Incremental counts as Restart here).
//
// SetEase eases the sequence's own time (default Linear): the playhead sits at
// duration * ease(t), clamped to the timeline.
#pragma once

#include <functional>

#include "engine/tween/Animation.h"
#include "engine/tween/Tween.h"

namespace engine {

class Sequence : public AnimationHandle<Sequence> {
public:
    // An empty handle: every call does nothing.
    Sequence() = default;
    // A new, empty, registered sequence; it starts on the next update.
    static Sequence Create();

    Sequence& Append(const Tween& step);
    Sequence& Append(const Sequence& step);
    Sequence& Join(const Tween& step);
    Sequence& Join(const Sequence& step);
    // at: seconds from the sequence's start.
    Sequence& Insert(float at, const Tween& step);
    Sequence& Insert(float at, const Sequence& step);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float at, std::function<void()> callback);

private:
    explicit Sequence(std::shared_ptr<detail::Animation> state) : AnimationHandle(std::move(state)) {}
    enum class Place { Append, Join, Insert };
    Sequence& Add(Place place, float at, const std::shared_ptr<detail::Animation>& step);
};

}  // namespace engine
