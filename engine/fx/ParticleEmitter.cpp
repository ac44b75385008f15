/*
 * Simulates particles in a pool and draws them as textured quads. Live particles fill the first
 * _count slots, so emitting appends there and a death moves the last one into the gap. Play resets
 * the cycle state; each Update ages and moves the living first, then walks the emission clock and
 * calls Emit for due bursts and for the rate. Draw turns the living into one triangle batch,
 * resolving the sprite or dot when first needed. ApplyProps sets the same public fields that code
 * may set directly.
 */
#include "engine/fx/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/render/DrawContext.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"
#include "engine/resources/Resources.h"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr int kMaxPool = 10000;
constexpr int kDotSize = 32;
// A huge step (a stalled frame) must not spin through thousands of cycles.
constexpr int kMaxCyclesPerUpdate = 64;

// One soft dot texture per device, shared by every emitter without a sprite.
TexturePtr SoftDot(RenderDevice& device) {
    // The cache holds the texture weakly, so it goes when the last emitter using it lets go.
    // Another device or an expired texture leads to a new one being built.
    static RenderDevice* owner = nullptr;
    static std::weak_ptr<Texture> cached;
    if (owner == &device) {
        if (TexturePtr live = cached.lock())
            return live;
    }
    PixelBuffer pixels;
    pixels.width = pixels.height = kDotSize;
    pixels.rgba.resize(static_cast<size_t>(kDotSize) * kDotSize * 4);
    // The centre lies between pixels, at 15.5 for 32. The four middle pixels get d of about 0.044
    // and alpha 254; a corner gets d of about 1.37, which the clamp turns into alpha 0.
    float c = (kDotSize - 1) * 0.5f;
    for (int y = 0; y < kDotSize; ++y) {
        for (int x = 0; x < kDotSize; ++x) {
            float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / (c + 0.5f);
            float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            a = a * a * (3.0f - 2.0f * a);  // smoothstep: bright core, soft rim
            uint8_t* p = pixels.At(x, y);
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
        }
    }
    TexturePtr texture = device.CreateTexture(pixels, "fx/soft-dot");
    owner = &device;
    cached = texture;
    return texture;
}

// An absent key keeps `out` and counts as success. 3 gives {3, 3} and [1, 4] gives {1, 4};
// anything else is reported and leaves `out` as it was.
bool ReadRange(const nlohmann::json& props, const char* key, ParticleEmitter::Range& out,
               PrefabContext& context) {
    auto it = props.find(key);
    if (it == props.end())
        return true;
    if (float v = 0; ReadNumber(*it, v)) {
        out.min = out.max = v;
        return true;
    }
    Vec2 v;
    if (ReadVec2(*it, v)) {
        out = {v.x, v.y};
        return true;
    }
    context.Error(std::string("props.") + key + " must be a number or [min, max]");
    return false;
}

}  // namespace

ParticleEmitter::ParticleEmitter(std::string name) : Node(std::move(name)) {
    // The pool's size is the particle limit, so 100 holds until SetMaxParticles changes it.
    _pool.resize(100);
}

void ParticleEmitter::SetMaxParticles(int count) {
    count = std::clamp(count, 0, kMaxPool);
    _pool.resize(static_cast<size_t>(count));
    _count = std::min(_count, count);
}

void ParticleEmitter::SetSprite(std::string path) {
    _spritePath = std::move(path);
    // Only forgets the old sprite; CurrentSprite loads the new one at the next draw that needs it.
    _sprite.reset();
    _spriteResolved = false;
}

void ParticleEmitter::Play() {
    if (_emitting)
        return;
    // Update walks the bursts with a single index and stops at the first one not yet due, so they
    // must be in time order. Equal times keep their listed order.
    std::stable_sort(bursts.begin(), bursts.end(),
                     [](const Burst& a, const Burst& b) { return a.time < b.time; });
    _emitting = true;
    _cycleTime = 0;
    _rateCarry = 0;
    _nextBurst = 0;
}

void ParticleEmitter::Stop() {
    _emitting = false;
}

void ParticleEmitter::Clear() {
    _count = 0;
}

void ParticleEmitter::OnEnable() {
    if (playOnAwake)
        Play();
}

