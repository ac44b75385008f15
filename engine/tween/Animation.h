// The state shared by tweens and sequences, and the handle base both expose.
//
// Time model. An animation waits `delay` seconds, then plays `loops` cycles of
// CycleDuration() seconds each (-1 loops forever). Its position is the time since
// it began waiting, in double precision so endless loops keep their accuracy.
// Top-level animations are advanced by the TweenManager; one that was appended to
// a sequence is driven by that sequence instead, which moves it to a position on
// its own timeline (forward with callbacks, backward silently).
//
// Events of one pass: OnStart (once the delay is over, after the start value was
// read), the value is applied, OnUpdate, then OnComplete at the end. A callback may
// kill or complete any animation, including the one calling back, and may destroy
// the target node; every step checks for that before it goes on.
//
// Handles hold the state through a shared pointer: a handle outlives its
// animation safely, and every call on a finished (or empty) handle does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

#include "engine/tween/Ease.h"

namespace engine {

class Node;

enum class LoopType {
    Restart,      // every cycle starts again from the start value
    Yoyo,         // odd cycles play backwards
    Incremental,  // every cycle continues from where the last one ended (tweens only)
};

namespace detail {

// Positions within this distance of a boundary count as having reached it, so
// float frame steps (3 x 0.1f) land on the frame a person expects.
inline constexpr double kTimeEpsilon = 1e-5;

class Animation : public std::enable_shared_from_this<Animation> {
public:
    virtual ~Animation() = default;

    // ---- settings (set before the animation starts)
    double delay = 0.0;  // seconds, once before the first cycle
    int loops = 1;       // cycles; -1 endless; 0 counts as 1
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;  // driven by unscaled time: runs while timeScale is 0
    Ease ease = Ease::OutQuad;
    EaseFunction customEase;  // used instead of `ease` when set
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    bool paused = false;

    // Kill-by-target key, and the node whose deletion stops this animation.
    void SetTarget(const Node* node);
    const Node* Target() const { return _target; }

    // Seconds of one cycle.
    virtual double CycleDuration() const = 0;
    // Seconds from creation to the end (delay + cycles); +infinity when endless.
    double TotalDuration() const;
    // Cycles actually played: 0 and an endless loop of a zero-length cycle count as 1.
    int64_t EffectiveLoops() const;

    bool IsFinished() const { return _killed || _completed; }
    bool IsKilled() const { return _killed; }
    bool HasStarted() const { return _startFired || _position > 0.0; }
    bool IsNested() const { return _nested; }
    double Position() const { return _position; }

    // False once the target node is deleted or waiting to be; kills silently then.
    bool CheckAlive();

    // Top-level step by dt seconds, with callbacks.
    void Advance(double dt);
    // Moves to a position on the animation's own timeline (clamped to 0..total).
    void Goto(double position, bool emit);
    // Back to the state before the start, values restored, no callbacks (rewinds).
    void ResetBeforeStart();
    // Jumps to the end with every remaining callback; an endless loop ends at the
    // end of its current cycle.
    void Complete();
    // Stops with no further callback.
    virtual void MarkKilled();
    // Marks the end of play (top-level end, or the end of the owning sequence).
    virtual void MarkFinished();
    // Drops the callbacks and accessors of a finished animation, so what they
    // captured (a handle to this very tween, say) is let go even while handles remain.
    virtual void Release();
    // Silences the steps inside this animation whose target is `target`; returns how many.
    virtual int KillNested(const Node* /*target*/) { return 0; }

    // Nesting: a sequence takes over driving this animation.
    void AttachTo(const std::shared_ptr<Animation>& parent);
    // True when `other` is this animation or one of the sequences it is nested in.
    bool IsSelfOrAncestor(const Animation* other) const;

    float Eased(float u) const { return customEase ? customEase(u) : EaseValue(ease, u); }

protected:
    // Reads start values; called once, when the animation first starts.
    virtual void CaptureStart() {}
    // Applies the state at `time` seconds into cycle `cycle`.
    virtual void Render(int64_t cycle, double time, bool emit) = 0;
    // Puts start values back, silently (ResetBeforeStart of a started animation).
    virtual void Rewind() { Render(0, 0.0, false); }
    // True when a callback stopped this animation (or deleted its target).
    bool Stopped() { return IsFinished() || !CheckAlive(); }

private:
    std::pair<int64_t, double> CycleAt(double position) const;

    const Node* _target = nullptr;
    std::weak_ptr<void> _life;
    bool _bound = false;
    std::weak_ptr<Animation> _parent;
    bool _nested = false;
    bool _killed = false;
    bool _completed = false;
    bool _startFired = false;
    bool _completeFired = false;
    bool _captured = false;
    double _position = 0.0;
};

// Registers a new top-level animation with the TweenManager.
void RegisterAnimation(std::shared_ptr<Animation> animation);

}  // namespace detail

// Controls and settings common to Tween and Sequence. Setters return the handle
// for chaining: `DOScale(node, 1.2f, 0.3f).SetEase(Ease::OutBack).OnComplete(...)`.
template <typename Self>
class AnimationHandle {
public:
    // Not killed and not complete. An empty handle is never active.
    bool IsActive() const { return _state && !_state->IsFinished(); }
    // Active and not paused.
    bool IsPlaying() const { return IsActive() && !_state->paused; }
    // Seconds of one cycle (includeLoops false) or of the whole play, delay included;
    // -1 when endless.
    float Duration(bool includeLoops = true) const;

