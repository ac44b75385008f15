/*
 * Flies a shower of pooled coins from one node to another and reports their landings. A coin runs
 * its own sequence: a random wait, a hop to a random spot around the start, then the way to the
 * target, where a callback informs the caller and returns the coin to the pool. Bind has to run
 * first, as it supplies the coin template and the pool's storage.
 */
#include "game/progression/SplashCoin.h"

#include "engine/core/Random.h"
#include "engine/resources/Prefab.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweens.h"
#include "game/data/Configs.h"

void SplashCoin::Bind(engine::PrefabBinder& binder) {
    if (binder.Bind(this, "Coin", _coinPrf))
        _coinPrf->SetActive(false);
    _storage = Add<engine::Node>("Idle");
    _storage->SetActive(false);
    _pool.SetStorage(_storage);
}

void SplashCoin::SplashCoinEffect(engine::Node* targetNode, engine::Node* btnTarget,
                                  std::function<void()> callbackPerCoin, std::function<void()> firstCallback,
                                  std::function<void()> lastCallBack) {
    if (!targetNode || !btnTarget || !_coinPrf) {
        // Without coins to fly, the reward still arrives in full.
        for (int i = 0; i < Configs::MAX_COIN_FLY; ++i) {
            if (i == 0 && firstCallback)
                firstCallback();
            if (callbackPerCoin)
                callbackPerCoin();
            if (i == Configs::MAX_COIN_FLY - 1 && lastCallBack)
                lastCallBack();
        }
        return;
    }
    // Read once, so the coins head for where the target stood at the call.
    const engine::Vec2 target = targetNode->WorldPosition();
    const engine::Vec2 start = btnTarget->WorldPosition();
    const engine::Vec2 size = Rect().sizeDelta;
    engine::Random& random = engine::Random::Engine();
    for (int i = 0; i < Configs::MAX_COIN_FLY; ++i) {
        engine::Node* coin = _pool.Spawn(_coinPrf, this, {0, 0});
        if (!coin)
            continue;
        coin->SetWorldPosition(start);
        ++_flying;
        const float wait = random.Value() * TIME_DELAY_COIN;
        // Spreads the coins over this node's own size, centred on the start: with a width of 200
        // and a start at 100, x falls between 0 and 200.
        const engine::Vec2 burst = {start.x + random.Value() * size.x - size.x / 2,
                                    start.y + random.Value() * size.y - size.y / 2};
        const bool isFirst = i == 0;
        const bool isLast = i == Configs::MAX_COIN_FLY - 1;
        engine::Sequence flight = engine::Sequence::Create();
        flight.AppendInterval(wait);
        // The points are in canvas units, while DOMove is given world units, hence the division.
        flight.Append(engine::DOMove(coin, burst / engine::CANVAS_UNITS_PER_WORLD_UNIT, TIME_SPLASH_COIN)
                          .SetEase(engine::Ease::OutCirc));
        flight.Append(
            engine::DOMove(coin, target / engine::CANVAS_UNITS_PER_WORLD_UNIT, TIME_MOVE_TO_TARGET));
        // Captured by value, because the parameters are gone when a coin lands. First and last go
        // by spawn order, which the random waits can make differ from landing order.
        flight.AppendCallback([this, coin, isFirst, isLast, callbackPerCoin, firstCallback, lastCallBack] {
            --_flying;
            if (isFirst && firstCallback)
                firstCallback();
            if (callbackPerCoin)
                callbackPerCoin();
            if (isLast && lastCallBack)
                lastCallBack();
            _pool.Recycle(coin);
        });
        flight.SetTarget(coin);
    }
}