void ParticleEmitter::Emit(int count, const Affine& toSpace) {
    Random& rng = Random::Engine();
    for (int i = 0; i < count && _count < static_cast<int>(_pool.size()); ++i) {
        Particle& p = _pool[_count++];
        // Direction 90 with spread 60 gives angles from 60 to 120 degrees.
        float angle = (direction + rng.Range(-spread * 0.5f, spread * 0.5f)) * kDegToRad;
        Vec2 dir{std::cos(angle), std::sin(angle)};
        Vec2 offset{0, 0};
        if (radius > 0) {
            // sqrt keeps the disc evenly filled rather than crowded at the centre.
            float r = radius * std::sqrt(rng.Value());
            float t = rng.Value() * 360.0f * kDegToRad;
            offset = {r * std::cos(t), r * std::sin(t)};
        }
        // The node's matrix turns the direction, but normalising removes its scale, so a scaled
        // node does not change particle speed. The offset below does take the scale. A direction
        // collapsed to almost nothing stays untransformed.
        Vec2 worldDir = toSpace.ApplyVector(dir);
        float len = worldDir.Length();
        dir = len > 1e-6f ? worldDir / len : dir;
        p.position = toSpace.Apply(offset);
        p.velocity = dir * rng.Range(speed.min, speed.max);
        p.age = 0;
        // Each of these draws advances the shared generator, so reordering them changes what a
        // seeded run produces.
        p.life = rng.Range(lifetime.min, lifetime.max);
        p.rotation = rng.Range(startRotation.min, startRotation.max);
        p.rotationSpeed = rng.Range(rotationSpeed.min, rotationSpeed.max);
    }
}

void ParticleEmitter::Update(float deltaTime) {
    float dt = deltaTime > 0 ? deltaTime : 0.0f;
    for (int i = 0; i < _count;) {
        Particle& p = _pool[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The last live particle takes this slot, and i stays put so that it is also stepped
            // in this update.
            p = _pool[--_count];
            continue;
        }
        // Velocity changes before position, so this step's gravity already affects the move.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.rotationSpeed * dt;
        ++i;
    }
    if (!_emitting)
        return;

    Affine toSpace = space == Space::World ? WorldMatrix() : Affine{};
    // One step may span several cycles. With duration 1, clock 0.9 and a step of 0.3, the first
    // pass covers 0.9 to 1, then t1 becomes 0.2 and the second pass covers 0 to 0.2.
    float t0 = _cycleTime;
    float t1 = t0 + dt;
    for (int cycle = 0; cycle < kMaxCyclesPerUpdate; ++cycle) {
        float end = std::min(t1, std::max(duration, 0.0f));
        // The end is included, so a burst at 0 fires in the first update and one exactly at
        // `duration` still fires. Later ones do not fire in the cycle.
        while (_nextBurst < bursts.size() && bursts[_nextBurst].time <= end) {
            Emit(bursts[_nextBurst].count, toSpace);
            ++_nextBurst;
        }
        if (rate > 0 && end > t0) {
            // At rate 10 and steps of 0.016 each update adds 0.16; the seventh reaches 1.12, emits
            // one particle and carries 0.12 on.
            _rateCarry += rate * (end - t0);
            // The slack absorbs rounding in the summed steps, so rate x duration particles come out.
            int n = static_cast<int>(_rateCarry + 1e-3f);
            _rateCarry -= static_cast<float>(n);
            Emit(n, toSpace);
        }
        if (t1 < duration) {
            _cycleTime = t1;
            return;
        }
        if (!loop || duration <= 0) {
            // A zero-length looping cycle emits its bursts once per update.
            _cycleTime = loop ? 0 : std::max(duration, 0.0f);
            if (loop) {
                _nextBurst = 0;
            } else {
                _emitting = false;
            }
            return;
        }
        t1 -= duration;
        t0 = 0;
        _nextBurst = 0;
    }
    // Reached only when the cycle cap runs out. The whole cycles still owed are skipped without
    // emitting, and just the position within the cycle is kept.
    _cycleTime = std::fmod(t1, duration);
}

const Sprite* ParticleEmitter::CurrentSprite(DrawContext& context) {
    if (!_spritePath.empty()) {
        if (!_spriteResolved) {
            // Set before loading, so a failed load is not retried on each draw; the dot stands in
            // until SetSprite is called again.
            _spriteResolved = true;
            Resources* resources = RunContext::Current().resources;
            _sprite = resources ? resources->LoadSprite(_spritePath) : nullptr;
        }
        if (_sprite)
            return _sprite.get();
    }
    if (!_dot.texture) {
        _dot.texture = SoftDot(context.Device());
        _dot.region = RectI{0, 0, kDotSize, kDotSize};
        _dot.name = _dot.path = "fx/soft-dot";
    }
    return _dot.texture ? &_dot : nullptr;
}

