// The result screen after every battle: the outcome, the player's doll, the
// diamond balance and the reward bar whose pointer swings over the x3, x4 and
// x5 zones. Watching an advertisement pays the base reward times the zone
// under the pointer, declining pays the base; the diamonds fly in as coins.
// A win then adds the battle score to the hearts and opens the leaderboard's
// after-battle form; a loss goes home through the interstitial gate.
//
// Layout (children): WinBar, LoseBar, Doll, TxtGem, RewardBar/Indicator,
// BtnReward (TxtBtnGem), BtnNoThanks, Confetti.
#pragma once

#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "game/battle/BattleReward.h"
#include "game/battle/BattleRules.h"
#include "game/data/Singleton.h"

namespace engine {
class Button;
class ParticleEmitter;
class Text;
}  // namespace engine
class DollController;

class WinLoseController : public Singleton<WinLoseController> {
public:
    static constexpr float FIRST_SWING_SECONDS = 0.5f;
    static constexpr float SWING_SECONDS = 1.0f;
    static constexpr float CLOSING_DELAY = 0.5f;
    static constexpr float TRANSITION_SECONDS = 2.0f;

    const char* TypeName() const override { return "WinLoseController"; }

    void Show(bool isShow) { SetActive(isShow); }
    void Init(bool isWin, const std::vector<std::string>& dollData, int scoreWin);
    void OnClickReward();
    void OnClickNothank();
    void OnShowPopupRating();

    const BattleReward& Reward() const { return _reward; }
    engine::Node* Indicator() const { return _indicator; }
    // A coin shower or the closing is under way.
    bool IsPaying() const { return _paying; }

    void Bind(engine::PrefabBinder& binder) override;
    void Start() override;
    void Update(float deltaTime) override;

private:
    void StartSwing();
    void Swing(float to, float seconds);
    void StopSwing();
    void ShowGem();
    void Pay(int amount, engine::Node* fromButton);
    void Closing();

    engine::Node* _winBar = nullptr;
    engine::Node* _loseBar = nullptr;
    engine::Node* _indicator = nullptr;
    engine::Text* _txtBtnGem = nullptr;
    DollController* _dollController = nullptr;
    engine::Button* btnNoThank = nullptr;
    engine::Button* btnWatchAds = nullptr;
    engine::Text* txtGem = nullptr;
    engine::ParticleEmitter* ptcConfetti = nullptr;

    BattleReward _reward;
    engine::Tween _swing;
    float _maxPosX = BattleRules::MAX_POS_X;
    bool _isMoveRight = true;
    bool _paying = false;
    int _scoreWin = 0;
    bool _subscribed = false;
};
