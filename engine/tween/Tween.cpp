/*
 * Animates a float, Vec2 or Color from a start value to a target through a getter and a setter.
 * The public calls wrap a typed state object, register it and return a handle to it. The start
 * value is read when the tween starts unless From() supplied one earlier; each render then turns
 * time into eased progress, blends the two ends and hands the result to the setter.
 */
#include "engine/tween/Tween.h"

#include <utility>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr const char* kTag = "Tween";

// Arithmetic for the three value kinds; Color has no operators of its own.
float Mix(float a, float b, float t) {
    // Progress is not clamped, so an overshooting curve goes past the target: from 0 to 10 at 1.1
    // gives 11.
    return a + (b - a) * t;
}
Vec2 Mix(Vec2 a, Vec2 b, float t) {
    return Vec2::Lerp(a, b, t);
}
Color Mix(const Color& a, const Color& b, float t) {
    return Color::Lerp(a, b, t);
}

// Moves a by whole from-to distances; Incremental loops use it to carry both ends along.
float Shift(float a, float from, float to, double times) {
    return a + (to - from) * static_cast<float>(times);
}
Vec2 Shift(Vec2 a, Vec2 from, Vec2 to, double times) {
    return a + (to - from) * static_cast<float>(times);
}
Color Shift(const Color& a, const Color& from, const Color& to, double times) {
    auto k = static_cast<float>(times);
    return {a.r + (to.r - from.r) * k, a.g + (to.g - from.g) * k, a.b + (to.b - from.b) * k,
            a.a + (to.a - from.a) * k};
}

template <typename T>
class ValueTween final : public detail::Animation {
public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T to, float duration)
        : _getter(std::move(getter)),
          _setter(std::move(setter)),
          _to(to),
          _duration(duration > 0.0f ? duration : 0.0) {}

    double CycleDuration() const override { return _duration; }

    // Drops both functions along with anything they captured, which is why the capture and render
    // code test them before calling.
    void Release() override {
        Animation::Release();
        _getter = nullptr;
        _setter = nullptr;
    }

    // The flag is needed because any value, zero included, is a valid start. Once it is set,
    // CaptureStart leaves the getter alone.
    void SetFrom(T from) {
        _from = from;
        _hasFrom = true;
    }

protected:
    void CaptureStart() override {
        if (!_hasFrom && _getter)
            _from = _getter();
    }

    void Render(int64_t cycle, double time, bool /*emit*/) override {
        // A zero duration jumps straight to the end of the cycle and avoids a division by zero.
        double u = _duration > 0.0 ? time / _duration : 1.0;
        // Mirrored before easing, so the way back retraces the same curve in reverse.
        if (loopType == LoopType::Yoyo && (cycle & 1) != 0)
            u = 1.0 - u;
        float progress = Eased(static_cast<float>(u));
        T value;
        // A tween from 2 to 5 runs from 8 to 11 in cycle 2, since both ends move by twice the
        // distance of 3. Cycle 0 needs no shift.
        if (loopType == LoopType::Incremental && cycle > 0) {
            // Each cycle starts where the previous one ended.
            T from = Shift(_from, _from, _to, static_cast<double>(cycle));
            T to = Shift(_to, _from, _to, static_cast<double>(cycle));
            value = Mix(from, to, progress);
        } else {
            value = Mix(_from, _to, progress);
        }
        if (_setter)
            _setter(value);
    }

private:
    std::function<T()> _getter;
    std::function<void(T)> _setter;
    T _from{};
    T _to;
    double _duration;
    bool _hasFrom = false;
};

template <typename T>
Tween Make(std::function<T()> getter, std::function<void(T)> setter, T to, float duration) {
    auto state = std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), to, duration);
    detail::RegisterAnimation(state);
    return Tween(std::move(state));
}

// The type must match exactly, so a float given to a Vec2 tween is refused with a warning. A Shake
// handle is also a Tween but holds another state class, so From() is refused there too.
template <typename T>
void SetFromValue(const std::shared_ptr<detail::Animation>& state, T from) {
    if (!state)
        return;
    auto* tween = dynamic_cast<ValueTween<T>*>(state.get());
    if (!tween) {
        LOG_WARN(kTag, "From() ignored: the value type does not match the tween");
        return;
    }
    // Asked only after the type check, so a mismatch is reported as such whatever state the tween
    // is in.
    if (detail::CanReshapeAnimation(state.get(), "From"))
        tween->SetFrom(from);
}

}  // namespace

Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    return Make<float>(std::move(getter), std::move(setter), to, duration);
}

Tween Tween::To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to, float duration) {
    return Make<Vec2>(std::move(getter), std::move(setter), to, duration);
}

Tween Tween::To(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration) {
    return Make<Color>(std::move(getter), std::move(setter), to, duration);
}

Tween Tween::To(float* value, float to, float duration) {
    // A null pointer yields an empty handle and registers nothing.
    if (!value) {
        LOG_WARN(kTag, "Tween::To on a null float");
        return Tween();
    }
    // Both lambdas keep the raw pointer, so the float must stay alive for as long as the tween can
    // still read or write it.
    return Make<float>([value] { return *value; }, [value](float v) { *value = v; }, to, duration);
}

// The argument's type selects the state class to look for. An empty handle is left alone without a
// warning.
Tween& Tween::From(float from) {
    SetFromValue(_state, from);
    return *this;
}

Tween& Tween::From(Vec2 from) {
    SetFromValue(_state, from);
    return *this;
}

Tween& Tween::From(Color from) {
    SetFromValue(_state, from);
    return *this;
}

}  // namespace engine
