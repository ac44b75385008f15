/*
 * Moves an animation along its own timeline of one delay followed by equal cycles. Advance and
 * Complete both go through Goto, which clamps the position, fires the start, has the subclass
 * render the cycle and time found by CycleAt, then fires the update and the completion. Callbacks
 * may kill the animation or delete its target, so Goto tests Stopped before going on. The free
 * functions at the end serve the handles and leave the timing of nested steps to their sequence.
 */
#include "engine/tween/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/tween/TweenManager.h"

namespace engine::detail {

namespace {
constexpr const char* kTag = "Tween";
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}  // namespace

void Animation::SetTarget(const Node* node) {
    _target = node;
    // Remembers that a target was given: an expired token alone looks the same as never having had
    // one. Passing null unbinds.
    _bound = node != nullptr;
    _life = node ? node->LifeToken() : std::weak_ptr<void>{};
}

int64_t Animation::EffectiveLoops() const {
    if (loops < 0)
        return CycleDuration() > 0.0 ? -1 : 1;
    return std::max(loops, 1);
}

double Animation::TotalDuration() const {
    int64_t cycles = EffectiveLoops();
    if (cycles < 0)
        return kInfinity;
    // The delay counts once: delay 0.5 with three cycles of 2 seconds gives 6.5.
    return delay + CycleDuration() * static_cast<double>(cycles);
}

bool Animation::CheckAlive() {
    if (!_bound)
        return true;
    bool alive = !_life.expired();
    // The token proves the node still exists, so its ancestors can be read.
    for (const Node* n = alive ? _target : nullptr; n; n = n->Parent()) {
        if (n->IsDestroyPending()) {
            alive = false;
            break;
        }
    }
    if (!alive && !_killed)
        MarkKilled();
    return alive;
}

std::pair<int64_t, double> Animation::CycleAt(double position) const {
    double cycle = CycleDuration();
    int64_t cycles = EffectiveLoops();
    // The end belongs to the last cycle. With delay 1 and three cycles of 2, position 4.5 gives
    // cycle 1 at 1.5, and position 7 gives cycle 2 at 2.0, not cycle 3 at 0.
    if (cycles > 0 && position >= TotalDuration())
        return {cycles - 1, cycle};
    if (cycle <= 0.0)
        return {0, 0.0};
    double into = std::max(0.0, position - delay);
    auto k = static_cast<int64_t>(std::floor(into / cycle));
    if (cycles > 0)
        k = std::min(k, cycles - 1);
    return {k, std::clamp(into - static_cast<double>(k) * cycle, 0.0, cycle)};
}

void Animation::Advance(double dt) {
    // A paused clock changes nothing once started; the first pass still starts it.
    if (dt <= 0.0 && _startFired)
        return;
    Goto(_position + std::max(dt, 0.0), true);
}

void Animation::Goto(double position, bool emit) {
    if (IsFinished() || !CheckAlive())
        return;
    double total = TotalDuration();
    position = std::clamp(position, 0.0, total);
    if (position > total - kTimeEpsilon)
        position = total;
    // Has to be read before _position is overwritten.
    bool backward = position < _position;
    _position = position;

    if (position < delay - kTimeEpsilon) {
        if (_startFired)
            ResetBeforeStart();
        // ResetBeforeStart sets the position to 0, so the place inside the delay is stored again.
        _position = position;
        return;
    }
    if (!_startFired) {
        _startFired = true;
        // Kept apart from _startFired: a replay after a reset fires onStart again but keeps the
        // start values first read.
        if (!_captured) {
            _captured = true;
            CaptureStart();
        }
        if (emit && onStart) {
            onStart();
            if (Stopped())
                return;
        }
    }
    if (backward && position < total)
        _completeFired = false;

    auto [cycle, time] = CycleAt(position);
    Render(cycle, time, emit);
    if (Stopped())
        return;
    if (emit && onUpdate) {
        onUpdate();
        if (Stopped())
            return;
    }
    if (position >= total && !_completeFired) {
        _completeFired = true;
        // A nested step stays unfinished, because its sequence may move it again and Goto ignores
        // finished animations.
        if (!_nested)
            MarkFinished();
        if (emit && onComplete)
            onComplete();
    }
}

void Animation::ResetBeforeStart() {
    if (_startFired && !IsFinished() && CheckAlive())
        Rewind();
    _startFired = false;
    _completeFired = false;
    _position = 0.0;
}

void Animation::Complete() {
    if (IsFinished() || !CheckAlive())
        return;
    if (EffectiveLoops() < 0) {
        // Endless: finish the cycle under way.
        int64_t current = _startFired ? CycleAt(_position).first : 0;
        // Makes the loop finite: with no delay and cycles of 2 seconds, position 5 lies in cycle
        // 2, so loops becomes 3 and the end is at 6.
        loops = static_cast<int>(std::min<int64_t>(current + 1, std::numeric_limits<int>::max()));
    }
    Goto(TotalDuration(), true);
}

void Animation::MarkKilled() {
    _killed = true;
}

void Animation::MarkFinished() {
    _completed = true;
}

void Animation::Release() {
    onStart = nullptr;
    onUpdate = nullptr;
    onComplete = nullptr;
    customEase = nullptr;
}

void Animation::AttachTo(const std::shared_ptr<Animation>& parent) {
    _parent = parent;
    _nested = true;
}

bool Animation::IsSelfOrAncestor(const Animation* other) const {
    const Animation* current = this;
    std::shared_ptr<Animation> hold;
    while (current) {
        if (current == other)
            return true;
        // hold keeps each parent alive while it is examined, since the links upward are weak.
        hold = current->_parent.lock();
        current = hold.get();
    }
    return false;
}

void RegisterAnimation(std::shared_ptr<Animation> animation) {
    TweenManager::Instance().Register(std::move(animation));
}

bool CanReshapeAnimation(const Animation* animation, const char* what) {
    if (animation->IsNested() || animation->HasStarted() || animation->IsFinished()) {
        LOG_WARN(kTag, "%s ignored: the animation already runs or belongs to a sequence", what);
        return false;
    }
    return true;
}

void KillAnimation(const std::shared_ptr<Animation>& animation, bool complete) {
    if (complete && !animation->IsNested())
        animation->Complete();
    // Complete may have finished it already. Otherwise, as for a nested step, it is stopped where
    // it stands.
    if (!animation->IsFinished())
        animation->MarkKilled();
}

void CompleteAnimation(const std::shared_ptr<Animation>& animation) {
    // A sequence drives its steps; completing one alone would tear its timeline.
    if (animation->IsNested()) {
        LOG_WARN(kTag, "Complete ignored on an animation inside a sequence");
        return;
    }
    animation->Complete();
}

}  // namespace engine::detail
