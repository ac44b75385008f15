// A sparkle wherever the player presses: each press takes an instance of the
// ptcFxTouch template from a pool kept under this node, plays it at the press
// point and returns it to the pool 3 seconds later. Presses are heard whatever
// they land on, so the effect never blocks a button.
#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/ObjectPool.h"

namespace engine {
class ParticleEmitter;
}

class TouchManager : public engine::Node {
public:
    static constexpr float FX_LIFETIME_SECONDS = 3.0f;

    TouchManager();
    ~TouchManager() override;
    const char* TypeName() const override { return "TouchManager"; }

    // position: canvas units (origin at the canvas centre).
    void HandleShowFx(engine::Vec2 position);
    engine::ObjectPool& Pool() { return _pool; }
    const engine::ParticleEmitter* Template() const { return ptcFxTouch; }

    void Bind(engine::PrefabBinder& binder) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Unlisten();

    engine::ParticleEmitter* ptcFxTouch = nullptr;
    engine::ObjectPool _pool;
    int _listenerId = 0;
};