void ParticleEmitter::Draw(DrawContext& context) {
    if (_count == 0)
        return;
    const Sprite* sprite = CurrentSprite(context);
    if (!sprite)
        return;
    Texture* texture = sprite->DrawTexture();
    if (!texture)
        return;
    float tw = static_cast<float>(std::max(1, texture->Width()));
    float th = static_cast<float>(std::max(1, texture->Height()));
    float u0 = sprite->region.x / tw, v0 = sprite->region.y / th;
    float u1 = (sprite->region.x + sprite->region.w) / tw, v1 = (sprite->region.y + sprite->region.h) / th;
    // World particles are stored in canvas space; the context maps node space, so undo the node's matrix.
    Affine toNode = space == Space::World ? context.world.Inverse() : Affine{};

    // Clearing keeps the capacity, so later draws can reuse these buffers.
    _vertices.clear();
    _indices.clear();
    for (int i = 0; i < _count; ++i) {
        const Particle& p = _pool[i];
        float f = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
        Color c = Color::Lerp(startColor, endColor, f) * color;
        if (c.a <= 0.0f)
            continue;
        float half = (startSize + (endSize - startSize) * f) * 0.5f;
        if (half <= 0.0f)
            continue;
        float rad = p.rotation * kDegToRad;
        // Perpendicular half-axes of the quad. Size 20 unrotated gives (10, 0) and (0, 10), so the
        // corners run counter-clockwise from (-10, -10).
        Vec2 ax{std::cos(rad) * half, std::sin(rad) * half};
        Vec2 ay{-ax.y, ax.x};
        const Vec2 corners[4] = {p.position - ax - ay, p.position + ax - ay, p.position + ax + ay,
                                 p.position - ax + ay};
        // Lower corners take v1, because texture rows run downwards while y points up.
        const Vec2 uvs[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
        int base = static_cast<int>(_vertices.size());
        for (int k = 0; k < 4; ++k)
            _vertices.push_back(Vertex{toNode.Apply(corners[k]), c, uvs[k]});
        // Two triangles share the diagonal from corner 0 to 2; the second quad, with base 4, adds
        // 4, 5, 6 and 4, 6, 7.
        for (int k : {0, 1, 2, 0, 2, 3})
            _indices.push_back(base + k);
    }
    if (!_indices.empty())
        context.DrawTriangles(texture, _vertices, _indices);
}

// Current values serve as the defaults, so absent keys change nothing. Errors are reported and
// reading goes on with the next prop.
void ParticleEmitter::ApplyProps(const nlohmann::json& props, PrefabContext& context) {
    duration = PropFloat(props, "duration", duration, context);
    loop = PropBool(props, "loop", loop, context);
    playOnAwake = PropBool(props, "playOnAwake", playOnAwake, context);
    rate = PropFloat(props, "rate", rate, context);
    if (auto it = props.find("bursts"); it != props.end()) {
        // A given list replaces the old one, and a value that is not a list leaves no bursts at
        // all.
        bursts.clear();
        if (!it->is_array()) {
            context.Error("props.bursts must be a list of {time, count}");
        } else {
            for (const auto& b : *it) {
                float time = 0;
                // `time` may be left out and is then 0; `count` must be a whole number, so 2.5 is
                // refused.
                if (!b.is_object() || !b.value("count", nlohmann::json()).is_number_integer() ||
                    (b.contains("time") && !ReadNumber(b["time"], time))) {
                    context.Error("props.bursts entries must be {time, count}");
                    continue;
                }
                // More than the pool holds is never emitted at once.
                const int count =
                    static_cast<int>(std::clamp<int64_t>(b["count"].get<int64_t>(), 0, kMaxPool));
                bursts.push_back(Burst{time, count});
            }
        }
    }
    ReadRange(props, "lifetime", lifetime, context);
    ReadRange(props, "speed", speed, context);
    direction = PropFloat(props, "direction", direction, context);
    spread = PropFloat(props, "spread", spread, context);
    radius = PropFloat(props, "radius", radius, context);
    if (auto it = props.find("gravity"); it != props.end()) {
        if (float g = 0; ReadNumber(*it, g)) {
            // A bare number acts on y alone: -200 gives {0, -200}.
            gravity = {0, g};
        } else if (!ReadVec2(*it, gravity)) {
            context.Error("props.gravity must be a number or [x, y]");
        }
    }
    startSize = PropFloat(props, "startSize", startSize, context);
    endSize = PropFloat(props, "endSize", endSize, context);
    startColor = PropColor(props, "startColor", startColor, context);
    endColor = PropColor(props, "endColor", endColor, context);
    ReadRange(props, "rotation", startRotation, context);
    ReadRange(props, "rotationSpeed", rotationSpeed, context);
    std::string spaceName = PropString(props, "space", space == Space::World ? "world" : "local", context);
    if (spaceName == "world") {
        space = Space::World;
    } else if (spaceName == "local") {
        space = Space::Local;
    } else {
        context.Error("props.space must be \"world\" or \"local\"");
    }
    SetMaxParticles(PropInt(props, "maxParticles", MaxParticles(), context));
    // Checked first because the empty default would otherwise wipe a sprite set earlier.
    if (props.contains("sprite"))
        SetSprite(PropString(props, "sprite", "", context));
}

}  // namespace engine
