// A small particle emitter node: bursts and continuous emission, lifetimes,
// speed, gravity, size and colour over life, spin, and a sprite (or a soft
// round dot made on the fly). Particles live in a fixed pool sized by
// maxParticles; emission past it is dropped. Randomness comes from
// Random::Engine(), so a seeded run repeats.
//
// Emission cycle: `duration` seconds; bursts fire when the cycle clock passes
// their time, continuous emission adds `rate` particles a second. A looping
// emitter starts the next cycle at once; otherwise it stops emitting at the
// end, and live particles play out.
//
// Space: World particles keep their canvas position once emitted (the node
// moving leaves a trail); Local ones move with the node.
//
// Prefab props: duration, loop, playOnAwake, rate, bursts [{time, count}],
// lifetime [min, max], speed [min, max], direction (degrees, 90 is up),
// spread (degrees, the whole cone), radius (emission disc), gravity [x, y]
// (or a number for y), startSize, endSize, startColor, endColor,
// rotation [min, max], rotationSpeed [min, max], sprite, space "world" | "local",
// maxParticles.
#pragma once

#include <string>
#include <vector>

#include "engine/render/RenderDevice.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

namespace engine {

class ParticleEmitter : public Node {
public:
    enum class Space { World, Local };
    struct Burst {
        float time = 0;  // seconds into the cycle
        int count = 0;
    };
    struct Range {
        float min = 0;
        float max = 0;
    };

    explicit ParticleEmitter(std::string name = "ParticleEmitter");
    const char* TypeName() const override { return "ParticleEmitter"; }

    // Starts a new emission cycle unless one is running.
    void Play();
    // Stops emitting; live particles finish their lives.
    void Stop();
    // Removes every live particle (emission carries on if playing).
    void Clear();
    bool IsEmitting() const { return _emitting; }
    // True while emitting or while particles are alive.
    bool IsPlaying() const { return _emitting || _count > 0; }
    int ParticleCount() const { return _count; }

    // Resizes the pool (drops live particles beyond the new size).
    void SetMaxParticles(int count);
    int MaxParticles() const { return static_cast<int>(_pool.size()); }
    // Sprite path through Resources; empty uses the soft dot.
    void SetSprite(std::string path);

    struct Particle {
        Vec2 position;  // canvas space (World) or node space (Local)
        Vec2 velocity;  // units per second
        float age = 0;
        float life = 1;
        float rotation = 0;       // degrees
        float rotationSpeed = 0;  // degrees per second
    };
    // Live particles, in no particular order.
    const Particle* Particles() const { return _pool.data(); }

    void OnEnable() override;
    void Update(float deltaTime) override;
    void Draw(DrawContext& context) override;
    void ApplyProps(const nlohmann::json& props, PrefabContext& context) override;

    float duration = 1;  // seconds per emission cycle
    bool loop = true;
    bool playOnAwake = true;  // Play whenever the node becomes active
    float rate = 0;           // particles per second
    std::vector<Burst> bursts;
    Range lifetime{1, 1};   // seconds
    Range speed{100, 100};  // canvas units per second
    float direction = 90;   // degrees, counter-clockwise from +x
    float spread = 0;       // degrees, whole cone around direction
    float radius = 0;       // emission disc radius, canvas units
    Vec2 gravity{0, 0};     // canvas units per second squared, +y up
    float startSize = 20;   // canvas units
    float endSize = 20;
    Color startColor = Color::White();
    Color endColor = Color::White();
    Range startRotation{0, 0};  // degrees
    Range rotationSpeed{0, 0};  // degrees per second
    Space space = Space::World;

private:
    void Emit(int count, const Affine& toSpace);
    const Sprite* CurrentSprite(DrawContext& context);

    std::vector<Particle> _pool;
    int _count = 0;
    bool _emitting = false;
    float _cycleTime = 0;
    float _rateCarry = 0;  // fractional particles owed by continuous emission
    size_t _nextBurst = 0;
    std::string _spritePath;
    SpritePtr _sprite;
    bool _spriteResolved = false;
    Sprite _dot;  // the soft dot when no sprite is set
    std::vector<Vertex> _vertices;
    std::vector<int> _indices;
};

}  // namespace engine
