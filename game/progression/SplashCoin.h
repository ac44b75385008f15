// The coin shower every diamond reward uses: MAX_COIN_FLY coins burst out of
// a button and fly into a diamond counter, each arrival calling back so the
// counter rises coin by coin. Coins come from a pool under this node; the
// burst spreads over this node's own rectangle.
//
// Prefab: a child "Coin" (the coin template, inactive).
#pragma once

#include <functional>

#include "engine/scene/ObjectPool.h"
#include "game/data/Singleton.h"

class SplashCoin : public Singleton<SplashCoin> {
public:
    static constexpr float TIME_DELAY_COIN = 0.3f;
    static constexpr float TIME_SPLASH_COIN = 0.5f;
    static constexpr float TIME_MOVE_TO_TARGET = 0.5f;

    const char* TypeName() const override { return "SplashCoin"; }
    static SplashCoin* inst() { return Existing(); }

    // Coins from btnTarget to targetNode (its position read once). callbackPerCoin runs at every
    // arrival; firstCallback with the first coin made, lastCallBack with the last one made.
    void SplashCoinEffect(engine::Node* targetNode, engine::Node* btnTarget,
                          std::function<void()> callbackPerCoin,
                          std::function<void()> firstCallback = nullptr,
                          std::function<void()> lastCallBack = nullptr);

    // Coins in flight.
    int FlyingCount() const { return _flying; }
    const engine::ObjectPool& Pool() const { return _pool; }
    engine::Node* CoinTemplate() const { return _coinPrf; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    engine::Node* _coinPrf = nullptr;
    engine::Node* _storage = nullptr;
    engine::ObjectPool _pool;
    int _flying = 0;
};
