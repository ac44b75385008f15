/*
 * Runs the gift box on one clock with two phases. Update adds up the wait until SpawnGift shows
 * the box, then adds up the drift and moves the box until RestartTimer hides it and clears both
 * counters. Arrival and tap both end in RestartTimer, so the next wait starts from zero either
 * way.
 */
#include "game/progression/GiftController.h"

#include "engine/core/Random.h"
#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "game/data/Configs.h"
#include "game/progression/GiftDraw.h"
#include "game/shell/Home.h"
#include "game/shell/SFXManager.h"
#include "game/shell/UIManager.h"

void GiftController::Bind(engine::PrefabBinder& binder) {
    Node::Bind(binder);
    _instance = this;
    engine::Button* box = nullptr;
    if (binder.Bind(this, "BtnGift", box)) {
        box->AddListener([this] { OnClickBtnGift(); });
        _giftBox = box;
    }
    binder.Bind(this, "StartPos", _startPos);
    binder.Bind(this, "EndPos", _endPos);
}

void GiftController::OnDestroy() {
    // A controller that has been replaced by a later Bind must not clear the pointer to its
    // successor.
    if (_instance == this)
        _instance = nullptr;
    Node::OnDestroy();
}

void GiftController::Start() {
    RestartTimer();
}

void GiftController::RestartTimer() {
    _drifting = false;
    _waited = 0.0f;
    _drifted = 0.0f;
    if (_giftBox)
        _giftBox->SetActive(false);
}

void GiftController::SpawnGift() {
    if (!_giftBox || !_startPos || !_endPos)
        return;
    // World units are canvas units / 100: x in -1..1 is within 100 units of the centre.
    _x = (engine::Random::Engine().Value() * 2.0f - 1.0f) * 100.0f;
    _drifting = true;
    _drifted = 0.0f;
    _giftBox->SetActive(true);
    _giftBox->SetWorldPosition({_x, _startPos->WorldPosition().y});
}

void GiftController::Update(float deltaTime) {
    if (!_drifting) {
        _waited += deltaTime;
        // If a marker or the box is missing, SpawnGift returns without starting a drift, and the
        // next Update tries again.
        if (_waited >= static_cast<float>(Configs::SPAWN_GIFT_TIME))
            SpawnGift();
        return;
    }
    _drifted += deltaTime;
    if (_drifted >= DRIFT_SECONDS || !_giftBox || !_startPos || !_endPos) {
        RestartTimer();
        return;
    }
    // Both heights are read every frame, so the path follows the markers if they move. After 5 of
    // the 15 seconds the box is a third of the way.
    const float from = _startPos->WorldPosition().y, to = _endPos->WorldPosition().y;
    _giftBox->SetWorldPosition({_x, from + (to - from) * (_drifted / DRIFT_SECONDS)});
}

void GiftController::OnClickBtnGift() {
    if (SFXManager* sfx = SFXManager::Instance()) {
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
        sfx->PlaySound(Configs::SOUND_INDEX::GIFTOPEN);
    }
    if (Home* home = Home::Existing())
        home->OffHand();
    RestartTimer();
    if (UIManager* ui = UIManager::Instance())
        ui->ShowPopupGift(DrawLockedItems(engine::Random::Engine()), BONUS_DIAMOND);
}
