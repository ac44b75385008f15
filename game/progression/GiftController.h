// The gift box that drifts down the home screen every SPAWN_GIFT_TIME
// seconds: 120 s wait, a 15 s linear drift from the StartPos marker's height
// to the EndPos marker's at a random x (-1..1 world units), hidden on arrival
// or tap, then the wait again. A tap offers up to two locked items and 200
// diamonds for a rewarded advertisement (the gift popup). The clock runs
// only while the controller is active, on game time.
//
// Prefab: BtnGift (the box), StartPos, EndPos.
#pragma once

#include "engine/scene/Node.h"

namespace engine {
class Button;
}

class GiftController : public engine::Node {
public:
    static constexpr float DRIFT_SECONDS = 15.0f;
    static constexpr int BONUS_DIAMOND = 200;

    explicit GiftController(std::string name = "GiftController") : Node(std::move(name)) {}
    const char* TypeName() const override { return "GiftController"; }

    static GiftController* Instance() { return _instance; }

    void SpawnGift();
    void OnClickBtnGift();

    engine::Node* GiftBox() const { return _giftBox; }
    bool IsDrifting() const { return _drifting; }
    // Seconds waited towards the next box.
    float Waited() const { return _waited; }

    void Bind(engine::PrefabBinder& binder) override;
    void Start() override;
    void Update(float deltaTime) override;
    void OnDestroy() override;

private:
    void RestartTimer();

    engine::Node* _giftBox = nullptr;
    engine::Node* _startPos = nullptr;
    engine::Node* _endPos = nullptr;
    bool _drifting = false;
    float _waited = 0.0f;
    float _drifted = 0.0f;
    float _x = 0.0f;
    static inline GiftController* _instance = nullptr;
};
