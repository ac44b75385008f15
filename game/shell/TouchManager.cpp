/*
 * Turns each press into a pooled particle burst: while enabled, the node keeps one press listener,
 * whose handler spawns an effect, plays it and schedules its return. The listener captures this
 * node, so disabling or destroying the node removes it. _listenerId is 0 while nothing is
 * registered, which prevents a second registration and makes Unlisten harmless to repeat.
 */
#include "game/shell/TouchManager.h"

#include "engine/fx/ParticleEmitter.h"
#include "engine/input/InputSystem.h"
#include "engine/resources/Prefab.h"
#include "game/data/Slave.h"

TouchManager::TouchManager() : engine::Node("TouchManager"), _pool(this) {}

TouchManager::~TouchManager() {
    Unlisten();
}

void TouchManager::Bind(engine::PrefabBinder& binder) {
    if (binder.Bind(this, "FxTouch", ptcFxTouch))
        ptcFxTouch->SetActive(false);
}

void TouchManager::OnEnable() {
    engine::InputSystem* input = engine::RunContext::Current().input;
    if (!input || _listenerId)
        return;
    _listenerId = input->AddPressListener([this](engine::Vec2 position) { HandleShowFx(position); });
}

void TouchManager::OnDisable() {
    Unlisten();
}

void TouchManager::Unlisten() {
    if (!_listenerId)
        return;
    if (engine::InputSystem* input = engine::RunContext::Current().input)
        input->RemovePressListener(_listenerId);
    _listenerId = 0;
}

void TouchManager::HandleShowFx(engine::Vec2 position) {
    if (!ptcFxTouch)
        return;
    // This node spans the canvas with its pivot at the centre, so canvas and local positions agree.
    const engine::Vec2 local = WorldMatrix().Inverse().Apply(position);
    auto* fx = _pool.SpawnAs<engine::ParticleEmitter>(ptcFxTouch, this, local);
    if (!fx)
        return;
    // A recycled emitter may still carry particles from its earlier press.
    fx->Clear();
    fx->Play();
    std::weak_ptr<void> life = fx->LifeToken();
    std::weak_ptr<void> self = LifeToken();
    Slave::DelayToCallCallback(FX_LIFETIME_SECONDS, [this, fx, life, self] {
        // The delayed call can outlive the effect or this node; the raw pointers are usable just
        // while both tokens live.
        if (life.expired() || self.expired())
            return;
        fx->Stop();
        _pool.Recycle(fx);
    });
}