    // Seconds to wait before the first cycle.
    Self& SetDelay(float seconds);
    // Cycles to play (-1 endless) and how each cycle follows the last.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart);
    Self& SetEase(Ease ease);
    Self& SetEase(EaseFunction curve);
    // true: driven by unscaled time, so it runs while timeScale is 0.
    Self& SetUpdate(bool unscaled);
    // DOKill(node) finds it by this node, and it stops silently when the node is deleted.
    Self& SetTarget(const Node* node);
    Self& OnStart(std::function<void()> callback);
    Self& OnUpdate(std::function<void()> callback);
    Self& OnComplete(std::function<void()> callback);

    // Stops it; with complete, jumps to the end first (OnComplete fires).
    void Kill(bool complete = false);
    // Jumps to the end, running every remaining callback.
    void Complete();
    void Pause();
    void Play();

    const std::shared_ptr<detail::Animation>& State() const { return _state; }

protected:
    AnimationHandle() = default;
    explicit AnimationHandle(std::shared_ptr<detail::Animation> state) : _state(std::move(state)) {}
    Self& Me() { return static_cast<Self&>(*this); }
    // Settings that shape the timeline are fixed once it runs or was nested.
    bool CanReshape(const char* what) const;

    std::shared_ptr<detail::Animation> _state;
};

// ---- AnimationHandle, forwarded to the shared state

namespace detail {
bool CanReshapeAnimation(const Animation* animation, const char* what);
void KillAnimation(const std::shared_ptr<Animation>& animation, bool complete);
void CompleteAnimation(const std::shared_ptr<Animation>& animation);
}  // namespace detail

template <typename Self>
float AnimationHandle<Self>::Duration(bool includeLoops) const {
    if (!_state)
        return 0.0f;
    if (!includeLoops)
        return static_cast<float>(_state->CycleDuration());
    double total = _state->TotalDuration();
    return total == std::numeric_limits<double>::infinity() ? -1.0f : static_cast<float>(total);
}

template <typename Self>
bool AnimationHandle<Self>::CanReshape(const char* what) const {
    return _state && detail::CanReshapeAnimation(_state.get(), what);
}

template <typename Self>
Self& AnimationHandle<Self>::SetDelay(float seconds) {
    if (CanReshape("SetDelay"))
        _state->delay = seconds > 0.0f ? seconds : 0.0;
    return Me();
}

template <typename Self>
Self& AnimationHandle<Self>::SetLoops(int loops, LoopType type) {
    if (CanReshape("SetLoops")) {
        _state->loops = loops < 0 ? -1 : loops;
        _state->loopType = type;
    }
    return Me();
}

template <typename Self>
Self& AnimationHandle<Self>::SetEase(Ease ease) {
    if (_state) {
        _state->ease = ease;
        _state->customEase = nullptr;
    }
    return Me();
}

template <typename Self>
Self& AnimationHandle<Self>::SetEase(EaseFunction curve) {
    if (_state)
        _state->customEase = std::move(curve);
    return Me();
}

template <typename Self>
Self& AnimationHandle<Self>::SetUpdate(bool unscaled) {
    if (_state)
        _state->unscaled = unscaled;
    return Me();
}

template <typename Self>
Self& AnimationHandle<Self>::SetTarget(const Node* node) {
    if (_state)
        _state->SetTarget(node);
    return Me();
}

template <typename Self>
Self& AnimationHandle<Self>::OnStart(std::function<void()> callback) {
    if (_state)
        _state->onStart = std::move(callback);
    return Me();
}

template <typename Self>
Self& AnimationHandle<Self>::OnUpdate(std::function<void()> callback) {
    if (_state)
        _state->onUpdate = std::move(callback);
    return Me();
}

template <typename Self>
Self& AnimationHandle<Self>::OnComplete(std::function<void()> callback) {
    if (_state)
        _state->onComplete = std::move(callback);
    return Me();
}

template <typename Self>
void AnimationHandle<Self>::Kill(bool complete) {
    // A local owner: a callback may destroy the object holding this handle.
    std::shared_ptr<detail::Animation> state = _state;
    if (state)
        detail::KillAnimation(state, complete);
}

template <typename Self>
void AnimationHandle<Self>::Complete() {
    std::shared_ptr<detail::Animation> state = _state;
    if (state)
        detail::CompleteAnimation(state);
}

template <typename Self>
void AnimationHandle<Self>::Pause() {
    if (_state)
        _state->paused = true;
}

template <typename Self>
void AnimationHandle<Self>::Play() {
    if (_state)
        _state->paused = false;
}

}  // namespace engine
