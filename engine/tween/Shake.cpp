/*
 * Moves a value along a random zigzag around its starting point and brings it back to rest. The
 * whole path is drawn when the shake starts, as a list of offsets; rendering then only
 * interpolates between neighbouring offsets and adds the result to the captured start value. Vec2
 * and float shakes share one template and differ in how the first angle is chosen and how the
 * offset is applied.
 */
#include "engine/tween/Shake.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Random.h"

namespace engine {

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

float Offset(float start, Vec2 offset) {
    return start + offset.x;
}
Vec2 Offset(Vec2 start, Vec2 offset) {
    return start + offset;
}

template <typename T>
class ShakeTween final : public detail::Animation {
public:
    // A duration of zero or less becomes 0, and randomness is held to 0..180 degrees, so the
    // random part spans at most a full turn.
    ShakeTween(std::function<T()> getter, std::function<void(T)> setter, float duration, Vec2 strength,
               int vibrato, float randomness, bool fadeOut, bool flat)
        : _getter(std::move(getter)),
          _setter(std::move(setter)),
          _duration(duration > 0.0f ? duration : 0.0),
          _strength(strength),
          _vibrato(vibrato),
          _randomness(std::clamp(randomness, 0.0f, 180.0f)),
          _fadeOut(fadeOut),
          _flat(flat) {
        ease = Ease::Linear;
    }

    double CycleDuration() const override { return _duration; }

    void Release() override {
        Animation::Release();
        _getter = nullptr;
        _setter = nullptr;
    }

protected:
    void CaptureStart() override {
        if (_getter)
            _start = _getter();
        // At least one point is kept, even for a zero duration or vibrato. A vibrato of 10 over
        // 0.25 s gives 2.5, which rounds to 3 points.
        auto count = static_cast<size_t>(std::max(1L, std::lround(_vibrato * _duration)));
        _points.resize(count);
        // The generator is shared and gives one draw per point, so changing the number or order of
        // draws also changes what later users of it get.
        Random& rng = Random::Engine();
        // A flat shake starts near angle 0, where the cosine is largest; an arbitrary angle could
        // leave its first x offset close to nothing.
        float angle = _flat ? rng.Range(-_randomness, _randomness) : rng.Range(0.0f, 360.0f);
        for (size_t i = 0; i < count; ++i) {
            if (i > 0)
                angle += 180.0f + rng.Range(-_randomness, _randomness);
            // Five points get 1, 0.8, 0.6, 0.4 and 0.2. The last is not zero; the closing leg
            // brings the value to rest.
            float fade = _fadeOut ? static_cast<float>(count - i) / static_cast<float>(count) : 1.0f;
            _points[i] =
                Vec2{std::cos(angle * kDegrees) * _strength.x, std::sin(angle * kDegrees) * _strength.y} *
                fade;
        }
    }

    void Render(int64_t cycle, double time, bool /*emit*/) override {
        // A zero duration renders as the end of the path, which is the rest position.
        double u = _duration > 0.0 ? time / _duration : 1.0;
        if (loopType == LoopType::Yoyo && (cycle & 1) != 0)
            u = 1.0 - u;
        // Rest, the shakes, rest again: count + 1 straight legs.
        const size_t legs = _points.size() + 1;
        // Three points make four legs, so a linear u of 0.625 gives 2.5: halfway along leg 2,
        // between the second and third points. The clamp keeps an overshooting ease on the path.
        double along = std::clamp(static_cast<double>(Eased(static_cast<float>(u))), 0.0, 1.0) * legs;
        // At the very end, along equals legs; capping the index gives the last leg with a fraction
        // of 1, exactly at rest.
        size_t leg = std::min(static_cast<size_t>(along), legs - 1);
        auto frac = static_cast<float>(along - static_cast<double>(leg));
        Vec2 offset = Vec2::Lerp(Point(leg), Point(leg + 1), frac);
        if (_setter)
            _setter(Offset(_start, offset));
    }

private:
    // Index 0 and indexes past the last point are the rest position, so the path needs no stored
    // end points.
    Vec2 Point(size_t i) const { return i == 0 || i > _points.size() ? Vec2{} : _points[i - 1]; }

    std::function<T()> _getter;
    std::function<void(T)> _setter;
    double _duration;
    Vec2 _strength;
    int _vibrato;
    float _randomness;
    bool _fadeOut;
    bool _flat;
    T _start{};
    std::vector<Vec2> _points;
};

}  // namespace

Tween Shake(std::function<Vec2()> getter, std::function<void(Vec2)> setter, float duration, Vec2 strength,
            int vibrato, float randomness, bool fadeOut) {
    auto state = std::make_shared<ShakeTween<Vec2>>(std::move(getter), std::move(setter), duration, strength,
                                                    vibrato, randomness, fadeOut, false);
    detail::RegisterAnimation(state);
    return Tween(std::move(state));
}

Tween Shake(std::function<float()> getter, std::function<void(float)> setter, float duration, float strength,
            int vibrato, float randomness, bool fadeOut) {
    auto state =
        std::make_shared<ShakeTween<float>>(std::move(getter), std::move(setter), duration,
                                            Vec2{strength, 0.0f}, vibrato, randomness, fadeOut, true);
    detail::RegisterAnimation(state);
    return Tween(std::move(state));
}

}  // namespace engine
