/*
 * Turns a sequence's cycle time into a playhead position and drives each step with a time relative
 * to that step's own start. Editing calls fill the item list and stretch the duration until the
 * sequence starts; the start and end times are then frozen into sorted marks. On each render the
 * time goes through yoyo and ease to a playhead target, which is reached forward from mark to mark
 * or backward in one silent seek. Both directions update the same per-item state, so an item
 * begins once per pass. Forward moves give up as soon as Stopped() reports true, because a
 * callback may run in the middle of one.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr const char* kTag = "Tween";
using detail::kTimeEpsilon;

class SequenceState final : public detail::Animation {
public:
    SequenceState() { ease = Ease::Linear; }

    double CycleDuration() const override { return _duration; }

    // Validates the step, fixes its place on the timeline and takes over driving it. A refused
    // step is left unchanged.
    void AddStep(bool join, bool insert, double at, const std::shared_ptr<detail::Animation>& step) {
        if (!CanEdit("adding a step"))
            return;
        if (!step) {
            LOG_WARN(kTag, "sequence: empty step ignored");
            return;
        }
        // Adding the sequence to itself or to a descendant would close a loop, and calls passed
        // down the items, such as MarkKilled, would recurse without end.
        if (step->HasStarted() || step->IsNested() || step->IsFinished() || IsSelfOrAncestor(step.get())) {
            LOG_WARN(kTag, "sequence: a step must be fresh (not started, not in a sequence, not this one)");
            return;
        }
        // An item needs a finite end, which an endless step cannot give.
        if (step->EffectiveLoops() < 0) {
            LOG_WARN(kTag, "sequence: an endless step plays once inside a sequence");
            step->loops = 1;
        }
        // After appending steps of 1 s and 2 s, _duration is 3 and _lastStart is 1, so a Join
        // lands at 1 and an Append at 3. A negative Insert time becomes 0.
        double base = insert ? std::max(at, 0.0) : join ? _lastStart : _duration;
        // Stored without the delay, so a later Join lines up with the slot and not with the
        // delayed start: a step appended at 3 with a delay of 0.5 starts at 3.5, but its Join
        // partner starts at 3.
        _lastStart = base;
        // The step's delay becomes its offset on this timeline.
        double start = base + step->delay;
        step->delay = 0.0;
        Item item;
        item.start = start;
        item.end = start + step->TotalDuration();
        item.step = step;
        // An inserted or joined step may end before the current end, so the duration only ever
        // grows here.
        _duration = std::max(_duration, item.end);
        step->AttachTo(shared_from_this());
        _items.push_back(std::move(item));
    }

    // A callback is an item of zero length. It leaves _lastStart alone, so a Join after it still
    // aligns with the last step or interval.
    void AddCallback(double at, std::function<void()> callback) {
        if (!CanEdit("adding a callback"))
            return;
        Item item;
        item.start = item.end = std::max(at, 0.0);
        item.callback = std::move(callback);
        _duration = std::max(_duration, item.start);
        _items.push_back(std::move(item));
    }

    // The gap counts as a placement: with 2 s so far, an interval of 0.5 makes the next Join land
    // at 2 and the next Append at 2.5. Negative lengths count as 0.
    void AppendInterval(double seconds) {
        if (!CanEdit("AppendInterval"))
            return;
        _lastStart = _duration;
        _duration += std::max(seconds, 0.0);
    }

    // Shifts the existing items as a block, so their spacing is kept. A Join right after this
    // starts at 0, inside the new gap.
    void PrependInterval(double seconds) {
        if (!CanEdit("PrependInterval"))
            return;
        seconds = std::max(seconds, 0.0);
        for (Item& item : _items) {
            item.start += seconds;
            item.end += seconds;
        }
        _duration += seconds;
        _lastStart = 0.0;
    }

    void MarkKilled() override {
        Animation::MarkKilled();
        for (Item& item : _items) {
            if (item.step)
                item.step->MarkKilled();
        }
    }

    // Steps that finished earlier are skipped, so they are not marked a second time; MarkKilled
    // makes no such check.
    void MarkFinished() override {
        Animation::MarkFinished();
        for (Item& item : _items) {
            if (item.step && !item.step->IsFinished())
                item.step->MarkFinished();
        }
    }

    // Clearing the callbacks lets go of whatever they captured. The items and their steps stay in
    // the list.
    void Release() override {
        Animation::Release();
        for (Item& item : _items) {
            item.callback = nullptr;
            if (item.step)
                item.step->Release();
        }
    }

    // Returns how many steps were killed. A matching step counts as one and is not searched
    // further, since killing a sequence already reaches its children.
    int KillNested(const Node* target) override {
        int killed = 0;
        for (Item& item : _items) {
            if (!item.step || item.step->IsFinished())
                continue;
            if (item.step->Target() == target) {
                item.step->MarkKilled();
                ++killed;
            } else {
                killed += item.step->KillNested(target);
            }
        }
        return killed;
    }

protected:
    void CaptureStart() override {
        // Every start and end is a stop for the playhead, so events come in time order.
        _marks.clear();
        _marks.reserve(_items.size() * 2);
        for (const Item& item : _items) {
            _marks.push_back(item.start);
            if (item.step)
                _marks.push_back(item.end);
        }
        std::sort(_marks.begin(), _marks.end());
        // Times closer than kTimeEpsilon merge into the earliest one. Nothing is lost, because
        // StepTo reaches the same epsilon past its stop. Steps at 0..1 and 1..3 plus a callback at
        // 1 give the marks 0, 1, 3.
        _marks.erase(std::unique(_marks.begin(), _marks.end(),
                                 [](double a, double b) { return b - a < kTimeEpsilon; }),
                     _marks.end());
    }

    void Render(int64_t cycle, double time, bool emit) override {
        if (cycle < _cycle || (cycle == _cycle && time < _cycleTime)) {
            // Moved back on its own timeline (an owner rewinding it): no callbacks.
            _cycle = cycle;
            _cycleTime = time;
            MovePlayhead(PlayheadAt(cycle, time), false);
            return;
        }
        // Plays out each unfinished cycle before the requested one. With a duration of 2 and
        // Restart, going from cycle 0 at 1.5 to cycle 2 at 0.5 finishes cycle 0, plays all of
        // cycle 1, then plays 0.5 s of cycle 2.
        while (_cycle < cycle) {
            MovePlayhead(PlayheadAt(_cycle, _duration), emit);
            if (Stopped())
                return;
            ++_cycle;
            _cycleTime = 0.0;
            // Yoyo turns around where it is; the other loop types start over.
            if (loopType != LoopType::Yoyo)
                SeekBack(0.0);
        }
        _cycleTime = time;
        MovePlayhead(PlayheadAt(cycle, time), emit);
    }

    void Rewind() override {
        SeekBack(0.0);
        _cycle = 0;
        _cycleTime = 0.0;
    }

private:
    // Callbacks go straight from Idle to Done. SeekBack returns an item to Idle, which arms it
    // again.
    enum class StepState { Idle, Running, Done };

    struct Item {
        double start = 0.0;  // seconds on this timeline
        double end = 0.0;
        std::shared_ptr<detail::Animation> step;  // null for a callback
        std::function<void()> callback;
        StepState state = StepState::Idle;
    };

    // A later edit would leave _marks out of date, or the end time that an owning sequence worked
    // out when it took this one in.
    bool CanEdit(const char* what) const {
        if (HasStarted() || IsNested() || IsFinished()) {
            LOG_WARN(kTag, "sequence: %s ignored once it runs or is nested", what);
            return false;
        }
        return true;
    }

    // Yoyo mirrors the time before easing, so an odd cycle retraces the same curve: with a
    // duration of 4, linear, time 1 of cycle 1 gives 3. A zero duration returns early to avoid
    // dividing by it.
    double PlayheadAt(int64_t cycle, double time) const {
        if (_duration <= 0.0)
            return 0.0;
        double u = time / _duration;
        if (loopType == LoopType::Yoyo && (cycle & 1) != 0)
            u = 1.0 - u;
        // Plain linear time skips the curve and so stays in double precision.
        if (customEase || ease != Ease::Linear)
            u = Eased(static_cast<float>(u));
        return std::clamp(u, 0.0, 1.0) * _duration;
    }

    // A target equal to the playhead takes the forward path, which is how items at 0 begin when
    // the first move goes to 0.
    void MovePlayhead(double to, bool emit) {
        if (to < _playhead) {
            SeekBack(to);
            return;
        }
        // Steps waiting right at the playhead (the very start, or after a rewind)
        // begin at that instant, before anything later in this move.
        if (_restep) {
            _restep = false;
            // The search below skips marks at the playhead, so waiting items need their own stop.
            // For a tiny move the final StepTo covers them.
            if (to - _playhead > kTimeEpsilon) {
                StepTo(_playhead, emit);
                if (Stopped())
                    return;
            }
        }
        size_t i = static_cast<size_t>(
            std::upper_bound(_marks.begin(), _marks.end(), _playhead + kTimeEpsilon) - _marks.begin());
        // With marks 0, 1, 3, a move from 0 to 2 stops at 1 and ends at 2. A mark within epsilon
        // of the target is left to the final StepTo.
        for (; i < _marks.size() && _marks[i] < to - kTimeEpsilon; ++i) {
            StepTo(_marks[i], emit);
            if (Stopped())
                return;
        }
        StepTo(to, emit);
    }

    // Forward to `at`: the running steps catch up first (finishing those that end by
    // then), then whatever begins by then starts, in the order it was added.
    void StepTo(double at, bool emit) {
        _playhead = at;
        const double reach = at + kTimeEpsilon;
        for (Item& item : _items) {
            if (item.state != StepState::Running)
                continue;
            if (item.end <= reach)
                item.state = StepState::Done;
            // Capped at the end, so a playhead slightly past it still gives the step exactly its
            // own length. For a step at 1..3, a playhead of 2.5 gives 1.5.
            item.step->Goto(std::min(at, item.end) - item.start, emit);
            if (Stopped())
                return;
        }
        for (Item& item : _items) {
            if (item.state != StepState::Idle || item.start > reach)
                continue;
            if (!item.step) {
                // Marked Done even when it stays silent, so a later forward move does not fire it
                // late.
                item.state = StepState::Done;
                if (emit && item.callback) {
                    item.callback();
                    if (Stopped())
                        return;
                }
                continue;
            }
            // A step of zero length begins and ends in this one call.
            item.state = item.end <= reach ? StepState::Done : StepState::Running;
            item.step->Goto(at - item.start, emit);
            if (Stopped())
                return;
        }
    }

    // Backward to `at`, silently, latest steps first so the earliest start values win.
    void SeekBack(double at) {
        _playhead = at;
        _restep = true;
        for (auto it = _items.rbegin(); it != _items.rend(); ++it) {
            Item& item = *it;
            // An item starting exactly at the target is reset too and begins again on the next
            // forward move. Seeking to 0.5 with steps at 0..1 and 1..3 resets the second and puts
            // the first at 0.5.
            if (item.start >= at - kTimeEpsilon) {
                if (item.state != StepState::Idle) {
                    item.state = StepState::Idle;
                    if (item.step)
                        item.step->ResetBeforeStart();
                }
                continue;
            }
            // Steps that ended by the target keep their Done state and final value.
            if (item.step && item.end > at + kTimeEpsilon) {
                item.state = StepState::Running;
                item.step->Goto(at - item.start, false);
            }
        }
    }

    // Kept in the order added, not by time; StepTo relies on this for items that start together.
    std::vector<Item> _items;
    std::vector<double> _marks;
    double _duration = 0.0;   // seconds of one cycle
    double _lastStart = 0.0;  // where Join places a step
    double _playhead = 0.0;   // seconds into the timeline
    bool _restep = true;      // steps at the playhead still have to begin
    int64_t _cycle = 0;
    // Raw time before yoyo and ease. Together with _cycle it tells a real rewind from a playhead
    // that moves back through yoyo or overshoot.
    double _cycleTime = 0.0;
};

// The cast is unchecked and relies on a Sequence handle holding the SequenceState that Create()
// made.
SequenceState* StateOf(const std::shared_ptr<detail::Animation>& state) {
    return static_cast<SequenceState*>(state.get());
}

}  // namespace

Sequence Sequence::Create() {
    auto state = std::make_shared<SequenceState>();
    detail::RegisterAnimation(state);
    return Sequence(std::move(state));
}

// The time is used for Insert alone; Append and Join pass a 0 that is ignored.
Sequence& Sequence::Add(Place place, float at, const std::shared_ptr<detail::Animation>& step) {
    if (_state)
        StateOf(_state)->AddStep(place == Place::Join, place == Place::Insert, at, step);
    return *this;
}

Sequence& Sequence::Append(const Tween& step) {
    return Add(Place::Append, 0.0f, step.State());
}
Sequence& Sequence::Append(const Sequence& step) {
    return Add(Place::Append, 0.0f, step.State());
}
Sequence& Sequence::Join(const Tween& step) {
    return Add(Place::Join, 0.0f, step.State());
}
Sequence& Sequence::Join(const Sequence& step) {
    return Add(Place::Join, 0.0f, step.State());
}
Sequence& Sequence::Insert(float at, const Tween& step) {
    return Add(Place::Insert, at, step.State());
}
Sequence& Sequence::Insert(float at, const Sequence& step) {
    return Add(Place::Insert, at, step.State());
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (_state)
        StateOf(_state)->AppendInterval(seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (_state)
        StateOf(_state)->PrependInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // The current end is read now, so steps appended later do not move the callback. One that
    // starts at the same instant runs after it.
    if (_state)
        StateOf(_state)->AddCallback(StateOf(_state)->CycleDuration(), std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
    if (_state)
        StateOf(_state)->AddCallback(at, std::move(callback));
    return *this;
}

}  // namespace engine
